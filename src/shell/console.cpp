// The console's commands, which a person types in either protocol: the board and its FEN, the
// evaluation, perft, the table sizes and dumps, and the test suites. Both command tables name
// them; front ends never send them, but memory (xboard's hash size) and the table sizes.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr const char* BENCH_POSITION = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -";
constexpr int STRESS_TIME_MS = 30000;
constexpr int DEEPEST_PERFT = 60;

// A size that is missing counts as out of range; the old table stays either way.
void resize_command(const InputLine& c, int (*resize)(int), const char* what) {
    int mb = 0;
    first_int(c, mb);
    size_table(mb, resize, what);
}

}  // namespace

int cmd_eval(const InputLine&) {
    show_eval();
    return 1;
}

int cmd_display(const InputLine&) {
    show_position();
    return 1;
}

int cmd_flip(const InputLine&) {
    flip_board();
    return 1;
}

int cmd_bench(const InputLine&) {
    setup(BENCH_POSITION);
    display();
    return 1;
}

int cmd_list(const InputLine&) {
    sort_moves_by_score(ply);
    printmoves();
    return 1;
}

int cmd_perft(const InputLine& c) {
    int depth;
    if (!first_int(c, depth)) {
        reply_error("missing number", c.line);
        return 1;
    }
    if (depth > DEEPEST_PERFT) {
        reply_error("depth too large", c.line);
        return 1;
    }
    int64_t start = _tick();
    int64_t count = perft(depth);
    std::printf("%lld %d\n", (long long)count, int(_tick() - start));
    return 1;
}

int cmd_hist(const InputLine&) {
    histograph();
    return 1;
}

int cmd_tally(const InputLine&) {
    std::printf("%d\n", tallyhash());
    return 1;
}

int cmd_hash(const InputLine&) {
    std::printf("%u\n", uint32_t(makehashkey()));
    return 1;
}

int cmd_hashsize(const InputLine& c) {
    resize_command(c, resize_hash_table, "hash table");
    return 1;
}

int cmd_ehashsize(const InputLine& c) {
    resize_command(c, resize_eval_cache, "evaluation cache");
    return 1;
}

// memory N: both tables together, split in the ratio of settings.ini's two sizes, the hash
// table's share rounded down; each part then rounds as hashsize and ehashsize do.
int cmd_memory(const InputLine& c) {
    int mb = 0;
    if (!whole_int(c.args, mb) || mb < 2 * MIN_TABLE_MB) {
        reply_error("bad memory size", c.line);
        return 1;
    }
    int64_t total = int64_t(settings_hash_mb) + settings_ecache_mb;
    int hash_mb = int(std::max<int64_t>(mb * int64_t(settings_hash_mb) / total, MIN_TABLE_MB));
    hash_mb = std::min(hash_mb, mb - MIN_TABLE_MB);
    int ecache_mb = mb - hash_mb;
    if (hash_mb > MAX_TABLE_MB || ecache_mb > MAX_TABLE_MB) {
        reply_error("memory size too large", c.line);
        return 1;
    }
    if (size_table(hash_mb, resize_hash_table, "hash table"))
        size_table(ecache_mb, resize_eval_cache, "evaluation cache");
    return 1;
}

int cmd_runsuite(const InputLine& c) {
    const char* p = c.args;
    std::string name = next_word(p);
    if (name.empty()) {
        reply_error("missing file name", c.line);
        return 1;
    }
    int time_ms = STRESS_TIME_MS, depth = DEEPEST_LIMIT;
    if (next_int(p, time_ms)) next_int(p, depth);
    runsuite(name.c_str(), time_ms, std::min(depth, DEEPEST_LIMIT));
    return 1;
}

int cmd_stress(const InputLine&) {
    runsuite("stress", STRESS_TIME_MS, DEEPEST_LIMIT);
    return 1;
}

int cmd_test(const InputLine&) {
    test();
    return 1;
}

int cmd_pst(const InputLine&) {
    show_pst();
    return 1;
}
