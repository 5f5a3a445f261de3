// Whether a square is attacked by a colour, and whether a king is in check. No x-rays: a slider
// stops at the first piece of either colour.
#include "board/board.h"

namespace {

// The first non-empty square along a ray, and its code; the border code ends every ray on the
// board.
inline const int* ray_stop(const int* at, int d) {
    const int* t = at + d;
    while (*t == EMPTY) t += d;
    return t;
}
inline int ray_end(const int* at, int d) {
    return *ray_stop(at, d);
}

// Bishop 10 and queen 14 differ only in bit 2, rook 12 and queen 14 only in bit 1, so one OR
// folds both sliders of a ray onto the queen's code. No other code (border included) maps there.
constexpr int DIAGONAL_FOLD = BISHOP ^ QUEEN, STRAIGHT_FOLD = ROOK ^ QUEEN;
static_assert((BISHOP | DIAGONAL_FOLD) == QUEEN && (ROOK | STRAIGHT_FOLD) == QUEEN);

template <int A>
inline bool slider_hits(const int* at, const int* dirs, int fold) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        if ((ray_end(at, dirs[i]) | fold) == (QUEEN | A)) return true;
    return false;
}

// The piece-count gates skip attacker kinds the colour no longer has; they need exact counts.
// Unrolled loops turn every direction into a constant offset from the square's address.
template <int A>
inline int attacked_by_colour(int sq) {
    if (distance[sq - king_square[A]] == 1) return 1;
    const int* at = board + sq;
    constexpr int pawn_near = A == WHITE ? 15 : -15, pawn_far = A == WHITE ? 17 : -17;
    if (at[pawn_near] == (PAWN | A) || at[pawn_far] == (PAWN | A)) return 1;
    if (piece_count[KNIGHT | A]) {
#pragma GCC unroll 8
        for (int d : knight_dir)
            if (at[d] == (KNIGHT | A)) return 1;
    }
    const bool queens = piece_count[QUEEN | A] != 0;
    if ((queens || piece_count[BISHOP | A]) && slider_hits<A>(at, bishop_dir, DIAGONAL_FOLD))
        return 1;
    if ((queens || piece_count[ROOK | A]) && slider_hits<A>(at, rook_dir, STRAIGHT_FOLD)) return 1;
    return 0;
}

// The attackers of colour A on sq, the square of the other colour's king.
template <int A>
Checkers checkers_of_colour(int sq) {
    Checkers c{0, 0};
    const int* at = board + sq;
    auto found = [&](const int* t) {
        ++c.count;
        c.square = int(t - board);
    };
    // Kings side by side come only from a set-up position; no other piece's move parts them.
    if (distance[sq - king_square[A]] == 1) c.count = 2;
    constexpr int pawn_near = A == WHITE ? 15 : -15, pawn_far = A == WHITE ? 17 : -17;
    if (at[pawn_near] == (PAWN | A)) found(at + pawn_near);
    if (at[pawn_far] == (PAWN | A)) found(at + pawn_far);
    for (int d : knight_dir)
        if (at[d] == (KNIGHT | A)) found(at + d);
    for (int i = 0; i < 8; ++i) {  // the four diagonal steps come first
        const int* t = ray_stop(at, queen_dir[i]);
        if ((*t | (i < 4 ? DIAGONAL_FOLD : STRAIGHT_FOLD)) == (QUEEN | A)) found(t);
    }
    return c;
}

}  // namespace

Checkers checkers(int s) {
    return s == WHITE ? checkers_of_colour<BLACK>(king_square[s])
                      : checkers_of_colour<WHITE>(king_square[s]);
}

int attacked_by_white(int sq) {
    return attacked_by_colour<WHITE>(sq);
}
int attacked_by_black(int sq) {
    return attacked_by_colour<BLACK>(sq);
}

int attacked(int s, int sq) {
    return s == WHITE ? attacked_by_colour<BLACK>(sq) : attacked_by_colour<WHITE>(sq);
}

int inCheck(int s) {
    return attacked(s, king_square[s]);
}
