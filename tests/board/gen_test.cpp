/*
 * Pins down the move generators: the exact order of their lists, the ordering scores, castling,
 * the narrower output of genc, and the check of a single move by move_is_legal. Lists are compared
 * as text, so a change in generation order fails even when the set of moves is right. All the
 * tests share the engine's globals: setup loads a position and builds its list, and a further gen
 * or genc call replaces the list of the current ply. Score tests overwrite pst and history between
 * those two steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board_helpers.h"
#include "test_support.h"

namespace {

std::string list_text(const Move* first, const Move* end) {
    std::string t;
    for (const Move* m = first; m != end; ++m) t += (t.empty() ? "" : " ") + move_text(*m);
    return t;
}

// Reads the list as it stands and generates nothing, so it shows whatever setup, gen or genc wrote
// last.
std::string ply_list() {
    return list_text(first_move(), end_move());
}

// Runs genc on the current node and returns its list.
std::string capture_list(int* king_capture = nullptr) {
    // genc returns 1 when one of the captures takes the enemy king and 0 otherwise. Callers that
    // don't care about this leave the pointer out.
    const int r = genc();
    if (king_capture) *king_capture = r;
    return ply_list();
}

// Known piece-square and history values, so that the scores below are plain numbers.
void use_test_ordering_tables() {
    // Both tables are cleared whole, so an entry not set below adds 0 to a score. Call this after
    // setup and before gen, as scores are fixed while the list is generated.
    std::memset(pst, 0, sizeof pst);
    std::memset(history, 0, sizeof history);
    pst[WHITE_PAWN][sq("e4")] = 3;
    pst[WHITE_PAWN][sq("d5")] = 8;
    pst[WHITE_PAWN][sq("e5")] = 1;
    pst[WHITE_PAWN][sq("d6")] = 4;
    pst[WHITE_KNIGHT][sq("g1")] = -2;
    pst[WHITE_KNIGHT][sq("f3")] = 9;
    pst[WHITE_KING][sq("d1")] = -7;
    pst[WHITE_KING][sq("d2")] = 6;
    // History is indexed by colour, then by origin and target on a 64-square board, whereas pst
    // uses the wide board's square numbers; hence the sq64 calls.
    history[WHITE][sq64(sq("g1"))][sq64(sq("f3"))] = 40;
    history[WHITE][sq64(sq("e2"))][sq64(sq("e4"))] = 500;
    history[WHITE][sq64(sq("e2"))][sq64(sq("e3"))] = 30;
    history[BLACK][sq64(sq("b8"))][sq64(sq("c6"))] = 12;
}

}  // namespace

// White's origins run from the first rank upwards and from the a-file to the h-file, so the
// knights come before the pawns. Each pawn's double push precedes its single one.
TEST(Gen, StartPositionOrderWhite) {
    engine_init();
    EXPECT_EQ(ply_list(),
              "b1a3 b1c3 g1f3 g1h3 a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 "
              "g2g4 g2g3 h2h4 h2h3");
    for (const Move* m = first_move(); m != end_move(); ++m)
        if ((m->piece & ~1) == PAWN) {
            // A row of the board is 16 squares wide and White moves towards lower numbers, so a
            // difference of 32 is a two-rank push. The mask above drops the colour bit from the
            // piece code.
            EXPECT_EQ(m->type, m->to == m->from - 32 ? DOUBLE_PUSH : QUIET) << move_text(*m);
        }
}

// For Black the ranks are walked from the eighth downwards. Knights keep the same direction cycle
// as White's, in which the jump down and right comes before down and left, so b8c6 precedes b8a6.
TEST(Gen, StartPositionOrderBlack) {
    engine_init("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(ply_list(),
              "b8c6 b8a6 g8h6 g8f6 a7a5 a7a6 b7b5 b7b6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 "
              "g7g5 g7g6 h7h5 h7h6");
}

TEST(Gen, PieceStepOrder) {
    struct Row {
        const char* label;
        const char* fen;
        const char* list;
    };
    // The lists are pseudo-legal. In the last row the knight on e3 attacks d1 and f1, yet both
    // king moves are listed, and in the rook row moves that ignore the check from h1 stay in.
    const Row rows[] = {
        {"knight directions", "4k3/8/8/8/3N4/8/8/4K3 w - -",
         "e1d2 e1f2 e1e2 e1f1 e1d1 d4c6 d4e6 d4f5 d4f3 d4e2 d4c2 d4b3 d4b5"},
        {"king directions: diagonals, then up, right, down, left", "4k3/8/8/8/8/8/8/4K3 w - -",
         "e1d2 e1f2 e1e2 e1f1 e1d1"},
        {"rook: rays up, right, down, left, nearest first", "4k3/8/8/8/8/8/8/R3K2r w - -",
         "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 e1d2 e1f2 e1e2 e1f1 e1d1"},
        {"pawn captures towards -15 first, then en passant, then pushes",
         "4k3/8/8/2pPp3/8/8/8/4K3 w - c6", "e1d2 e1f2 e1e2 e1f1 e1d1 d5c6 d5d6"},
        {"seventh-rank captures promote, queen rook bishop knight", "3rk3/4P3/8/8/8/8/8/4K3 w - -",
         "e1d2 e1f2 e1e2 e1f1 e1d1 e7d8q e7d8r e7d8b e7d8n"},
        {"black pawns: a7 double push, a2 promotes on a1", "4k3/p7/8/8/8/8/p7/4K3 b - -",
         "e8f7 e8d7 e8f8 e8e7 e8d8 a7a5 a7a6 a2a1q a2a1r a2a1b a2a1n"},
        {"two pawns beside the double-pushed one both take en passant",
         "4k3/8/8/2PpP3/8/8/8/4K3 w - d6", "e1d2 e1f2 e1e2 e1f1 e1d1 c5d6 c5c6 e5d6 e5e6"},
        {"a blocked pawn has no double push", "4k3/8/8/8/8/4n3/4P3/4K3 w - -",
         "e1d2 e1f2 e1f1 e1d1"},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        // This is the list that setup itself generated.
        EXPECT_EQ(ply_list(), r.list);
    }
}

TEST(Gen, OrderingScores) {
    struct Row {
        const char* label;
        const char* fen;
        const char* move;
        int type;
        int score;
    };
    // A capture scores 7000000 less 25 for each step up from pawn to king as the taker, plus the
    // victim's value, plus the gain in pst. Knight takes rook gives 6999975 + 500 + 11, the 11
    // being 9 - (-2). Promotions start at 6900000, with 5 off for a knight, 10 for a rook and 15
    // for a bishop, and add the value of a captured piece. These bands keep captures above
    // promotions, promotions above castling, and castling above the quiet scores here. For the
    // scaled king move, -7 * 18 / 37 is about -3.4, which truncates to -3 where rounding down
    // would give -4.
    const Row rows[] = {
        {"pawn takes queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - -", "e4d5", CAPTURE, 7000000 + 975 + 5},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", EN_PASSANT, 7000100 + 3},
        {"knight takes rook", "4k3/8/8/8/8/5r2/8/4K1N1 w - -", "g1f3", CAPTURE, 6999975 + 500 + 11},
        {"bishop takes knight", "4k3/8/8/8/8/8/1n6/2B1K3 w - -", "c1b2", CAPTURE, 6999950 + 300},
        {"rook takes bishop", "4k3/8/8/8/8/8/7b/4K2R w - -", "h1h2", CAPTURE, 6999925 + 325},
        {"queen takes pawn", "4k3/8/8/8/8/8/p7/Q3K3 w - -", "a1a2", CAPTURE, 6999900 + 100},
        {"king takes pawn", "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2", KING_CAPTURE, 6999875 + 100 + 6},
        {"promotion to queen", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", PROMOTION, 6900000},
        {"promotion to rook", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8r", PROMOTION, 6899990},
        {"promotion to bishop", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8b", PROMOTION, 6899985},
        {"promotion to knight", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8n", PROMOTION, 6899995},
        {"queen promotion taking a rook", "3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", PROMOTION,
         6900500},
        {"rook promotion taking a rook", "3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8r", PROMOTION,
         6900490},
        {"bishop promotion taking a rook", "3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8b", PROMOTION,
         6900485},
        {"knight promotion taking a rook", "3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", PROMOTION,
         6900495},
        {"castling king side", "4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", CASTLE_K, 5100000},
        {"castling queen side", "4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", CASTLE_Q, 5099999},
        {"quiet knight move: history plus gain", "4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", QUIET, 51},
        {"quiet pawn push: history", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e3", QUIET, 30},
        {"double push scores 0 whatever the history", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4",
         DOUBLE_PUSH, 0},
        {"king quiet move scaled by 18/37, truncated toward zero", "rq2k2r/8/8/8/8/8/8/4K3 w - -",
         "e1d1", KING_QUIET, -3},
        {"king quiet move unscaled against a bare king", "4k3/8/8/8/8/8/8/4K3 w - -", "e1d1",
         KING_QUIET, -7},
        {"black history is read for black", "1n2k3/8/8/8/8/8/8/4K3 b - -", "b8c6", QUIET, 12},
        {"black pawn takes queen", "4k3/8/8/3p4/4Q3/8/8/4K3 b - -", "d5e4", CAPTURE, 7000000 + 975},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        // The list built by setup was scored before these values were in place, so gen has to run
        // again after them.
        use_test_ordering_tables();
        gen();
        const Move* m = find_move(r.move);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, r.type);
        EXPECT_EQ(m->score, r.score);
    }
}

TEST(Gen, Castling) {
    struct Row {
        const char* label;
        const char* fen;
        bool force_check_flag;
        bool gen_k, gen_q;    // castling produced by gen
        bool genc_k, genc_q;  // and by genc
    };
    // Queen-side castling needs b1 empty but not free from attack, as only the rook passes over
    // it; the two b1 rows hold that distinction. An attack on c1 or d1 stops that wing alone, and
    // a check stops both.
    const Row rows[] = {
        {"white, both sides free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, 1, 1, 1, 1},
        {"white in check", "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq -", false, 0, 0, 0, 0},
        {"in-check flag set without a check: only genc castles", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
         true, 0, 0, 1, 1},
        {"f1 attacked", "r3kr2/8/8/8/8/8/8/R3K2R w KQq -", false, 0, 1, 0, 1},
        {"g1 attacked", "r3k1r1/8/8/8/8/8/8/R3K2R w KQq -", false, 0, 1, 0, 1},
        {"only b1 attacked", "1r2k2r/8/8/8/8/8/8/R3K2R w KQk -", false, 1, 1, 1, 1},
        {"c1 attacked", "2r1k2r/8/8/8/8/8/8/R3K2R w KQk -", false, 1, 0, 1, 0},
        {"d1 attacked", "3rk2r/8/8/8/8/8/8/R3K2R w KQk -", false, 1, 0, 1, 0},
        {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", false, 1, 0, 1, 0},
        {"g1 occupied", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", false, 0, 1, 0, 1},
        {"king-side right lost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", false, 0, 1, 0, 1},
        {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w - -", false, 0, 0, 0, 0},
        {"black, both sides free", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", false, 1, 1, 1, 1},
        {"black, f8 attacked", "r3k2r/8/8/8/8/8/8/5RK1 b kq -", false, 0, 1, 0, 1},
        {"black, only b8 attacked", "r3k2r/8/8/8/8/8/8/1R2K3 b kq -", false, 1, 1, 1, 1},
        {"black, d8 attacked", "r3k2r/8/8/8/8/8/8/3RK3 b kq -", false, 1, 0, 1, 0},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        const char* k = side == WHITE ? "e1g1" : "e8g8";
        const char* q = side == WHITE ? "e1c1" : "e8c8";
        // gen trusts the IN_CHECK flag of the current node, while genc works out the check for
        // itself. Setting the flag with no check on the board tells them apart: gen then drops
        // both castlings and genc keeps them.
        if (r.force_check_flag) undo_top->node_flags |= IN_CHECK;
        gen();
        EXPECT_EQ(find_move(k) != nullptr, r.gen_k);
        EXPECT_EQ(find_move(q) != nullptr, r.gen_q);
        // Replaces the list from gen, so the type checks at the end of the loop look at genc's
        // castlings only.
        genc();
        EXPECT_EQ(find_move(k) != nullptr, r.genc_k);
        EXPECT_EQ(find_move(q) != nullptr, r.genc_q);
        if (const Move* m = find_move(k)) {
            EXPECT_EQ(m->type, CASTLE_K);
        }
        if (const Move* m = find_move(q)) {
            EXPECT_EQ(m->type, CASTLE_Q);
        }
    }
}

TEST(Genc, CapturesPromotionsAndEnPassantOnly) {
    struct Row {
        const char* label;
        const char* fen;
        const char* list;
    };
    // In the en passant row White's king is in check from f3, yet b2c3 and d5c6 are listed
    // although they leave the check standing. genc does not filter for legality either. The push
    // a7a8q is its one kind of non-capturing pawn move.
    const Row rows[] = {
        {"a seventh-rank push promotes to a queen only", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q"},
        {"seventh-rank captures promote to a queen only", "1r2k3/P7/8/8/8/8/8/4K3 w - -",
         "a7b8q a7a8q"},
        {"sliders walk over empty squares", "4k3/8/8/8/8/8/8/R3K2r w - -", ""},
        {"captures and en passant of every piece", "4k3/8/8/2pPp3/8/2n2n2/1B6/4K1Nq w - c6",
         "g1f3 b2c3 d5c6"},
        {"the king's captures", "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2"},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        // Starts at a value the test does not accept, so the check below passes only if genc's
        // result was really stored.
        int king_capture = -1;
        EXPECT_EQ(capture_list(&king_capture), r.list);
        EXPECT_EQ(king_capture, 0);
    }
}

// With the bishop gone from a7, the rook on a2 can take the king on a8. Origins run from the first
// rank up, so b1c3 is already in the list when the rook's turn comes. The pawn on b4 would come
// next, but its capture on c5 is missing because genc stops once the rook is done.
TEST(Genc, StopsAfterThePieceThatTakesTheKing) {
    engine_init("k7/b7/8/2p5/1P6/2p5/R7/1N2K3 b - -");
    // The bishop leaves the a-file, leaving its king to the rook.
    ASSERT_TRUE(play("a7b8"));
    int king_capture = -1;
    EXPECT_EQ(capture_list(&king_capture), "b1c3 a2a8");
    EXPECT_EQ(king_capture, 1);
    // The early stop must still close the list: the end mark of this ply has to equal the write
    // position, or readers would run to a stale end.
    EXPECT_EQ(list_start[ply + 1], gen_cursor);
}

// Piece codes end at 15, so 16 is the first bad one. The number 148 in the message is e3 on the
// wide board: 64 for a8, plus 5 rows of 16, plus column 4.
TEST(Gen, BadCodeOnABoardSquareIsReportedAndSkipped) {
    struct Row {
        const char* label;
        int side;
        bool captures;
        const char* output;
    };
    const Row rows[] = {
        {"gen, white to move", WHITE, false, "error in gen(): 16 @ 148"},
        {"gen, black to move", BLACK, false, "error in gen()"},
        {"genc", WHITE, true, "error in genc()"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        engine_init(r.side == WHITE ? "4k3/8/8/8/8/8/8/4K3 w - -" : "4k3/8/8/8/8/8/8/4K3 b - -");
        // Written straight to the board, so piece counts and the key know nothing of it; it is
        // taken off by hand at the end of the row.
        board[sq("e3")] = 16;
        testing::internal::CaptureStdout();
        if (r.captures)
            genc();
        else
            gen();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.output);
        // Generation carries on past the bad square: gen still lists the lone king's five moves,
        // and genc has no captures to list.
        EXPECT_EQ(list_size(), r.captures ? 0 : 5);
        board[sq("e3")] = EMPTY;
    }
}

// Checks whether a move built from a packed word fits the current position. Fitting means that the
// generator could produce it, not that the king stays out of check: the knight on e2, pinned by
// the rook on e7, may still go to c3.
TEST(MoveIsLegal, StoredMoves) {
    struct Row {
        const char* label;
        const char* fen;
        int type;
        const char* from;
        const char* to;
        int piece;
        bool force_check_flag;
        int expected;
    };
    // The type must match as well as the squares: e2e4 stored as a quiet move is refused, since
    // the generator makes it a DOUBLE_PUSH. Two things are not compared, as the rows show: the
    // piece of a promotion, and whether the moving piece belongs to the side to move.
    const Row rows[] = {
        {"a knight move that fits", START_FEN, QUIET, "g1", "f3", WHITE_KNIGHT, false, 1},
        {"the knight has gone", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w KQkq -", QUIET, "g1",
         "f3", WHITE_KNIGHT, false, 0},
        {"another piece stands on the origin",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBBR w KQkq -", QUIET, "g1", "f3", WHITE_KNIGHT,
         false, 0},
        {"a quiet move onto a square that now holds an enemy",
         "rnbqkbnr/pppppp1p/8/8/8/5p2/PPPPPPPP/RNBQKBNR w KQkq -", QUIET, "g1", "f3", WHITE_KNIGHT,
         false, 0},
        {"the capture there fits", "rnbqkbnr/pppppp1p/8/8/8/5p2/PPPPPPPP/RNBQKBNR w KQkq -",
         CAPTURE, "g1", "f3", WHITE_KNIGHT, false, 1},
        {"a capture whose victim has gone", START_FEN, CAPTURE, "g1", "f3", WHITE_KNIGHT, false, 0},
        {"a double push over an occupied square",
         "rnbqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq -", DOUBLE_PUSH, "e2", "e4",
         WHITE_PAWN, false, 0},
        {"a double push that fits", START_FEN, DOUBLE_PUSH, "e2", "e4", WHITE_PAWN, false, 1},
        {"a double push stored as a quiet move", START_FEN, QUIET, "e2", "e4", WHITE_PAWN, false,
         0},
        {"black double push", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", DOUBLE_PUSH,
         "e7", "e5", BLACK_PAWN, false, 1},
        {"castling that fits", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_K, "e1", "g1", WHITE_KING,
         false, 1},
        {"castling with the in-check flag set", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_K, "e1",
         "g1", WHITE_KING, true, 0},
        {"castling through an attacked f1", "r3kr2/8/8/8/8/8/8/R3K2R w KQq -", CASTLE_K, "e1", "g1",
         WHITE_KING, false, 0},
        {"castling after the right was lost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", CASTLE_K, "e1",
         "g1", WHITE_KING, false, 0},
        {"en passant without the en-passant square", "4k3/8/8/3pP3/8/8/8/4K3 w - -", EN_PASSANT,
         "e5", "d6", WHITE_PAWN, false, 0},
        {"en passant that fits", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", EN_PASSANT, "e5", "d6",
         WHITE_PAWN, false, 1},
        {"promotion to a queen", "4k3/P7/8/8/8/8/8/4K3 w - -", PROMOTION, "a7", "a8", WHITE_QUEEN,
         false, 1},
        {"the promotion piece is not compared", "4k3/P7/8/8/8/8/8/4K3 w - -", PROMOTION, "a7", "a8",
         BLACK_ROOK, false, 1},
        {"a promotion with no pawn on the origin", "4k3/N7/8/8/8/8/8/4K3 w - -", PROMOTION, "a7",
         "a8", WHITE_QUEEN, false, 0},
        {"a pinned piece's move", "4k3/4r3/8/8/8/8/4N3/4K3 w - -", QUIET, "e2", "c3", WHITE_KNIGHT,
         false, 1},
        {"bishop", "4k3/8/8/8/8/8/8/2B1K3 w - -", QUIET, "c1", "h6", WHITE_BISHOP, false, 1},
        {"a bishop does not move straight", "4k3/8/8/8/8/8/8/2B1K3 w - -", QUIET, "c1", "c3",
         WHITE_BISHOP, false, 0},
        {"queen along a file", "4k3/8/8/8/8/8/8/3QK3 w - -", QUIET, "d1", "d8", WHITE_QUEEN, false,
         1},
        {"queen along a diagonal", "4k3/8/8/8/8/8/8/3QK3 w - -", QUIET, "d1", "a4", WHITE_QUEEN,
         false, 1},
        {"rook", "4k3/8/8/8/8/8/8/R3K3 w - -", QUIET, "a1", "a8", WHITE_ROOK, false, 1},
        {"a rook cannot pass its king", "4k3/8/8/8/8/8/8/R3K3 w - -", QUIET, "a1", "f1", WHITE_ROOK,
         false, 0},
        {"king", "4k3/8/8/8/8/8/8/4K3 w - -", KING_QUIET, "e1", "d1", WHITE_KING, false, 1},
        {"the colour is not tested: a black knight moved as White's", START_FEN, QUIET, "g8", "f6",
         BLACK_KNIGHT, false, 1},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        // Castling is refused on the flag alone, as in gen, even with no attacker on the board.
        if (r.force_check_flag) undo_top->node_flags |= IN_CHECK;
        gen();
        const Move* first = list_start[ply];
        const Move* end = list_start[ply + 1];
        // Remembers the list's bounds and its first move, because move_is_legal generates moves of
        // its own to compare with. That work must stay clear of the ply's list, which a caller may
        // still be walking through.
        const uint32_t first_word = move_word(*first);
        const Move m = word_move(make_word(r.type, sq(r.from), sq(r.to), r.piece));
        EXPECT_EQ(move_is_legal(&m), r.expected);
        EXPECT_EQ(list_start[ply], first);
        EXPECT_EQ(list_start[ply + 1], end);
        EXPECT_EQ(move_word(*first), first_word);
    }
}

TEST(MoveIsLegal, ZeroWordGeneratesNothing) {
    engine_init();
    // An all-zero move has to be refused before generation starts. With the cursor null, writing
    // even one move would go through a null pointer, and the last check shows that the cursor was
    // not touched.
    gen_cursor = nullptr;
    const Move none{};
    EXPECT_EQ(move_is_legal(&none), 0);
    EXPECT_EQ(gen_cursor, nullptr);
}

// After a match gen_cursor points at the generated move that matched. The promotions to a8 come as
// queen, rook, bishop, knight and the piece is not compared, so the match is the last of them:
// asking for a queen leaves the cursor on the knight, whose score is 6900000 - 5. A caller must
// therefore take the piece from its own move and not from the cursor.
TEST(MoveIsLegal, PromotionMatchesTheLastPromotionToItsSquare) {
    engine_init("4k3/P7/8/8/8/8/8/4K3 w - -");
    const Move m = word_move(make_word(PROMOTION, sq("a7"), sq("a8"), WHITE_QUEEN));
    ASSERT_EQ(move_is_legal(&m), 1);
    EXPECT_EQ(gen_cursor->piece, WHITE_KNIGHT);
    EXPECT_EQ(gen_cursor->score, 6899995);
}
