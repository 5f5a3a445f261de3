// The fixed-depth search bench: searches through the real root driver over the bench positions,
// each from a fresh set-up (which clears every table). Its node total is the fingerprint of
// every search decision; the bench program and `tavik bench` both run it.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

extern const char bench_positions_text[];

namespace {

constexpr int NO_TIME_LIMIT = INT_MAX / 2;  // added to the clock, so it must not overflow
constexpr int BENCH_HASH_MB = 64;           // fixed sizes: the node total depends on them
constexpr int BENCH_ECACHE_MB = 16;

struct BenchPosition {
    std::string name;
    std::string fen;
};

// One position a line: the four position fields, then an optional `id "name";`.
std::vector<BenchPosition> read_positions(const char* text) {
    std::vector<BenchPosition> out;
    for (const char* p = text; *p;) {
        const char* eol = std::strchr(p, '\n');
        std::string s(p, eol ? size_t(eol - p) : std::strlen(p));
        p = eol ? eol + 1 : p + s.size();
        size_t fields_end = 0;
        for (int field = 0; field < 4 && fields_end != std::string::npos; ++field) {
            fields_end = s.find_first_not_of(' ', fields_end);
            if (fields_end != std::string::npos) fields_end = s.find_first_of(" \n", fields_end);
        }
        if (fields_end == std::string::npos) continue;
        BenchPosition pos{"", s.substr(0, fields_end)};
        size_t id = s.find("id \"");
        if (id != std::string::npos) {
            size_t close = s.find('"', id + 4);
            pos.name = s.substr(id + 4, close == std::string::npos ? close : close - id - 4);
        }
        if (pos.name.empty()) pos.name = std::to_string(out.size() + 1);
        out.push_back(pos);
    }
    return out;
}

// While it lives, the search prints nowhere and its input poll sees an open, empty pipe (a
// closed or /dev/null input reads as always ready and would stop the search).
class QuietSearch {
public:
    QuietSearch() {
        std::fflush(stdout);
        saved_out_ = dup(1);
        saved_in_ = dup(0);
        const int null_fd = open_null_output();
        out_ = saved_out_ < 0 ? nullptr : fdopen(saved_out_, "w");
        if (open_pipe(input_) != 0 || null_fd < 0 || !out_ || saved_in_ < 0) {
            std::fprintf(stderr, "bench: cannot redirect the search's input and output\n");
            std::exit(1);
        }
        std::setvbuf(out_, nullptr, _IONBF, 0);  // each line as it comes, as the search goes
        dup2(null_fd, 1);
        close(null_fd);
        dup2(input_[0], 0);
    }
    ~QuietSearch() {
        std::fflush(stdout);
        std::fflush(out_);
        dup2(saved_out_, 1);
        dup2(saved_in_, 0);
        std::fclose(out_);  // and saved_out_ with it
        close(saved_in_);
        close(input_[0]);
        close(input_[1]);
    }
    QuietSearch(const QuietSearch&) = delete;
    QuietSearch& operator=(const QuietSearch&) = delete;
    // For the result lines, written while the search's output is silenced.
    FILE* out() const { return out_; }

private:
    int saved_out_ = -1;
    int saved_in_ = -1;
    FILE* out_ = nullptr;
    int input_[2] = {-1, -1};
};

}  // namespace

int64_t per_second(int64_t count, int64_t ms) {
    return count * 1000 / (ms ? ms : 1);
}

void bench_tables() {
    init_zobrist();
    init_delta_table();
    init_pst();
    resize_hash_table(BENCH_HASH_MB);
    resize_eval_cache(BENCH_ECACHE_MB);
    reset_move_lists();
}

BenchTotal search_bench(int depth) {
    return search_bench_positions(depth, bench_positions_text);
}

BenchTotal search_bench_positions(int depth, const char* text) {
    const std::vector<BenchPosition> positions = read_positions(text);
    if (positions.empty()) {
        std::fprintf(stderr, "bench: no positions\n");
        std::exit(1);
    }
    console_mode = 0;
    BenchTotal total{int(positions.size()), 0, 0};
    QuietSearch quiet;
    for (const BenchPosition& p : positions) {
        if (!setup(p.fen.c_str())) {
            std::fprintf(quiet.out(), "bench: cannot set up %s: %s\n", p.name.c_str(),
                         p.fen.c_str());
            std::exit(1);
        }
        std::memset(score_history, 0, sizeof score_history);
        const auto start = std::chrono::steady_clock::now();
        think(NO_TIME_LIMIT, 0, depth);
        if (abort_flag) {
            std::fprintf(quiet.out(), "bench: the search of %s was interrupted\n", p.name.c_str());
            std::exit(1);
        }
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        std::fprintf(quiet.out(), "search %-14s depth %d: nodes %lld, ms %lld, nps %lld\n",
                     p.name.c_str(), depth, (long long)nodes, (long long)ms,
                     (long long)per_second(nodes, ms));
        total.nodes += nodes;
        total.ms += ms;
    }
    return total;
}

int bench_depth_is_valid(int depth) {
    return depth >= 1 && depth <= MAX_BENCH_DEPTH;
}

namespace {

// The bench's table, then its last line, which testing frameworks read.
void bench_and_total(int depth) {
    const BenchTotal t = search_bench(depth);
    std::printf("%lld nodes %lld nps\n", (long long)t.nodes, (long long)per_second(t.nodes, t.ms));
    std::fflush(stdout);
}

int table_mb(int64_t entries, size_t entry_bytes) {
    return int(entries * int64_t(entry_bytes) >> 20);
}

}  // namespace

int bench_command(int argc, char** argv) {
    const int depth = argc > 2 ? std::atoi(argv[2]) : BENCH_DEPTH;
    if (!bench_depth_is_valid(depth)) {
        std::fprintf(stderr, "bench: search depth must be 1 to %d\n", MAX_BENCH_DEPTH);
        return 1;
    }
    bench_tables();
    bench_and_total(depth);
    shutdown_engine();
    return 0;
}

void run_bench_keeping_tables(int depth) {
    const int hash_mb = table_mb(hash_entries, sizeof(HashEntry));
    const int ecache_mb = table_mb(ecache_entries, sizeof(EvalCacheEntry));
    const int console = console_mode;
    input_waits = 1;
    bench_tables();
    bench_and_total(depth);
    input_waits = 0;
    console_mode = console;
    resize_hash_table(hash_mb);
    resize_eval_cache(ecache_mb);
}
