// The counters and limits of one search: statistics, node count, poll schedule, time limit,
// the stop flag and the root window.
#include <algorithm>
#include <climits>

#include "search/search.h"
#include "shell/shell.h"

SearchStats search_stats;
int64_t nodes = 0;
int64_t next_poll = 0;
int64_t time_limit = 0;
int abort_flag = 0;
double ebf = 0.0;
int iteration_depth = 0;
int root_alpha = 0, root_beta = 0;
int64_t search_start_ms = 0;
int search_budget_ms = 0;
int search_reserve_ms = 0;
SearchLimits search_limits;

namespace {

constexpr int64_t POLL_INTERVAL_NODES = 2048;

}  // namespace

void reset_search_stats() {
    // Counters that serve as divisors in the report start at 1.
    search_stats = SearchStats{};
    search_stats.evals = 1;
    search_stats.qsearch_calls = 1;
    search_stats.max_ply = search_stats.max_qply = 1;
    search_stats.cutoffs = search_stats.first_move_cutoffs = 1;
    search_stats.hash_probes = search_stats.hash_misses = 1;
    nodes = 1;
    next_poll = next_poll_after(0);
    abort_flag = 0;
}

void clear_search_limits() {
    search_limits.nodes = 0;
    search_limits.mate_moves = 0;
    search_limits.root_move_count = 0;
    search_limits.level_nodes = 0;
}

int64_t next_poll_after(int64_t nodes_now) {
    int64_t next = nodes_now + POLL_INTERVAL_NODES;
    return search_limits.nodes > 0 ? std::min(next, search_limits.nodes) : next;
}

// Counted from the search's start, so the elapsed-time rules of think read the new budget.
void retime_search(int budget_ms, int reserve_ms) {
    int64_t now = _tick();
    time_limit = now + budget_ms;
    int64_t budget = now - search_start_ms + budget_ms;
    search_budget_ms = int(std::min<int64_t>(budget, INT_MAX));
    search_reserve_ms = reserve_ms;
}
