// Strength levels: the move search of a weaker player, from the level's node limit and its
// choice among the best root lines. Owns the level setting.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "search/search.h"
#include "shell/shell.h"

int limit_strength = 0;
int strength_elo = MAX_STRENGTH_ELO;
int overlooked_per_mille = 0;

namespace {

constexpr int64_t WAIT_SLICE_MS = 50;  // the clock is read again at least this often

// The ladder, calibrated against a referee whose levels its authors rated (stockfish 15.1's
// UCI_Elo, at 60 s + 0.6 s): each anchor scores about even against the referee's level of the
// same number. The referee stops at 1350, so the lowest anchor is set below the slope measured
// above it; the top is full strength's own rating there. The top anchor's nodes serve only the
// levels just below it, and so does its share of a clock-timed move's budget: a player spends
// more of the clock the stronger they are, and full strength, which stops once its search
// settles, uses most of its clock over a game.
struct LevelAnchor {
    int elo;
    StrengthLevel level;
};
constexpr LevelAnchor LADDER[] = {
    {1000, {40000, 3, 60, 900, 300, 30}},
    {1400, {80000, 1, 0, 440, 0, 40}},
    {1700, {200000, 1, 0, 210, 0, 50}},
    {2000, {2200000, 1, 0, 0, 0, 65}},
};
static_assert(LADDER[0].elo == MIN_STRENGTH_ELO);
static_assert(std::size(LADDER) > 1 && LADDER[std::size(LADDER) - 1].elo == MAX_STRENGTH_ELO);

// Among the lines within the margin of the best, the closer a line is the likelier it is
// played; a mate or a line a margin or more behind is never chosen over line 1.
int chosen_line(int margin) {
    const int count = root_line_count();
    const int best = root_line_score(0);
    if (count < 2 || margin <= 0 || std::abs(best) > MATE_BOUND) return 0;
    int weights[MAX_MULTIPV];
    int total = 0;
    for (int i = 0; i < count; ++i) {
        weights[i] = std::max(margin - (best - root_line_score(i)), 0);
        total += weights[i];
    }
    int pick = std::rand() % total;
    for (int i = 0; i < count; ++i) {
        if (pick < weights[i]) return i;
        pick -= weights[i];
    }
    return 0;
}

StrengthLevel played_level{};  // the level of the running move search
int move_on_clock = 0;         // the next move search is timed by the game clock
uint32_t overlook_draw = 0;    // drawn once per move search: its blind spots stay put within it

// A weak player misses a capture the more often the further it lies from the board as it
// stands: the reply to the move considered is seen most, and from this depth on the level's
// whole share is unseen.
constexpr int FULLY_BLIND_PLIES = 3;  // below the root
constexpr int ROOT_CHILD_PLY = 2;     // ply after the root's own move

}  // namespace

int overlooked_share(const StrengthLevel& level, int below_root, int retakes) {
    if (retakes) return level.retake_overlooked_per_mille;
    below_root = std::clamp(below_root, 1, FULLY_BLIND_PLIES);
    return level.overlooked_per_mille * below_root / FULLY_BLIND_PLIES;
}

// Which captures are unseen follows from the position the capture leaves and the draw, so the
// search mostly sees the same tree however it reaches it; a queen taken is always seen, by
// either side. Taking the piece that just moved is a blind spot of the lowest levels only.
int capture_is_overlooked(int captured) {
    if (captured == EMPTY || (captured & ~1) == QUEEN) return 0;
    assert(undo_top - undo_stack >= 2 && ply > ROOT_CHILD_PLY);
    const int share = overlooked_share(played_level, ply - ROOT_CHILD_PLY,
                                       word_to(undo_top[-1].move) == word_to(undo_top[-2].move));
    if (share == 0) return 0;
    uint32_t h = (hash_lo ^ overlook_draw) * 0x9E3779B1u ^ hash_hi;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h % 1000 < uint32_t(share);
}

int set_strength_elo(int elo) {
    if (elo < MIN_STRENGTH_ELO || elo > MAX_STRENGTH_ELO) return 0;
    strength_elo = elo;
    return 1;
}

int set_limit_strength(int on) {
    if (on != 0 && on != 1) return 0;
    limit_strength = on;
    return 1;
}

int strength_is_limited() {
    return limit_strength && strength_elo < MAX_STRENGTH_ELO;
}

// Between two anchors the node limit grows geometrically and the margin shrinks linearly; the
// lines are those of the weaker anchor.
StrengthLevel strength_level(int elo) {
    if (elo >= MAX_STRENGTH_ELO) return {0, 1, 0, 0, 0, 0};
    elo = std::max(elo, MIN_STRENGTH_ELO);
    int i = 0;
    while (LADDER[i + 1].elo <= elo) ++i;
    const LevelAnchor& low = LADDER[i];
    const LevelAnchor& high = LADDER[i + 1];
    const double t = double(elo - low.elo) / (high.elo - low.elo);
    const double nodes =
        double(low.level.nodes) * std::pow(double(high.level.nodes) / low.level.nodes, t);
    auto between = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return {std::max<int64_t>(std::llround(nodes), 1),
            low.level.lines,
            between(low.level.margin, high.level.margin),
            between(low.level.overlooked_per_mille, high.level.overlooked_per_mille),
            between(low.level.retake_overlooked_per_mille, high.level.retake_overlooked_per_mille),
            between(low.level.budget_share_pct, high.level.budget_share_pct)};
}

void time_next_move_by_clock() {
    move_on_clock = 1;
}

// Waits, answering the input as the search does, until the level has spent its share of the
// move's budget (read afresh each time: a ponderhit sets it) or a line ends the move.
void spend_share_of_budget(int share_pct) {
    for (;;) {
        const int64_t due = search_start_ms + int64_t(search_budget_ms) * share_pct / 100;
        const int64_t now = _tick();
        if (now >= std::min(due, time_limit)) return;
        if (Bioskey() != 0 && input_stops_search()) return;
        wait_for_input(int(std::min<int64_t>(std::min(due, time_limit) - now, WAIT_SLICE_MS)));
    }
}

int play_search(int budget_ms, int reserve_ms, int depth_limit) {
    // Only a move the clock times is paced: a set depth, node count or move time keeps its
    // meaning.
    const bool paced = move_on_clock && search_limits.nodes == 0 && search_limits.mate_moves == 0 &&
                       depth_limit >= MAX_PLY - 1;
    move_on_clock = 0;
    if (!strength_is_limited()) return think(budget_ms, reserve_ms, depth_limit);
    const StrengthLevel level = strength_level(strength_elo);
    const int shown_lines = multipv_lines;
    const int64_t node_limit = search_limits.nodes;
    multipv_lines = std::max(shown_lines, level.lines);
    search_limits.level_nodes = level.nodes;
    overlooked_per_mille = level.overlooked_per_mille;
    played_level = level;
    overlook_draw = uint32_t(std::rand()) * 0x10001u;
    forget_root_lines();
    int score = think(budget_ms, reserve_ms, depth_limit);
    multipv_lines = shown_lines;
    search_limits.nodes = node_limit;
    search_limits.level_nodes = 0;
    overlooked_per_mille = 0;
    if (const int line = chosen_line(level.margin)) {
        take_root_line(line);
        score = root_line_score(line);
    }
    if (paced) spend_share_of_budget(level.budget_share_pct);
    return score;
}
