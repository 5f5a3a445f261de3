/*
 * Isolates single evaluation terms on sparse positions built to trigger one rule at a time. Where
 * a term has no result of its own, it is read from eval_report after evaluate(), or found as the
 * difference between two evaluations of the same placement. Each position is set up with
 * engine_init, so a full evaluation fills the report. Reports and expected values are kept per
 * colour or turned to White's view, since evaluate() itself answers for the side to move.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "tools/tools.h"

namespace {

int eval_white(const char* fen) {
    engine_init(fen);
    const int v = evaluate(-10001, 10001);
    // Turns the score to White's view, so a case keeps its sign whoever is to move.
    return side == WHITE ? v : -v;
}

// The trapped-piece part of the piece terms, from White's point of view.
int trapped_pieces(const char* fen) {
    engine_init(fen);
    // The scan has to come first: piece_terms works from what scan_board collected, not from a
    // finished evaluation.
    EvalScan s;
    scan_board(s);
    return piece_terms(s);
}

// The rook's walls count only once the right to castle that side is gone; the right is
// handed back by hand, as setup would drop it with the king off e1.
TEST(PieceTerms, RookShutInByItsOwnKing) {
    struct Case {
        const char* label;
        const char* fen;
        // The castling bit handed back: 4 and 8 are White's king side and queen side, 1 is Black's
        // king side.
        int right;
        // Score with the right minus score without it, for White: 75 when White's rook is shut in,
        // -75 when it is Black's.
        int expected_loss;
    } cases[] = {
        {"king g1, rook h1", "4k3/8/8/8/8/8/5PPP/6KR w - -", 4, 75},
        {"king f1, rook g1: the walk passes h1", "4k3/8/8/8/8/8/5PPP/5KR1 w - -", 4, 75},
        {"king b1, rook a1", "4k3/8/8/8/8/8/PPP5/RK6 w - -", 8, 75},
        {"black king g8, rook h8", "6kr/5ppp/8/8/8/8/8/4K3 b - -", 1, -75},
        {"a pawn on the fifth rank still walls the rook in", "4k3/8/8/7P/8/8/5PP1/5KR1 w - -", 4,
         75},
        {"a pawn on the sixth rank opens the way", "4k3/8/7P/8/8/8/5PP1/5KR1 w - -", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int trapped = eval_white(c.fen);
        castle = c.right;
        // The placement is unchanged, so without clearing, the second call would return the score
        // stored for the trapped rook.
        clear_eval_cache();
        const int free_to_castle = evaluate(-10001, 10001) * (side == WHITE ? 1 : -1);
        EXPECT_EQ(free_to_castle - trapped, c.expected_loss);
    }
}

TEST(PieceTerms, TrappedMinorPieces) {
    struct Case {
        const char* label;
        const char* fen;
        // A trapped white piece counts negative, a trapped black one positive. The two rows with a
        // knight on a1 differ only in the pawn, which shows that the corner alone costs nothing.
        int expected;
    } cases[] = {
        {"black knight a1 with a white pawn a2", "4k3/8/8/8/8/8/P7/n3K3 w - -", 100},
        {"black knight a1 with the pawn on a3", "4k3/8/8/8/8/P7/8/n3K3 w - -", 0},
        {"white knight h8 with a black pawn h7", "4k2N/7p/8/8/8/8/8/4K3 w - -", -100},
        {"white knight a7 with black pawns a6 and b7", "4k3/Np6/p7/8/8/8/8/4K3 w - -", -100},
        {"white bishop a7 with a black pawn b6", "4k3/B7/1p6/8/8/8/8/4K3 w - -", -100},
        {"white bishop h6 with a black pawn g5", "4k3/8/7B/6p1/8/8/8/4K3 w - -", -50},
        {"black bishop h2 with a white pawn g3", "4k3/8/8/8/8/6P1/7b/4K3 w - -", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(trapped_pieces(c.fen), c.expected);
    }
}

TEST(PieceTerms, Menace) {
    struct Case {
        const char* label;
        const char* fen;
        // An e6 outpost is worth 36. The pawn on d5 raises it to 54, while a black pawn on f7 that
        // can chase the knight brings the defended one down to 18.
        int white_menace;
    } cases[] = {
        {"rook on the seventh with a black pawn at home", "4k3/pR6/8/8/8/8/8/4K3 w - -", 40},
        {"rook on the seventh, no pawn at home, king off the back rank",
         "8/1R6/p2k4/8/8/8/8/4K3 w - -", 0},
        {"queen on the seventh with the king on the back rank", "4k3/1Q6/8/8/8/8/8/4K3 b - -", 20},
        {"knight outpost e6 defended by d5", "4k3/p7/4N3/3P4/8/8/P7/4K3 w - -", 54},
        {"knight outpost e6 undefended", "4k3/p7/4N3/8/8/8/P7/4K3 w - -", 36},
        {"knight outpost e6 that a pawn can chase", "4k3/p4p2/4N3/3P4/8/8/P7/4K3 w - -", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        eval_white(c.fen);
        EXPECT_EQ(eval_report.menace[WHITE], c.white_menace);
    }
}

TEST(KingSafety, DangerScaleThresholds) {
    struct Case {
        int material;
        // Material up to 4 gives no danger at all. The scale tops out at 37 from 33 on and must
        // hold that value for larger arguments, where 200 stands for material beyond a normal set.
        int expected;
    } cases[] = {{0, 0},   {3, 0},   {4, 0},    {5, 2},    {8, 3},   {32, 36},
                 {33, 37}, {37, 37}, {127, 37}, {128, 37}, {200, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        EXPECT_EQ(king_danger_scale(c.material), c.expected);
    }
}

// A king-safety block that does not run leaves its report fields alone.
TEST(KingSafety, RunsOnlyAgainstEnoughMaterial) {
    struct Case {
        const char* label;
        const char* fen;
        // Each king is scored according to the other side's pieces: a white rook switches on
        // Black's king, while a lone bishop is not enough.
        bool black_king_scored, white_king_scored;
    } cases[] = {
        {"kings and pawns only", "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - -", false, false},
        {"a bishop alone", "4k3/pppp4/8/8/8/8/PPPP4/2B1K3 w - -", false, false},
        {"a white rook", "4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", true, false},
        {"a black rook and knight", "rn2k3/pppp4/8/8/8/8/PPPP4/4K3 w - -", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // Seeds a value that the rows which score a king must overwrite; if -1 is still there, the
        // block did not run.
        for (int k = 0; k < 2; ++k) eval_report.shield[k] = eval_report.king_danger[k] = -1;
        evaluate(-10001, 10001);
        EXPECT_EQ(eval_report.king_danger[BLACK] != -1, c.black_king_scored);
        EXPECT_EQ(eval_report.king_danger[WHITE] != -1, c.white_king_scored);
    }
}

TEST(PawnTerms, Weaknesses) {
    struct Case {
        const char* label;
        const char* fen;
        int white_sum;  // before the endgame weight
    } cases[] = {
        {"doubled and isolated", "4k3/8/8/8/8/4P3/4P3/4K3 w - -", 10 + 10 + 10},
        {"isolated on a file with a black rook", "r3k3/8/8/8/8/8/P7/4K3 w - -", 10 + 4},
        {"backward behind its neighbour", "4k3/8/8/8/8/3P4/4P3/4K3 w - -", 8},
        {"side by side: no weakness", "4k3/8/8/8/8/8/3PP3/4K3 w - -", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        eval_white(c.fen);
        // The scale depends on White's own pieces, so it is read after the position is set up. The
        // sum is multiplied before the division by 18, which keeps the rounding the same as in the
        // term.
        EXPECT_EQ(eval_report.weakness[WHITE],
                  c.white_sum * king_scale(piece_material[WHITE]) / 18);
    }
}

TEST(PawnTerms, PassedAndCandidatePawns) {
    struct Case {
        const char* label;
        const char* fen;
        // Row 0 is rank 8, so a pawn on d6 has the factor 7 - 2 = 5 and one on a4 has 7 - 4 = 3.
        // With L = 7 the first row gives 35. In the last two rows the pawns on h2 and h3 block
        // each other, and only the a pawn adds to the sum.
        int white_passers;  // (7 - row) * L summed
    } cases[] = {
        // L = 10 - 3 (the enemy king beside the stop square d7).
        {"passer d6, black king e8", "4k3/8/3P4/8/8/8/8/K6n w - -", 5 * 7},
        // L = 10 - 7 (a black piece on the stop square), no -3 at distance 0.
        {"passer d6, black king d7", "8/3k4/3P4/8/8/8/8/K6n w - -", 5 * 3},
        {"candidate a4 with b2 beside", "4k3/8/8/1p6/P7/8/1P6/4K3 w - -", 3 * 3},
        {"unstoppable against a king without pieces", "7k/8/8/8/P7/7p/7P/K7 w - -", 3 * 50},
        // L = 10 + 4 (a second white pawn).
        {"the same with the king in the square", "8/8/2k5/8/P7/7p/7P/K7 w - -", 3 * 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // Starting from zero keeps the previous row's sum out of the comparison.
        eval_report.passers[WHITE] = eval_report.passers[BLACK] = 0;
        evaluate(-10001, 10001);
        EXPECT_EQ(eval_report.passers[WHITE], c.white_passers);
    }
}

}  // namespace

namespace {

// Ten queens give 150 material, past both weight tables; the last entries serve.
TEST(KingSafety, PromotedMaterialReadsTheLastTableEntries) {
    engine_init("6nk/6pp/8/8/8/8/QQQQQQ2/QQQQK3 w - -");
    // A queen counts 15 here. If the position fell short of 150, the comparison below would no
    // longer reach past the tables.
    ASSERT_EQ(piece_material[WHITE], 150);
    const int a = evaluate(-10001, 10001);
    flip_board();
    // The colours and the side to move are swapped together, so the score for the side to move
    // keeps its sign. Both colours' table reads are covered this way.
    EXPECT_EQ(evaluate(-10001, 10001), a);
}

}  // namespace
