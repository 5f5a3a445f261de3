// Search speed and fingerprint: the engine's fixed-depth search bench. The total node count,
// printed last as "Bench: N", changes only when a search decision does.
#include <cstdio>

#include "bench/bench.h"
#include "tools/tools.h"

void print_search_total(const char* label, const BenchTotal& t) {
    std::printf("%s: positions %d, nodes %lld, ms %lld, nps %lld\n", label, t.positions,
                (long long)t.nodes, (long long)t.ms, (long long)per_second(t.nodes, t.ms));
}

void bench_search(int depth) {
    const BenchTotal t = search_bench(depth);
    print_search_total("search total", t);
    std::printf("Bench: %lld\n", (long long)t.nodes);
    std::fflush(stdout);
}
