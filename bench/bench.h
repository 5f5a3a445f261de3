// The bench's parts, one file each.
#pragma once

void bench_init();
void bench_perft();
void bench_eval();
// The signature is the node total at the default depth; a shallower run is for quick profiles.
inline constexpr int BENCH_DEPTH = 7;
void bench_search(int depth = BENCH_DEPTH);
