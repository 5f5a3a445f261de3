// The limits a protocol may add to a search (an exact node count, mate in N, the root moves
// searched) and the clock it may change while the search runs; all of them off by default.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "search/search.h"
#include "search/search_fixture.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
constexpr const char* MATE_IN_THREE = "r1b3kr/ppp1Bp1p/1b6/n2P4/2p3q1/2Q2N2/P4PPP/RN2R1K1 w - -";

class SearchLimitsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(quiet_search_start());
        clear_search_limits();
    }
    void TearDown() override { clear_search_limits(); }
};

uint32_t word_of(const char* text) {
    const Move* m = find_input_move(text);
    return m ? move_word(*m) : 0;
}

}  // namespace

TEST_F(SearchLimitsTest, NodeLimitStopsAtTheSameCountEveryTime) {
    for (int64_t limit : {1, 2047, 2048, 5000, 40000}) {
        SCOPED_TRACE(limit);
        int64_t counted[2];
        uint32_t chosen[2];
        for (int run = 0; run < 2; ++run) {
            engine_init(MIDDLE_GAME);
            search_limits.nodes = limit;
            think(LONG_BUDGET_MS, 0, 63);
            counted[run] = nodes;
            chosen[run] = pv[1][1];
        }
        EXPECT_EQ(counted[0], counted[1]);
        EXPECT_EQ(chosen[0], chosen[1]);
        EXPECT_NE(chosen[0], 0u);
        // The abort comes at the first node of the principal search past the limit.
        EXPECT_GT(counted[0], limit);
        EXPECT_LT(counted[0], limit + 2048);
    }
}

TEST_F(SearchLimitsTest, NoLimitKeepsThePollEvery2048Nodes) {
    reset_search_stats();
    EXPECT_EQ(next_poll, 2048);
    EXPECT_EQ(next_poll_after(5000), 7048);
    search_limits.nodes = 6000;
    EXPECT_EQ(next_poll_after(5000), 6000);
    EXPECT_EQ(next_poll_after(1000), 3048);
}

TEST_F(SearchLimitsTest, SearchmovesSearchOnlyTheMovesNamed) {
    struct Case {
        const char* fen;
        std::vector<const char*> allowed;
    };
    const Case cases[] = {
        {START_FEN, {"a2a3"}},
        {START_FEN, {"h2h3", "a2a4"}},
        // The mate is left out, so the engine must take another move.
        {MATE_IN_ONE, {"g1f1", "h2h3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed[0]);
        engine_init(c.fen);
        clear_search_limits();
        for (const char* text : c.allowed)
            search_limits.root_moves[search_limits.root_move_count++] = word_of(text);
        think(LONG_BUDGET_MS, 0, 5);
        bool found = false;
        for (const char* text : c.allowed) found |= pv[1][1] == word_of(text);
        EXPECT_TRUE(found);
    }
}

// The check extensions find this mate in three at depth 3, two plies before the depth that
// proves it by the usual rule.
TEST_F(SearchLimitsTest, MateLimitEndsTheSearchAtTheFirstMateThatShort) {
    struct Case {
        int mate_moves;
        int last_depth;  // iteration_depth after the call
    };
    const Case cases[] = {{0, 5}, {2, 5}, {3, 3}, {10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mate_moves);
        engine_init(MATE_IN_THREE);
        search_limits.mate_moves = c.mate_moves;
        think(LONG_BUDGET_MS, 0, 63);
        EXPECT_EQ(pv[1][1], word_of("c3h8"));
        EXPECT_EQ(iteration_depth, c.last_depth);
    }
}

TEST_F(SearchLimitsTest, RetimingCountsFromNow) {
    search_start_ms = _tick() - 5000;
    retime_search(1000, 300);
    EXPECT_GE(time_limit, _tick() + 900);
    EXPECT_LE(time_limit, _tick() + 1000);
    // The elapsed-time rules see the budget grown by the 5 s already spent.
    EXPECT_GE(search_budget_ms, 6000);
    EXPECT_LE(search_budget_ms, 6100);
    EXPECT_EQ(search_reserve_ms, 300);
}
