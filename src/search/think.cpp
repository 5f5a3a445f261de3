// The root of the search: iterative deepening with aspiration windows over the legal root
// moves, the stop rules, the thinking output and the per-search log lines.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr int START_DEPTH = 3;
// A strength level starts here and always completes the iterations up to this depth, which see
// a mate in one and a free piece; from the next one on its node limit holds at every poll.
constexpr int LEVEL_FREE_DEPTH = 2;
constexpr int SHORT_BUDGET_MS = 200;  // below this the search starts one ply shallower
constexpr int ROOT_WINDOW = 40;       // aspiration half-width around the expected score
constexpr int FAIL_WIDEN = 120;       // second step of widening after a fail at the root
constexpr int TRADE_MARGIN = 5;       // material units a line may lose before it is a trade
constexpr int BLUNDER_FLOOR = -200;   // the score must still be above this ...
constexpr int BLUNDER_TREND = -30;    // ... while its trend is below this
constexpr double MAX_EBF = 9.9;
constexpr int MOVES_PER_MATE = 2;  // plies of one move to mate
// The stop rules of an exact iteration. The score holds while its trend stays above
// STEADY_TREND, or above ABORTED_STEADY_TREND for an iteration the clock cut short.
constexpr int ABORTED_STEADY_TREND = -3;
constexpr int STEADY_TREND = -2;
constexpr int EASY_MOVE_DEPTH = 7;  // the easy-move stop comes at the even depths past this
// A mate whose mated side is to move at ply p scores INF_SCORE - p: an iteration deeper than
// p - 2 has seen the whole of it.
constexpr int MATE_PLY_SLACK = 2;
// debug.log's first hash column and the console's: never counted, they keep their place in the
// layout that readers of old logs know.
constexpr int UNCOUNTED_HASH_SHARE = 0;

// Root ordering keys: each band outranks every node count below it.
constexpr int KEY_HASH_MOVE = 9000000;
constexpr int KEY_FAIL_LOW = 100000000;
constexpr int KEY_FAIL_HIGH = 100000010;
constexpr int KEY_NEXT_DEPTH = 100000020;
constexpr int KEY_DEPTH_STEP = 100;

// What one call of think keeps between its steps.
struct RootState {
    int64_t elapsed;
    Move* root;
    int root_moves;
    int result_score;
    int last_bound;
    int resume_flag;
    int trade_flag;
    int pv_material;        // material at the end of the last printed line, 0 before one
    int last_search_value;  // of the latest root search call, aborted ones included
    int64_t prev_span;      // branching statistic: the span kept from the last exact iteration
    int ebf_count;
};

// The score damped by the last four move scores: a falling game keeps the engine thinking.
int trend(int s) {
    const int* h = score_history;
    return s - (s - h[0]) / 3 - (h[0] - h[1]) / 4 - (h[1] - h[2]) / 5 - (h[2] - h[3]) / 6;
}

int material_sum() {
    return piece_material[WHITE] + piece_material[BLACK] + piece_count[WHITE_PAWN] +
           piece_count[BLACK_PAWN];
}

// A root move that searchmoves leaves out.
bool root_move_excluded(const Move& m) {
    if (search_limits.root_move_count == 0) return false;
    const uint32_t* first = search_limits.root_moves;
    return std::find(first, first + search_limits.root_move_count, move_word(m)) ==
           first + search_limits.root_move_count;
}

// searchmoves narrows the game's own move list of the root; the next search needs it whole.
void restore_root_list() {
    if (search_limits.root_move_count > 0) refresh_root();
}

// Drops the moves that leave the own king attacked and keys the rest by their quiescence value.
int filter_root_moves(Move* root) {
    Move* end = list_start[2];
    Move* m = root;
    while (m < end) {
        if (root_move_excluded(*m)) {
            *m = *--end;
            continue;
        }
        domove(m);
        if (inCheck(side ^ 1)) {
            unmove();
            *m = *--end;
            continue;
        }
        m->score = -squies(-INF_SCORE, INF_SCORE);
        unmove();
        ++m;
    }
    list_start[2] = end;
    return int(end - root);
}

Move* find_root_move(Move* root, int n, uint32_t word) {
    for (int i = 0; i < n; ++i)
        if (move_word(root[i]) == word) return root + i;
    return nullptr;
}

