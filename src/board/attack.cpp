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

// Bishop 10 and queen 14 differ only in bit 2, rook 12 and queen 14 only in bit 1, so one OR
// folds both sliders of a ray onto the queen's code. No other code (border included) maps there.
constexpr int DIAGONAL_FOLD = BISHOP ^ QUEEN, STRAIGHT_FOLD = ROOK ^ QUEEN;
static_assert((BISHOP | DIAGONAL_FOLD) == QUEEN && (ROOK | STRAIGHT_FOLD) == QUEEN);

// Whether one of the sliders, each on a line of its kind with the square, reaches it: the sets
// say where they stand, so only the rays towards them are walked, seldom more than one.
inline bool slider_reaches(const int* at, int sq, uint64_t sliders) {
    for (; sliders; sliders &= sliders - 1) {
        const int from = first_square(sliders);
        if (ray_stop(at, ray_step[sq - from]) == board + from) return true;
    }
    return false;
}

// The men's squares come from the board, the pieces' from the sets that make and unmake keep.
template <int A>
inline int attacked_by_colour(int sq) {
    if (distance[sq - king_square[A]] == 1) return 1;
    const int* at = board + sq;
    constexpr int pawn_near = A == WHITE ? 15 : -15, pawn_far = A == WHITE ? 17 : -17;
    if (at[pawn_near] == (PAWN | A) || at[pawn_far] == (PAWN | A)) return 1;
    const int i = sq64(sq);
    if (piece_sets[KNIGHT | A] & reach.knight[i]) return 1;
    const uint64_t queens = piece_sets[QUEEN | A];
    return slider_reaches(at, sq, (piece_sets[BISHOP | A] | queens) & reach.diagonal[i]) ||
           slider_reaches(at, sq, (piece_sets[ROOK | A] | queens) & reach.straight[i]);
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
