// Start-up tables and fixed table sizes for every bench part.
#include "bench/bench.h"
#include "tools/tools.h"

void bench_init() {
    bench_tables();
}
