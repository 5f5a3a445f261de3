// The xboard protocol: its command table and replies. The loop reads one line at a time, runs
// the command it names or plays it as the opponent's move, and hands the turn to the engine
// when it is to move; the game itself is the shared game layer's.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

// Characters that occur in no coordinate move: a line holding one is not tried as a move.
constexpr const char* NON_MOVE_CHARS = "ijklmopstuvwxyz90";

constexpr int ST_DEPTH = 62;

// value = n * factor when that fits an int; a number too large keeps the old value.
bool set_scaled(int& value, int n, int factor) {
    long long product = (long long)n * factor;
    if (product < INT_MIN || product > INT_MAX) return false;
    value = int(product);
    return true;
}

// The protocol's own form, which front ends look for to take a move back.
void reply_illegal_move(const char* reason, const std::string& move) {
    if (reason)
        std::printf("Illegal move (%s): %s\n", reason, move.c_str());
    else
        std::printf("Illegal move: %s\n", move.c_str());
    std::fflush(stdout);
}

// Passing the move while the side to move is in check would hand the other side a king
// capture, so that switch is refused and nothing changes.
void pass_move_to(int new_side, const InputLine& c) {
    if (side != new_side && inCheck(side)) {
        reply_error("illegal position", c.word);
        return;
    }
    give_move_to(new_side);
    new_root();
    computer_side = new_side ^ 1;
}

void take_back(int plies) {
    if (plies_played() < plies) return;
    for (int i = 0; i < plies; ++i) unmove();
    new_root();
    if (console_mode) display();
}

int cmd_time(const InputLine& c) {
    int n;
    if (first_int(c, n)) set_scaled(my_time, n, 10);
    return 1;
}

int cmd_otim(const InputLine& c) {
    int n;
    if (first_int(c, n)) set_scaled(opp_time, n, 10);
    return 1;
}

int cmd_new(const InputLine&) {
    new_game();
    if (console_mode) display();
    computer_side = analyze_mode ? NO_SIDE : BLACK;
    max_depth = DEEPEST_LIMIT;  // a new game drops the depth limit of sd
    return 1;
}

int cmd_quit(const InputLine&) {
    return 0;
}
int cmd_ignore(const InputLine&) {
    return 1;
}

int cmd_force(const InputLine&) {
    computer_side = NO_SIDE;
    return 1;
}

int cmd_white(const InputLine& c) {
    pass_move_to(WHITE, c);
    return 1;
}

int cmd_black(const InputLine& c) {
    pass_move_to(BLACK, c);
    return 1;
}

int cmd_st(const InputLine& c) {
    int n;
    if (!first_int(c, n) || !set_scaled(my_time, n, 1000)) return 1;
    move_time = fixed_move_ms = my_time;
    max_depth = ST_DEPTH;
    return 1;
}

int cmd_sd(const InputLine& c) {
    int n;
    if (!first_int(c, n)) return 1;
    // Only the depth: the time control stays as it was.
    max_depth = std::min(n, DEEPEST_LIMIT);
    return 1;
}

int cmd_go(const InputLine&) {
    computer_side = side;
    return 1;
}

int cmd_xboard(const InputLine&) {
    console_mode = 0;
    return 1;
}

// A finished analysis of this position already holds the best move.
int cmd_hint(const InputLine&) {
    if (!analysis_is_complete()) think(move_time, 0, max_depth);
    if (pv[1][1] != 0) {
        std::printf("Hint: ");
        printmvw(word_move(pv[1][1]));
        std::printf("\n");
    }
    return 1;
}

int cmd_bk(const InputLine&) {
    show_book_moves();
    return 1;
}

int cmd_analyze(const InputLine&) {
    enter_analyze_mode();
    return 1;
}

int cmd_exit(const InputLine&) {
    leave_analyze_mode();
    return 1;
}

int cmd_status(const InputLine&) {
    if (analyze_mode) print_search_status();
    return 1;
}

int cmd_undo(const InputLine&) {
    take_back(1);
    return 1;
}

int cmd_remove(const InputLine&) {
    take_back(2);
    return 1;
}

// The options of the table in the feature line's form: option="NAME -spin DEFAULT MIN MAX".
void print_option_features() {
    for (const EngineOption& o : engine_options()) {
        if (!(o.protocols & XBOARD_OPTION)) continue;
        if (o.kind == SPIN_OPTION)
            std::printf(" option=\"%s -spin %d %d %d\"", o.name, o.default_value(), o.min, o.max);
        else if (o.kind == CHECK_OPTION)
            std::printf(" option=\"%s -check %d\"", o.name, o.default_value());
        else
            std::printf(" option=\"%s -button\"", o.name);
    }
}

