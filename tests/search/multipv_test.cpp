// Several root lines: the count's bounds, and one line searching exactly as the single-line
// search does.
#include <gtest/gtest.h>

#include "search/search.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

constexpr int LONG_BUDGET_MS = 600000;
constexpr const char* MIDDLE_GAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
// The node count of the single-line search of MIDDLE_GAME to depth 7, before lines existed.
constexpr int64_t SINGLE_LINE_NODES = 574460;

class MultiPv : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(quiet_search_start()); }
};

int64_t nodes_to_depth_7() {
    engine_init(MIDDLE_GAME);
    testing::internal::CaptureStdout();
    think(LONG_BUDGET_MS, 0, 7);
    testing::internal::GetCapturedStdout();
    return nodes;
}

}  // namespace

TEST_F(MultiPv, CountStaysInItsRange) {
    struct Case {
        int k;
        int taken;
        int after;
    };
    const Case cases[] = {
        {3, 1, 3}, {0, 0, 3}, {-1, 0, 3}, {MAX_MULTIPV + 1, 0, 3}, {MAX_MULTIPV, 1, MAX_MULTIPV},
        {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(set_multipv_lines(c.k), c.taken);
        EXPECT_EQ(multipv_lines, c.after);
    }
}

TEST_F(MultiPv, OneLineSearchesAsBefore) {
    EXPECT_EQ(multipv_lines, 1);
    EXPECT_EQ(nodes_to_depth_7(), SINGLE_LINE_NODES);
    // More lines cost more nodes; back at one the count is the single line's again.
    set_multipv_lines(2);
    EXPECT_GT(nodes_to_depth_7(), SINGLE_LINE_NODES);
    set_multipv_lines(1);
    EXPECT_EQ(nodes_to_depth_7(), SINGLE_LINE_NODES);
}
