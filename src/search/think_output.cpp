// The thinking output of a search: which lines are shown and when. Their form is the
// protocol's, through its report; this file keeps what was last shown, for the sign of life and
// for the search's last line, and decides nothing of the search.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "search/search.h"
#include "shell/shell.h"

OutputView output_view;

namespace {

constexpr int64_t PULSE_GAP_MS = 1000;  // a line at least this often, current moves at most

ThinkingLine building;    // the line being shown
int64_t building_elapsed_ms;
ThinkingLine last_shown;  // the latest line of the running search
ThinkingLine line_one;    // its latest line 1, or the table's result it resumed from
// While a line that no iteration has just found is shown (the table's line at the start, the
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

void start_line(ThinkingLine& l, int line, int depth, int score) {
    l.line = line;
    l.depth = depth;
    l.score = score;
    l.bound = 0;
    l.check_marks = 1;
    l.nodes = nodes;
    l.length = 0;
}

uint32_t first_move(const ThinkingLine& l) {
    return l.length > 0 ? l.moves[0] : 0;
}

// Until the search has a line of its own, the table's result for the root is the best it
// knows: the hash move, searched first, with the entry's score.
void keep_resumed_line() {
    const TableResult r = table_result(pv[1][1]);
    if (r.bound == 0) return;
    start_line(line_one, r.bound == EXACT ? 1 : 0, r.depth, shown(r.score));
    line_one.bound = r.bound == EXACT ? 0 : r.bound;
    line_one.check_marks = 0;
    line_one.moves[0] = pv[1][1];
    move_text(word_move(pv[1][1]), line_one.long_form[0]);
    line_one.length = 1;
}

void mark_line_shown(int64_t now_ms) {
    last_line_ms = now_ms;
    std::fflush(stdout);
}

// Line 1 as last shown, with the time and nodes of now.
void show_line_one_again(int64_t elapsed_ms) {
    protocol_report.line_again(line_one, elapsed_ms);
    last_shown = line_one;
}

}  // namespace

void print_search_start(int budget_ms, int reserve_ms, int start_depth) {
    output_view.closed = 0;
    last_line_ms = search_start_ms;
    last_current_move_ms = 0;
    start_line(last_shown, 0, 0, 0);
    start_line(line_one, 0, 0, 0);
    keep_resumed_line();
    protocol_report.search_start(budget_ms, reserve_ms, start_depth);
}

void print_line_start(int score, int64_t elapsed_ms, int line) {
    if (output_view.closed) return;
    // A bound is no line of a depth's set.
    const bool bound = table_bound == UPPER_BOUND || table_bound == LOWER_BOUND;
    start_line(building, bound ? 0 : line, line_depth(), shown(score));
    building.bound = bound ? table_bound : 0;
    building.multipv = line;
    building_elapsed_ms = elapsed_ms;
}

void print_line_move(const Move& m) {
    if (output_view.closed || building.length >= MAX_PLY) return;
    building.moves[building.length] = move_word(m);
    move_text(m, building.long_form[building.length]);
    building.gives_check[building.length++] = 0;
}

void print_line_check(int gives_check) {
    if (output_view.closed || building.length == 0) return;
    building.gives_check[building.length - 1] = uint8_t(gives_check != 0);
}

void print_line_end() {
    if (output_view.closed) return;
    protocol_report.line(building, building_elapsed_ms);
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
    protocol_report.root_fail(bound, shown(shown_score), bound_score, best, elapsed_ms);
    start_line(last_shown, 0, iteration_depth, shown(bound_score));
    last_shown.moves[0] = move_word(best);
    last_shown.length = 1;
    mark_line_shown(_tick());
}

void print_current_move(const Move& m, int number) {
    if (!protocol_report.current_move || output_view.closed) return;
    int64_t now = _tick();
    if (now - search_start_ms < PULSE_GAP_MS) return;
    if (now - last_current_move_ms < PULSE_GAP_MS) return;
    last_current_move_ms = now;
    protocol_report.current_move(m, number);
    mark_line_shown(now);
}

void print_search_pulse(int64_t now_ms) {
    if (output_view.closed || console_mode || now_ms - last_line_ms < PULSE_GAP_MS) return;
    const int64_t elapsed_ms = now_ms - search_start_ms;
    if (protocol_report.status) {
        protocol_report.status(elapsed_ms);
    } else {
        // Without a status line the sign of life is line 1 again, and only with one line: a
        // front end shows several lines as one set, which a line 1 shown again would break up.
        if (line_one.depth == 0 || multipv_lines > 1) return;
        show_line_one_again(elapsed_ms);
    }
    mark_line_shown(now_ms);
}

void print_search_end(int score) {
    if (pv[1][1] == 0 || output_view.closed) return;
    // The latest line 1 is the played move's own, unless a fail high or a level's choice has
    // put another move in its place.
    const bool own_line = line_one.line == 1 && first_move(line_one) == pv[1][1];
    const int end_score = own_line ? line_one.score : shown(score);
    const bool totals = protocol_report.last_line_carries_totals;
    // A last line that carries the totals must come after the last node.
    if (last_shown.line == 1 && first_move(last_shown) == pv[1][1] &&
        last_shown.score == end_score && (!totals || last_shown.nodes == nodes))
        return;
    const int64_t elapsed_ms = _tick() - search_start_ms;
    if (own_line && !totals) {
        show_line_one_again(elapsed_ms);
        mark_line_shown(_tick());
        return;
    }
    fixed_depth = own_line               ? line_one.depth
                  : last_shown.depth > 0 ? last_shown.depth
                                         : iteration_depth;
    walk_line(pv[1], std::max(pv_length[1], 2), shown(end_score), elapsed_ms, 1, 1, 0);
    fixed_depth = 0;
}
