// The UCI form of what the search and the book tell the front end: info lines with depth,
// score, nodes, time and pv, the current move and the status line of a long iteration.
#include <algorithm>
#include <cstdio>
#include <string>

#include "search/search.h"
#include "shell/shell.h"

namespace {

// A whole game of coordinate moves fits; anything longer is refused whole.
constexpr size_t MAX_LINE_CHARS = MAX_GAME_PLIES * 6 + 1000;
constexpr size_t ECHOED_CHARS = 40;

// The UCI score: centipawns, or moves to mate, negative when the side to move is mated.
void print_score(int score) {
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

int seldepth(int depth) {
    return std::max(std::max(search_stats.max_ply, search_stats.max_qply) - 1, depth);
}

const char* bound_word(int bound) {
    return bound == UPPER_BOUND ? " upperbound" : bound == LOWER_BOUND ? " lowerbound" : "";
}

// Everything of an info line before its pv, with the bound word when the score is one.
void print_figures(int depth, int score, int bound, int64_t elapsed_ms, int multipv) {
    std::printf("info depth %d seldepth %d multipv %d ", depth, seldepth(depth), multipv);
    print_score(score);
    std::printf("%s nodes %lld nps %lld time %lld hashfull %d pv", bound_word(bound),
                (long long)nodes, (long long)(nodes * 1000 / std::max<int64_t>(elapsed_ms, 1)),
                (long long)elapsed_ms, hashfull_per_mille());
}

void print_move(const Move& m) {
    std::printf(" ");
    printmvw(m);
}

void search_start(int, int, int) {}

void line(const ThinkingLine& l, int64_t elapsed_ms) {
    print_figures(l.depth, l.score, l.bound, elapsed_ms, l.multipv);
    for (int i = 0; i < l.length; ++i) print_move(word_move(l.moves[i]));
    std::printf("\n");
}

void root_fail(int bound, int, int bound_score, const Move& best, int64_t elapsed_ms) {
    print_figures(iteration_depth, bound_score, bound, elapsed_ms, 1);
    print_move(best);
    std::printf("\n");
}

void current_move(const Move& m, int number) {
    std::printf("info depth %d currmove ", iteration_depth);
    printmvw(m);
    std::printf(" currmovenumber %d\n", number);
}

void status(int64_t elapsed_ms) {
    std::printf("info depth %d seldepth %d nodes %lld nps %lld time %lld hashfull %d\n",
                iteration_depth, seldepth(iteration_depth), (long long)nodes,
                (long long)(nodes * 1000 / std::max<int64_t>(elapsed_ms, 1)), (long long)elapsed_ms,
                hashfull_per_mille());
}

// A UCI front end is sent the chosen book move alone.
void book_candidates(const std::vector<BookCandidate>&) {}

void book_fault(const char* text) {
    std::printf("info string Bad move in book: %.4s\n", text);
}

// Named only when the front end asks for the book.
void book_missing(const char*) {}

void line_too_long(const std::string& line) {
    std::printf("info string line too long: %s\n", shortened(line, ECHOED_CHARS).c_str());
    std::fflush(stdout);
}

}  // namespace

extern const ProtocolReport uci_report = {
    .search_start = search_start,
    .line = line,
    .line_again = line,
    .root_fail = root_fail,
    .current_move = current_move,
    .status = status,
    .last_line_carries_totals = 1,
    .book_candidates = book_candidates,
    .book_fault = book_fault,
    .book_missing = book_missing,
    .king_takes_rook = 1,
    .max_line_chars = MAX_LINE_CHARS,
    .line_too_long = line_too_long,
};
