// The bench's parts, one file each.
#pragma once

#include "tools/tools.h"

void bench_init();
void bench_perft();
struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
};
// One line per case and a total line under the label.
void bench_perft_cases(const PerftCase* cases, int count, const char* total_label);
// Perft and the fixed-depth searches on Chess960 positions.
void bench_chess960();
void bench_eval();
// The signature is the node total at the default depth; a shallower run is for quick profiles.
void bench_search(int depth = BENCH_DEPTH);
void print_search_total(const char* label, const BenchTotal& t);