int cmd_protover(const InputLine&) {
    std::printf(
        "feature sigint=0 sigterm=0 setboard=1 ping=1 name=1 analyze=1 "
        "variants=\"normal,fischerandom\" myname=\"Tavik %s\" memory=1",
        ENGINE_VERSION);
    print_option_features();
    std::printf(" done=1\n");
    std::fflush(stdout);
    return 1;
}

// The rules hold until the next variant command: a new game keeps them.
int cmd_variant(const InputLine& c) {
    const char* p = c.args;
    const std::string name = next_word(p);
    if (name != "normal" && name != "fischerandom") {
        reply_error("unsupported variant", name);
        return 1;
    }
    set_chess960_game(name == "fischerandom");
    return 1;
}

int cmd_ping(const InputLine& c) {
    int n;
    if (!first_int(c, n)) {
        reply_error("missing number", c.line);
        return 1;
    }
    std::printf("pong %d\n", n);
    std::fflush(stdout);
    return 1;
}

// level MOVES BASE INC, where BASE may be minutes:seconds; the increment is read either way.
int cmd_level(const InputLine& c) {
    const char* p = c.args;
    int n;
    if (!next_int(p, n)) return 1;
    moves_per_control = n;
    fixed_move_ms = 0;  // a level replaces st's time per move
    if (!next_int(p, n)) return 1;
    level_base = n;
    if (*p == ':') {
        ++p;
        if (!next_int(p, n)) return 1;
    }
    if (next_int(p, n)) set_scaled(increment, n, 1000);
    return 1;
}

int cmd_hard(const InputLine&) {
    ponder = 1;
    return 1;
}

int cmd_easy(const InputLine&) {
    ponder = 0;
    return 1;
}

int cmd_setboard(const InputLine& c) {
    std::string fen = c.line.size() > 9 ? c.line.substr(9) : "";
    if (!setup(fen.c_str())) {
        // setup has named the fault without ending the line.
        std::printf("\n");
        reply_error("illegal position", fen);
        return 1;
    }
    take_fen_counters(fen.c_str());
    return 1;
}

// option NAME=VALUE
int cmd_option(const InputLine& c) {
    const char* p = c.args;
    while (*p && std::strchr(BLANKS, *p)) ++p;
    const char* equals = std::strchr(p, '=');
    if (!equals) {
        reply_error("option needs NAME=VALUE", c.line);
        return 1;
    }
    std::string name(p, equals);
    while (!name.empty() && std::strchr(BLANKS, name.back())) name.pop_back();
    const EngineOption* option = find_option(name, XBOARD_OPTION);
    if (option == nullptr) {
        reply_error("unknown option", c.line);
        return 1;
    }
    int value = 0;
    if (!whole_int(equals + 1, value) || !set_option(*option, value))
        reply_error("bad option value", c.line);
    return 1;
}

// The text from the sixth character on, with the line break the line was read with.
int cmd_name(const InputLine& c) {
    opponent_name = c.line.size() >= 5 ? c.line.substr(5) + "\n" : "";
    return 1;
}

int cmd_help(const InputLine&);

