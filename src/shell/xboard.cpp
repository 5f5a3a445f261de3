// The protocol loop: owns the game state, reads one line at a time, runs the command it names
// or plays it as the opponent's move, and hands the turn to the engine when it is to move.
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

int computer_side = NO_SIDE;
int my_time = 10000, opp_time = 10000;
int move_time = 10000;
int fixed_move_ms = 0;
int max_depth = 63;
int moves_per_control = 0;
int increment = 0;
int level_base = 0;
int ponder = 0;
int draw_offers = 0;
int black_first = 0;
int base_move_number = 1;
std::string opponent_name;
int last_score = 0;
int console_mode = 1;
int score_history[16];

namespace {

constexpr const char* BENCH_POSITION = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -";

// No command comes near this; a longer line is refused whole rather than cut into pieces.
constexpr size_t MAX_LINE_CHARS = 1000;
constexpr size_t ECHOED_CHARS = 20;

// Characters that occur in no coordinate move: a line holding one is not tried as a move.
constexpr const char* NON_MOVE_CHARS = "ijklmopstuvwxyz90";

// The hash entry keeps six bits of depth and the search stops at ply 61.
constexpr int DEEPEST_LIMIT = 63;
constexpr int ST_DEPTH = 62;
constexpr int STRESS_TIME_MS = 30000;
constexpr int DEEPEST_PERFT = 60;

constexpr const char* BLANKS = " \t\n\v\f\r";

// Far beyond any game; only keeps the FEN's move number from overflowing as it counts on.
constexpr int MAX_MOVE_NUMBER = 1000000;

// One input line: its first word and the text after that word.
struct Command {
    const std::string& line;
    std::string word;
    const char* args;
};

// Reads the next decimal integer from p (leading blanks skipped); false, p unchanged, when
// there is none or it does not fit an int.
bool next_int(const char*& p, int& value) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    value = int(n);
    p = end;
    return true;
}

// The first number after the command word.
bool first_int(const Command& c, int& value) {
    const char* p = c.args;
    return next_int(p, value);
}

// A line's whole rest is one integer, blanks around it allowed.
bool whole_int(const char* p, int& value) {
    if (!next_int(p, value)) return false;
    while (*p && std::strchr(BLANKS, *p)) ++p;
    return *p == '\0';
}

// value = n * factor when that fits an int; a number too large keeps the old value.
bool set_scaled(int& value, int n, int factor) {
    long long product = (long long)n * factor;
    if (product < INT_MIN || product > INT_MAX) return false;
    value = int(product);
    return true;
}

// The next blank-separated word of p, advancing p past it.
std::string next_word(const char*& p) {
    while (*p && std::strchr(BLANKS, *p)) ++p;
    const char* start = p;
    while (*p && !std::strchr(BLANKS, *p)) ++p;
    return std::string(start, p);
}

void reply_error(const char* what, const std::string& text) {
    std::printf("Error (%s): %s\n", what, text.c_str());
    std::fflush(stdout);
}

// The protocol's own form, which front ends look for to take a move back.
void reply_illegal_move(const char* reason, const std::string& move) {
    if (reason)
        std::printf("Illegal move (%s): %s\n", reason, move.c_str());
    else
        std::printf("Illegal move: %s\n", move.c_str());
    std::fflush(stdout);
}

// After every change of the game position: the new root's check flag and its move list.
void new_root() {
    ply = 1;
    refresh_root();
}

// Passing the move while the side to move is in check would hand the other side a king
// capture, so that switch is refused and nothing changes.
void pass_move_to(int new_side, const Command& c) {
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

}  // namespace

void write_game_headers() {
    if (debug_log) {
        std::fprintf(debug_log, "\n------New Game-----  %s\n", opponent_name.c_str());
        std::fputs(debug_log_columns, debug_log);
        std::fflush(debug_log);
    }
    if (blunder_log) {
        std::fprintf(blunder_log, "\n------New Game-----  %s\n", opponent_name.c_str());
        std::fputs("F  P  D  fen\n", blunder_log);
        std::fflush(blunder_log);
    }
}