// Resumes from the root's table entry when its move is still playable: sets the window,
// result_score, last_bound and resume_flag and returns the start depth. At a level the entry
// only puts its move first.
int resume_from_table(RootState& st) {
    root_alpha = -INF_SCORE;
    root_beta = INF_SCORE;
    HashEntry* e = find_entry();
    Move* hash_move = e ? find_root_move(st.root, st.root_moves, e->move) : nullptr;
    // A level never resumes deep: one iteration from the stored depth could pass its limit.
    const bool level = search_limits.level_nodes > 0;
    if (!hash_move) return level ? LEVEL_FREE_DEPTH : START_DEPTH;
    int d = entry_depth(*e);
    int bound = entry_bound(*e);
    int score = score_from_table(e->score);
    hash_move->score = KEY_HASH_MOVE + d - (bound == EXACT ? 0 : 1);
    if (level) return LEVEL_FREE_DEPTH;
    st.last_bound = bound;
    int start = START_DEPTH;
    switch (bound) {
        case UPPER_BOUND:
            root_beta = std::min(score + ROOT_WINDOW, INF_SCORE);
            start = d - 1;
            freshen(e);
            break;
        case EXACT:
            st.result_score = score;
            root_alpha = std::max(score - ROOT_WINDOW, -INF_SCORE);
            root_beta = std::min(score + ROOT_WINDOW, INF_SCORE);
            start = d;
            freshen(e);
            st.resume_flag = 1;
            break;
        case LOWER_BOUND:
            root_alpha = std::max(score - ROOT_WINDOW, -INF_SCORE);
            start = d - 1;
            freshen(e);
            break;
        default:
            break;
    }
    // A mate score's depth field holds its distance, not a searched depth.
    if (std::abs(score) > MATE_BOUND) start = std::min(start, START_DEPTH);
    return std::max(start, START_DEPTH);
}

// Passes that swap neighbours until none swaps: equal keys keep their order.
void sort_root(Move* root, int n) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (root[i].score < root[i + 1].score) {
                std::swap(root[i], root[i + 1]);
                swapped = true;
            }
        }
    }
}

void select_next(Move* slot, Move* end) {
    Move* top = slot;
    for (Move* m = slot + 1; m < end; ++m)
        if (m->score > top->score) top = m;
    std::swap(*slot, *top);
}

void print_progress(const RootState& st, int alpha, int place) {
    std::printf("%2d %5d %6d %8lld ", iteration_depth, alpha, int(st.elapsed / 10),
                (long long)nodes);
    printmv(st.root[place]);
    std::printf("  \t(%2d/%2d)        \r", place + 1, st.root_moves);
}

// The thinking line of line 1. With several lines it is only walked here, for the table and
// the trade test, and printed with the others once the iteration is done.
void print_thinking(RootState& st, int score) {
    int root_material = material_sum();
    st.pv_material = walk_line(pv[1], pv_length[1], score, st.elapsed, 1, multipv_lines == 1);
    st.trade_flag = st.pv_material + TRADE_MARGIN < root_material;
}

// The search of the current position to depth; at depth 0 or less its quiescence search.
int search_at_depth(int depth, int alpha, int beta, int node_type) {
    if (depth <= 0) return squies(alpha, beta);
    return full_search(depth, alpha, beta, node_type, NULL_OK);
}

// One root move of an iteration, made already. A move searched with the whole window that the
// clock cuts short may spend the reserve once, and is searched again.
int search_root_move(RootState& st, const Move& m, int alpha, int best) {
    const int full_window = alpha == root_alpha;
    RootChild child = search_root_child(m, alpha, root_beta, full_window);
    while (child.searched && full_window && abort_flag && search_reserve_ms != 0 &&
           !(st.last_bound == EXACT && best == -INF_SCORE)) {
        abort_flag = 0;
        time_limit += search_reserve_ms;
        search_reserve_ms = 0;
        child = search_root_child(m, alpha, root_beta, full_window);
    }
    if (child.searched) st.last_search_value = child.score;
    return child.score;
}

// An analysis that resumes deep says nothing until its first iteration ends, which can take
// minutes: what the table knows is shown at once instead, and its line for the root becomes
// line 1. A front end may keep the lines it lists until one comes, or a status, less deep than
// the one before: so a few shallow passes come first, and the table's line claims no more depth
// than the search that follows (a bound resumes a ply below the depth it was proved at).
void show_table_knowledge(const RootState& st, int start_depth) {
    TableResult r = table_result(pv[1][1]);
    if (r.bound == 0) return;
    r.depth = std::min(r.depth, start_depth);
    pv_length[1] = table_line(pv[1]);
    search_lines_ahead(st.root, st.root_moves, start_depth);
    iteration_depth = start_depth;
    print_table_line(r);
}

