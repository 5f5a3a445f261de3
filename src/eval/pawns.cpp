// Pawn structure: doubled, isolated and backward pawns, candidates and passed pawns. Written
// once for colour C with rows counted towards C's promotion rank, as in the piece terms.
#include <bit>

#include "eval/eval.h"

namespace {

constexpr int DOUBLED = 10, ISOLATED = 10, BACKWARD = 8;
constexpr int ON_HEAVY_FILE = 4;  // the weakness stands on a file enemy rooks bear on
constexpr int CANDIDATE = 3, UNSTOPPABLE = 50;
constexpr int PASSER_BASE = 10;
constexpr int WEIGHT_UNIT = 18;
constexpr int NO_PROMOTION = -10001;

template <int C>
int weakness(const EvalScan& s, int t, int f) {
    constexpr int E = C ^ 1;
    int w = t != own_rear<C>(s, f) ? DOUBLED : 0;
    const int heavy = s.file_weight[E][f] > 1 ? ON_HEAVY_FILE : 0;
    if (own_rear<C>(s, f - 1) == 0 && own_rear<C>(s, f + 1) == 0)
        w += ISOLATED + heavy;
    else if (own_rear<C>(s, f - 1) < t && own_rear<C>(s, f + 1) < t)
        w += BACKWARD + heavy;
    return w;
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

// The weight L of a pawn: a passer's worth, a candidate's 3 when a neighbour can help, else 0.
template <int C>
int pass_weight(const EvalScan& s, int sq, int t, int f) {
    bool candidate;
    if (enemy_rear<C>(s, f - 1) < t)
        candidate = t < enemy_rear<C>(s, f) && t <= enemy_rear<C>(s, f + 1);
    else if (enemy_rear<C>(s, f) <= t || enemy_rear<C>(s, f + 1) < t)
        candidate = t < enemy_rear<C>(s, f);
    else
        return passer_weight<C>(s, sq, f);
    if (!candidate) return 0;
    return own_rear<C>(s, f - 1) >= 1 || own_rear<C>(s, f + 1) >= 1 ? CANDIDATE : 0;
}

struct PawnSums {
    int weak[2] = {0, 0};
    int advance[2] = {0, 0};  // the report's passers, unscaled
    int passed = 0;           // scaled, from White's point of view
};

template <int C>
void pawn_term(const EvalScan& s, int row, int f, PawnSums& sums) {
    const int sq = square_of(row, f), t = to_go<C>(row);
    sums.weak[C] += weakness<C>(s, t, f);
    const int l = pass_weight<C>(s, sq, t, f);
    if (l == 0) return;  // most pawns: nothing to scale
    const int advance = (7 - t) * l;
    sums.advance[C] += advance;
    const int scaled = s.endgame[C ^ 1] * advance / WEIGHT_UNIT;
    sums.passed += C == WHITE ? scaled : -scaled;
}

}  // namespace

int pawn_terms(EvalScan& s) {
    PawnSums sums;
    for (uint64_t left = s.pawns[WHITE]; left; left &= left - 1) {
        const int i = std::countr_zero(left);
        pawn_term<WHITE>(s, pawn_row(i), pawn_file(i), sums);
    }
    for (uint64_t left = s.pawns[BLACK]; left; left &= left - 1) {
        const int i = std::countr_zero(left);
        pawn_term<BLACK>(s, pawn_row(i), pawn_file(i), sums);
    }
    const int weak_w = sums.weak[WHITE] * s.endgame[WHITE] / WEIGHT_UNIT;
    const int weak_b = sums.weak[BLACK] * s.endgame[BLACK] / WEIGHT_UNIT;
    eval_report.passers[WHITE] += sums.advance[WHITE];
    eval_report.passers[BLACK] += sums.advance[BLACK];
    eval_report.weakness[WHITE] = weak_w;
    eval_report.weakness[BLACK] = weak_b;
    return sums.passed + weak_b - weak_w;
}
