/*
 * Checks the two functions that decide whether a passed pawn outruns the enemy king, w_passer_wins
 * and b_passer_wins. Known positions fix the answers for White, and the same positions turned over
 * fix them for Black. A sweep over pawn squares, king squares and sides to move then holds the two
 * functions against each other, which catches a slip made in one colour only.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "tools/tools.h"

namespace {

// Rows count down from rank 8: "e2" gives row '8' - '2' = 6 and file 'e' - 'a' = 4.
constexpr int sq(const char* name) {
    return square_of('8' - name[1], name[0] - 'a');
}
constexpr int NO_PROMOTION = -10001;

TEST(PawnRace, KnownAnswers) {
    struct Case {
        const char* label;
        const char* fen;
        const char* pawn;
        // A won race is worth 400 less the pawn's moves: b6 needs 2 and gives 398, e2 with its
        // double step needs 5 and gives 395, and without that step 6 and 394.
        int expected;
    } cases[] = {
        {"king behind its pawn, White to move", "8/8/8/3k4/8/8/4P3/4K3 w - -", "e2", NO_PROMOTION},
        {"king behind its pawn, Black to move", "8/8/8/3k4/8/8/4P3/4K3 b - -", "e2", NO_PROMOTION},
        {"outside the square", "8/8/1P6/8/8/8/k7/4K3 b - -", "b6", 398},
        {"king in front on the sixth, White to move", "4k3/8/4K3/4P3/8/8/8/8 w - -", "e5", 397},
        {"king in front on the sixth, Black to move", "4k3/8/4K3/4P3/8/8/8/8 b - -", "e5", 397},
        {"start rank: two steps at once", "8/8/8/8/8/8/4P3/k2K4 w - -", "e2", 395},
        {"start rank with the own king in front counts six", "8/8/8/8/8/4K3/4P3/k7 w - -", "e2",
         394},
        {"start rank with the own king two in front counts six", "8/8/8/8/4K3/8/4P3/k7 w - -", "e2",
         394},
        {"the defender catches the pawn", "8/8/8/8/1k6/8/P7/7K w - -", "a2", NO_PROMOTION},
        {"rook's pawn: the own king reaches a8 in time", "8/1K6/3k4/8/P7/8/8/8 w - -", "a4", 396},
        {"rook's pawn: the own king is too late", "8/8/3k4/8/P7/8/8/2K5 b - -", "a4", NO_PROMOTION},
    };
    // Each row again with the board turned over: Black's race is White's mirrored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        EXPECT_EQ(w_passer_wins(sq(c.pawn)), c.expected);
        flip_board();
        const int pawn = sq(c.pawn);
        // The pawn's row is turned over like the board and its file stays: e2 in row 6 becomes e7
        // in row 1.
        EXPECT_EQ(b_passer_wins(square_of(7 - row_of(pawn), file_of(pawn))), c.expected);
    }
}

// Every pawn square, both king squares and both sides to move: the races read only the kings
// and the side, so the globals are set directly.
TEST(PawnRace, BlackAnswerEqualsWhiteAnswerOfTheMirroredPosition) {
    engine_init();
    auto mirror = [](int s) { return square_of(7 - row_of(s), file_of(s)); };
    int compared = 0, promoting = 0;
    for (int p = square_of(1, 0); p <= square_of(6, 7); ++p) {
        // The square numbers have gaps between the rows, so a plain count from first to last also
        // meets numbers that are no square.
        if (!on_board(p)) continue;
        for (int w = A8; w <= H1; ++w) {
            for (int b = A8; b <= H1; ++b) {
                // Men may not share a square, but kings side by side are let through: no legal
                // position, yet both functions still have to agree on it.
                if (!on_board(w) || !on_board(b) || w == b || w == p || b == p) continue;
                for (int s = 0; s < 2; ++s) {
                    king_square[WHITE] = w, king_square[BLACK] = b, side = s;
                    const int white_answer = w_passer_wins(p);
                    // Turning the board also swaps the colours, so each king goes to the mirrored
                    // square of the other and the side to move changes with them.
                    king_square[BLACK] = mirror(w), king_square[WHITE] = mirror(b), side = s ^ 1;
                    ASSERT_EQ(b_passer_wins(mirror(p)), white_answer)
                        << "pawn " << p << " kings " << w << " " << b << " side " << s;
                    ++compared;
                    promoting += white_answer != NO_PROMOTION;
                }
            }
        }
    }
    // Guards against an empty success: two functions that gave the same answer everywhere would
    // agree as well, so both outcomes must occur, promotion in more than a tenth of the cases.
    EXPECT_GT(promoting, compared / 10);
    EXPECT_LT(promoting, compared);
}

}  // namespace
