// The engine shell: start-up, the protocol loop that owns the game, clock and input polling,
// the opening book and the text forms of moves and positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"

inline constexpr const char* ENGINE_VERSION = "080209 QX";
inline constexpr const char* START_POSITION_FEN =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Start-up.
extern FILE* debug_log;
extern FILE* blunder_log;
extern const char debug_log_columns[];         // the column header line of debug.log
void prefer_passive_thread_wait(char** argv);  // may restart the program once
int startup();                                 // 0 on success, else the exit status
// Arguments have no effect: the first word of the last one is echoed (xboard's greeting).
void echo_arguments(int argc, char** argv);
void shutdown_engine();
// Checks a table size in megabytes (1..1024) and resizes through resize; prints the refusal.
inline constexpr int MIN_TABLE_MB = 1, MAX_TABLE_MB = 1024;
int size_table(int mb, int (*resize)(int), const char* what);
// The two table sizes settings.ini gave; xboard's memory command splits in their ratio.
extern int settings_hash_mb, settings_ecache_mb;
// The seed of the random generator from a wall clock in nanoseconds and the process id, so that
// engines started together draw different book lines.
unsigned random_seed(int64_t clock_ns, int pid);
// Opens a shipped file for reading: working_path in the working folder first, then
// installed_name beside the program, then in the install's share folder. nullptr when none opens.
FILE* open_data_file(const char* working_path, const char* installed_name);
// Opens a log for appending in the working folder, or when that fails in the state folder
// (made when missing). nullptr when neither opens.
FILE* open_log_file(const char* name);

// The operating system, one source file for each (platform_posix.cpp, platform_windows.cpp).
// Paths are UTF-8 text on every system.
// The per-user folder for the logs: $XDG_STATE_HOME/tavik or ~/.local/state/tavik, on Windows
// %LOCALAPPDATA%\Tavik; "" when the environment gives none.
std::string log_state_folder();
// The environment variable whose absence leaves no per-user folder ("HOME", "LOCALAPPDATA").
extern const char* const STATE_FOLDER_VARIABLE;
// The absolute path of the running program's file; "" when the system does not tell.
std::string program_path();
// The folder part of a path, without its last separator; "" when the path has none.
std::string folder_of(const std::string& path);
// fopen for a UTF-8 path.
FILE* open_file(const std::string& path, const char* mode);
// Makes a folder and the folders above it; a failure shows when a file in it will not open.
void make_folders(const std::string& path);
int process_id();
// Blocks until standard input has bytes and reads up to size of them; 0 at the end of input.
long read_input(char* buffer, size_t size);
// 1 when a read of standard input would not block: bytes (from a console, a whole typed line)
// or the end of input are waiting. Reads nothing.
int input_waiting();
int input_is_console();
// A pipe's read and write descriptors, for the bench's searches that must see no input; 0 when
// made. A descriptor that discards what is written, or -1.
int open_pipe(int fds[2]);
int open_null_output();

// The game layer both protocols share (game.cpp).
// The hash entry keeps six bits of depth: no search goes deeper than this.
inline constexpr int DEEPEST_LIMIT = 63;
inline constexpr int BOOK_PLIES = 64;  // the book is consulted below this game length

// The game and its clocks.
inline constexpr int NO_SIDE = 2;
extern int computer_side;
extern int my_time, opp_time;
extern int move_time;
// Fixed time per move set by st, in ms; 0 while the clocks and level rule the budget.
extern int fixed_move_ms;
extern int max_depth;
extern int moves_per_control;
extern int increment;  // ms
extern int level_base;
extern int ponder;
extern int draw_offers;
extern int black_first;
extern int base_move_number;  // the full-move number of the game's first position
extern std::string opponent_name;
extern int last_score;
extern int console_mode;
extern int score_history[16];

// The words and numbers of an input line. Blanks separate words; a NUL ends the line.
inline constexpr const char* BLANKS = " \t\n\v\f\r";
using Words = std::vector<std::string>;
// The next word of p, advancing p past it ("" at the end of the line).
std::string next_word(const char*& p);
Words split_words(const std::string& line);
// The next decimal number of p (leading blanks skipped), held at the nearest end when it does
// not fit 64 bits; false, p unchanged, when there is none.
bool next_number(const char*& p, long long& value);
// The same for a number that fits an int; false for one that does not.
bool next_int(const char*& p, int& value);
// The whole rest of p is one int, blanks around it allowed.
bool whole_int(const char* p, int& value);
// A whole word that is a decimal number.
bool read_number(const std::string& word, long long& value);
int clamp_to_int(long long n, int low, int high);
// Input echoed in a reply: cut after chars, and only printable characters, which every front
// end can show.
std::string shortened(const std::string& text, size_t chars);
// A line too long for any command of the running protocol is refused whole, whenever it
// comes, with the protocol's reply; 1 when it was.
int refused_as_too_long(const std::string& line);

