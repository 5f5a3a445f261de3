/*
 * Checks what setup() makes of a position text: the fields it stores, those it ignores or drops,
 * and the texts it refuses. An accepted text starts a fresh game with its key, root move list and
 * undo stack in place. A refused one prints a message, returns 0 and leaves the former game
 * playable. How castling letters are read depends on the mode, so set_chess960 has to be called
 * before the text is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board_helpers.h"
#include "test_support.h"
#include "tools/tools.h"

namespace {

uint64_t current_key() {
    return uint64_t(hash_hi) << 32 | hash_lo;
}

}  // namespace

TEST(Setup, StartPosition) {
    engine_init();
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(castle, 15);
    EXPECT_EQ(ep_square, 0);
    EXPECT_EQ(fifty, 0);
    // Pawns are not part of this sum; their number is kept in piece_count.
    EXPECT_EQ(piece_material[BLACK], 37);
    EXPECT_EQ(piece_material[WHITE], 37);
    EXPECT_EQ(piece_count[BLACK_PAWN], 8);
    EXPECT_EQ(piece_count[WHITE_PAWN], 8);
    // A square is 64 + 16 * row + file, with row 0 as the eighth rank: e8 is 64 + 4 = 68, and e1
    // is 64 + 112 + 4 = 180.
    EXPECT_EQ(king_square[BLACK], 68);
    EXPECT_EQ(king_square[WHITE], 180);
    EXPECT_EQ(current_key(), makehashkey());
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(plies_played(), 0);
    // setup has already generated the root list: 16 pawn moves and 4 knight moves.
    EXPECT_EQ(list_size(), 20);
    EXPECT_TRUE(position_is_consistent());
}

TEST(Setup, BlackToMoveComplementsTheKey) {
    engine_init();
    const uint32_t lo = hash_lo, hi = hash_hi;
    // The text differs from the start position in the side letter alone, so the turn accounts for
    // the whole change: with Black to move both halves are inverted.
    ASSERT_EQ(setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 1);
    EXPECT_EQ(hash_lo, ~lo);
    EXPECT_EQ(hash_hi, ~hi);
    EXPECT_EQ(current_key(), makehashkey());
}

TEST(Setup, FieldCases) {
    struct Row {
        const char* label;
        const char* fen;
        // The castling bits are k = 1, q = 2, K = 4 and Q = 8, so Kq gives 4 + 2 = 6. En-passant
        // squares are board indices, 148 for e3 and 99 for d6, with 0 for none.
        int side, castle, ep_square;
    };
    // In standard chess a well-formed right or en-passant square that the board does not support
    // is dropped, and the text is still accepted: KQkq with rooks on a8 and h1 alone leaves 4 | 2.
    // An en-passant target must be empty, on the right rank for the side to move and next to the
    // enemy pawn just pushed. A capturer is not asked for, whereas a double push made by domove
    // sets no square without one.
    const Row rows[] = {
        {"castling Kq", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -", WHITE, 6, 0},
        {"castling -", "r3k2r/8/8/8/8/8/8/R3K2R w - -", WHITE, 0, 0},
        {"castling KQkq", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", WHITE, 15, 0},
        {"en passant e3 after e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", BLACK,
         15, 148},
        {"en passant d6 after d5", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", WHITE, 0, 99},
        {"en passant -", "4k3/8/8/3pP3/8/8/8/4K3 w - -", WHITE, 0, 0},
        {"the last side letter wins", "4k3/8/8/8/8/8/8/4K3 wb - -", BLACK, 0, 0},
        {"EPD operations are ignored", "8/8/8/8/8/8/8/K6k w - - bm Kb2;", WHITE, 0, 0},
        {"FEN move numbers are ignored", "8/8/8/8/8/8/8/K6k b - - 12 40", BLACK, 0, 0},
        {"semicolons are skipped", "8/8/8/8/8/8/8/K6k w; -; -;", WHITE, 0, 0},
        {"text ends at a newline", "8/8/8/8/8/8/8/K6k b -\nx", BLACK, 0, 0},
        {"text ends at a carriage return", "8/8/8/8/8/8/8/K6k w - -\r\n", WHITE, 0, 0},
        {"missing en-passant field gives none", "4k3/8/8/3pP3/8/8/8/4K3 w -", WHITE, 0, 0},
        {"missing castling field gives none", "r3k2r/8/8/8/8/8/8/R3K2R w", WHITE, 0, 0},
        {"short ranks are filled with empty squares", "4k/8/8/8/8/8/8/4K w - -", WHITE, 0, 0},
        {"fewer than eight ranks", "4k3/8/4K3 b - -", BLACK, 0, 0},
        {"a slash after the eighth rank", "4k3/8/8/8/8/8/8/4K3/ w - -", WHITE, 0, 0},
        {"right without its rook is dropped", "r3k3/8/8/8/8/8/8/4K2R w KQkq -", WHITE, 4 | 2, 0},
        {"right with a moved king is dropped", "r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", WHITE, 3, 0},
        {"right with a rook of the wrong colour is dropped", "r3k1nR/8/8/8/8/8/8/4K3 w k -", WHITE,
         0, 0},
        {"rook files of the corners name the four rights", "r3k2r/8/8/8/8/8/8/R3K2R w HAha -",
         WHITE, 15, 0},
        {"KQ name the corner rooks beside inner ones", "r3k2r/8/8/8/8/8/8/RR2K1RR w KQ -", WHITE,
         12, 0},
        {"en passant on the wrong rank is dropped", "4k3/8/8/3pP3/8/8/8/4K3 w - d3", WHITE, 0, 0},
        {"en passant onto an occupied square is dropped", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", WHITE,
         0, 0},
        {"en passant without the pushed pawn is dropped", "4k3/8/8/4P3/8/8/8/4K3 w - d6", WHITE, 0,
         0},
        {"en passant behind a pawn of the wrong side is dropped", "4k3/8/8/3PP3/8/8/8/4K3 w - d6",
         WHITE, 0, 0},
        {"en passant for the wrong side to move is dropped",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3", WHITE, 15, 0},
        {"en passant kept without a capturer beside", "4k3/8/8/3p4/8/8/8/4K3 w - d6", WHITE, 0, 99},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        EXPECT_EQ(side, r.side);
        EXPECT_EQ(castle, r.castle);
        EXPECT_EQ(ep_square, r.ep_square);
        EXPECT_EQ(current_key(), makehashkey());
        EXPECT_TRUE(position_is_consistent());
    }
}

TEST(Setup, TextWithoutSideKeepsTheSideToMove) {
    engine_init("4k3/8/8/8/8/8/8/4K3 b - -");
    // The text ends after the placement, so side keeps its old value, Black from engine_init,
    // while the castling rights fall to none.
    ASSERT_EQ(setup("4k3/8/8/8/8/8/8/3K4"), 1);
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(king_square[WHITE], sq("d1"));
    EXPECT_EQ(castle, 0);
    EXPECT_EQ(current_key(), makehashkey());
}

TEST(Setup, StartsAFreshGame) {
    engine_init();
    ASSERT_TRUE(play("e2e4"));
    ASSERT_TRUE(play("e7e5"));
    fifty = 7;
    // Stale flags go into the bottom record, which setup makes the top one again. MATE_THREAT lies
    // in the range that is kept, the high bits do not.
    undo_stack[0].node_flags = 0xffffff00u | MATE_THREAT | IN_CHECK;
    ASSERT_EQ(setup("4k3/8/8/8/8/8/4q3/4K3 w - -"), 1);
    EXPECT_EQ(plies_played(), 0);
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(fifty, 0);
    // In check now; the search's bits 1..7 are kept, the rest cleared.
    EXPECT_EQ(undo_top->node_flags, MATE_THREAT | IN_CHECK);
    // The king on e1 has d1, f1, d2, f2 and the capture on e2. The queen covers the first four,
    // but pseudo-legal generation does not look at that.
    EXPECT_EQ(list_size(), 5) << "the root list of pseudo-legal king moves is generated";
}

TEST(Setup, RejectedTextLeavesThePreviousPositionPlayable) {
    struct Row {
        const char* label;
        const char* fen;
        // Compared with the whole captured output, so the message has no line end.
        const char* message;
        int chess960 = 0;
    };
    // The placement message covers more than bad characters: missing or extra kings, pawns on the
    // first or last rank, and a king in check whose side is not to move. A castling right without
    // its rook is refused in Chess960, although standard chess just drops it.
    const Row rows[] = {
        {"empty text", "", "error in fen: placement"},
        {"a rank of nine squares by digits", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - -",
         "error in fen: placement"},
        {"a rank of nine squares by letters", "4k3/8/8/8/8/8/8/RNBQKBNRR w - -",
         "error in fen: placement"},
        {"a rank of nine squares, mixed", "4k3/8/8/8/8/8/8/4K3p w - -", "error in fen: placement"},
        {"nine ranks", "4k3/8/8/8/8/8/8/8/4K3 w - -", "error in fen: placement"},
        {"a piece after a trailing slash", "4k3/8/8/8/8/8/8/4K3/p w - -",
         "error in fen: placement"},
        {"empty squares after a trailing slash", "4k3/8/8/8/8/8/8/4K3/8 w - -",
         "error in fen: placement"},
        {"two trailing slashes", "4k3/8/8/8/8/8/8/4K3// w - -", "error in fen: placement"},
        {"an unknown letter", "4k3/8/8/8/8/8/8/4K2x w - -", "error in fen: placement"},
        {"the border letter", "4k3/8/8/8/8/8/8/4K2# w - -", "error in fen: placement"},
        {"the unused letter", "4k3/8/8/8/8/8/8/4K2? w - -", "error in fen: placement"},
        {"the empty letter", "4k3/8/8/8/8/8/8/4K2. w - -", "error in fen: placement"},
        {"digit zero", "4k3/8/8/8/8/8/8/4K03 w - -", "error in fen: placement"},
        {"no white king", "4k3/8/8/8/8/8/8/8 w - -", "error in fen: placement"},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - -", "error in fen: placement"},
        {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - -", "error in fen: placement"},
        {"two black kings", "3kk3/8/8/8/8/8/8/4K3 b - -", "error in fen: placement"},
        {"a pawn on the last rank", "4k2P/8/8/8/8/8/8/4K3 w - -", "error in fen: placement"},
        {"a pawn on the first rank", "4k3/8/8/8/8/8/8/4K2p w - -", "error in fen: placement"},
        {"the side not to move is in check", "4k3/8/8/8/8/8/8/4K2r b - -",
         "error in fen: placement"},
        {"neighbouring kings", "8/8/8/8/8/8/8/3Kk3 w - -", "error in fen: placement"},
        {"a side letter x", "4k3/8/8/8/8/8/8/4K3 x - -", "error in fen: no stm"},
        {"a leading blank", " 4k3/8/8/8/8/8/8/4K3 w - -", "error in fen: no stm"},
        {"castling KX", "4k3/8/8/8/8/8/8/4K3 w KX -", "error in fen: castle rights"},
        {"an inner rook's file in standard chess", "r3k2r/8/8/8/8/8/8/R3KR1R w Fa -",
         "error in fen: castle rights"},
        {"a Chess960 field in standard chess",
         "1b1r2kr/p1np2pp/1p6/2P1P3/2p1Bn2/P1P1P1N1/1P4PP/N1QRB1KR b HDhd - 0 12",
         "error in fen: castle rights"},
        {"inner files for both rights in standard chess", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb -",
         "error in fen: castle rights"},
        {"en passant letter only", "4k3/8/8/8/8/8/8/4K3 w - e", "error in fen: ep sq"},
        {"en passant letter then blank", "4k3/8/8/8/8/8/8/4K3 w - e 0 1", "error in fen: ep sq"},
        {"en passant digit only", "4k3/8/8/8/8/8/8/4K3 w - 3", "error in fen: ep sq"},
        {"en passant rank 9", "4k3/8/8/8/8/8/8/4K3 w - e9", "error in fen: ep sq"},
        {"en passant file i", "4k3/8/8/8/8/8/8/4K3 w - i6", "error in fen: ep sq"},
        {"en passant with a third character", "4k3/8/8/8/8/8/8/4K3 w - e6e", "error in fen: ep sq"},
        {"en passant dash and letter", "4k3/8/8/8/8/8/8/4K3 w - -e3", "error in fen: ep sq"},
        {"Chess960: K without a rook beside the king", "4k3/8/8/8/8/8/8/R3K3 w K -",
         "error in fen: castling right names no rook", 1},
        {"Chess960: a file letter without a rook", "4k3/8/8/8/8/8/8/R3K2R w G -",
         "error in fen: castling right names no rook", 1},
        {"Chess960: a rook of the other colour", "4k3/8/8/8/8/8/8/R3K2r w H -",
         "error in fen: castling right names no rook", 1},
        {"Chess960: two rooks for one side", "4k3/8/8/8/8/8/8/4KR1R w HF -",
         "error in fen: two castling rooks on one side", 1},
        {"Chess960: an inner rook beside the outermost", "4k3/8/8/8/8/8/8/4KR1R w KF -",
         "error in fen: two castling rooks on one side", 1},
        {"Chess960: both rooks on one side of the king", "4k3/8/8/8/8/8/8/1KRR4 w DC -",
         "error in fen: two castling rooks on one side", 1},
        {"Chess960: a king off its first rank", "4k3/8/8/8/8/8/4K3/R6R w HA -",
         "error in fen: castling king not between its rooks", 1},
        {"Chess960: a black king off its first rank", "8/4k3/8/8/8/8/8/R3K2R w ha -",
         "error in fen: castling king not between its rooks", 1},
        {"Chess960: a bad letter", "4k3/8/8/8/8/8/8/R3K2R w KX -", "error in fen: castle rights",
         1},
    };
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The mode is set first, since both the Kiwipete text and the one under test are read in
        // it.
        set_chess960(r.chess960);
        engine_init(kiwipete);
        // A move is played so that the former game has something to lose: an undo record, changed
        // rights and Black to move. If setup stored anything before it had accepted the text, the
        // snapshot would show it.
        ASSERT_TRUE(play("e1f1"));
        // Makes the position after Kf1 the root, so that gen() below puts its list between
        // list_start[1] and list_start[2]. Black is not in check there, which agrees with the
        // cleared flags.
        ply = 1;
        undo_top->node_flags = 0;
        gen();
        // A mark that shows whether a refused text has cleared the history table.
        history[1][3][4] = 77;
        const PositionSnapshot before = PositionSnapshot::take();
        const Move first = *list_start[1];
        const ptrdiff_t length = list_start[2] - list_start[1];

        testing::internal::CaptureStdout();
        EXPECT_EQ(setup(r.fen), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.message);

        expect_same_position(before, PositionSnapshot::take());
        // The snapshot does not hold the move list, so its length and first move are compared
        // separately.
        EXPECT_EQ(list_start[2] - list_start[1], length);
        EXPECT_EQ(move_word(*list_start[1]), move_word(first));
        EXPECT_EQ(history[1][3][4], 77);
        // Counting three plies deep also uses state that the snapshot does not copy, such as the
        // piece sets behind the attack test.
        EXPECT_EQ(perft(3), 77887) << "Kiwipete after Kf1, black to move";
    }
}

TEST(Setup, Chess960CastlingFields) {
    struct Row {
        const char* label;
        const char* fen;
        int castle;
        // Black comes first, and the king wing before the queen wing. A wing is the side of the
        // king on which the rook stands: with the king on c1, a rook on b1 belongs to the queen
        // wing and its right is bit 8.
        const char* rooks[2][2];  // [colour][wing], "" when the right is not held
    };
    // K and Q name the outermost rook on their side of the king, a file letter the rook on that
    // very file. With the king on b1 and rooks on d1 and g1, K gives g1 and D gives d1, and both
    // set bit 4.
    const Row rows[] = {
        {"X-FEN", "rk2r3/8/8/8/8/8/8/RK2R3 w KQkq -", 15, {{"e8", "a8"}, {"e1", "a1"}}},
        {"Shredder-FEN", "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -", 15, {{"e8", "a8"}, {"e1", "a1"}}},
        {"K names the outermost rook", "1k6/8/8/8/8/8/8/1K1R2R1 w K -", 4, {{"", ""}, {"g1", ""}}},
        {"an inner rook by its file", "1k6/8/8/8/8/8/8/1K1R2R1 w D -", 4, {{"", ""}, {"d1", ""}}},
        {"X-FEN and Shredder letters mixed",
         "2r1k1rr/8/8/8/8/8/8/2R1K1RR w GQhc -",
         15,
         {{"h8", "c8"}, {"g1", "c1"}}},
        {"the king on its target square",
         "6kr/8/8/8/8/8/8/RRK5 w Bh -",
         8 | 1,
         {{"h8", ""}, {"", "b1"}}},
        {"a letter twice is one right", "4k3/8/8/8/8/8/8/4K2R w HHK -", 4, {{"", ""}, {"h1", ""}}},
        {"no rights", "rk2r3/8/8/8/8/8/8/RK2R3 b - -", 0, {{"", ""}, {"", ""}}},
    };
    engine_init();
    // Needed before the first text, as standard chess refuses letters that name inner rooks.
    set_chess960(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        EXPECT_EQ(castle, r.castle);
        for (int colour = BLACK; colour <= WHITE; ++colour) {
            for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
                const char* rook = r.rooks[colour][wing];
                // Where a right is not held, the test makes no claim about castle_rook.
                if (*rook) {
                    EXPECT_EQ(castle_rook[colour][wing], sq(rook)) << colour << wing;
                }
            }
        }
        EXPECT_EQ(current_key(), makehashkey());
        EXPECT_TRUE(position_is_consistent());
    }
}
