// The search with Chess960 castling: a castling that checks is seen as a check.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search/search_fixture.h"

// Only O-O-O mates, its rook arriving on d1; White has no other check, so every check extension
// is a castling seen as a check.
TEST(Chess960Search, FindsTheMateOfACastlingRook) {
    ASSERT_TRUE(quiet_search_start());
    engine_init();
    set_chess960(1);
    search_init("2rkr3/2p1p3/8/8/8/8/PPP5/RK6 w A - 0 1");
    testing::internal::CaptureStdout();
    think(LONG_BUDGET_MS, 0, 4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pv[1][1], make_word(CASTLE_Q, square_of(7, 1), A1, WHITE_KING));
    EXPECT_GT(search_stats.ext_check, 0);
}
