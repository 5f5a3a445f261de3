// UCI's go: its limits, the clock's budget, the lines a search answers while it runs, the end of
// go infinite and go ponder, bestmove with the move to ponder on, and go perft.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr int NO_TIME_LIMIT_MS = INT_MAX / 2;  // added to the clock, so it must not overflow
constexpr int MAX_MATE_MOVES = 1000;
constexpr int DEEPEST_PERFT = 60;

// Options. Front ends and match runners bring their own openings, so the book is off until
// asked for.
int own_book = 0;
int ponder_allowed = 0;
int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;

// The go that is running or waiting for its stop.
struct GoState {
    int pondering;      // go ponder, until ponderhit
    int infinite;       // go infinite, until stop
    int has_hit_clock;  // the go ponder line named a clock or a move time
    Budget hit_budget;  // the budget a ponderhit starts
};
GoState go_state;

// The limits of one go line.
struct GoArgs {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    long long movetime = -1, depth = -1, nodes = -1, mate = -1;
    int infinite = 0, ponder = 0;
    Words searchmoves;
};

GoArgs read_go(const Words& w) {
    GoArgs g;
    struct Field {
        const char* word;
        long long* value;
    };
    const Field fields[] = {
        {"wtime", &g.wtime}, {"btime", &g.btime},         {"winc", &g.winc},
        {"binc", &g.binc},   {"movestogo", &g.movestogo}, {"movetime", &g.movetime},
        {"depth", &g.depth}, {"nodes", &g.nodes},         {"mate", &g.mate}};
    for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "infinite" || w[i] == "ponder") {
            (w[i] == "infinite" ? g.infinite : g.ponder) = 1;
            continue;
        }
        if (w[i] == "searchmoves") {
            while (i + 1 < w.size() && is_coordinate_move(w[i + 1]))
                g.searchmoves.push_back(w[++i]);
            continue;
        }
        const Field* f = std::find_if(std::begin(fields), std::end(fields),
                                      [&](const Field& x) { return w[i] == x.word; });
        if (f == std::end(fields)) {
            uci_info("go: unknown word " + uci_echoed(w[i]));
            continue;
        }
        long long n;
        if (i + 1 < w.size() && read_number(w[i + 1], n)) {
            *f->value = n;
            ++i;
        } else {
            uci_info(std::string("go: ") + f->word + " needs a number");
        }
    }
    return g;
}

// The root moves searchmoves names; the unknown ones are reported and left out.
void limit_root_moves(const Words& texts) {
    for (const std::string& t : texts) {
        const Move* m = find_input_move(t.c_str());
        bool legal = m != nullptr;
        if (legal) {
            domove(m);
            legal = !inCheck(side ^ 1);
            unmove();
        }
        if (!legal) {
            uci_info("searchmoves: illegal move " + uci_echoed(t));
            continue;
        }
        const uint32_t word = move_word(*m);
        uint32_t* listed = search_limits.root_moves;
        uint32_t* end = listed + search_limits.root_move_count;
        // A move named twice is listed once, so the list never outgrows the legal moves.
        if (std::find(listed, end, word) != end) continue;
        search_limits.root_moves[search_limits.root_move_count++] = word;
    }
}

// The budget of the clock or the move time a go line names, when it names either.
struct TimedBudget {
    Budget budget;
    int has_clock;
};

TimedBudget timed_budget(const GoArgs& g) {
    if (g.movetime >= 0)
        return {fixed_time_budget(clamp_to_int(g.movetime, 0, NO_TIME_LIMIT_MS)), 1};
    const long long mine = side == WHITE ? g.wtime : g.btime;
    const long long theirs = side == WHITE ? g.btime : g.wtime;
    const long long inc = side == WHITE ? g.winc : g.binc;
    if (mine < 0) return {{NO_TIME_LIMIT_MS, 0}, 0};
    const int my_ms = clamp_to_int(mine - move_overhead_ms, 0, NO_TIME_LIMIT_MS);
    const int opp_ms = theirs < 0 ? my_ms : clamp_to_int(theirs, 0, NO_TIME_LIMIT_MS);
    return {clock_budget(my_ms, opp_ms, clamp_to_int(g.movestogo, 0, MAX_GAME_PLIES),
                         clamp_to_int(inc, 0, NO_TIME_LIMIT_MS), score_history[0]),
            1};
}

// Lines that come while a search runs: isready and ponderhit are answered and the search goes
// on, as a line too long for any command is refused; every other line stops it and waits for
// the command loop.
int search_line(const std::string& line) {
    if (refused_as_too_long(line)) return 1;
    const Words w = split_words(line);
    if (w.empty() || w[0] == "debug") return 1;
    if (w[0] == "isready") {
        std::printf("readyok\n");
        std::fflush(stdout);
        return 1;
    }
    if (w[0] == "ponderhit") {
        if (go_state.pondering && go_state.has_hit_clock)
            retime_search(go_state.hit_budget.budget_ms, go_state.hit_budget.reserve_ms);
        go_state.pondering = 0;
        return 1;
    }
    return 0;
}