// One input line: its first word and the text after that word.
struct InputLine {
    const std::string& line;
    std::string word;
    const char* args;
};
// The first number after the command word.
bool first_int(const InputLine& c, int& value);
// xboard's refusal of a command, which the console's commands give in either protocol.
void reply_error(const char* what, const std::string& text);
// A protocol's command table: each word with its arguments and help line, as help lists them.
struct CommandEntry {
    const char* word;
    int (*run)(const InputLine&);  // 0 ends the program
    const char* arguments;
    const char* help;
};
constexpr bool every_command_has_help(std::span<const CommandEntry> table) {
    for (const CommandEntry& e : table)
        if (e.arguments == nullptr || e.help == nullptr) return false;
    return true;
}
// The entry of word (compared in table order), or nullptr.
const CommandEntry* find_command(std::span<const CommandEntry> table, const std::string& word);
void print_command_help(std::span<const CommandEntry> table);

// The engine's options, one table for both protocols: xboard's feature line and option command,
// UCI's reply to uci and setoption.
enum OptionKind { SPIN_OPTION, CHECK_OPTION, BUTTON_OPTION };
inline constexpr int XBOARD_OPTION = 1, UCI_OPTION = 2;  // the protocols that offer it
struct EngineOption {
    const char* name;
    int kind;
    int min, max;
    int (*default_value)();
    int (*set)(int value);  // 0 when the value is refused; the old value stays
    int protocols;
};
std::span<const EngineOption> engine_options();
// The option of that name a protocol offers, or nullptr.
const EngineOption* find_option(const std::string& name, int protocol);
// Sets an option to a value inside its range; 0 when refused.
int set_option(const EngineOption& o, int value);
// The setters of the options only UCI offers, and its defaults.
inline constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
extern int uci_default_hash_mb;  // the size settings.ini gave the table
int set_uci_hash_mb(int mb);
int clear_uci_hash(int);
int set_uci_ponder(int on);
int set_uci_own_book(int on);
int set_uci_move_overhead(int ms);
int set_uci_threads(int n);
int set_uci_chess960(int on);

// The console's commands (console.cpp), for either protocol's table.
int cmd_display(const InputLine& c);
int cmd_eval(const InputLine& c);
int cmd_flip(const InputLine& c);
int cmd_bench(const InputLine& c);  // the pawn ending for timing searches
int cmd_list(const InputLine& c);
int cmd_perft(const InputLine& c);
int cmd_hist(const InputLine& c);
int cmd_tally(const InputLine& c);
int cmd_hash(const InputLine& c);
int cmd_hashsize(const InputLine& c);
int cmd_ehashsize(const InputLine& c);
int cmd_memory(const InputLine& c);
int cmd_runsuite(const InputLine& c);
int cmd_stress(const InputLine& c);
int cmd_test(const InputLine& c);
int cmd_pst(const InputLine& c);

// The game position after every change: the root's check flag and its move list.
void new_root();
// The board, its log line and the position's FEN (the console's d, in either protocol).
void show_position();

void xboard();
// Carries out one input line (without its line break); returns 0 on quit.
int run_command(const std::string& line);
// The engine's turn when computer_side is to move.
void engine_turn();
// The squares of a move text and the move of ply 1's list it names (nullptr when none).
const Move* find_input_move(const char* text);
// Plays a move text on the game as the opponent's move: MOVE_PLAYED, or why it was refused
// (the position is then unchanged).
enum MoveTextResult { MOVE_PLAYED, MOVE_GAME_TOO_LONG, MOVE_NOT_FOUND, MOVE_LEAVES_CHECK };
int play_move_text(const char* text);
// A new game from the start position: the book, the score history, the log headers.
void new_game();
void write_game_headers();
// After a position was set up from fen: its half-move clock, and who moved first.
void take_fen_counters(const char* fen);
// Pushes a move search's score into score_history; returns how much the scores have moved.
int record_score(int score);

// Standard chess (0) or Chess960 (1) from now on; 1 when the rules changed, which sets up the
// start position under the new rules.
int set_chess960_game(int on);

// UCI, chosen by the first command of the run.
void uci();
int uci_go(const InputLine& c);
// UCI's reply "info string TEXT", and input echoed in it.
void uci_info(const std::string& text);
std::string uci_echoed(const std::string& text);
// The strict coordinate form of a move that UCI front ends send: e2e4, e7e8q.
bool is_coordinate_move(const std::string& word);
// 1 when the first line with a word on it is "uci"; consumes only the blank lines before it.
int first_command_is_uci();

