// The bench's parts, one file each.
#pragma once

void bench_init();
void bench_perft();
void bench_eval();
void bench_search();
