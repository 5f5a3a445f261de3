// Pawn structure: doubled, isolated and backward pawns, candidates and passed pawns. Written
// once for colour C with rows counted towards C's promotion rank, as in the piece terms.
#include <bit>
#include <cstring>

#include "eval/eval.h"

namespace {

constexpr int DOUBLED = 10, ISOLATED = 10, BACKWARD = 8;
constexpr int ON_HEAVY_FILE = 4;  // the weakness stands on a file enemy rooks bear on
constexpr int CANDIDATE = 3, UNSTOPPABLE = 50;
constexpr int PASSER_BASE = 10;
constexpr int WEIGHT_UNIT = 18;
constexpr int NO_PROMOTION = -10001;

// Square sets, bit 8 * row + file: rows grow towards rank 1, so White's pawns move to lower bits.
constexpr uint64_t FILE_A = 0x0101010101010101, FILE_H = FILE_A << 7;
constexpr uint64_t ROW_0 = 0xff, ROW_7 = ROW_0 << 56;

template <int C>
constexpr uint64_t step_forward(uint64_t set) {
    return C == WHITE ? set >> 8 : set << 8;
}
// Every square of a set and all squares in front of it, for colour C.
template <int C>
constexpr uint64_t fill_forward(uint64_t set) {
    if constexpr (C == WHITE) {
        set |= set >> 8, set |= set >> 16;
        return set | set >> 32;
    } else {
        set |= set << 8, set |= set << 16;
        return set | set << 32;
    }
}
constexpr uint64_t beside(uint64_t set) {
    return (set << 1 & ~FILE_A) | (set >> 1 & ~FILE_H);
}
// The files a set occupies, bit per file.
constexpr unsigned file_bits(uint64_t set) {
    set |= set >> 32, set |= set >> 16, set |= set >> 8;
    return unsigned(set & 0xff);
}
// The files whose weight is above 1, bit per file: a byte plus 126 reaches its top bit exactly
// then, and file weights stay far below a carry.
unsigned heavy_files(const int8_t weight[8]) {
    uint64_t bytes;
    std::memcpy(&bytes, weight, sizeof bytes);
    const uint64_t tops = (bytes + 0x7e7e7e7e7e7e7e7e) & 0x8080808080808080;
    return unsigned((tops >> 7) * 0x0102040810204080 >> 56);
}

// The size of a set that has few squares, as the weak pawns' sets do: without a popcount
// instruction a loop over the squares is cheaper than a full count.
int squares_in(uint64_t set) {
    int n = 0;
    for (; set; set &= set - 1) ++n;
    return n;
}

// Doubled, isolated and backward pawns of colour C, taken on whole sets. The rear table reads
// a pawn on the promotion row as no pawn, so the neighbour tests leave that row out too.
template <int C>
void weak_pawns(EvalScan& s) {
    const uint64_t own = s.pawns[C];
    const uint64_t counted = own & ~(C == WHITE ? ROW_0 : ROW_7);
    const unsigned files = file_bits(counted);
    const uint64_t isolated = own & ~(((files << 1 | files >> 1) & 0xff) * FILE_A);
    // A neighbour pawn level with a pawn or behind it leaves it neither isolated nor backward.
    const uint64_t backward = own & ~isolated & ~fill_forward<C>(beside(counted));
    const uint64_t doubled = own & fill_forward<C>(step_forward<C>(own));
    s.weak_base[C] = DOUBLED * squares_in(doubled) + ISOLATED * squares_in(isolated) +
                     BACKWARD * squares_in(backward);
    s.weak[C] = isolated | backward;
}

// The weak pawns of colour C count more on the files that enemy rooks bear on.
template <int C>
int weakness(const EvalScan& s) {
    const uint64_t heavy = heavy_files(s.file_weight[C ^ 1]) * FILE_A;
    return s.weak_base[C] + ON_HEAVY_FILE * squares_in(s.weak[C] & heavy);
}

template <int C>
bool path_is_clear(int sq) {
    for (int x = sq + forward<C>(); board[x] != BORDER; x += forward<C>())
        if (board[x] != EMPTY) return false;
    return true;
}

template <int C>
bool is_piece_of(int code) {
    return code != EMPTY && code != BORDER && (code & 1) == C;
}

template <int C>
int passer_weight(const EvalScan& s, int sq, int f) {
    constexpr int E = C ^ 1;
    if (piece_material[E] == 0 && path_is_clear<C>(sq) &&
        (C == WHITE ? w_passer_wins(sq) : b_passer_wins(sq)) != NO_PROMOTION)
        return UNSTOPPABLE;
    const int stop = sq + forward<C>();
    constexpr int own_pawn = PAWN | C;
    return PASSER_BASE + 6 * int(distance[king_square[C] - stop] == 1) +
           4 * int(piece_count[own_pawn] > 1) - 3 * int(distance[king_square[E] - stop] == 1) +
           7 * int(s.file_weight[C][f] > 0) +
           2 * int(board[sq - 1] == own_pawn || board[sq + 1] == own_pawn) -
           7 * int(is_piece_of<E>(board[stop]));
}

// What a pawn of colour C is by the pawns alone: a passer, a candidate when a neighbour can
// help (weight 3), or neither.
enum PawnKind { PLAIN_PAWN, CANDIDATE_PAWN, PASSED_PAWN };

template <int C>
PawnKind pawn_kind(const EvalScan& s, int t, int f) {
    bool candidate;
    if (enemy_rear<C>(s, f - 1) < t)
        candidate = t < enemy_rear<C>(s, f) && t <= enemy_rear<C>(s, f + 1);
    else if (enemy_rear<C>(s, f) <= t || enemy_rear<C>(s, f + 1) < t)
        candidate = t < enemy_rear<C>(s, f);
    else
        return PASSED_PAWN;
    if (!candidate) return PLAIN_PAWN;
    return own_rear<C>(s, f - 1) >= 1 || own_rear<C>(s, f + 1) >= 1 ? CANDIDATE_PAWN : PLAIN_PAWN;
}

// A pawn with an enemy pawn in front on its own file is neither passed nor a candidate.
template <int C>
void pawn_kinds(EvalScan& s) {
    // The squares in front of the enemy's pawns as the enemy sees it are behind them for C.
    const uint64_t opposed = fill_forward<C ^ 1>(step_forward<C ^ 1>(s.pawns[C ^ 1]));
    s.candidates[C] = s.passers[C] = 0;
    for (uint64_t left = s.pawns[C] & ~opposed; left; left &= left - 1) {
        const int i = std::countr_zero(left);
        const PawnKind kind = pawn_kind<C>(s, to_go<C>(pawn_row(i)), pawn_file(i));
        if (kind == CANDIDATE_PAWN) s.candidates[C] |= left & -left;
        if (kind == PASSED_PAWN) s.passers[C] |= left & -left;
    }
}

struct PawnSums {
    int weak[2] = {0, 0};
    int advance[2] = {0, 0};  // the report's passers, unscaled
    int passed = 0;           // scaled, from White's point of view
};

// A pawn of weight l, t rows from promotion.
template <int C>
void add_pawn_weight(const EvalScan& s, int t, int l, PawnSums& sums) {
    if (l == 0) return;
    const int advance = (7 - t) * l;
    sums.advance[C] += advance;
    const int scaled = s.endgame[C ^ 1] * advance / WEIGHT_UNIT;
    sums.passed += C == WHITE ? scaled : -scaled;
}

template <int C>
void pawn_terms_of(const EvalScan& s, PawnSums& sums) {
    sums.weak[C] = weakness<C>(s);
    for (uint64_t left = s.candidates[C]; left; left &= left - 1)
        add_pawn_weight<C>(s, to_go<C>(pawn_row(std::countr_zero(left))), CANDIDATE, sums);
    for (uint64_t left = s.passers[C]; left; left &= left - 1) {
        const int i = std::countr_zero(left), f = pawn_file(i);
        add_pawn_weight<C>(s, to_go<C>(pawn_row(i)),
                           passer_weight<C>(s, square_of(pawn_row(i), f), f), sums);
    }
}

}  // namespace

void pawn_structure(EvalScan& s) {
    weak_pawns<WHITE>(s);
    weak_pawns<BLACK>(s);
    pawn_kinds<WHITE>(s);
    pawn_kinds<BLACK>(s);
}

int pawn_terms(EvalScan& s) {
    PawnSums sums;
    pawn_terms_of<WHITE>(s, sums);
    pawn_terms_of<BLACK>(s, sums);
    const int weak_w = sums.weak[WHITE] * s.endgame[WHITE] / WEIGHT_UNIT;
    const int weak_b = sums.weak[BLACK] * s.endgame[BLACK] / WEIGHT_UNIT;
    eval_report.passers[WHITE] = sums.advance[WHITE];
    eval_report.passers[BLACK] = sums.advance[BLACK];
    eval_report.weakness[WHITE] = weak_w;
    eval_report.weakness[BLACK] = weak_b;
    return sums.passed + weak_b - weak_w;
}