// After a search that ended by itself during go infinite or go ponder: bestmove waits for the
// line that ends the go (stop, ponderhit, or any other command, which stays to be run).
void wait_for_stop() {
    std::string line;
    while ((go_state.pondering || go_state.infinite) && peek_line(line) && search_line(line))
        read_line(line);
    go_state.pondering = go_state.infinite = 0;
}

// A legal reply after the best move for the front end to ponder on: the line's second move,
// else the move the table holds for that position.
uint32_t ponder_move(uint32_t best) {
    Move m = word_move(best);
    domove(&m);
    uint32_t reply = 0;
    const HashEntry* e = find_entry();
    for (uint32_t candidate : {pv_length[1] > 2 ? pv[1][2] : 0u, e ? e->move : 0u}) {
        if (candidate == 0) continue;
        Move r = word_move(candidate);
        if (!move_is_legal(&r)) continue;
        domove(&r);
        bool safe = !inCheck(side ^ 1);
        unmove();
        if (safe) {
            reply = candidate;
            break;
        }
    }
    unmove();
    return reply;
}

void print_bestmove(uint32_t best, uint32_t reply) {
    if (best == 0) {
        std::printf("bestmove 0000\n");
    } else {
        std::printf("bestmove ");
        printmvw(word_move(best));
        if (reply) {
            std::printf(" ponder ");
            printmvw(word_move(reply));
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

uint32_t uci_book_move(const GoArgs& g) {
    if (!own_book || g.infinite || !g.searchmoves.empty() || plies_played() >= BOOK_PLIES) return 0;
    return book_choice();
}

// go perft N: each root move with the leaves below it, then the total.
void go_perft(const Words& w) {
    long long depth = 0;
    if (w.size() < 3 || !read_number(w[2], depth) || depth < 1 || depth > DEEPEST_PERFT) {
        uci_info("go perft needs a depth from 1 to " + std::to_string(DEEPEST_PERFT));
        return;
    }
    int64_t total = 0;
    for (const PerftCount& c : perft_by_move(int(depth))) {
        printmvw(word_move(c.move));
        std::printf(": %lld\n", (long long)c.leaves);
        total += c.leaves;
    }
    std::printf("\nNodes searched: %lld\n", (long long)total);
    std::fflush(stdout);
}

}  // namespace

int uci_go(const InputLine& c) {
    const Words w = split_words(c.line);
    if (w.size() >= 2 && w[1] == "perft") {
        go_perft(w);
        return 1;
    }
    const GoArgs g = read_go(w);
    const TimedBudget timed = timed_budget(g);
    go_state = {g.ponder, g.infinite, timed.has_clock, timed.budget};
    if (uint32_t book = uci_book_move(g)) {
        char text[8];
        Move m = word_move(book);
        square_text(m.from, text);
        square_text(m.to, text + 2);
        text[4] = 0;
        uci_info(std::string("book move ") + text);
        // Front ends take a move's score from its last info line.
        print_search_end(book_move_search(book));
        wait_for_stop();
        print_bestmove(book, 0);
        return 1;
    }
    clear_search_limits();
    if (g.nodes >= 0) search_limits.nodes = std::max(g.nodes, 1LL);
    if (g.mate >= 0) search_limits.mate_moves = clamp_to_int(g.mate, 1, MAX_MATE_MOVES);
    limit_root_moves(g.searchmoves);
    // An empty searchmoves list searches every move rather than none.
    const Budget b =
        g.ponder || g.infinite || !timed.has_clock ? Budget{NO_TIME_LIMIT_MS, 0} : timed.budget;
    const int depth = g.depth >= 0 ? clamp_to_int(g.depth, 1, DEEPEST_LIMIT) : DEEPEST_LIMIT;
    // go infinite is analysis, which shows the best the engine finds at any level; the last
    // line carries the move's score and line, and the search's totals.
    const SearchKind kind = g.infinite ? SearchKind::ANALYZE : SearchKind::MOVE;
    if (timed.has_clock && g.movetime < 0 && !g.infinite) time_next_move_by_clock();
    const int score =
        run_search({kind, b.budget_ms, b.reserve_ms, depth, search_line, 0, 1, g.infinite, 1});
    const uint32_t best = pv[1][1];
    if (best != 0) {
        last_score = score;
        record_score(score);
    }
    const uint32_t reply = best ? ponder_move(best) : 0;
    wait_for_stop();
    print_bestmove(best, reply);
    return 1;
}

int set_uci_ponder(int on) {
    ponder_allowed = on;
    return 1;
}

int set_uci_own_book(int on) {
    own_book = on;
    if (own_book && !book_found && !chess960) uci_info("Cannot open obook.txt");
    return 1;
}

int set_uci_move_overhead(int ms) {
    move_overhead_ms = ms;
    return 1;
}
