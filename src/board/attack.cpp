// Whether a square is attacked by a colour, and whether a king is in check. No x-rays: a slider
// stops at the first piece of either colour.
#include "board/board.h"

namespace {

template <int A>
int slider_hits(int sq, const int* dirs, int slider) {
    for (int i = 0; i < 4; ++i) {
        int t = sq + dirs[i];
        while (board[t] == EMPTY) t += dirs[i];
        if (board[t] == (slider | A) || board[t] == (QUEEN | A)) return 1;
    }
    return 0;
}

// The piece-count gates skip attacker kinds the colour no longer has; they need exact counts.
template <int A>
int attacked_by_colour(int sq) {
    if (distance[sq - king_square[A]] == 1) return 1;
    constexpr int pawn_near = A == WHITE ? 15 : -15, pawn_far = A == WHITE ? 17 : -17;
    if (board[sq + pawn_near] == (PAWN | A) || board[sq + pawn_far] == (PAWN | A)) return 1;
    if (piece_count[KNIGHT | A])
        for (int d : knight_dir)
            if (board[sq + d] == (KNIGHT | A)) return 1;
    const bool queens = piece_count[QUEEN | A] != 0;
    if ((queens || piece_count[BISHOP | A]) && slider_hits<A>(sq, bishop_dir, BISHOP)) return 1;
    if ((queens || piece_count[ROOK | A]) && slider_hits<A>(sq, rook_dir, ROOK)) return 1;
    return 0;
}

}  // namespace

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
