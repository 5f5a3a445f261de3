// The counters and limits of one search: statistics, node count, poll schedule, time limit,
// the stop flag and the root window.
#include "search/search.h"

SearchStats search_stats;
int64_t nodes = 0;
int64_t next_poll = 0;
int64_t time_limit = 0;
int abort_flag = 0;
double ebf = 0.0;
int iteration_depth = 0;
int root_alpha = 0, root_beta = 0;

namespace {

constexpr int64_t FIRST_POLL_NODES = 2048;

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
    next_poll = FIRST_POLL_NODES;
    abort_flag = 0;
}
