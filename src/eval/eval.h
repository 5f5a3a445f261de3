// The static evaluation: material, piece-square tables, pieces, pawns and king safety, with the
// evaluation cache and the report.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"

extern int8_t pst[16][192];
void init_pst();

inline constexpr int outpost_black[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 4,  6,  6,  4,  0, 0,  //
    0, 0, 12, 15, 15, 12, 0, 0,  //
    0, 0, 12, 18, 18, 12, 0, 0,  //
    0, 0, 6,  12, 12, 6,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0};
struct OutpostWhite {
    int v[64];
    constexpr OutpostWhite() : v() {
        for (int i = 0; i < 64; ++i) v[i] = outpost_black[(7 - i / 8) * 8 + i % 8];
    }
    constexpr int operator[](int i) const { return v[i]; }
};
inline constexpr OutpostWhite outpost_white{};

struct EvalCacheEntry {
    uint32_t check;
    int32_t score;
};
static_assert(sizeof(EvalCacheEntry) == 8);

extern std::unique_ptr<EvalCacheEntry[]> eval_cache;
extern int64_t ecache_entries;
int resize_eval_cache(int mb);
int64_t ecache_entries_for_mb(int mb);
void clear_eval_cache();

// [0] black, [1] white.
struct EvalReport {
    int raw[2];
    int pawn_pst[2];
    int weakness[2];
    int mobility[2];
    int menace[2];
    int shield[2];
    int attack[2];
    int king_danger[2];
    int passers[2];
    int positional[2];
};
extern EvalReport eval_report;

int evaluate(int alpha, int beta);
int material(int* final_flag);
int w_passer_wins(int sq);
int b_passer_wins(int sq);

void show_eval();
void show_pst();
