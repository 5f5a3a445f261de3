/*
 * Compares the piece-square tables built by init_pst with grids written out by hand. Only Black's
 * values are spelled out; White's must be the same numbers with the rows turned over, found under
 * the next higher piece code. Further tests pin a few squares by name, the copies of the king
 * tables, and the zeroes for unused codes and squares off the board. The tables are global, and
 * each test fills them itself before reading, so the tests can run alone or in any order.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Black's tables, rank 8 first, file a to h.
struct Grid {
    const char* name;
    // Black's piece code; the matching white piece is code + 1.
    int code;
    int v[8][8];
};

// Row 0 is Black's own back rank, so a black pawn gains value going down the grid. The pawn rows
// are not symmetric: on rank 6 the d file has 8 and the e file 10, which means that a table with
// its files reversed would not match.
const Grid black_grids[] = {
    {"pawn",
     BLACK_PAWN,
     {{-1, -2, -2, -2, -2, -2, -2, -1},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {1, 2, 5, 8, 10, 5, 2, 1},
      {2, 4, 7, 12, 12, 6, 4, 2},
      {3, 6, 9, 14, 14, 8, 6, 3},
      {4, 8, 14, 14, 14, 14, 8, 4},
      {5, 10, 16, 16, 16, 16, 10, 5},
      {6, 12, 18, 18, 18, 18, 12, 6}}},
    {"knight",
     BLACK_KNIGHT,
     {{-19, -15, -11, -11, -11, -11, -15, -19},
      {-4, 0, 0, 1, 1, 0, 0, -4},
      {0, 5, 15, 13, 13, 15, 5, 0},
      {0, 5, 14, 15, 15, 14, 5, 0},
      {0, 5, 17, 18, 18, 17, 5, 0},
      {0, 5, 17, 19, 19, 17, 5, 0},
      {-2, 5, 15, 17, 17, 15, 5, -2},
      {-4, -2, 0, 0, 0, 0, -2, -4}}},
    {"king",
     BLACK_KING,
     {{-30, -20, -15, -15, -15, -15, -20, -30},
      {-15, -5, 0, 0, 0, 0, -5, -15},
      {-10, 0, 5, 5, 5, 5, 0, -10},
      {-5, 5, 10, 10, 10, 10, 5, -5},
      {0, 10, 15, 15, 15, 15, 10, 0},
      {0, 10, 15, 15, 15, 15, 10, 0},
      {0, 10, 15, 15, 15, 15, 10, 0},
      {-10, 0, 5, 5, 5, 5, 0, -10}}},
    {"bishop",
     BLACK_BISHOP,
     {{-5, -5, -9, -9, -9, -9, -5, -5},
      {3, 3, 3, -1, -1, 3, 4, 3},
      {3, 4, 4, 4, 4, 4, 4, 3},
      {3, 4, 5, 5, 5, 5, 4, 3},
      {-1, 4, 6, 6, 6, 6, 4, -1},
      {-1, 4, 6, 6, 6, 6, 4, -1},
      {3, 4, 5, 6, 6, 5, 4, 3},
      {3, 3, 3, 3, 3, 3, 3, 3}}},
    {"rook",
     BLACK_ROOK,
     {{0, 0, 6, 7, 7, 6, 0, 0},
      {1, 1, 7, 8, 8, 7, 1, 1},
      {-1, -1, 5, 6, 6, 5, -1, -1},
      {-1, -1, 5, 6, 6, 5, -1, -1},
      {-1, -1, 5, 6, 6, 5, -1, -1},
      {-1, -1, 5, 6, 6, 5, -1, -1},
      {2, 2, 8, 9, 9, 8, 2, 2},
      {2, 2, 8, 9, 9, 8, 2, 2}}},
    {"queen",
     BLACK_QUEEN,
     {{-10, -10, -5, -5, -5, -5, -10, -10},
      {2, 2, 7, 5, 5, 5, 2, 2},
      {1, 1, 4, 5, 5, 4, 1, 1},
      {1, 1, 5, 5, 5, 5, 1, 1},
      {-1, 1, 5, 6, 6, 5, 1, -1},
      {-1, 1, 5, 6, 6, 5, 1, -1},
      {2, 3, 6, 7, 7, 6, 3, 2},
      {2, 2, 5, 6, 6, 5, 2, 2}}},
};

constexpr int sq(const char* name) {
    // "e5" becomes row '8' - '5' = 3 and file 'e' - 'a' = 4.
    return square_of('8' - name[1], name[0] - 'a');
}

TEST(PieceSquare, BlackTablesMatchGridsAndWhiteIsTheMirror) {
    init_pst();
    for (const Grid& g : black_grids) {
        SCOPED_TRACE(g.name);
        for (int row = 0; row < 8; ++row) {
            for (int file = 0; file < 8; ++file) {
                SCOPED_TRACE(testing::Message() << "row " << row << " file " << file);
                EXPECT_EQ(pst[g.code][square_of(row, file)], g.v[row][file]);
                // The row is mirrored but the file is not. White's pawn on e4 is at row 4, so it
                // takes grid row 3, file 4, which is 12, the value of a black pawn on e5.
                EXPECT_EQ(pst[g.code + 1][square_of(7 - row, file)], g.v[row][file]);
            }
        }
    }
}

TEST(PieceSquare, NamedSquares) {
    init_pst();
    struct Case {
        const char* label;
        int code;
        const char* square;
        // White's knight on f3 is at row 5, which mirrors to grid row 2; file 5 there holds 15.
        int expected;
    } cases[] = {
        {"white pawn e4", WHITE_PAWN, "e4", 12},
        {"black pawn e5", BLACK_PAWN, "e5", 12},
        {"white knight g1", WHITE_KNIGHT, "g1", -15},
        {"white knight f3", WHITE_KNIGHT, "f3", 15},
        {"black knight g8", BLACK_KNIGHT, "g8", -15},
        {"black queen d7 gets its bonus over the average 3", BLACK_QUEEN, "d7", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pst[c.code][sq(c.square)], c.expected);
    }
}

TEST(PieceSquare, KingCopiesAndEmptyRows) {
    init_pst();
    // The 192 square numbers include those off the board, which the grid test does not visit.
    for (int s = 0; s < 192; ++s) {
        SCOPED_TRACE(s);
        // Codes 8 and 9 repeat the king tables and keep the usual order of Black on the even code,
        // White on the odd one.
        EXPECT_EQ(pst[8][s], pst[BLACK_KING][s]);
        EXPECT_EQ(pst[9][s], pst[WHITE_KING][s]);
        EXPECT_EQ(pst[0][s], 0);
        EXPECT_EQ(pst[1][s], 0);
        if (!on_board(s)) {
            // Here all 16 codes are read, so a lookup off the board adds nothing whichever code is
            // used.
            for (int code = 0; code < 16; ++code) EXPECT_EQ(pst[code][s], 0) << "code " << code;
        }
    }
}

}  // namespace
