// Move-generation count: the leaves of the legal move tree to a fixed depth.
#include "board/board.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {

// The moves of one interior node. Apart from perft itself, so that a leaf call only counts
// itself and returns, without saving the registers the move loop needs.
[[gnu::noinline]] int64_t perft_moves(int depth) {
    const int in_check = inCheck(side);
    undo_top->node_flags = (undo_top->node_flags & 0xe) | uint32_t(in_check);
    gen();
    int64_t sum = 0;
    const Move* end = list_start[ply + 1];
    for (const Move* m = list_start[ply]; m != end; ++m) {
        const Move move = word_move(move_word(*m));
        const int mover = side;
        domove(&move);
        // Pseudo-legal moves that leave the own king attacked are made but not counted. Out of
        // check only the line the move opens to the king can attack it, as in the search.
        const int safe =
            in_check ? !attacked(mover, king_square[mover]) : move_leaves_king_safe(move);
        if (safe) sum += perft(depth - 1);
        unmove();
    }
    return sum;
}

}  // namespace

int64_t perft(int depth) {
    ++nodes;
    if (depth <= 0) return 1;
    return perft_moves(depth);
}

std::vector<PerftCount> perft_by_move(int depth) {
    undo_top->node_flags = (undo_top->node_flags & 0xe) | uint32_t(inCheck(side));
    gen();
    std::vector<PerftCount> counts;
    const Move* end = list_start[ply + 1];
    for (const Move* m = list_start[ply]; m != end; ++m) {
        const Move move = *m;
        const int mover = side;
        domove(&move);
        if (!attacked(mover, king_square[mover]))
            counts.push_back({move_word(move), perft(depth - 1)});
        unmove();
    }
    return counts;
}
