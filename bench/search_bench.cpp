// Search speed and fingerprint: fixed-depth searches of fixed positions, each from a fresh set-up
// with cleared tables. The total node count changes only when the search or evaluation does.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench/bench.h"
#include "board/board.h"
#include "search/search.h"

namespace {

struct SearchCase {
    const char* name;
    const char* fen;
};

constexpr SearchCase search_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"italian", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -"},
    {"sicilian", "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -"},
    {"queens-gambit", "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq -"},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -"},
    {"tactics", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"},
    {"promotion", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"},
    {"rook-ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"},
    {"pawn-ending", "8/pp3k2/8/2P5/PP6/5K2/8/8 w - -"},
    {"queen-ending", "8/5pk1/6p1/7p/3Q3P/6P1/1q3PK1/8 b - -"},
    {"minor-ending", "8/3k4/2n1p3/1p1pP3/1P1P4/2B1K3/8/8 w - -"},
};

constexpr int BENCH_DEPTH = 8;

int64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// Iterative deepening straight over the principal search of the root, never interrupted.
int64_t search_to_depth(int depth) {
    reset_search_stats();
    next_poll = INT64_MAX;
    for (int d = 3; d <= depth; ++d) {
        undo_top->node_flags = inCheck(side) ? IN_CHECK : 0;
        full_search(d, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK);
    }
    return nodes;
}

}  // namespace

void bench_search() {
    int64_t total_nodes = 0, total_ms = 0;
    for (const SearchCase& c : search_cases) {
        setup(c.fen);
        const auto start = std::chrono::steady_clock::now();
        const int64_t n = search_to_depth(BENCH_DEPTH);
        const int64_t ms = elapsed_ms(start);
        std::printf("search %-14s depth %d: nodes %lld, ms %lld, nps %lld\n", c.name, BENCH_DEPTH,
                    (long long)n, (long long)ms, (long long)(n * 1000 / (ms ? ms : 1)));
        total_nodes += n;
        total_ms += ms;
    }
    std::printf("search total: nodes %lld, ms %lld, nps %lld\n", (long long)total_nodes,
                (long long)total_ms, (long long)(total_nodes * 1000 / (total_ms ? total_ms : 1)));
    std::printf("Bench: %lld\n", (long long)total_nodes);
}
