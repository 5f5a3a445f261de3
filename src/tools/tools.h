// Diagnostics: perft, the colour-flip self-test, the test-suite runner and the console dumps.
#pragma once

#include "board/board.h"

// 64-bit: the start position passes 2^31 leaves at depth 7.
int64_t perft(int depth);
void flip_board();
void test();
void runsuite(const char* name, int time_ms, int depth);
void display();
void printmoves();
// Sorts a ply's move list by score, highest first (the list command and the book choice).
void sort_moves_by_score(int at_ply);
void histograph();
int tallyhash();