void count_branching(RootState& st) {
    int64_t span = st.elapsed - st.prev_span + 1;
    if (st.prev_span != 0) {
        ebf += double(uint64_t(span) / uint64_t(st.prev_span));
        ++st.ebf_count;
    }
    st.prev_span = span;
}

// The printf type of the 64-bit counters.
long long ll(int64_t n) {
    return (long long)n;
}

int64_t percent(int64_t part, int64_t whole) {
    return part * 100 / whole;
}

// The figures shared by the log line and the console block.
struct Figures {
    int64_t ext_all, ext_six, ext_lazy;
    int64_t red_six;
    int hash_hits;
    int qsearch_share;
    int first_cut_share;
};

Figures figures() {
    const SearchStats& s = search_stats;
    Figures f{};
    f.ext_six = s.ext_check + s.ext_recapture + s.ext_etd + s.ext_rtd + s.ext_pawn + s.ext_end;
    f.ext_lazy = s.ext_single_reply + s.ext_mate_threat;
    f.ext_all = f.ext_six + f.ext_lazy;
    f.red_six =
        s.cut_null + s.cut_delta + s.cut_futility + s.cut_xfutility + s.cut_razor + s.red_history;
    f.hash_hits = int(percent(s.hash_probes - s.hash_misses, s.hash_probes));
    f.qsearch_share = int(s.qsearch_calls * 20 / nodes * 5);
    f.first_cut_share = int(percent(s.first_move_cutoffs, s.cutoffs));
    return f;
}

void write_log_line(const RootState& st, int score) {
    if (!debug_log) return;
    const SearchStats& s = search_stats;
    Figures f = figures();
    FILE* out = debug_log;
    std::fprintf(out, "%6d %6d ", search_budget_ms, search_reserve_ms);
    std::fprintf(out, "%2d %2d %2d %2d ", st.root_moves, iteration_depth - 1, s.max_ply,
                 s.max_qply);
    std::fprintf(out, "%5lld %2d %5lld ", ll(nodes / 1024), f.qsearch_share, ll(s.evals / 1024));
    std::fprintf(out, "%3d  %1.1f ", f.first_cut_share, ebf);
    std::fprintf(out, "%8lld %8lld %7lld %6lld %6lld %8lld %7lld %7lld %7lld %6lld %7lld ",
                 ll(f.ext_all), ll(s.ext_check), ll(s.ext_recapture), ll(s.ext_etd), ll(s.ext_rtd),
                 ll(s.ext_pawn), ll(s.ext_end), ll(f.ext_six), ll(s.ext_single_reply),
                 ll(s.ext_mate_threat), ll(f.ext_lazy));
    std::fprintf(out, "%7lld %7lld %7lld %7lld %7lld %7lld %7lld %7lld ", ll(s.cut_null),
                 ll(s.cut_delta), ll(s.cut_futility), ll(s.cut_xfutility), ll(s.cut_razor),
                 ll(s.red_history), ll(f.red_six), ll(s.re_search));
    std::fprintf(out, "%3d%% %3d%%  ", UNCOUNTED_HASH_SHARE, f.hash_hits);
    std::fprintf(out, "%2d %1d %2d %1d ", piece_material[WHITE], piece_count[WHITE_PAWN],
                 piece_material[BLACK], piece_count[BLACK_PAWN]);
    char move_text[32];
    move2str(word_move(pv[1][1]), move_text);
    std::fprintf(out, "%6s %6d %6d %6d ", move_text, score, trend(score), st.pv_material);
    char epd[256];
    buildepd(epd);
    std::fprintf(out, "%d %s\n", st.last_search_value, epd);
    // An engine that is killed, or whose front end hangs, keeps every record written so far.
    std::fflush(out);
}

// A score that still looks fine while its trend falls: keep the position before the
// opponent's last move for study.
void log_blunder(int score) {
    if (!blunder_log || plies_played() <= 3) return;
    if (score <= BLUNDER_FLOOR || trend(score) >= BLUNDER_TREND) return;
    // The replay gives each move to its mover, so a move passed since (the front end's pass of
    // the move to a side) is passed again: logging never changes the game.
    const int side_to_move = side;
    unmove();
    unmove();
    char epd[256];
    buildepd(epd);
    std::fprintf(blunder_log, "%02d %02d %02d %s\n", piece_material[WHITE] + piece_material[BLACK],
                 piece_count[WHITE_PAWN] + piece_count[BLACK_PAWN], iteration_depth, epd);
    std::fflush(blunder_log);
    for (int i = 0; i < 2; ++i) redo_move(undo_top->move);
    give_move_to(side_to_move);
}

