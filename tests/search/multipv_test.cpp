// Several root lines: the count's bounds, and one line searching exactly as the single-line
// search does.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search/search_fixture.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {


class MultiPv : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(quiet_search_start()); }
};

int64_t nodes_to_depth_7() {
    return quiet_search_nodes(think, MIDDLE_GAME, 7);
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
