// Start-up tables and fixed table sizes for every bench part.
#include "bench/bench.h"
#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

void bench_init() {
    init_zobrist();
    init_delta_table();
    init_pst();
    resize_hash_table(64);
    resize_eval_cache(16);
    reset_move_lists();
}
