// The static evaluation: material, piece-square tables, pieces, pawns and king safety, with the
// evaluation cache and the report.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "board/board.h"

extern int8_t pst[16][192];
// The king's endgame table, in the rows of codes no piece has: Black's and, a row on, White's.
inline constexpr int KING_ENDGAME_PST = BORDER;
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

extern TableMemory<EvalCacheEntry> eval_cache;
extern int64_t ecache_entries;
int resize_eval_cache(int mb);
int64_t ecache_entries_for_mb(int mb);
void clear_eval_cache();
// The slot of a placement by its key and side to move: the low key half with the side to move
// folded out again, so both sides share it. The cache must be sized.
inline EvalCacheEntry* eval_cache_entry(uint32_t key_lo, int to_move) {
    const uint32_t turn = to_move == WHITE ? 0 : ~0u;
    return &eval_cache[int64_t((key_lo ^ turn) & uint64_t(ecache_entries - 1))];
}
inline EvalCacheEntry* eval_cache_entry() {
    return eval_cache_entry(hash_lo, side);
}
// Start loading a slot well before it is read: the one of the position just reached, or of
// the position after m, from the key it will have. Forced inline: a separate copy of a
// prefetch alone counts as free of effects to the compiler, and its calls are dropped.
[[gnu::always_inline]] inline void prefetch_eval_entry() {
    if (ecache_entries) __builtin_prefetch(eval_cache_entry());
}
[[gnu::always_inline]] inline void prefetch_eval_entry_after(const Move& m) {
    if (ecache_entries) __builtin_prefetch(eval_cache_entry(key_lo_after(m), side ^ 1));
}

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
// The material term's cache: the values of piece counts that were met, since a search meets
// few of them. A count key of 0 marks an empty slot.
struct MaterialCacheEntry {
    uint64_t counts;
    int32_t score;
    int16_t final;
    int16_t raw[2];
};
inline constexpr int MATERIAL_CACHE_BITS = 10;
extern MaterialCacheEntry material_cache[1 << MATERIAL_CACHE_BITS];
int w_passer_wins(int sq);
int b_passer_wins(int sq);

void show_eval();
void show_pst();

// King safety counts only once the attacker has more than a rook (indexed by its material).
inline constexpr int king_danger_scale_data[128] = {
    0,  0,  0,  0,  0,  2,  2,  2,  3,  3,  4,  5,  6,  7,  8,  11, 12, 13, 15, 15, 20, 22,
    25, 27, 29, 30, 31, 32, 33, 34, 35, 36, 36, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37,
    37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37,
    37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37,
    37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37,
    37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37, 37};
// Promotions can push material past the table; every larger value reads the last entry.
inline constexpr int king_danger_scale(int material) {
    return king_danger_scale_data[material < 127 ? material : 127];
}

