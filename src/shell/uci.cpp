// The UCI protocol: its command table and replies, chosen by the first command of the run. The
// game, the book, the time rule, the options and the search are the shared game layer's; only
// the words on the wire differ.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

int uci_default_hash_mb = 1;

namespace {

constexpr size_t ECHOED_CHARS = 40;

// The game as the last good position command gave it: its base as sent ("startpos" or
// "fen ...") and its moves. A later command with the same base plays on from the common part,
// so the transposition table, which also holds the book, survives from move to move.
std::string game_base = "startpos";
// The base's FEN as it was first read. A FEN may leave out the side to move, which the reader
// then keeps as it finds it; here the side read is written out, so that setting the base up
// again gives the same game whatever came in between.
std::string game_base_fen = START_POSITION_FEN;
Words game_moves;
int setup_needed = 0;  // the table was cleared or replaced: set the base up again, book and all

void take_back_to(size_t moves_kept) {
    while (game_moves.size() > moves_kept) {
        unmove();
        game_moves.pop_back();
    }
    new_root();
}

// Plays moves on the game; on the first that is refused the game is left as it was.
bool play_moves(const Words& moves, size_t first) {
    const size_t kept = game_moves.size();
    for (size_t i = first; i < moves.size(); ++i) {
        const std::string& m = moves[i];
        int result = is_coordinate_move(m) ? play_move_text(m.c_str()) : MOVE_NOT_FOUND;
        if (result != MOVE_PLAYED) {
            uci_info(result == MOVE_GAME_TOO_LONG ? "game too long at move " + uci_echoed(m)
                                                  : "illegal move " + uci_echoed(m));
            take_back_to(kept);
            return false;
        }
        game_moves.push_back(m);
    }
    return true;
}

// The FEN a base names: the stored one for the game's own base, else its text.
std::string fen_of_base(const std::string& base) {
    if (base == game_base) return game_base_fen;
    // "fen" alone names no position; the reader refuses the empty text.
    return base == "startpos" ? START_POSITION_FEN : base.substr(std::min<size_t>(4, base.size()));
}

// Sets up a base afresh and makes it the game's; nullptr when taken, else the fault, and the
// game is untouched. The book belongs to the start.
const char* set_base(const std::string& base) {
    const std::string fen = fen_of_base(base);
    if (const char* error = load_fen(fen.c_str())) return error;
    take_fen_counters(fen.c_str());
    if (base == "startpos") readbook();
    game_base = base;
    game_base_fen = split_words(fen).size() == 1 ? fen + (side == WHITE ? " w" : " b") : fen;
    game_moves.clear();
    setup_needed = 0;
    return nullptr;
}

// The last good game again, after a command that failed once it had changed the position.
void restore_game(const std::string& base, const std::string& fen, const Words& moves) {
    game_base = base;
    game_base_fen = fen;
    set_base(base);
    play_moves(moves, 0);
}

// The start position written as a FEN is the start position, book included.
std::string base_of_fen(const Words& fen) {
    Words start = split_words(START_POSITION_FEN);
    bool is_start = fen.size() >= 4 && std::equal(start.begin(), start.end(), fen.begin()) &&
                    (fen.size() < 5 || fen[4] == "0");
    if (is_start) return "startpos";
    std::string base = "fen";
    for (const std::string& w : fen) base += " " + w;
    return base;
}

int cmd_position(const InputLine& c) {
    const Words w = split_words(c.line);
    size_t at = 1;
    std::string base;
    if (at < w.size() && w[at] == "startpos") {
        base = "startpos";
        ++at;
    } else if (at < w.size() && w[at] == "fen") {
        Words fen;
        for (++at; at < w.size() && w[at] != "moves"; ++at) fen.push_back(w[at]);
        base = base_of_fen(fen);
    } else {
        uci_info("position needs startpos or fen");
        return 1;
    }
    if (at < w.size() && w[at] != "moves") {
        uci_info("position: expected moves, not " + uci_echoed(w[at]));
        return 1;
    }
    const Words moves(w.begin() + std::min(at + 1, w.size()), w.end());
    if (moves.size() >= size_t(MAX_GAME_PLIES)) {
        uci_info("game too long: " + std::to_string(moves.size()) + " moves");
        return 1;
    }
    if (base == game_base && !setup_needed) {
        size_t common = 0;
        while (common < moves.size() && common < game_moves.size() &&
               moves[common] == game_moves[common])
            ++common;
        const Words old_moves = game_moves;
        take_back_to(common);
        if (!play_moves(moves, common)) play_moves(old_moves, common);
        return 1;
    }
    const std::string old_base = game_base;
    const std::string old_fen = game_base_fen;
    const Words old_moves = game_moves;
    if (const char* error = set_base(base)) {
        // Nothing has changed yet: the reader refuses before it touches the position.
        uci_info(std::string("illegal position (") + error + "): " + uci_echoed(base));
        return 1;
    }
    if (!play_moves(moves, 0)) restore_game(old_base, old_fen, old_moves);
    return 1;
}

// The start position, just set up, is the game: nothing of an earlier game is left to restore.
void start_game_over() {
    game_base = "startpos";
    game_base_fen = START_POSITION_FEN;
    game_moves.clear();
    setup_needed = 0;
}

int cmd_ucinewgame(const InputLine&) {
    new_game();
    start_game_over();
    return 1;
}

// The options of the table in the uci reply's form.
int cmd_uci(const InputLine&) {
    std::printf("id name Tavik %s\n", ENGINE_VERSION);
    std::printf("id author the Tavik developers\n");
    for (const EngineOption& o : engine_options()) {
        if (!(o.protocols & UCI_OPTION)) continue;
        std::printf("option name %s type ", o.name);
        if (o.kind == SPIN_OPTION)
            std::printf("spin default %d min %d max %d\n", o.default_value(), o.min, o.max);
        else if (o.kind == CHECK_OPTION)
            std::printf("check default %s\n", o.default_value() ? "true" : "false");
        else
            std::printf("button\n");
    }
    std::printf("uciok\n");
    std::fflush(stdout);
    return 1;
}

// A value in the option's form: true or false for a check, a number for a spin; none for a
// button.
bool read_value(const EngineOption& o, const std::string& value, int& out) {
    if (o.kind == BUTTON_OPTION) return true;
    if (o.kind == CHECK_OPTION) {
        std::string v = value;
        for (char& ch : v) ch = char(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        if (v != "true" && v != "false") return false;
        out = v == "true";
        return true;
    }
    long long n;
    if (!read_number(value, n) || n < INT_MIN || n > INT_MAX) return false;
    out = int(n);
    return true;
}

// setoption name NAME [value VALUE]; both may hold blanks.
int cmd_setoption(const InputLine& c) {
    const Words w = split_words(c.line);
    std::string name, value;
    bool in_value = false;
    for (size_t i = 2; i < w.size(); ++i) {
        if (!in_value && w[i] == "value") {
            in_value = true;
            continue;
        }
        std::string& part = in_value ? value : name;
        if (!part.empty()) part += ' ';
        part += w[i];
    }
    if (w.size() < 2 || w[1] != "name" || name.empty()) {
        uci_info("setoption needs a name");
        return 1;
    }
    const EngineOption* option = find_option(name, UCI_OPTION);
    if (option == nullptr) {
        uci_info("unknown option " + uci_echoed(name));
        return 1;
    }
    int n = 0;
    if (!read_value(*option, value, n) || !set_option(*option, n))
        uci_info("bad value for " + uci_echoed(name) + ": " + uci_echoed(value));
    return 1;
}

int cmd_isready(const InputLine&) {
    std::printf("readyok\n");
    std::fflush(stdout);
    return 1;
}

int cmd_quit(const InputLine&) {
    return 0;
}

// Nothing runs: a stop or ponderhit after its search has ended is no fault.
int cmd_ignore(const InputLine&) {
    return 1;
}

// The search bench on its own tables; the game is set up again afterwards.
int cmd_search_bench(const InputLine& c) {
    const char* p = c.args;
    int depth = BENCH_DEPTH;
    if (*next_word(p).c_str() != 0) {
        p = c.args;
        if (!next_int(p, depth) || !bench_depth_is_valid(depth)) {
            uci_info("bench needs a depth from 1 to " + std::to_string(MAX_BENCH_DEPTH));
            return 1;
        }
    }
    run_bench_keeping_tables(depth);
    setup_needed = 1;
    return 1;
}

int cmd_help(const InputLine&);

// Compared in this order; the first exact match runs. The help list shows them in this order.
constexpr CommandEntry commands[] = {
    {"uci", cmd_uci, "", "the engine's name and options, then uciok"},
    {"isready", cmd_isready, "", "readyok, at once, also during a search"},
    {"ucinewgame", cmd_ucinewgame, "", "a new game from the start position"},
    {"position", cmd_position, "startpos|fen FEN [moves MOVE...]",
     "the game: a start and the moves played from it"},
    {"go", uci_go, "[LIMITS] | perft N",
     "searches the game's position (wtime btime winc binc movestogo movetime depth nodes mate "
     "searchmoves ponder infinite); perft N counts the leaves below each root move"},
    {"stop", cmd_ignore, "", "ends the search: bestmove"},
    {"ponderhit", cmd_ignore, "", "the move pondered on was played: the search goes on timed"},
    {"setoption", cmd_setoption, "name NAME [value VALUE]", "sets an option of the uci reply"},
    {"debug", cmd_ignore, "on|off", "accepted; no effect"},
    {"register", cmd_ignore, "", "accepted; no effect"},
    {"quit", cmd_quit, "", "ends the program"},
    {"d", cmd_display, "", "the board, its log line and a FEN to paste back"},
    {"eval", cmd_eval, "", "the evaluation of the position, term by term"},
    {"bench", cmd_search_bench, "[DEPTH]", "the search bench: its table, then N nodes M nps"},
    {"help", cmd_help, "", "this list"},
};
static_assert(every_command_has_help(commands), "a command needs its arguments and help line");

// For a person at a terminal, who types these after uci.
int cmd_help(const InputLine&) {
    print_command_help(commands);
    return 1;
}

// Carries out one line; 0 on quit.
int run_uci_command(const std::string& line) {
    if (refused_as_too_long(line)) return 1;
    const char* p = line.c_str();
    const InputLine c{line, next_word(p), p};
    if (c.word.empty()) return 1;
    if (const CommandEntry* e = find_command(commands, c.word)) return e->run(c);
    uci_info("unknown command " + uci_echoed(c.word));
    return 1;
}

}  // namespace

int set_uci_hash_mb(int mb) {
    if (!resize_hash_table(mb)) {
        // The value itself was good: the refusal is this one line.
        uci_info("cannot allocate " + std::to_string(mb) + " MB for the hash table");
        return 1;
    }
    setup_needed = 1;
    return 1;
}

int clear_uci_hash(int) {
    clearhash();
    setup_needed = 1;
    return 1;
}

// One search thread: the option exists because testing frameworks set it.
int set_uci_threads(int) {
    return 1;
}

// The new rules set up the start position.
int set_uci_chess960(int on) {
    if (set_chess960_game(on)) start_game_over();
    return 1;
}

std::string uci_echoed(const std::string& text) {
    return shortened(text, ECHOED_CHARS);
}

void uci_info(const std::string& text) {
    std::printf("info string %s\n", text.c_str());
    std::fflush(stdout);
}

// Strict coordinate form: e2e4, e7e8q. The xboard reader is looser (upper case, any fifth
// character), which a UCI front end never needs.
bool is_coordinate_move(const std::string& w) {
    if (w.size() != 4 && w.size() != 5) return false;
    for (int i = 0; i < 4; i += 2)
        if (w[i] < 'a' || w[i] > 'h' || w[i + 1] < '1' || w[i + 1] > '8') return false;
    return w.size() == 4 || std::string("qrbn").find(w[4]) != std::string::npos;
}

int first_command_is_uci() {
    std::string line;
    while (peek_line(line)) {
        const Words w = split_words(line);
        if (!w.empty()) return w[0] == "uci";
        read_line(line);
    }
    return 0;
}

void uci() {
    protocol_report = uci_report;
    console_mode = 0;
    uci_default_hash_mb = int(hash_entries * int64_t(sizeof(HashEntry)) >> 20);
    setup(START_POSITION_FEN);
    readbook();
    start_game_over();
    std::fill(std::begin(score_history), std::end(score_history), 0);
    std::string line;
    while (read_line(line))
        if (!run_uci_command(line)) break;
}
