// The UCI protocol: a command loop beside the xboard loop, chosen by the first command of the
// run. It shares the game, the book, the time rule and the search with the xboard loop; only
// the words on the wire differ.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

int uci_mode = 0;

namespace {

constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
constexpr int NO_TIME_LIMIT_MS = INT_MAX / 2;  // added to the clock, so it must not overflow
constexpr int DEEPEST_LIMIT = 63;              // the hash entry keeps six bits of depth
constexpr int BOOK_PLIES = 64;
constexpr int MAX_MATE_MOVES = 1000;
// A whole game of coordinate moves fits; anything longer is refused whole.
constexpr size_t MAX_LINE_CHARS = MAX_GAME_PLIES * 6 + 1000;
constexpr size_t ECHOED_CHARS = 40;

// Options. Front ends and match runners bring their own openings, so the book is off until
// asked for.
int own_book = 0;
int ponder_allowed = 0;
int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
int default_hash_mb = 1;

// The game as the last good position command gave it: its base as sent ("startpos" or
// "fen ...") and its moves. A later command with the same base plays on from the common part,
// so the transposition table, which also holds the book, survives from move to move.
std::string game_base = "startpos";
// The base's FEN as it was first read. A FEN may leave out the side to move, which the reader
// then keeps as it finds it; here the side read is written out, so that setting the base up
// again gives the same game whatever came in between.
std::string game_base_fen = START_POSITION_FEN;
std::vector<std::string> game_moves;
int setup_needed = 0;  // the table was cleared or replaced: set the base up again, book and all

// The go that is running or waiting for its stop.
struct GoState {
    int pondering;      // go ponder, until ponderhit
    int infinite;       // go infinite, until stop
    int has_hit_clock;  // the go ponder line named a clock or a move time
    Budget hit_budget;  // the budget a ponderhit starts
};
GoState go_state;

using Words = std::vector<std::string>;

// A NUL ends the line as it does for the xboard loop.
Words split_words(const std::string& line) {
    Words words;
    std::string word;
    for (char c : line) {
        if (c == '\0') break;
        if (std::isspace((unsigned char)c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// Input echoed in a reply: cut short, and only printable characters, which every front end
// can show.
std::string shortened(const std::string& text) {
    std::string s = text.size() > ECHOED_CHARS ? text.substr(0, ECHOED_CHARS) + "..." : text;
    for (char& c : s)
        if ((unsigned char)c < 32 || (unsigned char)c > 126) c = '?';
    return s;
}

void info_string(const std::string& text) {
    std::printf("info string %s\n", text.c_str());
    std::fflush(stdout);
}

// A whole decimal number, one past 64 bits held at the nearest end; false for any other word.
bool read_number(const std::string& word, long long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long long n = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0') return false;
    value = n;
    return true;
}

int clamp_to_int(long long n, int low, int high) {
    return int(std::clamp<long long>(n, low, high));
}

// Strict coordinate form: e2e4, e7e8q. The xboard reader is looser (upper case, any fifth
// character), which a UCI front end never needs.
bool is_coordinate_move(const std::string& w) {
    if (w.size() != 4 && w.size() != 5) return false;
    for (int i = 0; i < 4; i += 2)
        if (w[i] < 'a' || w[i] > 'h' || w[i + 1] < '1' || w[i + 1] > '8') return false;
    return w.size() == 4 || std::string("qrbn").find(w[4]) != std::string::npos;
}

void take_back_to(size_t moves_kept) {
    while (game_moves.size() > moves_kept) {
        unmove();
        game_moves.pop_back();
    }
    ply = 1;
    refresh_root();
}

// Plays moves on the game; on the first that is refused the game is left as it was.
bool play_moves(const Words& moves, size_t first) {
    const size_t kept = game_moves.size();
    for (size_t i = first; i < moves.size(); ++i) {
        const std::string& m = moves[i];
        int result = is_coordinate_move(m) ? play_move_text(m.c_str()) : MOVE_NOT_FOUND;
        if (result != MOVE_PLAYED) {
            info_string(result == MOVE_GAME_TOO_LONG ? "game too long at move " + shortened(m)
                                                     : "illegal move " + shortened(m));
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

void cmd_position(const Words& w) {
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
        info_string("position needs startpos or fen");
        return;
    }
    if (at < w.size() && w[at] != "moves") {
        info_string("position: expected moves, not " + shortened(w[at]));
        return;
    }
    const Words moves(w.begin() + std::min(at + 1, w.size()), w.end());
    if (moves.size() >= size_t(MAX_GAME_PLIES)) {
        info_string("game too long: " + std::to_string(moves.size()) + " moves");
        return;
    }
    if (base == game_base && !setup_needed) {
        size_t common = 0;
        while (common < moves.size() && common < game_moves.size() &&
               moves[common] == game_moves[common])
            ++common;
        const Words old_moves = game_moves;
        take_back_to(common);
        if (!play_moves(moves, common)) play_moves(old_moves, common);
        return;
    }
    const std::string old_base = game_base;
    const std::string old_fen = game_base_fen;
    const Words old_moves = game_moves;
    if (const char* error = set_base(base)) {
        // Nothing has changed yet: the reader refuses before it touches the position.
        info_string(std::string("illegal position (") + error + "): " + shortened(base));
        return;
    }
    if (!play_moves(moves, 0)) restore_game(old_base, old_fen, old_moves);
}

void cmd_ucinewgame() {
    new_game();
    game_base = "startpos";
    game_base_fen = START_POSITION_FEN;
    game_moves.clear();
    setup_needed = 0;
}

void print_identity() {
    std::printf("id name Tavik %s\n", ENGINE_VERSION);
    std::printf("id author the Tavik developers\n");
    std::printf("option name Hash type spin default %d min %d max %d\n", default_hash_mb,
                MIN_TABLE_MB, MAX_TABLE_MB);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Ponder type check default false\n");
    std::printf("option name OwnBook type check default %s\n", own_book ? "true" : "false");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n",
                DEFAULT_MOVE_OVERHEAD_MS, MAX_MOVE_OVERHEAD_MS);
    std::printf("option name Threads type spin default 1 min 1 max 1\n");
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_MULTIPV);
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", MAX_STRENGTH_ELO,
                MIN_STRENGTH_ELO, MAX_STRENGTH_ELO);
    std::printf("option name UCI_Chess960 type check default false\n");
    std::printf("uciok\n");
    std::fflush(stdout);
}

bool read_check(const std::string& value, int& out) {
    std::string v = lower(value);
    if (v != "true" && v != "false") return false;
    out = v == "true";
    return true;
}

bool read_spin(const std::string& value, int low, int high, int& out) {
    long long n;
    if (!read_number(value, n) || n < low || n > high) return false;
    out = int(n);
    return true;
}

void set_hash_mb(int mb) {
    if (!resize_hash_table(mb)) {
        info_string("cannot allocate " + std::to_string(mb) + " MB for the hash table");
        return;
    }
    setup_needed = 1;
}

// setoption name NAME [value VALUE]; both may hold blanks.
void cmd_setoption(const Words& w) {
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
        info_string("setoption needs a name");
        return;
    }
    const std::string key = lower(name);
    int n = 0;
    bool good = true;
    if (key == "hash") {
        good = read_spin(value, MIN_TABLE_MB, MAX_TABLE_MB, n);
        if (good) set_hash_mb(n);
    } else if (key == "clear hash") {
        clearhash();
        setup_needed = 1;
    } else if (key == "ponder") {
        good = read_check(value, ponder_allowed);
    } else if (key == "ownbook") {
        good = read_check(value, own_book);
    } else if (key == "move overhead") {
        good = read_spin(value, 0, MAX_MOVE_OVERHEAD_MS, move_overhead_ms);
    } else if (key == "threads") {
        good = read_spin(value, 1, 1, n);
    } else if (key == "multipv") {
        good = read_spin(value, 1, MAX_MULTIPV, n) && set_multipv_lines(n);
    } else if (key == "uci_limitstrength") {
        good = read_check(value, n) && set_limit_strength(n);
    } else if (key == "uci_chess960") {
        good = read_check(value, n);
        if (good && set_chess960_game(n)) setup_needed = 1;
    } else if (key == "uci_elo") {
        good = read_spin(value, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, n) && set_strength_elo(n);
    } else {
        info_string("unknown option " + shortened(name));
        return;
    }
    if (!good) info_string("bad value for " + shortened(name) + ": " + shortened(value));
}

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
        if (w[i] == "infinite") {
            g.infinite = 1;
            continue;
        }
        if (w[i] == "ponder") {
            g.ponder = 1;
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
            info_string("go: unknown word " + shortened(w[i]));
            continue;
        }
        long long n;
        if (i + 1 < w.size() && read_number(w[i + 1], n)) {
            *f->value = n;
            ++i;
        } else {
            info_string(std::string("go: ") + f->word + " needs a number");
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
            info_string("searchmoves: illegal move " + shortened(t));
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

// The budget of the clock or move time a go line names; has is 0 when it names neither.
Budget timed_budget(const GoArgs& g, int& has) {
    has = 1;
    if (g.movetime >= 0) return fixed_time_budget(clamp_to_int(g.movetime, 0, NO_TIME_LIMIT_MS));
    const long long mine = side == WHITE ? g.wtime : g.btime;
    const long long theirs = side == WHITE ? g.btime : g.wtime;
    const long long inc = side == WHITE ? g.winc : g.binc;
    if (mine < 0) {
        has = 0;
        return {NO_TIME_LIMIT_MS, 0};
    }
    const int my_ms = clamp_to_int(mine - move_overhead_ms, 0, NO_TIME_LIMIT_MS);
    const int opp_ms = theirs < 0 ? my_ms : clamp_to_int(theirs, 0, NO_TIME_LIMIT_MS);
    return clock_budget(my_ms, opp_ms, clamp_to_int(g.movestogo, 0, MAX_GAME_PLIES),
                        clamp_to_int(inc, 0, NO_TIME_LIMIT_MS), score_history[0]);
}

// Lines that come while a search runs: isready and ponderhit are answered and the search goes
// on; every other line stops it and waits for the command loop.
int search_line(const std::string& line) {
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
    while ((go_state.pondering || go_state.infinite) && peek_line(line)) {
        const Words w = split_words(line);
        if (!w.empty() && (w[0] == "isready" || w[0] == "ponderhit" || w[0] == "debug")) {
            read_line(line);
            search_line(line);
            continue;
        }
        if (w.empty()) {
            read_line(line);
            continue;
        }
        break;
    }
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

void cmd_go(const Words& w) {
    const GoArgs g = read_go(w);
    int has_clock = 0;
    const Budget timed = timed_budget(g, has_clock);
    go_state = {g.ponder, g.infinite, has_clock, timed};
    if (uint32_t book = uci_book_move(g)) {
        char text[8];
        Move m = word_move(book);
        square_text(m.from, text);
        square_text(m.to, text + 2);
        text[4] = 0;
        info_string(std::string("book move ") + text);
        // Front ends take a move's score from its last info line.
        print_search_end(book_move_search(book));
        wait_for_stop();
        print_bestmove(book, 0);
        return;
    }
    clear_search_limits();
    if (g.nodes >= 0) search_limits.nodes = std::max(g.nodes, 1LL);
    if (g.mate >= 0) search_limits.mate_moves = clamp_to_int(g.mate, 1, MAX_MATE_MOVES);
    limit_root_moves(g.searchmoves);
    // An empty searchmoves list searches every move rather than none.
    const Budget b = g.ponder || g.infinite || !has_clock ? Budget{NO_TIME_LIMIT_MS, 0} : timed;
    const int depth = g.depth >= 0 ? clamp_to_int(g.depth, 1, DEEPEST_LIMIT) : DEEPEST_LIMIT;
    search_line_handler = search_line;
    output_view = {0, 1, 0};
    if (has_clock && g.movetime < 0 && !g.infinite) time_next_move_by_clock();
    // go infinite is analysis, which shows the best the engine finds at any level.
    const int score = g.infinite ? think(b.budget_ms, b.reserve_ms, depth)
                                 : play_search(b.budget_ms, b.reserve_ms, depth);
    search_line_handler = nullptr;
    clear_search_limits();
    const uint32_t best = pv[1][1];
    if (best != 0) {
        last_score = score;
        record_score(score);
        // The last line carries the move's score and line, and the search's totals.
        print_search_end(score);
    }
    output_view = {};
    const uint32_t reply = best ? ponder_move(best) : 0;
    wait_for_stop();
    print_bestmove(best, reply);
}

// Carries out one line; 0 on quit.
int run_uci_command(const std::string& line) {
    if (line.size() > MAX_LINE_CHARS) {
        info_string("line too long: " + shortened(line));
        return 1;
    }
    const Words w = split_words(line);
    if (w.empty()) return 1;
    const std::string& word = w[0];
    if (word == "quit") return 0;
    if (word == "uci") {
        print_identity();
    } else if (word == "isready") {
        std::printf("readyok\n");
        std::fflush(stdout);
    } else if (word == "ucinewgame") {
        cmd_ucinewgame();
    } else if (word == "position") {
        cmd_position(w);
    } else if (word == "go") {
        cmd_go(w);
    } else if (word == "setoption") {
        cmd_setoption(w);
    } else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register") {
        // Nothing runs: a stop or ponderhit after its search has ended is no fault.
    } else {
        info_string("unknown command " + shortened(word));
    }
    return 1;
}

}  // namespace

int first_command_is_uci() {
    std::string line;
    while (peek_line(line)) {
        const Words w = split_words(line);
        if (!w.empty()) return w[0] == "uci";
        read_line(line);
    }
    return 0;
}

// Entered from the xboard loop, which has set up the start position and read the book.
void uci() {
    uci_mode = 1;
    console_mode = 0;
    default_hash_mb = int(hash_entries * int64_t(sizeof(HashEntry)) >> 20);
    game_base = "startpos";
    game_base_fen = START_POSITION_FEN;
    game_moves.clear();
    std::fill(std::begin(score_history), std::end(score_history), 0);
    std::string line;
    while (read_line(line))
        if (!run_uci_command(line)) break;
    uci_mode = 0;
}
