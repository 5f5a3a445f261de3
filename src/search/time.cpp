// The time budget of one engine move: a share of the clock by the moves left to the control,
// plus a reserve that think may spend once when the score falls or the search is cut short.
#include <algorithm>
#include <cstdlib>

#include "search/search.h"

namespace {

constexpr int CLOCK_MARGIN_MS = 200;  // taken off both clocks before every move
constexpr int GAME_MOVES_LEFT = 25;   // assumed moves left at a quiet score, whole-game control
constexpr int SCORE_PER_MOVE = 25;    // every 25 cp of the last score: one move fewer assumed
constexpr int MAX_SCORE_MOVES = 20;
constexpr int CLOCK_LEAD_SHARE = 3;  // a third of the lead on the opponent's clock is spent
// The lead term moves the share of the clock by at most these fractions of it, so that the
// budget follows both clocks smoothly instead of falling to nothing near a deficit.
// A quarter: against a fast peer, half the share a move would leave a fifth of the clock for
// the last move of the control.
constexpr int LEAD_DEFICIT_PART = 4;  // a deficit takes off at most a quarter of the share
constexpr int LEAD_SURPLUS_PARTS = 1;  // a lead adds at most one more share
constexpr int FLOOR_PART = 2;          // never below half of my / (left + 1)
// Kept back from the clock for a loaded machine and the front end's lag: a share of the clock,
// at least the floor, so no move ever gets the whole clock.
constexpr int KEEP_PART = 20;       // 5% of the clock
constexpr int MIN_KEEP_MS = 300;
constexpr int RESERVE_SHARE = 18;  // reserve = left * budget / 18
constexpr int MIN_RESERVE_MS = 100;
// Fixed time per move: the same kind of margin, a share with a floor, but never more than half.
constexpr int MOVE_KEEP_PART = 20;
constexpr int MIN_MOVE_KEEP_MS = 100;

// What a move may spend at most from a clock already reduced by CLOCK_MARGIN_MS.
int64_t usable_clock(int64_t mine) {
    return std::max<int64_t>(mine - std::max<int64_t>(mine / KEEP_PART, MIN_KEEP_MS), 0);
}

}  // namespace

Budget clock_budget(int my_time_ms, int opp_time_ms, int moves_left, int increment_ms,
                    int last_score) {
    // 64-bit throughout: a level may name many moves and a clock may be near INT_MAX.
    const int64_t mine = std::max<int64_t>(int64_t(my_time_ms) - CLOCK_MARGIN_MS, 0);
    const int64_t theirs = std::max<int64_t>(int64_t(opp_time_ms) - CLOCK_MARGIN_MS, 0);
    int64_t left = moves_left;
    int64_t inc = 0;
    if (left <= 0) {
        int x = std::min(std::abs(last_score) / SCORE_PER_MOVE, MAX_SCORE_MOVES);
        left = GAME_MOVES_LEFT - x;
        inc = increment_ms;
    }
    const int64_t usable = usable_clock(mine);
    if (left == 1) return {int(usable), 0};
    const int64_t share = mine / left;
    const int64_t lead = std::clamp((mine - theirs) / CLOCK_LEAD_SHARE, -share / LEAD_DEFICIT_PART,
                                    share * LEAD_SURPLUS_PARTS);
    int64_t t = std::max(share + inc + lead, mine / (left + 1) / FLOOR_PART);
    t = std::min(t, usable);
    int64_t reserve = left * t / RESERVE_SHARE;
    if (usable < t + reserve || reserve < MIN_RESERVE_MS) reserve = 0;
    return {int(t), int(reserve)};
}

MoveClock allocate_time(int my_time_ms, int opp_time_ms, int moves_per_control, int increment_ms,
                        int plies, int black_first, const int* score_history) {
    // A negative move count from level is taken as a whole-game control: left could be -1 there.
    int left = 0;
    if (moves_per_control > 0) {
        int moves_played = (plies + black_first) / 2;
        left = moves_per_control - moves_played % moves_per_control;
    }
    return {clock_budget(my_time_ms, opp_time_ms, left, increment_ms, score_history[0]),
            std::max(my_time_ms - CLOCK_MARGIN_MS, 0), std::max(opp_time_ms - CLOCK_MARGIN_MS, 0)};
}

Budget fixed_time_budget(int move_ms) {
    const int64_t ms = std::max(move_ms, 0);
    const int64_t keep = std::max<int64_t>(ms / MOVE_KEEP_PART, MIN_MOVE_KEEP_MS);
    return {int(std::max(ms - keep, ms / 2)), 0};
}
