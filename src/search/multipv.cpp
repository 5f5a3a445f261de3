// Several root lines (MultiPV): after line 1's iteration, each further line is a root search
// with the first moves of the lines above it left out. Owns the lines' count and their rows.
#include <algorithm>

#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr int AHEAD_START_DEPTH = 3;  // where a search without the table's help starts
// The passes ahead of a deep search deepen until they have spent this many nodes, a small
// fraction of a second; the pass that passes it is cut short and not shown.
constexpr int64_t AHEAD_NODES = 300000;

// One line's score and its row of move words, in the layout of pv (moves from index 1).
struct RootLine {
    int score;
    int length;
    uint32_t row[MAX_PLY];
};

RootLine lines[MAX_MULTIPV];
int lines_done = 0;       // of the last pass, line 1 included
uint32_t lines_move = 0;  // the move pv[1] starts with while it holds one of these lines

// The root moves one depth searches before line `line` (from 0): each line leaves out the first
// moves of the lines above it.
int moves_before_line(int root_moves, int line) {
    int count = 0;
    for (int l = 0; l < line; ++l) count += root_moves - l;
    return count;
}

bool taken_by_earlier_line(uint32_t word, int line) {
    for (int i = 0; i < line; ++i)
        if (lines[i].row[1] == word) return true;
    return false;
}

// The root move searched first: the one this line held at the last depth, when still free.
int first_move_index(const Move* root, int root_moves, int line) {
    uint32_t last = lines[line].row[1];
    if (taken_by_earlier_line(last, line)) return 0;
    for (int i = 0; i < root_moves; ++i)
        if (move_word(root[i]) == last) return i;
    return 0;
}

void keep_row(RootLine& l, uint32_t first, const uint32_t* child_row, int child_length) {
    l.row[1] = first;
    for (int j = 2; j < child_length; ++j) l.row[j] = child_row[j];
    l.length = std::max(child_length, 2);
}

// Line `line` (from 0) over the root moves the earlier lines leave. Its score stays below
// beta: a line that would pass the one above it is shown at that line's score, with its
// first move only. Returns 0 when an abort cut it short.
int search_line(const Move* root, int root_moves, int line, int beta) {
    RootLine& l = lines[line];
    int first = first_move_index(root, root_moves, line);
    int best = -INF_SCORE;
    l.score = -INF_SCORE;
    l.length = 1;
    const int before = moves_before_line(root_moves, line);
    int searched = 0;
    for (int n = -1; n < root_moves; ++n) {
        int i = n < 0 ? first : n;
        if (n >= 0 && i == first) continue;
        Move m = root[i];
        uint32_t word = move_word(m);
        if (taken_by_earlier_line(word, line)) continue;
        root_progress.move_index = before + searched++;
        root_progress.move = word;
        domove(&m);
        const int score = search_root_child(m, best, beta, best == -INF_SCORE).score;
        unmove();
        if (abort_flag) return 0;
        if (score <= best) continue;
        best = score;
        if (score >= beta) {
            l.score = beta - 1;
            keep_row(l, word, pv[2], 2);
            return 1;
        }
        l.score = score;
        keep_row(l, word, pv[2], pv_length[2]);
    }
    return 1;
}

}  // namespace

int multipv_lines = 1;

int moves_of_depth(int root_moves) {
    return moves_before_line(root_moves, std::min(multipv_lines, root_moves));
}

int set_multipv_lines(int k) {
    if (k < 1 || k > MAX_MULTIPV) return 0;
    multipv_lines = k;
    return 1;
}

void search_other_lines(const Move* root, int root_moves, int line_one_score) {
    lines[0].score = line_one_score;
    lines[0].length = pv_length[1];
    std::copy(pv[1], pv[1] + MAX_PLY, lines[0].row);
    int count = std::min(multipv_lines, root_moves);
    int done = 1;
    while (done < count && search_line(root, root_moves, done, lines[done - 1].score + 1)) ++done;
    lines_done = done;
    lines_move = lines[0].row[1];
    int64_t elapsed_ms = _tick() - search_start_ms;
    for (int i = 0; i < done; ++i)
        walk_line(lines[i].row, lines[i].length, lines[i].score, elapsed_ms, i + 1, 1);
}

void search_lines_ahead(const Move* root, int root_moves, int resume_depth) {
    const int count = std::min(multipv_lines, root_moves);
    // The poll ends a pass at the cap as at any node limit; a limit of the search's own stays.
    const int64_t own_limit = search_limits.nodes;
    const int64_t cap = nodes + AHEAD_NODES;
    search_limits.nodes = own_limit > 0 ? std::min(own_limit, cap) : cap;
    next_poll = next_poll_after(nodes);
    for (int depth = AHEAD_START_DEPTH; depth < resume_depth; ++depth) {
        iteration_depth = depth;
        int done = 0;
        while (done < count && search_line(root, root_moves, done,
                                           done == 0 ? INF_SCORE : lines[done - 1].score + 1))
            ++done;
        if (abort_flag) break;
        // The root's hash move stays the deep search's.
        const int64_t elapsed_ms = _tick() - search_start_ms;
        for (int i = 0; i < done; ++i)
            walk_line(lines[i].row, lines[i].length, lines[i].score, elapsed_ms, i + 1, 1, 0);
    }
    search_limits.nodes = own_limit;
    next_poll = next_poll_after(nodes);
    if (nodes > cap) abort_flag = 0;
}

void forget_root_lines() {
    lines_done = 0;
}

int root_line_count() {
    // A deeper iteration cut short may have found a new best move the lines do not know.
    return lines_done > 0 && lines_move == pv[1][1] ? lines_done : 0;
}

int root_line_score(int line) {
    return lines[line].score;
}

void take_root_line(int line) {
    std::copy(lines[line].row, lines[line].row + MAX_PLY, pv[1]);
    pv_length[1] = lines[line].length;
    lines_move = pv[1][1];
}