void print_console_stats(const RootState& st) {
    const SearchStats& s = search_stats;
    Figures f = figures();
    // A search can end inside its first millisecond.
    int64_t ms = std::max<int64_t>(_tick() - search_start_ms, 1);
    std::printf("                                  \nSearch stats\n------------\n");
    std::printf("moves: %2d depth: %2d %2d %2d ", st.root_moves, iteration_depth, s.max_ply,
                s.max_qply);
    std::printf("nodes: %5lld (%2d%%) Knps: %4lld evals: %5lld\n", ll(nodes / 1024),
                f.qsearch_share, ll(nodes * 1000 / ms / 1024), ll(s.evals / 1024));
    std::printf("EBF %3d%%  %1.1f\n", f.first_cut_share, ebf);
    std::printf(
        "extension: %8lld\nchk: %8lld rec: %7lld etd: %6lld  rtd: %6lld pawn: %6lld end: %6lld = "
        "%8lld\n1rep %7lld mat %6lld  = %7lld\n",
        ll(f.ext_all), ll(s.ext_check), ll(s.ext_recapture), ll(s.ext_etd), ll(s.ext_rtd),
        ll(s.ext_pawn), ll(s.ext_end), ll(f.ext_six), ll(s.ext_single_reply), ll(s.ext_mate_threat),
        ll(f.ext_lazy));
    std::printf(
        "reduction: %7lld\nnmp %7lld dta %7lld fut %7lld xfu %7lld raz %7lld his %7lld res %7lld\n",
        ll(f.red_six), ll(s.cut_null), ll(s.cut_delta), ll(s.cut_futility), ll(s.cut_xfutility),
        ll(s.cut_razor), ll(s.red_history), ll(s.re_search));
    std::printf("hash: %3d%% %3d%%\n", UNCOUNTED_HASH_SHARE, f.hash_hits);
    std::printf("material: W %2d %1d B %2d %1d\n", piece_material[WHITE], piece_count[WHITE_PAWN],
                piece_material[BLACK], piece_count[BLACK_PAWN]);
}

void report(RootState& st, int alpha) {
    ebf = std::min(ebf / (1 + st.ebf_count), MAX_EBF);
    int score = std::max(alpha, st.result_score);
    write_log_line(st, score);
    log_blunder(score);
    if (console_mode) print_console_stats(st);
}

enum class Outcome { NEXT, STOP };

// A strength level's node limit, counted from the search's start: past the free depth every
// poll checks it, and an exact iteration that has spent it ends the search.
void arm_level_limit() {
    const int64_t limit = search_limits.level_nodes;
    if (limit == 0 || iteration_depth <= LEVEL_FREE_DEPTH) return;
    if (search_limits.nodes == 0 || search_limits.nodes > limit) search_limits.nodes = limit;
    next_poll = next_poll_after(nodes);
}

bool level_nodes_spent() {
    const int64_t limit = search_limits.level_nodes;
    return limit != 0 && nodes >= limit;
}

// The exact-iteration steps: the stop rules, then the window for the next depth.
Outcome finish_exact(RootState& st, int alpha, int best, Move* best_move, int count_above) {
    if (abort_flag && trend(alpha) > ABORTED_STEADY_TREND && st.trade_flag == 0)
        return Outcome::STOP;
    if (iteration_depth >= 2) divide_history(side, unsigned(iteration_depth));
    count_branching(st);
    bool steady = trend(alpha) > STEADY_TREND && st.trade_flag == 0;
    if (st.elapsed > search_budget_ms && steady && search_reserve_ms > 0) {
        st.result_score = alpha;
        return Outcome::STOP;
    }
    if (count_above == 1 && iteration_depth > EASY_MOVE_DEPTH && iteration_depth % 2 == 0 &&
        st.resume_flag == 1 && st.last_bound == EXACT && steady) {
        st.result_score = alpha;
        return Outcome::STOP;
    }
    if (st.root_moves == 1) return Outcome::STOP;
    if (level_nodes_spent()) {
        st.result_score = alpha;
        return Outcome::STOP;
    }
    if (best > MATE_BOUND && iteration_depth > INF_SCORE - MATE_PLY_SLACK - best)
        return Outcome::STOP;
    if (search_limits.mate_moves > 0 &&
        best >= INF_SCORE - MOVES_PER_MATE * search_limits.mate_moves)
        return Outcome::STOP;
    ++iteration_depth;
    best_move->score = KEY_NEXT_DEPTH + KEY_DEPTH_STEP * iteration_depth;
    st.result_score = alpha;
    root_alpha = std::max(alpha - ROOT_WINDOW, -INF_SCORE);
    root_beta = std::min(alpha + ROOT_WINDOW, INF_SCORE);
    st.last_bound = EXACT;
    return Outcome::NEXT;
}

