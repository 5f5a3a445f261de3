// Pawn races: does a lone passed pawn promote against the enemy king? Only the two kings, the
// pawn and the side to move count; callers ensure the path is clear and the defender has no pieces.
#include <cstdlib>

#include "eval/eval.h"

namespace {

constexpr int NO_PROMOTION = -10001;
constexpr int RACE_BASE = 400;

// Mirrors a square top to bottom: rows 0..7 sit in the high nibble 4..11.
constexpr int mirror(int sq) {
    return sq ^ 0xF0;
}

// The race of a pawn running towards rank 8, given its own king, the enemy king and whether
// the pawn's side moves first.
int race(int p, int own_king, int enemy_king, int own_to_move) {
    const int r = row_of(p), f = file_of(p);
    const int q = square_of(0, f);
    const int a = own_to_move;
    const int W = own_king, B = enemy_king;
    const bool rook_file = f == 0 || f == 7;

    // A pawn on its start rank may step twice, unless its own king blocks the way.
    int m = r;
    if (r == 6 && W != p - 16 && W != p - 32) m = 5;
    const int win = RACE_BASE - m;

    const int T = distance[B - q] + a - 1;
    if (T > m) return win;

    const int rows_up = r - row_of(B);
    const int enemy_on_forward_diagonal = rows_up > 0 && std::abs(file_of(B) - f) == rows_up;
    if (distance[W - p] - a >
        distance[B - p] + a - 1 + enemy_on_forward_diagonal - int(rook_file) + 1)
        return NO_PROMOTION;

    if (rook_file) return distance[W - q] - a <= T - int(file_of(W) == f) - 1 ? win : NO_PROMOTION;

    if (std::abs(file_of(W) - f) >= 2) return NO_PROMOTION;
    const int kr = row_of(W), br = row_of(B);
    const bool blocked_ahead = B == W - 32;

    if (m > kr + 1) return win;
    if (m == kr + 1) {
        if (kr == 2) return win;
        if (kr > 2) return blocked_ahead && a ? NO_PROMOTION : win;
        // kr < 2: the pawn is about to promote beside its king.
    } else if (m == kr) {
        const int d = kr - br;
        if (!((d >= 2 && d <= 4) || (!a && (d == 1 || d == 5)))) return win;
        if (m == 2) {
            if (blocked_ahead) return NO_PROMOTION;
            return a ? win : NO_PROMOTION;
        }
    }
    if (m == 1) {
        if (kr != 2) return NO_PROMOTION;
        if (B == q) return W == p + 16 && a ? win : NO_PROMOTION;
        return a ? win : NO_PROMOTION;
    }
    return NO_PROMOTION;
}

}  // namespace

int w_passer_wins(int sq) {
    return race(sq, king_square[WHITE], king_square[BLACK], side == WHITE);
}

// Black's race is White's on the board turned over.
int b_passer_wins(int sq) {
    return race(mirror(sq), mirror(king_square[BLACK]), mirror(king_square[WHITE]), side == BLACK);
}