void new_game() {
    setup(START_POSITION_FEN);
    readbook();
    std::fill(std::begin(score_history), std::end(score_history), 0);
    write_game_headers();
    draw_offers = 0;
    black_first = 0;
    base_move_number = 1;
}

// The half-move clock is the fifth field; setup has already cleared it. No game is longer
// than MAX_GAME_PLIES, so a larger clock draws the same and could only overflow as it counts.
void take_fen_counters(const char* fen) {
    const char* p = fen;
    for (int field = 0; field < 4; ++field) next_word(p);
    int n;
    if (next_int(p, n) && n >= 0) fifty = std::min(n, MAX_GAME_PLIES);
    base_move_number = next_int(p, n) && n >= 1 && n <= MAX_MOVE_NUMBER ? n : 1;
    black_first = side == BLACK;
}

namespace {

int cmd_time(const Command& c) {
    int n;
    if (first_int(c, n)) set_scaled(my_time, n, 10);
    return 1;
}

int cmd_otim(const Command& c) {
    int n;
    if (first_int(c, n)) set_scaled(opp_time, n, 10);
    return 1;
}

int cmd_new(const Command&) {
    new_game();
    if (console_mode) display();
    computer_side = analyze_mode ? NO_SIDE : BLACK;
    max_depth = DEEPEST_LIMIT;  // a new game drops the depth limit of sd
    return 1;
}

int cmd_quit(const Command&) {
    return 0;
}
int cmd_ignore(const Command&) {
    return 1;
}

int cmd_force(const Command&) {
    computer_side = NO_SIDE;
    return 1;
}

int cmd_white(const Command& c) {
    pass_move_to(WHITE, c);
    return 1;
}

int cmd_black(const Command& c) {
    pass_move_to(BLACK, c);
    return 1;
}

int cmd_st(const Command& c) {
    int n;
    if (!first_int(c, n) || !set_scaled(my_time, n, 1000)) return 1;
    move_time = fixed_move_ms = my_time;
    max_depth = ST_DEPTH;
    return 1;
}

int cmd_sd(const Command& c) {
    int n;
    if (!first_int(c, n)) return 1;
    // Only the depth: the time control stays as it was.
    max_depth = std::min(n, DEEPEST_LIMIT);
    return 1;
}

int cmd_go(const Command&) {
    computer_side = side;
    return 1;
}

int cmd_xboard(const Command&) {
    console_mode = 0;
    return 1;
}

// A finished analysis of this position already holds the best move.
int cmd_hint(const Command&) {
    if (!analysis_is_complete()) think(move_time, 0, max_depth);
    if (pv[1][1] != 0) {
        std::printf("Hint: ");
        printmvw(word_move(pv[1][1]));
        std::printf("\n");
    }
    return 1;
}

int cmd_bk(const Command&) {
    show_book_moves();
    return 1;
}

int cmd_analyze(const Command&) {
    enter_analyze_mode();
    return 1;
}

int cmd_exit(const Command&) {
    leave_analyze_mode();
    return 1;
}

int cmd_status(const Command&) {
    if (analyze_mode) print_search_status();
    return 1;
}

int cmd_undo(const Command&) {
    take_back(1);
    return 1;
}

int cmd_remove(const Command&) {
    take_back(2);
    return 1;
}

int cmd_protover(const Command&) {
    std::printf(
        "feature sigint=0 sigterm=0 setboard=1 ping=1 name=1 analyze=1 "
        "variants=\"normal,fischerandom\" "
        "myname=\"Tavik %s\" memory=1 option=\"MultiPV -spin 1 1 %d\" "
        "option=\"UCI_LimitStrength -check 0\" option=\"UCI_Elo -spin %d %d %d\" done=1\n",
        ENGINE_VERSION, MAX_MULTIPV, MAX_STRENGTH_ELO, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO);
    std::fflush(stdout);
    return 1;
}

// The rules hold until the next variant command: a new game keeps them.
int cmd_variant(const Command& c) {
    const char* p = c.args;
    const std::string name = next_word(p);
    if (name != "normal" && name != "fischerandom") {
        reply_error("unsupported variant", name);
        return 1;
    }
    set_chess960_game(name == "fischerandom");
    return 1;
}

int cmd_ping(const Command& c) {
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
int cmd_level(const Command& c) {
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

int cmd_hard(const Command&) {
    ponder = 1;
    return 1;
}

int cmd_easy(const Command&) {
    ponder = 0;
    return 1;
}

int cmd_eval(const Command&) {
    show_eval();
    return 1;
}

int cmd_display(const Command&) {
    display();
    std::printf("FEN: %s\n", position_fen().c_str());
    return 1;
}

int cmd_setboard(const Command& c) {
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

int cmd_flip(const Command&) {
    flip_board();
    return 1;
}

int cmd_bench(const Command&) {
    setup(BENCH_POSITION);
    display();
    return 1;
}

int cmd_list(const Command&) {
    sort_moves_by_score(ply);
    printmoves();
    return 1;
}

int cmd_perft(const Command& c) {
    int depth;
    if (!first_int(c, depth)) {
        reply_error("missing number", c.line);
        return 1;
    }
    if (depth > DEEPEST_PERFT) {
        reply_error("depth too large", c.line);
        return 1;
    }
    int64_t start = _tick();
    int64_t count = perft(depth);
    std::printf("%lld %d\n", (long long)count, int(_tick() - start));
    return 1;
}

int cmd_hist(const Command&) {
    histograph();
    return 1;
}

int cmd_tally(const Command&) {
    std::printf("%d\n", tallyhash());
    return 1;
}

int cmd_hash(const Command&) {
    std::printf("%u\n", uint32_t(makehashkey()));
    return 1;
}

// A size that is missing counts as out of range; the old table stays either way.
void resize_command(const Command& c, int (*resize)(int), const char* what) {
    int mb = 0;
    first_int(c, mb);
    size_table(mb, resize, what);
}

int cmd_hashsize(const Command& c) {
    resize_command(c, resize_hash_table, "hash table");
    return 1;
}

int cmd_ehashsize(const Command& c) {
    resize_command(c, resize_eval_cache, "evaluation cache");
    return 1;
}

// memory N: both tables together, split in the ratio of settings.ini's two sizes, the hash
// table's share rounded down; each part then rounds as hashsize and ehashsize do.
int cmd_memory(const Command& c) {
    int mb = 0;
    if (!whole_int(c.args, mb) || mb < 2 * MIN_TABLE_MB) {
        reply_error("bad memory size", c.line);
        return 1;
    }
    int64_t total = int64_t(settings_hash_mb) + settings_ecache_mb;
    int hash_mb = int(std::max<int64_t>(mb * int64_t(settings_hash_mb) / total, MIN_TABLE_MB));
    hash_mb = std::min(hash_mb, mb - MIN_TABLE_MB);
    int ecache_mb = mb - hash_mb;
    if (hash_mb > MAX_TABLE_MB || ecache_mb > MAX_TABLE_MB) {
        reply_error("memory size too large", c.line);
        return 1;
    }
    if (size_table(hash_mb, resize_hash_table, "hash table"))
        size_table(ecache_mb, resize_eval_cache, "evaluation cache");
    return 1;
}

// The options the feature line declares, each set through its owner, which refuses a value
// out of range.
struct EngineOption {
    const char* name;
    int (*set)(int);
};
constexpr EngineOption ENGINE_OPTIONS[] = {
    {"MultiPV", set_multipv_lines},
    {"UCI_LimitStrength", set_limit_strength},
    {"UCI_Elo", set_strength_elo},
};

// option NAME=VALUE
int cmd_option(const Command& c) {
    const char* p = c.args;
    while (*p && std::strchr(BLANKS, *p)) ++p;
    const char* equals = std::strchr(p, '=');
    if (!equals) {
        reply_error("option needs NAME=VALUE", c.line);
        return 1;
    }
    std::string name(p, equals);
    while (!name.empty() && std::strchr(BLANKS, name.back())) name.pop_back();
    const EngineOption* option =
        std::find_if(std::begin(ENGINE_OPTIONS), std::end(ENGINE_OPTIONS),
                     [&](const EngineOption& o) { return name == o.name; });
    if (option == std::end(ENGINE_OPTIONS)) {
        reply_error("unknown option", c.line);
        return 1;
    }
    int value = 0;
    if (!whole_int(equals + 1, value) || !option->set(value))
        reply_error("bad option value", c.line);
    return 1;
}

int cmd_runsuite(const Command& c) {
    const char* p = c.args;
    std::string name = next_word(p);
    if (name.empty()) {
        reply_error("missing file name", c.line);
        return 1;
    }
    int time_ms = STRESS_TIME_MS, depth = DEEPEST_LIMIT;
    if (next_int(p, time_ms)) next_int(p, depth);
    runsuite(name.c_str(), time_ms, std::min(depth, DEEPEST_LIMIT));
    return 1;
}

int cmd_stress(const Command&) {
    runsuite("stress", STRESS_TIME_MS, DEEPEST_LIMIT);
    return 1;
}

int cmd_test(const Command&) {
    test();
    return 1;
}

int cmd_pst(const Command&) {
    show_pst();
    return 1;
}

// The text from the sixth character on, with the line break the line was read with.
int cmd_name(const Command& c) {
    opponent_name = c.line.size() >= 5 ? c.line.substr(5) + "\n" : "";
    return 1;
}

struct CommandEntry {
    const char* word;
    int (*run)(const Command&);
    const char* arguments;  // as the help list shows them
    const char* help;       // one line of the help list
};

int cmd_help(const Command&);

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

constexpr bool every_command_has_help() {
    for (const CommandEntry& e : commands)
        if (e.arguments == nullptr || e.help == nullptr) return false;
    return true;
}
static_assert(every_command_has_help(), "a command needs its arguments and help line");

constexpr int HELP_WORD_COLUMNS = 26;

// Not a protocol command (front ends never send it): for a person at the console.
int cmd_help(const Command&) {
    for (const CommandEntry& e : commands) {
        const std::string usage = *e.arguments ? std::string(e.word) + " " + e.arguments : e.word;
        std::printf("%-*s %s\n", HELP_WORD_COLUMNS, usage.c_str(), e.help);
    }
    std::fflush(stdout);
    return 1;
}

// A line that names no command is the opponent's move.
void play_input_move(const Command& c) {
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

int promotion_piece(char letter) {
    switch (letter) {
        case 'q':
        case 'Q':
            return QUEEN;
        case 'r':
        case 'R':
            return ROOK;
        case 'b':
        case 'B':
            return BISHOP;
        case 'n':
        case 'N':
            return KNIGHT;
        default:
            return 0;
    }
}

}  // namespace

const Move* find_input_move(const char* text) {
    if (const Move* castling = find_castling_text(text)) return castling;
    char c[5] = {};
    for (int i = 0; i < 5 && text[i]; ++i) c[i] = text[i];
    int from = text_to_square(c[0], c[1]);
    int to = text_to_square(c[2], c[3]);
    int promoted = promotion_piece(c[4]);
    if (promoted) promoted |= side;
    for (const Move* m = list_start[1]; m < list_start[2]; ++m) {
        if (m->from != from || m->to != to) continue;
        if (!promoted || (m->type == PROMOTION && m->piece == promoted)) return m;
    }
    return nullptr;
}

int play_move_text(const char* text) {
    if (plies_played() >= MAX_GAME_PLIES) return MOVE_GAME_TOO_LONG;
    const Move* found = find_input_move(text);
    if (!found) return MOVE_NOT_FOUND;
    const Move m = *found;
    domove(&m);
    if (inCheck(side ^ 1)) {
        unmove();
        return MOVE_LEAVES_CHECK;
    }
    new_root();
    return MOVE_PLAYED;
}

int refused_as_too_long(const std::string& line) {
    if (line.size() <= MAX_LINE_CHARS) return 0;
    reply_error("line too long", line.substr(0, ECHOED_CHARS) + "...");
    return 1;
}

int run_command(const std::string& line) {
    if (refused_as_too_long(line)) return 1;
    const char* p = line.c_str();
    Command c{line, next_word(p), p};
    // An empty or blank line has no first word and gets no reply.
    if (c.word.empty()) return 1;
    for (const CommandEntry& e : commands)
        if (c.word == e.word) return e.run(c);
    play_input_move(c);
    return 1;
}

void xboard() {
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
    max_depth = 63;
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
