// The protocol while a search runs: the lines a search answers without stopping, and the
// searches the loop runs while it waits for the opponent (pondering) or the user (analysis).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/search.h"
#include "shell/shell.h"

int analyze_mode = 0;

namespace {

constexpr int PONDER_BUDGET_MS = 999999;  // pondering ends by input, not by the clock
constexpr int PONDER_DEPTH = 63;
constexpr int ANALYZE_BUDGET_MS = 9999999;
constexpr int ANALYZE_DEPTH = 63;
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

std::string first_word(const std::string& line) {
    size_t start = line.find_first_not_of(" \t\v\f\r");
    if (start == std::string::npos) return "";
    size_t end = line.find_first_of(" \t\v\f\r", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Holds the pong of "ping N" for after the move; 0 when the line must stop the search instead.
int hold_pong(const std::string& line) {
    const char* p = line.c_str() + line.find("ping") + 4;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || n < INT_MIN || n > INT_MAX) return 0;
    if (held_pong_count == MAX_HELD_PONGS) return 0;
    held_pongs[held_pong_count++] = int(n);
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
    const std::string word = first_word(line);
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
    protocol_think(SearchKind::ANALYZE, ANALYZE_BUDGET_MS, 0, ANALYZE_DEPTH);
    // A search that ended by itself has said all it will say about this position.
    analysed_point = search_stopped_for_input() ? GamePoint{} : current_point();
}

}  // namespace

int protocol_think(SearchKind kind, int budget_ms, int reserve_ms, int depth_limit) {
    running = kind;
    search_line_handler = answer_during_search;
    // The ponder search has the opponent to move; its lines are shown as the engine sees them.
    // An analysis has its status asked for by the front end (".").
    output_view = {kind == SearchKind::PONDER, kind != SearchKind::ANALYZE, 0,
                   kind == SearchKind::ANALYZE};
    // Only the engine's own move plays at the set strength; analysis shows the best it finds.
    int score = kind == SearchKind::MOVE ? play_search(budget_ms, reserve_ms, depth_limit)
                                         : think(budget_ms, reserve_ms, depth_limit);
    search_line_handler = nullptr;
    if (kind == SearchKind::MOVE) print_search_end(score);
    output_view = {};
    return score;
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
    last_score = protocol_think(SearchKind::PONDER, PONDER_BUDGET_MS, 0, PONDER_DEPTH);
    if (!search_stopped_for_input()) ponder_due = 0;
}
