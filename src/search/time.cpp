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
constexpr int RESERVE_SHARE = 18;    // reserve = left * budget / 18
constexpr int MIN_RESERVE_MS = 100;
constexpr int FIXED_TIME_MARGIN_MS = 50;    // a fixed move time keeps this back for the reply ...
constexpr int FIXED_TIME_MARGIN_SHARE = 4;  // ... or a quarter of a short one

}  // namespace

Budget allocate_time(int& my_time_ms, int& opp_time_ms, int moves_per_control, int increment_ms,
                     int plies, int black_first, const int* score_history) {
    my_time_ms = std::max(my_time_ms - CLOCK_MARGIN_MS, 0);
    opp_time_ms = std::max(opp_time_ms - CLOCK_MARGIN_MS, 0);
    // 64-bit throughout: sd puts 2^25 ms on the clock and a level may name many moves.
    const int64_t mine = my_time_ms;
    const int64_t lead = (mine - opp_time_ms) / CLOCK_LEAD_SHARE;
    int64_t left;
    int64_t t;
    // A negative move count from level is taken as a whole-game control: left could be -1 there.
    if (moves_per_control > 0) {
        int moves_played = (plies + black_first) / 2;
        left = moves_per_control - moves_played % moves_per_control;
        t = mine / left + lead;
    } else {
        int x = std::min(std::abs(score_history[0]) / SCORE_PER_MOVE, MAX_SCORE_MOVES);
        left = GAME_MOVES_LEFT - x;
        t = mine / left + increment_ms + lead;
    }
    if (t < 0) t = mine / (left + 1);
    t = std::min(t, mine);
    if (left == 1) return {my_time_ms, 0};
    int64_t reserve = left * t / RESERVE_SHARE;
    if (mine < t + reserve || reserve < MIN_RESERVE_MS) reserve = 0;
    return {int(t), int(reserve)};
}

// The clock rule above with the clocks as sent: the control's moves left stand for the moves
// played, and the last score for the history it reads.
Budget clock_budget(int my_time_ms, int opp_time_ms, int moves_left, int increment_ms,
                    int last_score) {
    int history[16] = {last_score};
    return allocate_time(my_time_ms, opp_time_ms, std::max(moves_left, 0), increment_ms, 0, 0,
                         history);
}

Budget fixed_time_budget(int move_ms) {
    int margin = std::min(FIXED_TIME_MARGIN_MS, std::max(move_ms, 0) / FIXED_TIME_MARGIN_SHARE);
    return {std::max(move_ms - margin, 0), 0};
}
