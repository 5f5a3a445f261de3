// The one position of the program, its undo stack and the per-ply move lists, with their
// start-up values, and the from-scratch check of the incremental state.
#include <cassert>

#include "board/board.h"

namespace {
// Off-board entries hold the border code so rays and jumps stop without a bounds test.
constexpr int X = BORDER;
}  // namespace

static_assert(BORDER == 8 && A8 == 64 && H1 == 183, "the mailbox picture below assumes them");

// Sixteen entries a row: a8 is 64, e8 is 4 * 16 + 4 = 68. Bit 0 of a piece code is the colour, so
// 12 is a black rook and 13 a white one.
int board[256] = {
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    12, 4, 10, 14, 6, 10, 4, 12, X, X, X, X, X, X, X, X,  //
    2,  2, 2,  2,  2, 2,  2, 2,  X, X, X, X, X, X, X, X,  //
    0,  0, 0,  0,  0, 0,  0, 0,  X, X, X, X, X, X, X, X,  //
    0,  0, 0,  0,  0, 0,  0, 0,  X, X, X, X, X, X, X, X,  //
    0,  0, 0,  0,  0, 0,  0, 0,  X, X, X, X, X, X, X, X,  //
    0,  0, 0,  0,  0, 0,  0, 0,  X, X, X, X, X, X, X, X,  //
    3,  3, 3,  3,  3, 3,  3, 3,  X, X, X, X, X, X, X, X,  //
    13, 5, 11, 15, 7, 11, 5, 13, X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
    X,  X, X,  X,  X, X,  X, X,  X, X, X, X, X, X, X, X,  //
};
int side = WHITE;
int castle = 15;
// 0 stands for no en-passant square: index 0 lies in the border, and its key entry stays zero.
int ep_square;
int fifty;
uint32_t hash_lo, hash_hi;
int king_square[2] = {E8, E1};
// Counts, material, sets and key start at zero although the board is already set up;
// position_is_consistent fails until they are filled.
int piece_count[16];
int piece_material[2];
int ply = 1;
uint64_t piece_sets[16];

UndoRecord undo_stack[UNDO_STACK_SIZE];
// Points at the next free record: make fills it and steps up, unmake steps back.
UndoRecord* undo_top = undo_stack;

Move move_store[MOVE_STORE_SIZE];
Move* list_start[MAX_PLY + 2] = {nullptr, move_store};
Move* gen_cursor = move_store;
Move legal_buffer[LEGAL_BUFFER_SIZE];

void reset_move_lists() {
    undo_top = undo_stack;
    list_start[1] = move_store;
}

// Make does not write node_flags, so the check flag set on this still unpushed record survives the
// next move.
void refresh_root() {
    undo_top->node_flags = (undo_top->node_flags & ~IN_CHECK) | uint32_t(inCheck(side));
    gen();
}

// Works from the board alone, so it also mends the sets after a move that wrote squares without
// updating them.
void rebuild_piece_sets() {
    for (uint64_t& set : piece_sets) set = 0;
    for (int i = 0; i < 64; ++i) {
        const int sq = square_of(i / 8, i % 8), code = board[sq];
        if (code >= 0 && code < 16) piece_sets[code] |= square_bit(sq);
    }
}

int position_is_consistent() {
    int count[16] = {};
    int weight[2] = {};
    uint64_t sets[16] = {};
    for (int sq = 0; sq < 256; ++sq) {
        const int code = board[sq];
        // The border is tested too, since a stray write there would let rays run on.
        if (!on_board(sq)) {
            if (code != BORDER) return 0;
            continue;
        }
        if (code == EMPTY) continue;
        // Must precede the counting: a code above 15 would index past the arrays.
        if (code > 15 || code == 1 || code == BORDER || code == 9) return 0;
        ++count[code];
        weight[code & 1] += material_weight[code];
        sets[code] |= square_bit(sq);
    }
    // Starts at 2 because a promotion without a victim also updates entry 0, whose values
    // therefore mean nothing.
    for (int code = 2; code < 16; ++code)
        if (count[code] != piece_count[code] || sets[code] != piece_sets[code]) return 0;
    if (weight[BLACK] != piece_material[BLACK] || weight[WHITE] != piece_material[WHITE]) return 0;
    for (int c = BLACK; c <= WHITE; ++c)
        if (!on_board(king_square[c]) || board[king_square[c]] != (KING | c)) return 0;
    // The key also carries the castling, en-passant and side terms, which no test above covers.
    const uint64_t key = makehashkey();
    return uint32_t(key) == hash_lo && uint32_t(key >> 32) == hash_hi;
}
