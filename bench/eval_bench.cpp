// Evaluation speed with the cache bypassed: fixed positions and every position one legal move
// away from them, each evaluated a fixed number of times; one line each and a total.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "bench/bench.h"
#include "board/board.h"
#include "eval/eval.h"

namespace {

constexpr int ROUNDS = 20000;  // evaluations of each position

struct EvalCase {
    const char* name;
    const char* fen;
};

constexpr EvalCase eval_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"sicilian", "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -"},
    {"middle", "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPPQ2PP/2KR3R b - -"},
    {"rooks", "2r3k1/5pp1/7p/8/8/7P/5PP1/2R3K1 b - -"},
    {"pawns", "8/pp3k2/2p5/8/8/2P5/PP3K2/8 w - -"},
};

struct Count {
    int64_t evals;
    int checksum;
};

// Evaluates the position and each position reached by one legal move from it.
Count evaluate_around() {
    Count c{0, 0};
    for (const Move* m = list_start[ply]; m != list_start[ply + 1]; ++m) {
        const Move move = word_move(move_word(*m));
        const int mover = side;
        domove(&move);
        if (!attacked(mover, king_square[mover]))
            for (int i = 0; i < ROUNDS; ++i, ++c.evals) c.checksum += evaluate(-10001, 10001);
        unmove();
    }
    for (int i = 0; i < ROUNDS; ++i, ++c.evals) c.checksum += evaluate(-10001, 10001);
    return c;
}

}  // namespace

void bench_eval() {
    // Without a table every call is a full evaluation.
    TableMemory<EvalCacheEntry> saved = std::move(eval_cache);
    const int64_t saved_entries = std::exchange(ecache_entries, 0);

    int64_t total_evals = 0, total_ms = 0;
    for (const EvalCase& e : eval_cases) {
        setup(e.fen);
        const auto start = std::chrono::steady_clock::now();
        const Count c = evaluate_around();
        const auto stop = std::chrono::steady_clock::now();
        const int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();
        std::printf("eval  %-8s: evals %lld, ms %lld, evals/s %lld (sum %d)\n", e.name,
                    (long long)c.evals, (long long)ms, (long long)per_second(c.evals, ms),
                    c.checksum);
        total_evals += c.evals;
        total_ms += ms;
    }
    std::printf("eval total: evals %lld, ms %lld, evals/s %lld\n", (long long)total_evals,
                (long long)total_ms, (long long)per_second(total_evals, total_ms));

    eval_cache = std::move(saved);
    ecache_entries = saved_entries;
}
