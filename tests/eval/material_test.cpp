/*
 * Checks material() through all it delivers: the returned value, the flag set through its pointer
 * and the raw sum of each side in eval_report. Fixed positions pin the values and the trade
 * bonuses first. Then pairs of positions with equal piece counts show that the material cache,
 * which is filed by those counts, does not pass on a verdict that depends on where the men stand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

namespace {

constexpr int NONE = -1;  // raw values not checked

TEST(Material, KnownValues) {
    struct Case {
        const char* label;
        const char* fen;
        // Seen from White whoever is to move. Rook against bishop is 610 - 325 = 285, shifted
        // right by 2 to 71; with colours swapped -285 becomes -72, because the shift rounds down
        // and not toward zero.
        int expected;
        // 1 where the value already settles the position, such as a dead draw or a decided pawn
        // race. Those rows leave the raw sums unchecked.
        int final_flag;
        int raw_w, raw_b;
    } cases[] = {
        {"king against king", "4k3/8/8/8/8/8/8/4K3 w - -", 0, 1, NONE, NONE},
        {"king and bishop against king", "4k3/8/8/8/8/8/8/2B1K3 w - -", 0, 1, NONE, NONE},
        {"king and two knights against king", "4k3/8/8/8/8/8/8/1NN1K3 w - -", 0, 1, NONE, NONE},
        {"knight against bishop", "4kb2/8/8/8/8/8/8/1N2K3 w - -", 0, 1, NONE, NONE},
        {"rook against bare king", "4k3/8/8/8/8/8/8/R3K3 w - -", 560, 0, 560, 0},
        {"rook against bishop, shifted by 2", "4kb2/8/8/8/8/8/8/R3K3 w - -", 71, 0, 610, 325},
        {"bishop against rook floors the negative difference", "r3k3/8/8/8/8/8/8/4KB2 w - -", -72,
         0, 325, 610},
        {"start position", START_FEN, 0, 0, 4089, 4089},
        {"pawn e5 with kings e6, e8, White to move", "4k3/8/4K3/4P3/8/8/8/8 w - -", 497, 1, NONE,
         NONE},
        {"pawn e5 with kings e6, e8, Black to move", "4k3/8/4K3/4P3/8/8/8/8 b - -", 497, 1, NONE,
         NONE},
        {"black pawn e4 with kings e3, e1 is the mirror", "8/8/8/8/4p3/4k3/8/4K3 b - -", -497, 1,
         NONE, NONE},
        {"pawn b6 runs from the king on a2", "8/8/1P6/8/8/8/k7/4K3 b - -", 498, 1, NONE, NONE},
        {"pawn e2 with its king behind it, White to move", "8/8/8/3k4/8/8/4P3/4K3 w - -", 0, 1,
         NONE, NONE},
        {"pawn e2 with its king behind it, Black to move", "8/8/8/3k4/8/8/4P3/4K3 b - -", 0, 1,
         NONE, NONE},
        {"rook's pawn with the wrong bishop", "7k/8/8/8/P7/8/8/2B1K3 w - -", 0, 1, NONE, NONE},
        {"rook's pawn with the right bishop", "7k/8/8/8/P7/3B4/8/4K3 w - -", 500, 0, 500, 0},
        {"black rook's pawn with the wrong bishop", "4kb2/8/8/7p/8/8/8/4K3 w - -", 0, 1, NONE,
         NONE},
        {"knight and pawn against bare king", "4k3/8/8/8/8/8/3P4/1N2K3 w - -", 476, 0, 476, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // Clears the sums of the row before, so that they cannot pass for this row's.
        eval_report = EvalReport{};
        // Starts at 1, so the rows that expect 0 show that material() clears it.
        int final_flag = 1;
        EXPECT_EQ(material(&final_flag), c.expected);
        EXPECT_EQ(final_flag, c.final_flag);
        if (c.raw_w != NONE) {
            EXPECT_EQ(eval_report.raw[WHITE], c.raw_w);
            EXPECT_EQ(eval_report.raw[BLACK], c.raw_b);
        }
    }
}

TEST(Material, TradeBonus) {
    struct Case {
        const char* label;
        const char* fen;
        // Written as pawns, pieces, then adjustments, with 100 for a pawn, 325 for a minor piece,
        // 500 for a rook and 975 for a queen. A rook counts as one unit and a queen as two.
        // White's first sum is 400 + 500 + 650 + 150 + 12 + 50 = 1762: two extra minors at 75
        // each, the rook's 12 and the bishop pair's 50.
        int raw_w, raw_b;
    } cases[] = {
        // Every side has four pawns: a rook then gains 60 - 48 = 12, a knight loses 6.
        {"equal majors: 75 per extra minor (and the pair)",
         "r3k3/pppp4/8/8/8/8/PPPP4/R1B1KB2 w - -", 400 + 500 + 650 + 2 * 75 + 12 + 50,
         400 + 500 + 12},
        {"one unit more against one minor more: 50", "rn2k3/pppp4/8/8/8/8/PPPP4/RR2K3 w - -",
         400 + 1000 + 50 + 24, 400 + 500 + 325 + 12 - 6},
        {"one unit more against two minors more: nothing", "rnn1k3/pppp4/8/8/8/8/PPPP4/RR2K3 w - -",
         400 + 1000 + 24, 400 + 500 + 650 + 12 - 12},
        {"two units more against three minors more: the minors get 50",
         "1nb1k1n1/pppp4/8/8/8/8/PPPP4/3QK3 w - -", 400 + 975, 400 + 975 + 50 - 12},
        {"two units more as a queen against one minor: the queen gets 50",
         "1n2k3/pppp4/8/8/8/8/PPPP4/3QK3 w - -", 400 + 975 + 50, 400 + 325 - 6},
        {"two units more as rooks against one minor: nothing",
         "2b1k3/pppp4/8/8/8/8/PPPP4/RR2K3 w - -", 400 + 1000 + 24, 400 + 325},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // Needed for the call; the flag is not checked in this test.
        int final_flag = 1;
        material(&final_flag);
        EXPECT_EQ(eval_report.raw[WHITE], c.raw_w);
        EXPECT_EQ(eval_report.raw[BLACK], c.raw_b);
    }
}

// Holds the whole outcome of one material() call, so that a single comparison covers value, flag
// and both raw sums.
struct MaterialResult {
    int value, final_flag, raw_w, raw_b;
    bool operator==(const MaterialResult&) const = default;
};

MaterialResult material_of(const char* fen) {
    engine_init(fen);
    // Where material() leaves the raw sums alone, they read 0 here and not what the previous
    // position had, which would make equal results look different.
    eval_report = EvalReport{};
    MaterialResult r{0, 1, 0, 0};
    r.value = material(&r.final_flag);
    r.raw_w = eval_report.raw[WHITE];
    r.raw_b = eval_report.raw[BLACK];
    return r;
}

// The cache keeps values by piece counts: a position whose counts an earlier one had gets the
// value it gets with an empty cache, also in the endings that look at the board.
TEST(MaterialCache, SameCountsGiveTheValueOfAnEmptyCache) {
    struct Case {
        const char* label;
        const char* first;
        const char* second;
    } cases[] = {
        {"rook's pawn, right bishop after the wrong one", "7k/8/8/8/P7/8/8/2B1K3 w - -",
         "7k/8/8/8/P7/3B4/8/4K3 w - -"},
        {"a pawn that cannot win after one that can", "4k3/8/4K3/4P3/8/8/8/8 w - -",
         "8/8/8/3k4/8/8/4P3/4K3 w - -"},
        {"rook against bishop, elsewhere", "4kb2/8/8/8/8/8/8/R3K3 w - -",
         "8/2b5/8/3k4/8/8/8/1K4R1 b - -"},
        {"the start position and a middlegame with the same men",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", START_FEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::memset(material_cache, 0, sizeof material_cache);
        const MaterialResult cold = material_of(c.second);
        // The cold run has just stored its own entry. Unless that is wiped, the last call would
        // find it and not the one left by the first position.
        std::memset(material_cache, 0, sizeof material_cache);
        material_of(c.first);
        // In the first pair the wrong bishop gives 0 with the flag set and the right one 500
        // without it, though the counts are equal. A value taken from the counts alone would fail
        // here.
        EXPECT_EQ(material_of(c.second), cold);
    }
}

}  // namespace
