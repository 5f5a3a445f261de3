// The xboard form of what the search and the book tell the front end: thinking lines
// "depth score time nodes line", the move= line of a search's start, fail marks, the book's
// candidate list. The default report, which the console uses as well.
#include <cstdio>
#include <string>

#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr int PV_MOVES_PER_LINE = 8;  // console only
// No command comes near this; a longer line is refused whole rather than cut into pieces.
constexpr size_t MAX_LINE_CHARS = 1000;
constexpr size_t ECHOED_CHARS = 20;
constexpr const char* CONSOLE_LINE_BREAK = "\n                         ";

// The protocol's marks of a bound: ! at least, ? at most this score.
const char* bound_mark(int bound) {
    return (bound == LOWER_BOUND) != (output_view.negated != 0) ? "!" : "?";
}

// The moves of a line as the protocol writes them; on the console a long line is broken.
void print_moves(const ThinkingLine& l, bool console_breaks) {
    for (int i = 0; i < l.length; ++i) {
        std::printf("%s", l.long_form[i]);
        if (!l.check_marks) continue;
        std::printf("%s", l.gives_check[i] ? "+ " : " ");
        if (console_breaks && (i + 1) % PV_MOVES_PER_LINE == 0)
            std::printf("%s", CONSOLE_LINE_BREAK);
    }
    // A bound is marked as the last character of the line.
    if (l.bound) std::printf("%s", bound_mark(l.bound));
}

void search_start(int budget_ms, int reserve_ms, int start_depth) {
    std::printf("move=%d maxtime=%d reserve=%d idepth=%d\n", (plies_played() + 2) / 2, budget_ms,
                reserve_ms, start_depth);
}

void line(const ThinkingLine& l, int64_t elapsed_ms) {
    std::printf("%2d %5d %6d %8lld ", l.depth, l.score, int(elapsed_ms / 10), (long long)nodes);
    print_moves(l, console_mode);
    std::printf("     \n");
}

void line_again(const ThinkingLine& l, int64_t elapsed_ms) {
    std::printf("%2d %5d %6d %8lld ", l.depth, l.score, int(elapsed_ms / 10), (long long)nodes);
    print_moves(l, false);
    std::printf("     \n");
}

void root_fail(int bound, int shown_score, int, const Move&, int64_t elapsed_ms) {
    // Seen from the other side, a fail low is a fail high.
    const bool low = (bound == UPPER_BOUND) != (output_view.negated != 0);
    std::printf("%2d %5d %6d %8lld %s        \n", iteration_depth, shown_score,
                int(elapsed_ms / 10), (long long)nodes, low ? "---" : "+++");
}

void book_candidates(const std::vector<BookCandidate>& candidates) {
    std::printf("( ");
    for (const BookCandidate& c : candidates) {
        printmv(word_move(c.move));
        std::printf("=%d ", c.score);
    }
    std::printf(")\n");
    std::fflush(stdout);
}

// Shows a person at the console where the line went wrong, then waits for a key.
void book_fault(const char* text) {
    std::printf("Bad move in book: %.4s\n", text);
    display();
    printmoves();
    std::printf("\n");
    std::fflush(stdout);
    console_pause();
}

void book_missing(const char* name) {
    std::printf("Cannot open %s \n", name);
}

void line_too_long(const std::string& line) {
    std::printf("Error (line too long): %s\n", shortened(line, ECHOED_CHARS).c_str());
    std::fflush(stdout);
}

}  // namespace

extern const ProtocolReport xboard_report = {
    .search_start = search_start,
    .line = line,
    .line_again = line_again,
    .root_fail = root_fail,
    .current_move = nullptr,
    .status = nullptr,
    .last_line_carries_totals = 0,
    .book_candidates = book_candidates,
    .book_fault = book_fault,
    .book_missing = book_missing,
    .king_takes_rook = 0,
    .max_line_chars = MAX_LINE_CHARS,
    .line_too_long = line_too_long,
};

ProtocolReport protocol_report = xboard_report;
