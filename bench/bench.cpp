// Fixed work for speed measurement: perft, evaluation and fixed-depth searches.
// Usage: bench [perft|eval|search|all]
#include <cstdio>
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
    if (all || std::strcmp(what, "search") == 0) bench_search();
    return 0;
}