void fail_low(RootState& st, int best, Move* best_move) {
    print_root_fail(UPPER_BOUND, st.result_score, root_alpha, word_move(pv[1][1]), st.elapsed);
    int lower = root_alpha < st.result_score - ROOT_WINDOW
                    ? -INF_SCORE
                    : std::max(st.result_score - FAIL_WIDEN, -INF_SCORE);
    if (best > -INF_SCORE) {
        best_move->score = KEY_FAIL_LOW + KEY_DEPTH_STEP * iteration_depth;
        root_alpha = lower > best ? best - 1 : lower;
    } else {
        root_alpha = lower;
    }
    st.last_bound = UPPER_BOUND;
}

void fail_high(RootState& st, int alpha, Move* best_move) {
    print_root_fail(LOWER_BOUND, st.result_score, alpha, *best_move, st.elapsed);
    // The row past its first move belongs to a move that this one has just beaten.
    pv_length[1] = 2;
    best_move->score = KEY_FAIL_HIGH + KEY_DEPTH_STEP * iteration_depth;
    int upper = root_beta > st.result_score + ROOT_WINDOW
                    ? INF_SCORE
                    : std::min(st.result_score + FAIL_WIDEN, INF_SCORE);
    if (upper < alpha) upper = alpha + 1;
    root_beta = upper;
    st.last_bound = LOWER_BOUND;
}

}  // namespace

RootProgress root_progress;

// Recorded before a child search: the search trusts the node's IN_CHECK bit.
int record_check() {
    int check = inCheck(side);
    undo_top->node_flags = (undo_top->node_flags & ~IN_CHECK) | (check ? IN_CHECK : 0);
    return check;
}

RootChild search_root_child(const Move& m, int alpha, int beta, int full_window) {
    if (fifty > ROOT_REPEAT_FIFTY && rep3()) {
        nodes += 1;
        pv_length[2] = 2;  // no line behind a draw; row 2 may hold a sibling's
        return {0, 0};
    }
    const int depth = iteration_depth + (record_check() || pawn_extends(m)) - 1;
    if (full_window) return {-search_at_depth(depth, -beta, -alpha, PV_NODE), 1};
    int score = -search_at_depth(depth, -alpha - 1, -alpha, CUT_NODE);
    if (!abort_flag && alpha < score && score < beta)
        score = -search_at_depth(depth, -beta, -alpha, PV_NODE);
    return {score, 1};
}

// The moves are made and taken back, so the line leaves the position as it found it.
int walk_line(const uint32_t* row, int length, int score, int64_t elapsed_ms, int line, int shown,
              int to_table) {
    if (shown) print_line_start(score, elapsed_ms, line);
    int made = 0;
    for (int j = 1; j < length; ++j) {
        Move m = word_move(row[j]);
        if (!move_is_legal(&m)) break;
        if (shown) print_line_move(m);
        if (to_table)
            if (HashEntry* e = entry_for_current()) e->move = row[j];
        domove(&m);
        ++made;
        int check = record_check();
        if (shown) print_line_check(check);
    }
    if (shown) print_line_end();
    int material = material_sum();
    for (; made > 0; --made) unmove();
    return material;
}