// Compared in this order; the first exact match runs. The help list shows them in this order.
constexpr CommandEntry commands[] = {
    {"time", cmd_time, "N", "the engine's clock: N centiseconds left"},
    {"otim", cmd_otim, "N", "the opponent's clock: N centiseconds left"},
    {"new", cmd_new, "", "a new game from the start position; the engine plays Black"},
    {"quit", cmd_quit, "", "ends the program"},
    {"q", cmd_quit, "", "the same as quit"},
    {"exit", cmd_exit, "", "leaves analysis"},
    {"force", cmd_force, "", "the engine plays neither side; moves typed are played as given"},
    {"white", cmd_white, "", "White to move; the engine plays Black"},
    {"black", cmd_black, "", "Black to move; the engine plays White"},
    {"st", cmd_st, "N", "N seconds a move"},
    {"sd", cmd_sd, "N", "searches at most N plies deep"},
    {"go", cmd_go, "", "the engine plays the side to move and moves now"},
    {"g", cmd_go, "", "the same as go"},
    {"?", cmd_ignore, "", "moves now when the engine is thinking"},
    {".", cmd_status, "", "in analysis: time, nodes, depth and the root move searched"},
    {"result", cmd_force, "RESULT {TEXT}", "the game is over; the engine plays neither side"},
    {"xboard", cmd_xboard, "", "front-end mode: no board after moves, no console statistics"},
    {"hint", cmd_hint, "", "the move the engine would play"},
    {"bk", cmd_bk, "", "the book moves of the position, with their weights"},
    {"analyze", cmd_analyze, "", "analyses every position until exit"},
    {"undo", cmd_undo, "", "takes back one move"},
    {"remove", cmd_remove, "", "takes back two moves"},
    {"post", cmd_ignore, "", "accepted; the thinking output is always on"},
    {"nopost", cmd_ignore, "", "accepted; the thinking output is always on"},
    {"protover", cmd_protover, "N", "the feature line"},
    {"variant", cmd_variant, "NAME",
     "normal or fischerandom (Chess960), for the games that follow"},
    {"ping", cmd_ping, "N", "answers pong N when the commands before it are done"},
    {"computer", cmd_ignore, "", "accepted (the opponent is an engine); no effect"},
    {"random", cmd_ignore, "", "accepted; no effect"},
    {"accepted", cmd_ignore, "", "accepted; no effect"},
    {"rejected", cmd_ignore, "", "accepted; no effect"},
    {"draw", cmd_ignore, "", "accepted; the engine does not take draw offers"},
    {"level", cmd_level, "MOVES BASE INC",
     "time control: MOVES a control (0: the game), BASE minutes or M:SS, INC seconds"},
    {"hard", cmd_hard, "", "ponders on the opponent's time"},
    {"easy", cmd_easy, "", "does not ponder"},
    {"eval", cmd_eval, "", "the evaluation of the position, term by term"},
    {"d", cmd_display, "", "the board, its log line and a FEN to paste back"},
    {"setboard", cmd_setboard, "FEN", "sets up the position FEN"},
    {"flip", cmd_flip, "", "turns the position over: ranks mirrored, colours exchanged"},
    {"bench", cmd_bench, "", "sets up and shows a pawn ending, a position for timing searches"},
    {"list", cmd_list, "", "the moves of the position with their ordering scores"},
    {"perft", cmd_perft, "N", "counts the leaf nodes of the move tree N plies deep, and the ms"},
    {"hist", cmd_hist, "", "the history table of the side to move, by target square"},
    {"tally", cmd_tally, "", "the number of used transposition-table entries"},
    {"hash", cmd_hash, "", "the position key computed from scratch (low 32 bits)"},
    {"hashsize", cmd_hashsize, "MB", "the transposition table's size, 1 to 1024 MB"},
    {"ehashsize", cmd_ehashsize, "MB", "the evaluation cache's size, 1 to 1024 MB"},
    {"memory", cmd_memory, "MB", "both tables together, split as settings.ini's two sizes"},
    {"option", cmd_option, "NAME=VALUE", "sets MultiPV, UCI_LimitStrength or UCI_Elo"},
    {"runsuite", cmd_runsuite, "NAME [MS [DEPTH]]",
     "searches each position of the suite NAME, ../tests/NAME.epd or the install's (30000 ms, "
     "depth 63 by default)"},
    {"stress", cmd_stress, "", "runsuite stress 30000 63"},
    {"test", cmd_test, "",
     "the colour-flip self-test of the evaluation on tests/flip.epd, then its verdict"},
    {"pst", cmd_pst, "", "the piece-square tables"},
    {"name", cmd_name, "TEXT", "the opponent's name, for the game headers of the logs"},
    {"help", cmd_help, "", "this list"},
};

static_assert(every_command_has_help(commands), "a command needs its arguments and help line");

// Not a protocol command (front ends never send it): for a person at the console.
int cmd_help(const InputLine&) {
    print_command_help(commands);
    return 1;
}

// A line that names no command is the opponent's move.
void play_input_move(const InputLine& c) {
    if (c.line.find_first_of(NON_MOVE_CHARS) != std::string::npos) {
        reply_error("unknown command", c.word);
        return;
    }
    switch (play_move_text(c.line.c_str())) {
        case MOVE_GAME_TOO_LONG:
            reply_error("game too long", c.word);
            return;
        case MOVE_NOT_FOUND:
            reply_illegal_move(nullptr, c.word);
            return;
        case MOVE_LEAVES_CHECK:
            reply_illegal_move("king in check", c.word);
            return;
        default:
            break;
    }
    if (console_mode) display();
}

}  // namespace

int run_command(const std::string& line) {
    if (refused_as_too_long(line)) return 1;
    const char* p = line.c_str();
    InputLine c{line, next_word(p), p};
    // An empty or blank line has no first word and gets no reply.
    if (c.word.empty()) return 1;
    if (const CommandEntry* e = find_command(commands, c.word)) return e->run(c);
    play_input_move(c);
    return 1;
}

void xboard() {
    protocol_report = xboard_report;
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::printf("\n");
    setup(START_POSITION_FEN);
    readbook();
    console_mode = 1;
    computer_side = NO_SIDE;
    my_time = opp_time = 10000;
    move_time = 10000;
    fixed_move_ms = 0;
    max_depth = DEEPEST_LIMIT;
    moves_per_control = increment = level_base = 0;
    ponder = draw_offers = black_first = 0;
    leave_analyze_mode();
    opponent_name.clear();
    last_score = 0;

    std::string line;
    for (;;) {
        if (side == computer_side) {
            engine_turn();
            send_held_pongs();
            continue;
        }
        search_while_waiting();
        if (!read_line(line)) return;
        if (!run_command(line)) return;
    }
}
