// The thinking output of a search, in the form of the protocol that runs it: the xboard lines
// by default, UCI info lines while the shell's uci_mode is set. Decides nothing; keeps what it
// last showed, for the sign of life and for the search's last line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/search.h"
#include "shell/shell.h"

OutputView output_view;

namespace {

constexpr int PV_MOVES_PER_LINE = 8;    // console only
constexpr int64_t PULSE_GAP_MS = 1000;  // a line at least this often, current moves at most
constexpr size_t LINE_TEXT_CHARS = MAX_PLY * (MOVE_TEXT_CHARS + 2);

// A line as shown: its number among the lines of a depth (0 for a bound), depth, score as
// shown, the node count when it was shown, first move, and in the xboard form the text of its
// moves.
struct Shown {
    int line;
    int depth;
    int score;
    int64_t nodes;
    uint32_t first;
    size_t length;
    char text[LINE_TEXT_CHARS];
};

Shown building;    // the line being printed
Shown last_shown;  // the latest line of the running search
Shown line_one;    // its latest line 1, or the table's result it resumed from
// While a line that no iteration has just found is printed (the table's line at the start, the
// search's last line): the depth it shows, and the table entry's bound.
int fixed_depth = 0;
int table_bound = 0;
int64_t last_line_ms = 0;
int64_t last_current_move_ms = 0;

int shown(int score) {
    return output_view.negated ? -score : score;
}

int line_depth() {
    return fixed_depth ? fixed_depth : iteration_depth;
}

void keep_text(Shown& s, const char* text) {
    size_t n = std::strlen(text);
    if (s.length + n >= LINE_TEXT_CHARS) return;
    std::memcpy(s.text + s.length, text, n + 1);
    s.length += n;
}

void start_shown(Shown& s, int line, int depth, int score) {
    s.line = line;
    s.depth = depth;
    s.score = score;
    s.nodes = nodes;
    s.first = 0;
    s.length = 0;
    s.text[0] = 0;
}

// The protocol's marks of a bound: ! at least, ? at most this score.
const char* bound_mark(int bound) {
    return (bound == LOWER_BOUND) != (output_view.negated != 0) ? "!" : "?";
}

// Until the search has a line of its own, the table's result for the root is the best it
// knows: the hash move, searched first, with the entry's score.
void keep_resumed_line() {
    const TableResult r = table_result(pv[1][1]);
    if (r.bound == 0) return;
    start_shown(line_one, r.bound == EXACT ? 1 : 0, r.depth, shown(r.score));
    line_one.first = pv[1][1];
    char text[MOVE_TEXT_CHARS];
    move_text(word_move(pv[1][1]), text);
    keep_text(line_one, text);
    if (r.bound != EXACT) keep_text(line_one, bound_mark(r.bound));
}

void mark_line_shown(int64_t now_ms) {
    last_line_ms = now_ms;
    std::fflush(stdout);
}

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

int seldepth(int depth) {
    return std::max(std::max(search_stats.max_ply, search_stats.max_qply) - 1, depth);
}

// Everything of a UCI info line before its pv, with the bound word when the score is one.
void print_uci_figures(int depth, int score, const char* bound, int64_t elapsed_ms, int line) {
    int64_t ms = std::max<int64_t>(elapsed_ms, 1);
    std::printf("info depth %d seldepth %d multipv %d ", depth, seldepth(depth), line);
    print_uci_score(score);
    std::printf("%s nodes %lld nps %lld time %lld hashfull %d pv", bound, (long long)nodes,
                (long long)(nodes * 1000 / ms), (long long)elapsed_ms, hashfull_per_mille());
}

void print_uci_move(const Move& m) {
    std::printf(" ");
    printmvw(m);
}

// Line 1 as last shown, with the time and nodes of now (xboard form).
void print_line_one_again(int64_t elapsed_ms) {
    std::printf("%2d %5d %6d %8lld %s     \n", line_one.depth, line_one.score, int(elapsed_ms / 10),
                (long long)nodes, line_one.text);
    last_shown = line_one;
}

}  // namespace

void print_search_start(int budget_ms, int reserve_ms, int start_depth) {
    output_view.closed = 0;
    last_line_ms = search_start_ms;
    last_current_move_ms = 0;
    start_shown(last_shown, 0, 0, 0);
    start_shown(line_one, 0, 0, 0);
    keep_resumed_line();
    if (uci_mode) return;
    std::printf("move=%d maxtime=%d reserve=%d idepth=%d\n", (plies_played() + 2) / 2, budget_ms,
                reserve_ms, start_depth);
}

void print_line_start(int score, int64_t elapsed_ms, int line) {
    if (output_view.closed) return;
    // A bound is no line of a depth's set.
    start_shown(building, table_bound == UPPER_BOUND || table_bound == LOWER_BOUND ? 0 : line,
                line_depth(), shown(score));
    if (uci_mode) {
        const char* bound = table_bound == UPPER_BOUND   ? " upperbound"
                            : table_bound == LOWER_BOUND ? " lowerbound"
                                                         : "";
        print_uci_figures(building.depth, building.score, bound, elapsed_ms, line);
        return;
    }
    std::printf("%2d %5d %6d %8lld ", building.depth, building.score, int(elapsed_ms / 10),
                (long long)nodes);
}

