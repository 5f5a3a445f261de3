// Diagnostics: perft, the colour-flip self-test, the test-suite runner and the console dumps.
#pragma once

#include "board/board.h"

int perft(int depth);
void flip_board();
void test();
void runsuite(const char* name, int time_ms, int depth);
void display();
void printmoves();
void histograph();
int tallyhash();