// The working tables of one evaluation, built by the board scan and shared by the piece, pawn
// and king terms. Rows count from rank 8 (0) to rank 1 (7). The tallies that start at 0 are one
// small block, so the scan clears them at once; a line or file holds at most eight pieces adding
// at most 6 each, so bytes hold every table entry.
struct alignas(16) ScanStart {
    // Bishop and queen pressure along the lines, by colour. The king's shelter reads one rank
    // past the board edge, so the index runs one line further on each side: file - row + 8 and
    // file + row + 1, with the outer entries always 0.
    int8_t diag_attack[2][17];
    int8_t anti_attack[2][17];
    int8_t file_weight[2][8];
    int mobility[2];
    int menace[2];
    int king_attack[2];  // [c]: colour c's pressure on the enemy king
};
// What the pawns alone decide: the scan's pawn tables and the pawn structure's sets. The pawn
// cache keeps them per pawn structure, since most evaluations meet pawns that stood the same
// way before.
struct alignas(16) PawnTables {
    // The scan writes each pawn table whole; 16 entries make a table one vector store.
    // Rearmost pawn of each colour per file, counted in that colour's rows to promotion
    // (White: the row; Black: 7 - row), 0 when the file has none. Index file + 1, so the files
    // beside a and h read "no pawn".
    int8_t rear[2][16];
    // Pawn bounds per diagonal (index file - row + 7) and anti-diagonal (file + row), in rows.
    int8_t diag_low[16];
    int8_t anti_low[16];
    int8_t diag_high[16];
    int8_t anti_high[16];
    int pawn_flags;   // bit 0: a black pawn on rank 7; bit 1: a white pawn on rank 2
    int pawn_sum[2];  // twice the pawns' piece-square values
    // The pawn structure: the penalty for doubled, isolated and backward pawns before the
    // files heavy pieces bear on; the isolated and backward pawns, which count more on such a
    // file; the candidates; and the passed pawns, whose weight the pieces decide.
    int weak_base[2];
    uint64_t weak[2];
    uint64_t candidates[2];
    uint64_t passers[2];
};
struct EvalScan : ScanStart, PawnTables {
    int mg;          // middlegame weight, 0..19
    int endgame[2];  // endgame weight of each colour's own material, 18..37
    // The pawns of each colour, bit 8 * row + file.
    uint64_t pawns[2];
    // Each colour's pieces by kind, the same bits; the kings are king safety's.
    uint64_t knights[2], bishops[2], rooks[2], queens[2];
};

// The pawn cache: one entry per slot, found from the pawns of both colours and checked
// against them in full, so an entry never passes for another structure. The black pawns are
// kept inverted: a slot of zeros, as the program loads it, then matches no position.
struct PawnCacheEntry {
    uint64_t black_check;
    uint64_t white_pawns;
    PawnTables tables;
};
static_assert(sizeof(PawnCacheEntry) == 192);
inline constexpr int PAWN_CACHE_BITS = 11;
extern PawnCacheEntry pawn_cache[1 << PAWN_CACHE_BITS];
inline PawnCacheEntry& pawn_cache_entry(const uint64_t pawns[2]) {
    const uint64_t mixed = (pawns[BLACK] ^ std::rotl(pawns[WHITE], 29)) * 0x9e3779b97f4a7c15;
    return pawn_cache[mixed >> (64 - PAWN_CACHE_BITS)];
}
inline bool pawn_entry_matches(const PawnCacheEntry& e, const uint64_t pawns[2]) {
    return e.black_check == ~pawns[BLACK] && e.white_pawns == pawns[WHITE];
}

// Colour-relative views for the pawn and piece terms, written once for both colours.
template <int C>
constexpr int to_go(int row) {
    return C == WHITE ? row : 7 - row;
}
template <int C>
constexpr int forward() {
    return C == WHITE ? -16 : 16;
}
// C's rearmost pawn on a file, in C's rows to go; 0 = none.
template <int C>
int own_rear(const EvalScan& s, int f) {
    return s.rear[C][f + 1];
}
// The enemy's rearmost pawn on a file, in C's rows to go; 7 = none.
template <int C>
int enemy_rear(const EvalScan& s, int f) {
    return 7 - s.rear[C ^ 1][f + 1];
}

// The row and file of bit i of a set of squares.
inline constexpr int pawn_row(int i) {
    return i >> 3;
}
inline constexpr int pawn_file(int i) {
    return i & 7;
}

// The terms of evaluate, each from White's point of view. The scan sets the phase weights,
// takes the square sets that make and unmake keep and fills the pawn tables (from the pawn
// cache when it can); the piece terms fill the rest.
void scan_board(EvalScan& s);
// The pawn structure's sets, from the pawns and the pawn tables.
void pawn_structure(EvalScan& s);
int piece_terms(EvalScan& s);  // mobility, menace, outposts, trapped pieces; fills the tables
int pawn_terms(EvalScan& s);   // weaknesses and passed pawns
int king_safety(EvalScan& s);  // both kings' shelter and the pressure on them
