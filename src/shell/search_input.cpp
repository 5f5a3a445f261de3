// The xboard protocol while a search runs: the lines a search answers without stopping, and the
// searches the loop runs while it waits for the opponent (pondering) or the user (analysis).
#include <cstdio>
#include <string>

#include "search/search.h"
#include "shell/shell.h"

int analyze_mode = 0;

namespace {

constexpr int PONDER_BUDGET_MS = 999999;  // pondering ends by input, not by the clock
constexpr int ANALYZE_BUDGET_MS = 9999999;
constexpr int MAX_HELD_PONGS = 16;  // more pings than this during one move stop the search

// Lines that leave the game as it was: carried out by the command loop's own code at once,
// so the search goes on.
constexpr const char* KEEP_SEARCHING[] = {"time",     "otim",     "post", "nopost",
                                          "computer", "name",     "draw", "random",
                                          "accepted", "rejected", "hard"};

SearchKind running = SearchKind::MOVE;

// The pong of a ping that came while the engine searched its own move waits for the move.
int held_pongs[MAX_HELD_PONGS];
int held_pong_count = 0;

// A game position as the loop tells positions apart: the same key after the same number of
// plies.
struct GamePoint {
    uint32_t lo = 0, hi = 0;
    int plies = -1;
};

GamePoint current_point() {
    return {hash_lo, hash_hi, plies_played()};
}

bool same_point(const GamePoint& a, const GamePoint& b) {
    return a.lo == b.lo && a.hi == b.hi && a.plies == b.plies;
}

GamePoint ponder_point;  // the position after the engine's last searched move
int ponder_due = 0;
GamePoint analysed_point;  // the position whose analysis ended by itself, if any

// Holds the pong of "ping N" for after the move; 0 when the line must stop the search instead.
int hold_pong(const std::string& line) {
    const char* p = line.c_str();
    next_word(p);
    int n;
    if (!next_int(p, n) || held_pong_count == MAX_HELD_PONGS) return 0;
    held_pongs[held_pong_count++] = n;
    return 1;
}

// The search's best move so far is the prediction: the opponent's reply when pondering, the
// side to move's move when analysing.
void print_hint(uint32_t word) {
    if (word == 0) return;
    std::printf("Hint: ");
    printmvw(word_move(word));
    std::printf("\n");
    std::fflush(stdout);
}

// 1 when the search goes on, 0 when it must stop and leave the line to the command loop.
int answer_line(const std::string& line) {
    if (refused_as_too_long(line)) return 1;
    const char* p = line.c_str();
    const std::string word = next_word(p);
    if (word.empty()) return 1;
    if (word == "?") return running != SearchKind::MOVE;  // only the engine's own move hurries
    if (word == ".") {
        if (running == SearchKind::ANALYZE) print_search_status();
        return 1;
    }
    if (word == "ping") {
        if (running == SearchKind::MOVE) return hold_pong(line);
        run_command(line);
        return 1;
    }
    if (word == "hint") {
        if (running == SearchKind::MOVE) return 0;
        print_hint(pv[1][1]);
        return 1;
    }
    if (word == "easy") {
        if (running == SearchKind::PONDER) return 0;
        run_command(line);
        return 1;
    }
    for (const char* w : KEEP_SEARCHING) {
        if (word == w) {
            run_command(line);
            return 1;
        }
    }
    return 0;
}

int answer_during_search(const std::string& line) {
    const int goes_on = answer_line(line);
    // Analysis and pondering stop for a line that changes or ends what they search: whatever
    // they would still print belongs to a position that is gone.
    if (!goes_on && running != SearchKind::MOVE) output_view.closed = 1;
    return goes_on;
}

// Input is waiting after a search: the search stopped for it rather than ending by itself.
bool search_stopped_for_input() {
    return Bioskey() != 0;
}

void analyse() {
    if (same_point(analysed_point, current_point())) return;
    protocol_think(SearchKind::ANALYZE, ANALYZE_BUDGET_MS, 0, DEEPEST_LIMIT);
    // A search that ended by itself has said all it will say about this position.
    analysed_point = search_stopped_for_input() ? GamePoint{} : current_point();
}

}  // namespace

int protocol_think(SearchKind kind, int budget_ms, int reserve_ms, int depth_limit) {
    running = kind;
    // The ponder search has the opponent to move; its lines are shown as the engine sees them.
    // An analysis has its status asked for by the front end (".").
    const int ponder_view = kind == SearchKind::PONDER, analysis = kind == SearchKind::ANALYZE;
    return run_search({kind, budget_ms, reserve_ms, depth_limit, answer_during_search, ponder_view,
                       !analysis, analysis, kind == SearchKind::MOVE});
}

void send_held_pongs() {
    for (int i = 0; i < held_pong_count; ++i) std::printf("pong %d\n", held_pongs[i]);
    held_pong_count = 0;
    std::fflush(stdout);
}

void print_search_status() {
    const RootProgress& r = root_progress;
    std::printf("stat01: %lld %lld %d %d %d", (long long)((_tick() - search_start_ms) / 10),
                (long long)nodes, iteration_depth, r.move_count - r.move_index, r.move_count);
    if (r.move != 0) {
        std::printf(" ");
        printmvw(word_move(r.move));
    }
    std::printf("\n");
    std::fflush(stdout);
}

void enter_analyze_mode() {
    analyze_mode = 1;
    analysed_point = GamePoint{};
    computer_side = NO_SIDE;
}

void leave_analyze_mode() {
    analyze_mode = 0;
}

int analysis_is_complete() {
    return analyze_mode && same_point(analysed_point, current_point());
}

void ponder_on_reply() {
    ponder_point = current_point();
    ponder_due = 1;
}

void search_while_waiting() {
    if (analyze_mode) {
        analyse();
        return;
    }
    if (!ponder_due) return;
    // A level plays from its own short search, so it has nothing to ponder; a level set while
    // pondering ends the ponder search for good.
    if (!ponder || strength_is_limited() || computer_side != (side ^ 1) ||
        !same_point(ponder_point, current_point())) {
        ponder_due = 0;
        return;
    }
    last_score = protocol_think(SearchKind::PONDER, PONDER_BUDGET_MS, 0, DEEPEST_LIMIT);
    if (!search_stopped_for_input()) ponder_due = 0;
}
