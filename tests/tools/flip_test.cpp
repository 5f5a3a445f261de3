/*
 * Checks that flip_board turns the current position into its colour-mirrored twin, with the ranks
 * reversed and the piece colours, side to move and castling rights exchanged. The tests load a
 * position into the engine's globals, flip it in place, and compare the result with a mirrored
 * FEN, an earlier snapshot, a freshly computed hash key or the size of the move tree. Since setup
 * and flip_board both overwrite those globals, whatever is needed for a later comparison has to be
 * saved first.
 */
#include <gtest/gtest.h>

#include "board/board_helpers.h"
#include "test_support.h"
#include "tools/tools.h"

namespace {

uint64_t current_key() {
    // The upper half is widened before the shift, so its bits have room to move up and the result
    // can be compared with makehashkey.
    return uint64_t(hash_hi) << 32 | hash_lo;
}

}  // namespace

TEST(Flip, AfterE4GivesTheMirroredPositionWithItsKey) {
    engine_init("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    flip_board();
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(ep_square, sq("e6"));
    EXPECT_EQ(castle, 15);
    EXPECT_EQ(board[sq("e5")], BLACK_PAWN);
    EXPECT_EQ(board[sq("e7")], EMPTY);
    EXPECT_EQ(current_key(), makehashkey());
    EXPECT_TRUE(position_is_consistent());
    // Taken before the next setup replaces the flipped position with the one read from the
    // mirrored FEN.
    const PositionSnapshot flipped = PositionSnapshot::take();
    ASSERT_EQ(setup("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6"), 1);
    expect_same_position(flipped, PositionSnapshot::take());
}

// The rows show the bits: k is 1, q is 2, K is 4 and Q is 8. A flip swaps the two pairs, so Kq (4
// + 2 = 6) becomes Qk (8 + 1 = 9). Full rights, 15, map to themselves and could not reveal a
// missing swap.
TEST(Flip, ExchangesCastlingRights) {
    struct Row {
        const char* fen;
        int before, after;
    };
    const Row rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", 6, 9},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQ -", 12, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w k -", 1, 4},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", 0, 0},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fen);
        ASSERT_EQ(setup(r.fen), 1);
        ASSERT_EQ(castle, r.before);
        flip_board();
        EXPECT_EQ(castle, r.after);
        EXPECT_EQ(current_key(), makehashkey());
    }
}

TEST(Flip, TwiceRestoresThePosition) {
    engine_init("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    // The move puts an entry on the undo stack, and Black's pawn on b4 could answer it en passant.
    ASSERT_TRUE(play("a2a4"));
    ply = 1;
    // A nonzero value shows that the flip carries the counter over and does not reset it.
    fifty = 5;
    const PositionSnapshot before = PositionSnapshot::take();
    flip_board();
    EXPECT_EQ(fifty, 5);
    EXPECT_EQ(ply, 1);
    // The flipped position starts a fresh history: no take-back may reach the unflipped game.
    EXPECT_EQ(undo_top, undo_stack);
    flip_board();
    PositionSnapshot expected = before;
    expected.undo_top = undo_stack;
    expect_same_position(expected, PositionSnapshot::take());
}

TEST(Flip, MirroredKiwipeteHasTheSameTree) {
    engine_init("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const int material_white = piece_material[WHITE];
    const int black_pawns = piece_count[BLACK_PAWN];
    // A marker that must be gone afterwards: the flip clears the history scores.
    history[WHITE][1][2] = 99;
    flip_board();
    EXPECT_EQ(piece_material[BLACK], material_white);
    EXPECT_EQ(piece_count[WHITE_PAWN], black_pawns);
    EXPECT_EQ(history[WHITE][1][2], 0);
    EXPECT_TRUE(position_is_consistent());
    // The mirrored position must keep Kiwipete's known counts, 48 moves and 97862 leaves at depth
    // 3.
    EXPECT_EQ(list_size(), 48);
    EXPECT_EQ(perft(3), 97862);
}

TEST(Flip, RecordsCheckOfTheNewSideToMove) {
    engine_init("4k3/8/8/8/8/8/4q3/4K3 w - -");
    undo_top->node_flags = 0xff00u | NULL_TRIED | SINGLE_REPLY | IN_CHECK;
    flip_board();
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(board[sq("e7")], WHITE_QUEEN);
    // Bits 1..3 are kept, the rest of the search's bits cleared.
    EXPECT_EQ(undo_top->node_flags, SINGLE_REPLY | IN_CHECK);
    // The king on e8 can step to d8, d7, e7, f7 and f8. Only the capture on e7 is legal, so the
    // list holds moves not yet tested for legality.
    EXPECT_EQ(list_size(), 5);
}

TEST(Flip, Chess960RightsKeepTheirRooks) {
    engine_init();
    set_chess960(1);
    // The right names the rook on the e-file although another stands further out on h, so a flip
    // that picked the outermost rook would fail below.
    ASSERT_EQ(setup("rnk1r2r/pppppppp/8/8/8/8/PPPPPPPP/R1K1R2R w Ee -"), 1);
    const int64_t leaves = perft(3);
    flip_board();
    EXPECT_EQ(castle_rook[BLACK][KING_WING], sq("e8"));
    EXPECT_EQ(castle_rook[WHITE][KING_WING], sq("e1"));
    EXPECT_EQ(current_key(), makehashkey());
    EXPECT_EQ(perft(3), leaves);
    const PositionSnapshot flipped = PositionSnapshot::take();
    ASSERT_EQ(setup("r1k1r2r/pppppppp/8/8/8/8/PPPPPPPP/RNK1R2R b Ee -"), 1);
    expect_same_position(flipped, PositionSnapshot::take());
}
