// The engine shell: start-up, the protocol loop that owns the game, clock and input polling,
// the opening book and the text forms of moves and positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"

inline constexpr const char* ENGINE_VERSION = "080209 QX";
inline constexpr const char* START_POSITION_FEN =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Start-up.
extern FILE* debug_log;
extern FILE* blunder_log;
extern const char debug_log_columns[];  // the column header line of debug.log
void prefer_passive_thread_wait(char** argv);  // may restart the program once
int startup(int argc, char** argv);     // 0 on success, else the exit status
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
// $XDG_STATE_HOME/tavik, else ~/.local/state/tavik; "" when neither variable gives a folder.
std::string log_state_folder();

// Game state of the command loop.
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
extern std::string opponent_name;
extern int last_score;
extern int console_mode;
extern int score_history[16];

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

// UCI, chosen by the first command of the run (the xboard loop hands over to it); the
// search's output takes UCI form while uci_mode is set.
extern int uci_mode;
void uci();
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
// Sleeps until input arrives or ms pass, whichever comes first; consumes nothing.
void wait_for_input(int ms);
// Reads one character when standard input is a terminal (the console pause); else nothing.
void console_pause();

// Searches for the protocol: each answers the lines that leave the game as it was without
// stopping (ping, time, post, ...) and stops for the others.
enum class SearchKind { MOVE, PONDER, ANALYZE };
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
inline constexpr int MOVE_TEXT_CHARS = 16;
void move_text(const Move& m, char* buf);
void buildepd(char* buf);
int text_to_square(char file, char rank);
// Chess960 under xboard: the root move that O-O or O-O-O names, else nullptr.
const Move* find_castling_text(const char* text);
void square_text(int sq, char* out);  // two characters, no terminator

// Opening book.
void readbook();
// Prints the candidate list and returns the chosen move word, or 0.
uint32_t book_choice();
// The book moves of the current position, one tab-led line each, then an empty line.
void show_book_moves();