int think(int budget_ms, int reserve_ms, int depth_limit) {
    RootState st{};
    search_start_ms = _tick();
    search_budget_ms = budget_ms;
    search_reserve_ms = reserve_ms;
    st.root = list_start[1];
    st.result_score = score_history[0];
    st.last_bound = UPPER_BOUND;
    ebf = 2.0;
    ply = 1;

    // 1. Preparation: legal moves, resumption from the table, ordering.
    st.root_moves = filter_root_moves(st.root);
    if (st.root_moves == 0) {
        pv[1][1] = 0;
        restore_root_list();
        return inCheck(side) ? -INF_SCORE : 0;
    }
    if (fifty < 2) hash_age = (hash_age + 1) & 255;
    int start_depth = resume_from_table(st);
    for (int p = 2; p <= 5; ++p) mate_killer[p] = killer1[p] = killer2[p] = 0;
    sort_root(st.root, st.root_moves);
    pv[1][1] = move_word(st.root[0]);
    pv_length[1] = 2;  // the row always holds a line: here the first move alone
    print_search_start(budget_ms, reserve_ms, start_depth);
    time_limit = search_start_ms + budget_ms;
    if (budget_ms < SHORT_BUDGET_MS) start_depth = 2;
    // A limit below the start depth is still searched, to the limit.
    if (depth_limit >= 1) start_depth = std::min(start_depth, depth_limit);
    reset_search_stats();
    iteration_depth = start_depth;
    root_progress = {0, moves_of_depth(st.root_moves), pv[1][1]};
    if (output_view.analysis) show_table_knowledge(st, start_depth);
    int alpha = -INF_SCORE;

    // 2. Iterations until a stop rule, the depth limit or the clock ends them.
    while (iteration_depth <= depth_limit) {
        arm_level_limit();
        int best = -INF_SCORE;
        Move* best_move = nullptr;
        int count_above = 0;
        int line_one_moved = 0;  // line 1 changed in this iteration, not yet shown
        alpha = root_alpha;
        for (int i = 0; i < st.root_moves; ++i) {
            select_next(st.root + i, st.root + st.root_moves);
            Move& m = st.root[i];
            root_progress.move_index = i;
            root_progress.move = move_word(m);
            if (console_mode) print_progress(st, alpha, i);
            print_current_move(m, i + 1);
            domove(&m);
            int64_t nodes_before = nodes;
            int score = search_root_move(st, m, alpha, best);
            unmove();
            if (abort_flag) break;
            st.elapsed = _tick() - search_start_ms;
            m.score = int(std::min<int64_t>(nodes - nodes_before, INT_MAX));
            if (score > best) {
                best = score;
                best_move = &m;
                if (score > alpha) {
                    alpha = score;
                    uint32_t word = move_word(m);
                    if (type_is_quiet(m.type)) hbump(word, iteration_depth);
                    pv[1][1] = word;
                    if (score >= root_beta) break;
                    for (int j = 2; j < pv_length[2]; ++j) pv[1][j] = pv[2][j];
                    pv_length[1] = pv_length[2];
                    print_thinking(st, score);
                    line_one_moved = 1;
                }
            }
            if (score > root_alpha) ++count_above;
        }
        if (abort_flag && best == -INF_SCORE && (search_reserve_ms == 0 || st.last_bound == EXACT))
            break;
        if (multipv_lines > 1) {
            // Shown as the search stops, it carries the search's totals.
            if (abort_flag && line_one_moved)
                walk_line(pv[1], pv_length[1], alpha, _tick() - search_start_ms, 1, 1);
            else if (!abort_flag && root_alpha < alpha && alpha < root_beta)
                search_other_lines(st.root, st.root_moves, alpha);
        }
        if (alpha <= root_alpha) {
            fail_low(st, best, best_move);
        } else if (alpha >= root_beta) {
            fail_high(st, alpha, best_move);
        } else if (finish_exact(st, alpha, best, best_move, count_above) == Outcome::STOP) {
            break;
        }
        // The table's depth field has six bits; the last exact iteration can ask for 64.
        store(st.last_bound, std::min(iteration_depth, MAX_PLY - 1), alpha,
              best > -INF_SCORE ? move_word(*best_move) : 0, 0);
        if (abort_flag) {
            if (search_reserve_ms == 0) break;
            abort_flag = 0;
            time_limit += search_reserve_ms;
            search_reserve_ms = 0;
        }
    }

    // 3. Report.
    report(st, alpha);
    restore_root_list();
    return st.result_score;
}

int book_move_search(uint32_t move) {
    search_start_ms = _tick();
    ply = 1;
    reset_search_stats();
    iteration_depth = 1;
    pv[1][1] = 0;  // no line of the table's to show for it
    print_search_start(0, 0, 1);
    Move m = word_move(move);
    domove(&m);
    record_check();
    const int score = -squies(-INF_SCORE, INF_SCORE);
    unmove();
    pv[1][1] = move;
    pv_length[1] = 2;
    return score;
}