void print_line_move(const Move& m) {
    if (output_view.closed) return;
    if (building.first == 0) building.first = move_word(m);
    if (uci_mode) {
        print_uci_move(m);
        return;
    }
    char text[MOVE_TEXT_CHARS];
    move_text(m, text);
    std::printf("%s", text);
    keep_text(building, text);
}

void print_line_check(int gives_check, int made) {
    if (uci_mode || output_view.closed) return;
    const char* mark = gives_check ? "+ " : " ";
    std::printf("%s", mark);
    keep_text(building, mark);
    if (console_mode && made % PV_MOVES_PER_LINE == 0) std::printf("\n                         ");
}

void print_line_end() {
    if (output_view.closed) return;
    // The xboard form marks a bound as the last character of the line.
    if (!uci_mode && (table_bound == UPPER_BOUND || table_bound == LOWER_BOUND)) {
        std::printf("%s", bound_mark(table_bound));
        keep_text(building, bound_mark(table_bound));
    }
    std::printf(uci_mode ? "\n" : "     \n");
    last_shown = building;
    if (building.line == 1 || table_bound != 0) line_one = building;
    mark_line_shown(_tick());
}

void print_table_line(const TableResult& r) {
    fixed_depth = r.depth;
    table_bound = r.bound;
    walk_line(pv[1], pv_length[1], r.score, _tick() - search_start_ms, 1, 1, 0);
    fixed_depth = 0;
    table_bound = 0;
}

void print_root_fail(int bound, int shown_score, int bound_score, const Move& best,
                     int64_t elapsed_ms) {
    if (output_view.closed) return;
    if (uci_mode) {
        print_uci_figures(iteration_depth, bound_score,
                          bound == UPPER_BOUND ? " upperbound" : " lowerbound", elapsed_ms, 1);
        print_uci_move(best);
        std::printf("\n");
    } else {
        // Seen from the other side, a fail low is a fail high.
        const bool low = (bound == UPPER_BOUND) != (output_view.negated != 0);
        std::printf("%2d %5d %6d %8lld %s        \n", iteration_depth, shown(shown_score),
                    int(elapsed_ms / 10), (long long)nodes, low ? "---" : "+++");
    }
    start_shown(last_shown, 0, iteration_depth, shown(bound_score));
    last_shown.first = move_word(best);
    mark_line_shown(_tick());
}

void print_current_move(const Move& m, int number) {
    if (!uci_mode || output_view.closed) return;
    int64_t now = _tick();
    if (now - search_start_ms < PULSE_GAP_MS) return;
    if (now - last_current_move_ms < PULSE_GAP_MS) return;
    last_current_move_ms = now;
    std::printf("info depth %d currmove ", iteration_depth);
    printmvw(m);
    std::printf(" currmovenumber %d\n", number);
    mark_line_shown(now);
}

void print_search_pulse(int64_t now_ms) {
    if (output_view.closed || console_mode || now_ms - last_line_ms < PULSE_GAP_MS) return;
    const int64_t elapsed_ms = now_ms - search_start_ms;
    if (uci_mode) {
        std::printf("info depth %d seldepth %d nodes %lld nps %lld time %lld hashfull %d\n",
                    iteration_depth, seldepth(iteration_depth), (long long)nodes,
                    (long long)(nodes * 1000 / std::max<int64_t>(elapsed_ms, 1)),
                    (long long)elapsed_ms, hashfull_per_mille());
    } else {
        // The xboard form has no line without a principal variation. xboard shows several
        // lines as one set, which a line 1 shown again would break up.
        if (line_one.depth == 0 || multipv_lines > 1) return;
        print_line_one_again(elapsed_ms);
    }
    mark_line_shown(now_ms);
}

void print_search_end(int score) {
    if (pv[1][1] == 0 || output_view.closed) return;
    // The latest line 1 is the played move's own, unless a fail high or a level's choice has
    // put another move in its place.
    const bool own_line = line_one.line == 1 && line_one.first == pv[1][1];
    const int end_score = own_line ? line_one.score : shown(score);
    // The UCI form's last line carries the totals, which a line shown after the last node has.
    if (last_shown.line == 1 && last_shown.first == pv[1][1] && last_shown.score == end_score &&
        (!uci_mode || last_shown.nodes == nodes))
        return;
    const int64_t elapsed_ms = _tick() - search_start_ms;
    if (own_line && !uci_mode) {
        print_line_one_again(elapsed_ms);
        mark_line_shown(_tick());
        return;
    }
    fixed_depth = own_line               ? line_one.depth
                  : last_shown.depth > 0 ? last_shown.depth
                                         : iteration_depth;
    walk_line(pv[1], std::max(pv_length[1], 2), shown(end_score), elapsed_ms, 1, 1, 0);
    fixed_depth = 0;
}
