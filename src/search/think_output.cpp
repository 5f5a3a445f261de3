// The thinking output of a search, in the form of the protocol that runs it: the xboard lines
// by default, UCI info lines while the shell's uci_mode is set. Decides nothing.
#include <algorithm>
#include <cstdio>

#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr int PV_MOVES_PER_LINE = 8;           // console only
constexpr int64_t CURRENT_MOVE_GAP_MS = 1000;  // UCI current-move lines at most this often

int64_t last_current_move_ms = 0;

// The UCI score: centipawns, or moves to mate, negative when the side to move is mated.
void print_uci_score(int score) {
    if (score > MATE_BOUND) {
        int plies = INF_SCORE - score - 1;
        std::printf("score mate %d", (plies + 1) / 2);
    } else if (score < -MATE_BOUND) {
        int plies = score + INF_SCORE - 1;
        std::printf("score mate %d", -(plies / 2));
    } else {
        std::printf("score cp %d", score);
    }
}

// Everything of a UCI info line before its pv, with the bound word when the score is one.
void print_uci_figures(int score, const char* bound, int64_t elapsed_ms, int line) {
    int64_t ms = std::max<int64_t>(elapsed_ms, 1);
    int seldepth = std::max(search_stats.max_ply, search_stats.max_qply) - 1;
    std::printf("info depth %d seldepth %d multipv %d ", iteration_depth,
                std::max(seldepth, iteration_depth), line);
    print_uci_score(score);
    std::printf("%s nodes %lld nps %lld time %lld hashfull %d pv", bound, (long long)nodes,
                (long long)(nodes * 1000 / ms), (long long)elapsed_ms, hashfull_per_mille());
}

void print_uci_move(const Move& m) {
    std::printf(" ");
    printmvw(m);
}

}  // namespace

void print_search_start(int budget_ms, int reserve_ms, int start_depth) {
    last_current_move_ms = 0;
    if (uci_mode) return;
    std::printf("move=%d maxtime=%d reserve=%d idepth=%d\n", (plies_played() + 2) / 2, budget_ms,
                reserve_ms, start_depth);
}

void print_line_start(int score, int64_t elapsed_ms, int line) {
    if (uci_mode) {
        print_uci_figures(score, "", elapsed_ms, line);
        return;
    }
    std::printf("%2d %5d %6d %8lld ", iteration_depth, score, int(elapsed_ms / 10),
                (long long)nodes);
}

void print_line_move(const Move& m) {
    if (uci_mode)
        print_uci_move(m);
    else
        printmv(m);
}

void print_line_check(int gives_check, int made) {
    if (uci_mode) return;
    std::printf(gives_check ? "+ " : " ");
    if (console_mode && made % PV_MOVES_PER_LINE == 0) std::printf("\n                         ");
}

void print_line_end() {
    std::printf(uci_mode ? "\n" : "     \n");
    std::fflush(stdout);
}

void print_root_fail(int bound, int shown_score, int bound_score, const Move& best,
                     int64_t elapsed_ms) {
    if (uci_mode) {
        print_uci_figures(bound_score, bound == UPPER_BOUND ? " upperbound" : " lowerbound",
                          elapsed_ms, 1);
        print_uci_move(best);
        std::printf("\n");
    } else {
        std::printf("%2d %5d %6d %8lld %s        \n", iteration_depth, shown_score,
                    int(elapsed_ms / 10), (long long)nodes, bound == UPPER_BOUND ? "---" : "+++");
    }
    std::fflush(stdout);
}

void print_current_move(const Move& m, int number) {
    if (!uci_mode) return;
    int64_t now = _tick();
    if (now - search_start_ms < CURRENT_MOVE_GAP_MS) return;
    if (now - last_current_move_ms < CURRENT_MOVE_GAP_MS) return;
    last_current_move_ms = now;
    std::printf("info depth %d currmove ", iteration_depth);
    printmvw(m);
    std::printf(" currmovenumber %d\n", number);
    std::fflush(stdout);
}
