// Search speed and fingerprint: fixed-depth searches through the real root driver over the
// positions of tests/data/bench.epd, each from a fresh set-up (which clears every table). The
// total node count, printed last as "Bench: N", changes only when a search decision does.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "board/board.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr int NO_TIME_LIMIT = INT_MAX / 2;  // added to the clock, so it must not overflow

struct BenchPosition {
    std::string name;
    std::string fen;
};

// One position a line: the four position fields, then an optional `id "name";`.
std::vector<BenchPosition> read_positions(const char* path) {
    std::vector<BenchPosition> out;
    FILE* f = std::fopen(path, "r");
    if (!f) return out;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        size_t fields_end = 0;
        for (int field = 0; field < 4 && fields_end != std::string::npos; ++field) {
            fields_end = s.find_first_not_of(' ', fields_end);
            if (fields_end != std::string::npos) fields_end = s.find_first_of(" \n", fields_end);
        }
        if (fields_end == std::string::npos) continue;
        BenchPosition p{"", s.substr(0, fields_end)};
        size_t id = s.find("id \"");
        if (id != std::string::npos) {
            size_t close = s.find('"', id + 4);
            p.name = s.substr(id + 4, close == std::string::npos ? close : close - id - 4);
        }
        if (p.name.empty()) p.name = std::to_string(out.size() + 1);
        out.push_back(p);
    }
    std::fclose(f);
    return out;
}

int64_t per_second(int64_t count, int64_t ms) {
    return count * 1000 / (ms ? ms : 1);
}

// While it lives, the search prints nowhere and its input poll sees an open, empty pipe (a
// closed or /dev/null input reads as always ready and would stop the search).
class QuietSearch {
public:
    QuietSearch() {
        std::fflush(stdout);
        saved_out_ = dup(1);
        saved_in_ = dup(0);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (pipe(input_) != 0 || null_fd < 0 || saved_out_ < 0 || saved_in_ < 0) {
            std::fprintf(stderr, "bench: cannot redirect the search's input and output\n");
            std::exit(1);
        }
        dup2(null_fd, 1);
        close(null_fd);
        dup2(input_[0], 0);
    }
    ~QuietSearch() {
        std::fflush(stdout);
        dup2(saved_out_, 1);
        dup2(saved_in_, 0);
        close(saved_out_);
        close(saved_in_);
        close(input_[0]);
        close(input_[1]);
    }
    QuietSearch(const QuietSearch&) = delete;
    QuietSearch& operator=(const QuietSearch&) = delete;
    // For the result lines, written while the search's output is silenced.
    int out_fd() const { return saved_out_; }

private:
    int saved_out_ = -1;
    int saved_in_ = -1;
    int input_[2] = {-1, -1};
};

}  // namespace

void bench_search(int depth) {
    const std::vector<BenchPosition> positions = read_positions(TAVIK_BENCH_EPD);
    if (positions.empty()) {
        std::fprintf(stderr, "bench: no positions in %s\n", TAVIK_BENCH_EPD);
        std::exit(1);
    }
    console_mode = 0;
    int64_t total_nodes = 0, total_ms = 0;
    {
        QuietSearch quiet;
        for (const BenchPosition& p : positions) {
            if (!setup(p.fen.c_str())) {
                dprintf(quiet.out_fd(), "bench: cannot set up %s: %s\n", p.name.c_str(),
                        p.fen.c_str());
                std::exit(1);
            }
            std::memset(score_history, 0, sizeof score_history);
            const auto start = std::chrono::steady_clock::now();
            think(NO_TIME_LIMIT, 0, depth);
            if (abort_flag) {
                dprintf(quiet.out_fd(), "bench: the search of %s was interrupted\n",
                        p.name.c_str());
                std::exit(1);
            }
            const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            dprintf(quiet.out_fd(), "search %-14s depth %d: nodes %lld, ms %lld, nps %lld\n",
                    p.name.c_str(), depth, (long long)nodes, (long long)ms,
                    (long long)per_second(nodes, ms));
            total_nodes += nodes;
            total_ms += ms;
        }
    }
    std::printf("search total: positions %zu, nodes %lld, ms %lld, nps %lld\n", positions.size(),
                (long long)total_nodes, (long long)total_ms,
                (long long)per_second(total_nodes, total_ms));
    std::printf("Bench: %lld\n", (long long)total_nodes);
    std::fflush(stdout);
}
