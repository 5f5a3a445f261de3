/*
 * Checks the fixed tables and the square numbering that the board code indexes by. The board is 16
 * squares wide with a border around the 64 real ones, which lets moves run off the edge and tables
 * be indexed by square differences. Tests that read filled tables call engine_init() first.
 */
#include <gtest/gtest.h>

#include <set>

#include "board/board_helpers.h"
#include "test_support.h"

// A square is (12 - rank) * 16 + file, with file a as 0: a8 is 4 * 16 = 64 and h1 is 11 * 16 + 7 =
// 183. Shifting right by 4 undoes it, so 12 - 11 gives rank 1.
TEST(Squares, NumberingAndDenseIndex) {
    EXPECT_EQ(sq("a8"), 64);
    EXPECT_EQ(sq("h1"), 183);
    EXPECT_EQ(sq64(A8), 0);
    EXPECT_EQ(sq64(H1), 63);
    EXPECT_EQ(12 - (A8 >> 4), 8);
    EXPECT_EQ(12 - (A1 >> 4), 1);
}

TEST(Squares, JumpsAndRaysOffTheBoardReadBorder) {
    engine_init();
    // 33 is two rows and one column, the longest knight jump; from a8 it lands on 31, still inside
    // the array.
    EXPECT_EQ(board[A8 - 33], BORDER);
    EXPECT_EQ(board[H1 + 33], BORDER);
    for (int s = 0; s < 256; ++s)
        if (!on_board(s)) {
            EXPECT_EQ(board[s], BORDER) << s;
        }
}

TEST(Zobrist, SpecialEntries) {
    engine_init();
    // With no en-passant square the index is 0, and a zero entry leaves the key unchanged.
    EXPECT_EQ(zobrist[8][0][0], 0u);
    EXPECT_EQ(zobrist[8][0][1], 0u);
    EXPECT_NE(zobrist[9][64][0] | zobrist[9][64][1], 0u) << "no rights still has a key";
    // Rights are looked up at 64 plus their bits, so 15 lands on 79, beyond the h file.
    EXPECT_NE(zobrist[9][79][0] | zobrist[9][79][1], 0u) << "all rights sit on a border index";
    for (int row : {0, 1}) {
        for (int s = 0; s < 192; ++s) {
            EXPECT_EQ(zobrist[row][s][0], 0u);
            EXPECT_EQ(zobrist[row][s][1], 0u);
        }
    }
}

TEST(Zobrist, KeysAreDistinctNonZeroAndFixed) {
    engine_init();
    std::set<uint64_t> keys;
    // 14 rows of 64 squares make 896, and the border indices 72 to 79 of the castling row add 8,
    // hence 904. A repeated key would shrink the set.
    for (int row = 2; row < 16; ++row)
        for (int s = 0; s < 192; ++s)
            if (on_board(s) || (row == 9 && s >= 72 && s < 80))
                keys.insert(uint64_t(zobrist[row][s][1]) << 32 | zobrist[row][s][0]);
    EXPECT_EQ(keys.size(), 904u);
    EXPECT_EQ(keys.count(0), 0u);
    const uint32_t first_lo = zobrist[2][A8][0];
    // Running it again must reproduce the same values, so keys cannot depend on earlier calls.
    init_zobrist();
    EXPECT_EQ(zobrist[2][A8][0], first_lo);
}

TEST(DeltaTables, DistanceAndAlignment) {
    engine_init();
    struct Row {
        const char* label;
        const char* a;
        const char* b;
        int distance;
        int aligned;
    };
    const Row rows[] = {
        {"a8-h1 diagonal", "a8", "h1", 7, 1},    {"e4-f5 neighbours", "e4", "f5", 1, 1},
        {"g1-f3 knight jump", "g1", "f3", 2, 1}, {"a1-b3 knight jump", "a1", "b3", 2, 1},
        {"a1-c2 knight jump", "a1", "c2", 2, 1}, {"a1-c4 nothing", "a1", "c4", 3, 0},
        {"a1-a8 file", "a1", "a8", 7, 1},        {"a1-h1 rank", "a1", "h1", 7, 1},
        {"same square", "d4", "d4", 0, 1},       {"h8-a1 reversed", "h8", "a1", 7, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The index may be negative, as for a8 - h1 = 64 - 183 = -119. Distance is the larger of
        // file and rank steps; aligned covers queen lines and knight jumps, so a1-c4 gives 3 and
        // 0.
        EXPECT_EQ(distance[sq(r.a) - sq(r.b)], r.distance);
        EXPECT_EQ(aligned[sq(r.a) - sq(r.b)], r.aligned);
    }
}

TEST(CastleMask, ClearsTheRightsOfEachCornerAndKingSquare) {
    struct Row {
        const char* square;
        int mask;
    };
    // Masks are and-ed into the rights: e1 clears 4 and 8, leaving 3, and a8 clears 2, leaving 13.
    const Row rows[] = {{"a8", 13}, {"e8", 12}, {"h8", 14}, {"a1", 7},
                        {"e1", 3},  {"h1", 11}, {"d4", 15}, {"b1", 15}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.square);
        EXPECT_EQ(castle_mask[sq(r.square)], r.mask);
    }
}

TEST(KingScale, LargeMaterialReadsTheLastEntry) {
    EXPECT_EQ(king_scale(0), 37);
    EXPECT_EQ(king_scale(37), 18);
    EXPECT_EQ(king_scale(63), 18);
    // The argument is 145, far past the range, and must be held to the last entry.
    EXPECT_EQ(king_scale(9 * 15 + 2 * 5), 18);
}
