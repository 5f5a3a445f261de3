// The game layer both protocols share: the game and its clocks, the opponent's move text, the
// words and numbers of an input line, the refusal of a line too long, the engine's options and
// the one way a protocol starts a search. Each protocol keeps only its command table and its
// replies.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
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
int max_depth = DEEPEST_LIMIT;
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

// Far beyond any game; only keeps the FEN's move number from overflowing as it counts on.
constexpr int MAX_MOVE_NUMBER = 1000000;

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

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

}  // namespace

std::string next_word(const char*& p) {
    while (*p && std::strchr(BLANKS, *p)) ++p;
    const char* start = p;
    while (*p && !std::strchr(BLANKS, *p)) ++p;
    return std::string(start, p);
}

Words split_words(const std::string& line) {
    Words words;
    for (const char* p = line.c_str();;) {
        std::string word = next_word(p);
        if (word.empty()) return words;
        words.push_back(word);
    }
}

bool next_number(const char*& p, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(p, &end, 10);
    if (end == p) return false;
    value = n;
    p = end;
    return true;
}

bool next_int(const char*& p, int& value) {
    const char* q = p;
    long long n;
    if (!next_number(q, n) || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    value = int(n);
    p = q;
    return true;
}

bool whole_int(const char* p, int& value) {
    if (!next_int(p, value)) return false;
    while (*p && std::strchr(BLANKS, *p)) ++p;
    return *p == '\0';
}

bool read_number(const std::string& word, long long& value) {
    const char* p = word.c_str();
    long long n;
    if (word.empty() || std::strchr(BLANKS, word[0]) || !next_number(p, n) || *p != '\0')
        return false;
    value = n;
    return true;
}

int clamp_to_int(long long n, int low, int high) {
    return int(std::clamp<long long>(n, low, high));
}

std::string shortened(const std::string& text, size_t chars) {
    std::string s = text.size() > chars ? text.substr(0, chars) + "..." : text;
    for (char& c : s)
        if ((unsigned char)c < 32 || (unsigned char)c > 126) c = '?';
    return s;
}

bool first_int(const InputLine& c, int& value) {
    const char* p = c.args;
    return next_int(p, value);
}

void reply_error(const char* what, const std::string& text) {
    std::printf("Error (%s): %s\n", what, text.c_str());
    std::fflush(stdout);
}

int refused_as_too_long(const std::string& line) {
    if (line.size() <= protocol_report.max_line_chars) return 0;
    protocol_report.line_too_long(line);
    return 1;
}

const CommandEntry* find_command(std::span<const CommandEntry> table, const std::string& word) {
    for (const CommandEntry& e : table)
        if (word == e.word) return &e;
    return nullptr;
}

void print_command_help(std::span<const CommandEntry> table) {
    constexpr int WORD_COLUMNS = 26;
    for (const CommandEntry& e : table) {
        const std::string usage = *e.arguments ? std::string(e.word) + " " + e.arguments : e.word;
        std::printf("%-*s %s\n", WORD_COLUMNS, usage.c_str(), e.help);
    }
    std::fflush(stdout);
}

void new_root() {
    ply = 1;
    refresh_root();
}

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

void show_position() {
    display();
    std::printf("FEN: %s\n", position_fen().c_str());
    std::fflush(stdout);
}

int run_search(const SearchRun& r) {
    search_line_handler = r.handler;
    output_view = {r.negated, r.pulse, 0, r.analysis};
    // Only the engine's own move plays at the set strength; the others show the best it finds.
    const int score = r.kind == SearchKind::MOVE
                          ? play_search(r.budget_ms, r.reserve_ms, r.depth_limit)
                          : think(r.budget_ms, r.reserve_ms, r.depth_limit);
    search_line_handler = nullptr;
    clear_search_limits();
    if (r.end_line) print_search_end(score);
    output_view = {};
    return score;
}

namespace {

int default_of_one() {
    return 1;
}
int default_of_none() {
    return 0;
}
int default_move_overhead() {
    return DEFAULT_MOVE_OVERHEAD_MS;
}
int default_elo() {
    return MAX_STRENGTH_ELO;
}
int default_hash() {
    return uci_default_hash_mb;
}

// Every option of the engine, in the order the protocols list them; the kind sets the form of
// its value (check: 0 or 1, shown as false and true under UCI; a button has none).
constexpr EngineOption ENGINE_OPTIONS[] = {
    {"Hash", SPIN_OPTION, MIN_TABLE_MB, MAX_TABLE_MB, default_hash, set_uci_hash_mb, UCI_OPTION},
    {"Clear Hash", BUTTON_OPTION, 0, 0, default_of_none, clear_uci_hash, UCI_OPTION},
    {"Ponder", CHECK_OPTION, 0, 1, default_of_none, set_uci_ponder, UCI_OPTION},
    {"OwnBook", CHECK_OPTION, 0, 1, default_of_none, set_uci_own_book, UCI_OPTION},
    {"Move Overhead", SPIN_OPTION, 0, MAX_MOVE_OVERHEAD_MS, default_move_overhead,
     set_uci_move_overhead, UCI_OPTION},
    {"Threads", SPIN_OPTION, 1, 1, default_of_one, set_uci_threads, UCI_OPTION},
    {"MultiPV", SPIN_OPTION, 1, MAX_MULTIPV, default_of_one, set_multipv_lines,
     XBOARD_OPTION | UCI_OPTION},
    {"UCI_LimitStrength", CHECK_OPTION, 0, 1, default_of_none, set_limit_strength,
     XBOARD_OPTION | UCI_OPTION},
    {"UCI_Elo", SPIN_OPTION, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, default_elo, set_strength_elo,
     XBOARD_OPTION | UCI_OPTION},
    {"UCI_Chess960", CHECK_OPTION, 0, 1, default_of_none, set_uci_chess960, UCI_OPTION},
};

}  // namespace

std::span<const EngineOption> engine_options() {
    return ENGINE_OPTIONS;
}

// UCI front ends write option names in any case; xboard sends the feature line's own.
const EngineOption* find_option(const std::string& name, int protocol) {
    const bool any_case = protocol == UCI_OPTION;
    for (const EngineOption& o : ENGINE_OPTIONS) {
        if (!(o.protocols & protocol)) continue;
        if (any_case ? lower(name) == lower(o.name) : name == o.name) return &o;
    }
    return nullptr;
}

int set_option(const EngineOption& o, int value) {
    if (value < o.min || value > o.max) return 0;
    return o.set(value);
}
