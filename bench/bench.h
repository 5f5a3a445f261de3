// The bench's parts, one file each.
#pragma once

#include "tools/tools.h"

void bench_init();
void bench_perft();
void bench_eval();
// The signature is the node total at the default depth; a shallower run is for quick profiles.
void bench_search(int depth = BENCH_DEPTH);
