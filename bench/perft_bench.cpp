// Perft speed: fixed positions and depths, one line each and a total.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "bench/bench.h"
#include "board/board.h"
#include "tools/tools.h"

namespace {

// A name longer than eight characters breaks the column alignment of the printed lines; "kiwipete"
// just fits.
constexpr PerftCase perft_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5},
};

}  // namespace

void bench_perft_cases(const PerftCase* cases, int count, const char* total_label) {
    int64_t total_nodes = 0, total_ms = 0;
    for (const PerftCase* c = cases; c != cases + count; ++c) {
        // The setup makes a Chess960 switch take effect, so the caller chooses the castling rules
        // before calling. It stays outside the timed span.
        setup(c->fen);
        const auto start = std::chrono::steady_clock::now();
        const int64_t leaves = perft(c->depth);
        const auto stop = std::chrono::steady_clock::now();
        // The cast drops the fraction, so a case shorter than one millisecond counts as 0 ms here
        // and in the total.
        const int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();
        std::printf("perft %-8s depth %d: nodes %lld, ms %lld, nps %lld\n", c->name, c->depth,
                    (long long)leaves, (long long)ms, (long long)per_second(leaves, ms));
        total_nodes += leaves;
        total_ms += ms;
    }
    // The overall rate comes from the summed nodes and times, so long cases weigh more than in an
    // average of the per-case rates.
    std::printf("%s: nodes %lld, ms %lld, nps %lld\n", total_label, (long long)total_nodes,
                (long long)total_ms, (long long)per_second(total_nodes, total_ms));
}

void bench_perft() {
    bench_perft_cases(perft_cases, int(std::size(perft_cases)), "perft total");
}