// Clock and input.
int64_t _tick();
int Bioskey();
// Reads one line (without the line break) from standard input; false at end of input.
bool read_line(std::string& out);
// The same line as read_line would return next, left unread.
bool peek_line(std::string& out);
// What the protocol does with a line that arrives while a search runs: 1 when it carried the
// line out and the search goes on, 0 when the search must stop (the line then stays unread for
// the command loop). nullptr: every line stops the search.
using SearchLineHandler = int (*)(const std::string& line);
extern SearchLineHandler search_line_handler;
// Called by the search's poll when input is waiting; 1 when the search must stop. Takes whole
// lines the handler answers without stopping; never blocks.
int input_stops_search();
// While set, a search leaves waiting input for later and goes on (fixed work such as the bench).
extern int input_waits;
// Sleeps until input arrives or ms pass, whichever comes first; consumes nothing.
void wait_for_input(int ms);
// Reads one character when standard input is a terminal (the console pause); else nothing.
void console_pause();

// Searches for the protocol: each answers the lines that leave the game as it was without
// stopping (ping, time, post, ...) and stops for the others.
enum class SearchKind { MOVE, PONDER, ANALYZE };
// The one way a protocol starts a search: the line handler and the output's view for its time
// (the fields of the search's OutputView), the search (at the set strength for the engine's own
// move), and the last line when asked for.
struct SearchRun {
    SearchKind kind;
    int budget_ms, reserve_ms;
    int depth_limit;
    SearchLineHandler handler;
    int negated, pulse, analysis;
    int end_line;  // close with the line of the move found
};
int run_search(const SearchRun& r);
int protocol_think(SearchKind kind, int budget_ms, int reserve_ms, int depth_limit);
// Pongs of pings that came while the engine searched its own move; sent after the move.
void send_held_pongs();
// The "stat01:" line of the running or the last search.
void print_search_status();
// Analyze mode keeps force mode's rules and analyses every new position until exit.
extern int analyze_mode;
void enter_analyze_mode();
void leave_analyze_mode();
int analysis_is_complete();  // the analysis of this position has ended by itself
// After the engine's searched move: ponder while the game stays as it is.
void ponder_on_reply();
// The analysis or the pondering due while the loop waits for a line; returns when it ends.
void search_while_waiting();

// Notation.
void printmvw(const Move& m);
void printmv(const Move& m);
void move2str(const Move& m, char* buf);
// printmv's text into buf, which holds MOVE_TEXT_CHARS.
void move_text(const Move& m, char* buf);
void buildepd(char* buf);
// The game position as a FEN that setboard and position fen take back, counters included.
std::string position_fen();
int text_to_square(char file, char rank);
// Chess960 under xboard: the root move that O-O or O-O-O names, else nullptr.
const Move* find_castling_text(const char* text);
void square_text(int sq, char* out);  // two characters, no terminator

inline constexpr int MOVE_TEXT_CHARS = 16;  // a move's long form and its terminator

// A thinking line as the search shows it: its number among the lines of a depth (0 for a bound),
// the line number it is printed with, its depth, score as shown and bound (0, or that of a
// table's result), the node count when it was shown, and its moves, each in its long form (as
// written before it was made) and with whether it gave check (check_marks 0: the table's first
// move alone, which carries no mark).
struct ThinkingLine {
    int line;
    int multipv;
    int depth;
    int score;
    int bound;
    int check_marks;
    int64_t nodes;
    int length;
    uint32_t moves[MAX_PLY];
    uint8_t gives_check[MAX_PLY];
    char long_form[MAX_PLY][MOVE_TEXT_CHARS];
};

// A book move the position's list leads to, with the book's weight.
struct BookCandidate {
    uint32_t move;
    int score;
};

// What the search and the book tell the front end, in the form of the protocol that runs them;
// each protocol installs its own once, when it starts. The xboard form is the console's too.
struct ProtocolReport {
    void (*search_start)(int budget_ms, int reserve_ms, int start_depth);
    void (*line)(const ThinkingLine& line, int64_t elapsed_ms);
    // Line 1 again, with the time and nodes of now.
    void (*line_again)(const ThinkingLine& line, int64_t elapsed_ms);
    void (*root_fail)(int bound, int shown_score, int bound_score, const Move& best,
                      int64_t elapsed_ms);
    void (*current_move)(const Move& m, int number);  // nullptr: not shown
    void (*status)(int64_t elapsed_ms);               // nullptr: no status line
    int last_line_carries_totals;
    void (*book_candidates)(const std::vector<BookCandidate>& candidates);
    void (*book_fault)(const char* move_text);  // a book line's move that names no move
    void (*book_missing)(const char* file_name);
    // Chess960 castling as the king taking its rook, and castling fields in Shredder-FEN.
    int king_takes_rook;
    // The longest line the protocol reads, and its refusal of a longer one.
    size_t max_line_chars;
    void (*line_too_long)(const std::string& line);
};
extern ProtocolReport protocol_report;
extern const ProtocolReport xboard_report, uci_report;

// Opening book.
void readbook();
extern int book_found;  // the last readbook found obook.txt
// Prints the candidate list and returns the chosen move word, or 0.
uint32_t book_choice();
// The book moves of the current position, one tab-led line each, then an empty line.
void show_book_moves();
