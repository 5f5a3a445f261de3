// The budget and reserve of an engine move from the clocks, the control and the last score.
#include <gtest/gtest.h>

#include "search/search.h"

namespace {

struct TimeCase {
    const char* label;
    int my_ms, opp_ms;
    int moves_per_control, increment_ms, plies, black_first;
    int last_score;
    int budget_ms, reserve_ms;
    int my_after_ms, opp_after_ms;
};

TEST(TimeAllocation, FormulaCases) {
    const TimeCase cases[] = {
        {"whole game, level score: a 25th", 60200, 60200, 0, 0, 0, 0, 0, 2400, 3333, 60000, 60000},
        {"whole game, score 500: a 5th", 60200, 60200, 0, 0, 0, 0, 500, 12000, 3333, 60000, 60000},
        {"whole game, score -260: 15 moves", 60200, 60200, 0, 0, 0, 0, -260, 4000, 3333, 60000,
         60000},
        {"increment added", 10200, 10200, 0, 20, 0, 0, 0, 420, 583, 10000, 10000},
        {"a third of the clock lead", 30200, 0, 0, 0, 0, 0, 0, 11200, 15555, 30000, 0},
        {"far behind: share of left + 1", 3200, 60200, 0, 0, 0, 0, 0, 115, 159, 3000, 60000},
        {"reserve below 100 dropped", 1200, 1200, 0, 0, 0, 0, 0, 40, 0, 1000, 1000},
        {"budget capped by the clock, reserve dropped", 1200, 1200, 0, 5000, 0, 0, 0, 1000, 0, 1000,
         1000},
        {"empty clocks", 100, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"control: 40 moves left", 60200, 60200, 40, 0, 0, 0, 0, 1500, 3333, 60000, 60000},
        {"control: last move takes the clock", 60200, 60200, 40, 0, 78, 0, 0, 60000, 0, 60000,
         60000},
        {"control: black first counts a ply", 60200, 60200, 40, 0, 77, 1, 0, 60000, 0, 60000,
         60000},
        {"control: new period after 40 moves", 60200, 60200, 40, 0, 80, 0, 0, 1500, 3333, 60000,
         60000},
        {"control ignores the score", 60200, 60200, 40, 0, 0, 0, 900, 1500, 3333, 60000, 60000},
        {"negative control taken as whole game", 10200, 10200, -1, 0, 0, 0, 0, 400, 555, 10000,
         10000},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.label);
        int history[16] = {c.last_score};
        int my = c.my_ms, opp = c.opp_ms;
        Budget b = allocate_time(my, opp, c.moves_per_control, c.increment_ms, c.plies,
                                 c.black_first, history);
        EXPECT_EQ(b.budget_ms, c.budget_ms);
        EXPECT_EQ(b.reserve_ms, c.reserve_ms);
        EXPECT_EQ(my, c.my_after_ms);
        EXPECT_EQ(opp, c.opp_after_ms);
    }
}

}  // namespace
