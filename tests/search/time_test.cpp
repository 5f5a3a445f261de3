// The budget and reserve of an engine move from the clocks, the control and the last score.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "search/search.h"

namespace {

// Checks how an engine move's budget and reserve are computed by calling the allocation functions
// with plain numbers, so no engine set-up is needed. Rows of TimeCase go through allocate_time,
// whose result also carries both clocks after a deduction. clock_budget is then swept over ranges
// of both clocks to test the shape of its curve, and fixed_time_budget is compared with a table of
// exact results. The tests share no state.
struct TimeCase {
    const char* label;
    int my_ms, opp_ms;
    int moves_per_control, increment_ms, plies, black_first;
    int last_score;
    int budget_ms, reserve_ms;
    int my_after_ms, opp_after_ms;
};

// Both clocks first lose 200 ms and stop at zero, so 60200 becomes 60000 and a level whole game
// gets 60000 / 25 = 2400. Under a control two plies make one move: after 78 plies of a 40-move
// control one move is left, and after 80 the count is back at 40, giving 60000 / 40 = 1500.
TEST(TimeAllocation, FormulaCases) {
    // A clock difference shifts the share by a third of itself, within limits. At 59800 against
    // 64270 the share is 1495 and the third is 1490, so the cut stops at a quarter of the share,
    // 373, and leaves 1122. With a lead of 30000 the gain stops at one more share: 1200 + 1200 =
    // 2400.
    const TimeCase cases[] = {
        {"whole game, level score: a 25th", 60200, 60200, 0, 0, 0, 0, 0, 2400, 3333, 60000, 60000},
        {"whole game, score 500: a 5th", 60200, 60200, 0, 0, 0, 0, 500, 12000, 3333, 60000, 60000},
        {"whole game, score -260: 15 moves", 60200, 60200, 0, 0, 0, 0, -260, 4000, 3333, 60000,
         60000},
        {"increment added", 10200, 10200, 0, 20, 0, 0, 0, 420, 583, 10000, 10000},
        {"a third of the clock lead, at most one more share", 30200, 0, 0, 0, 0, 0, 0, 2400, 3333,
         30000, 0},
        {"far behind: three quarters of the share", 3200, 60200, 0, 0, 0, 0, 0, 90, 125, 3000,
         60000},
        {"level 40 1 0 behind by 447 cs: three quarters of the share, not 5 ms", 60000, 64470, 40,
         0, 0, 0, 0, 1122, 2493, 59800, 64270},
        {"reserve below 100 dropped", 1200, 1200, 0, 0, 0, 0, 0, 40, 0, 1000, 1000},
        {"budget capped by the clock less 300 ms, reserve dropped", 1200, 1200, 0, 5000, 0, 0, 0,
         700, 0, 1000, 1000},
        {"empty clocks", 100, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"control: 40 moves left", 60200, 60200, 40, 0, 0, 0, 0, 1500, 3333, 60000, 60000},
        {"control: last move keeps 5% of the clock", 60200, 60200, 40, 0, 78, 0, 0, 57000, 0,
         60000, 60000},
        {"control: black first counts a ply", 60200, 60200, 40, 0, 77, 1, 0, 57000, 0, 60000,
         60000},
        {"control: last move on a short clock keeps 300 ms", 2200, 2200, 40, 0, 78, 0, 0, 1700, 0,
         2000, 2000},
        {"control: last move with under 300 ms left spends none", 400, 400, 40, 0, 78, 0, 0, 0, 0,
         200, 200},
        {"control: new period after 40 moves", 60200, 60200, 40, 0, 80, 0, 0, 1500, 3333, 60000,
         60000},
        {"control ignores the score", 60200, 60200, 40, 0, 0, 0, 900, 1500, 3333, 60000, 60000},
        {"negative control taken as whole game", 10200, 10200, -1, 0, 0, 0, 0, 400, 555, 10000,
         10000},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The last score sits at index 0; the other fifteen entries are zero-initialised.
        int history[16] = {c.last_score};
        const MoveClock clock = allocate_time(c.my_ms, c.opp_ms, c.moves_per_control,
                                              c.increment_ms, c.plies, c.black_first, history);
        EXPECT_EQ(clock.budget.budget_ms, c.budget_ms);
        EXPECT_EQ(clock.budget.reserve_ms, c.reserve_ms);
        EXPECT_EQ(clock.my_time_ms, c.my_after_ms);
        EXPECT_EQ(clock.opp_time_ms, c.opp_after_ms);
        // No move spends more than the clock it has.
        EXPECT_LE(clock.budget.budget_ms, std::max(c.my_ms, 0));
    }
}

// The budget falls steadily as the opponent's clock grows, never to nothing and never with a jump
// back up; and it grows with the own clock.
TEST(TimeAllocation, BudgetFollowsBothClocksSmoothly) {
    const struct {
        const char* label;
        int moves_left, increment_ms;
    } controls[] = {{"40 moves to the control", 40, 0},
                    {"10 moves to the control", 10, 0},
                    {"whole game", 0, 0},
                    {"whole game with increment", 0, 2000}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.label);
        const int my_ms = 60000;
        // clock_budget takes the 200 ms off itself, so the expected share must do the same: 59800
        // / 40 = 1495 with 40 moves left, or 59800 / 25 = 2392 for a whole game, where moves_left
        // is 0.
        const int share = (my_ms - 200) / (c.moves_left > 0 ? c.moves_left : 25);
        int last = clock_budget(my_ms, 0, c.moves_left, c.increment_ms, 0).budget_ms;
        for (int opp_ms = 0; opp_ms <= 3 * my_ms; opp_ms += 50) {
            SCOPED_TRACE(opp_ms);
            const int b = clock_budget(my_ms, opp_ms, c.moves_left, c.increment_ms, 0).budget_ms;
            EXPECT_LE(b, last);
            EXPECT_LE(last - b, 50);  // a third of the step, rounded
            // The increment stays outside the cut: the whole game with 2000 ms added has its floor
            // at 2392 - 598 + 2000 = 3794.
            EXPECT_GE(b, share - share / 4 + c.increment_ms);
            last = b;
        }
        // The opponent now stays at 64470 while the own clock runs from empty to well ahead, so
        // the sweep crosses both limits of the shift. Starting from 0 also rejects a negative
        // budget.
        last = 0;
        for (int mine = 0; mine <= 120000; mine += 50) {
            SCOPED_TRACE(mine);
            const int b = clock_budget(mine, 64470, c.moves_left, c.increment_ms, 0).budget_ms;
            EXPECT_GE(b, last);
            last = b;
        }
    }
}

// A twentieth kept back, at least 100 ms, but never more than half.
TEST(TimeAllocation, FixedTimePerMoveKeepsAMargin) {
    // For 5000 a twentieth is 250, leaving 4750; for 1000 it is 50, raised to 100, leaving 900;
    // for 150 those 100 ms would exceed half, so 75 remain. The INT_MAX row catches arithmetic
    // that multiplies before it divides and overflows.
    const struct {
        int move_ms, budget_ms;
    } rows[] = {{5000, 4750},  {60000, 57000}, {1000, 900}, {150, 75},
                {0, 0},        {-5000, 0},     {-5, 0},     {4, 2},
                {100, 50},     {10000, 9500},  {INT_MAX, INT_MAX - INT_MAX / 20}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.move_ms);
        Budget b = fixed_time_budget(r.move_ms);
        EXPECT_EQ(b.budget_ms, r.budget_ms);
        EXPECT_EQ(b.reserve_ms, 0);
    }
}

}  // namespace
