// Fixed work for speed measurement: perft, evaluation and fixed-depth searches.
// Usage: bench [perft|eval|search [depth]|chess960|all]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // Measured as the engine runs: idle OpenMP workers sleep instead of spinning.
    prefer_passive_thread_wait(argv);
    const char* what = argc > 1 ? argv[1] : "all";
    bool all = std::strcmp(what, "all") == 0;
    bench_init();
    if (all || std::strcmp(what, "perft") == 0) bench_perft();
    if (all || std::strcmp(what, "eval") == 0) bench_eval();
    if (all) bench_search();
    if (std::strcmp(what, "chess960") == 0) bench_chess960();
    if (std::strcmp(what, "search") == 0) {
        const int depth = argc > 2 ? std::atoi(argv[2]) : BENCH_DEPTH;
        if (!bench_depth_is_valid(depth)) {
            std::fprintf(stderr, "bench: search depth must be 1 to 20\n");
            return 1;
        }
        bench_search(depth);
    }
    return 0;
}
