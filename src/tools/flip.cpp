// Turns the position over: ranks mirrored and colours exchanged, with the key kept current by
// incremental updates so that a mismatch with the key from scratch shows a fault.
#include <cstring>
#include <utility>

#include "board/board.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {

void toggle_key(int code, int sq) {
    hash_lo ^= zobrist[code][sq][0];
    hash_hi ^= zobrist[code][sq][1];
}

int mirror(int sq) {
    return square_of(7 - row_of(sq), file_of(sq));
}

// Moves the piece found on from to to with its colour exchanged.
void place_flipped(int code, int from, int to) {
    if (code == EMPTY) {
        board[to] = EMPTY;
        return;
    }
    const int flipped = code ^ 1;
    toggle_key(code, from);
    toggle_key(flipped, to);
    board[to] = flipped;
    if ((flipped & ~1) == KING) king_square[flipped & 1] = to;
}

}  // namespace

void flip_board() {
    for (int row = 0; row < 4; ++row) {
        for (int file = 0; file < 8; ++file) {
            const int sq = square_of(row, file), twin = mirror(sq);
            const int code = board[sq], twin_code = board[twin];
            place_flipped(code, sq, twin);
            place_flipped(twin_code, twin, sq);
        }
    }
    if (ep_square != 0) {
        toggle_key(8, ep_square);
        ep_square = mirror(ep_square);
        toggle_key(8, ep_square);
    }
    mirror_castling();
    side ^= 1;
    hash_lo = ~hash_lo;
    hash_hi = ~hash_hi;
    std::memset(history, 0, sizeof history);
    clearhash();
    std::swap(piece_material[BLACK], piece_material[WHITE]);
    rebuild_piece_sets();
    for (int k = 0; k < 8; ++k) std::swap(piece_count[2 * k], piece_count[2 * k + 1]);
    // The game's earlier positions are not images of this one: a take-back or a repetition
    // scan must never reach them, so the flipped position starts a fresh history.
    const uint32_t flags = undo_top->node_flags;
    undo_top = undo_stack;
    undo_top->node_flags = (flags & 0xe) | uint32_t(inCheck(side));
    gen();
}
