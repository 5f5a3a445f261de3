// The engine shell: start-up, the protocol loop that owns the game, clock and input polling,
// the opening book and the text forms of moves and positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"

inline constexpr const char* ENGINE_VERSION = "080209 QX";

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

// Clock and input.
int64_t _tick();
int Bioskey();
// Reads one line (without the line break) from standard input; false at end of input.
bool read_line(std::string& out);
// What the protocol does with a line that arrives while a search runs: 1 when it carried the
// line out and the search goes on, 0 when the search must stop (the line then stays unread for
// the command loop). nullptr: every line stops the search.
using SearchLineHandler = int (*)(const std::string& line);
extern SearchLineHandler search_line_handler;
// Called by the search's poll when input is waiting; 1 when the search must stop. Takes whole
// lines the handler answers without stopping; never blocks.
int input_stops_search();
// Reads one character when standard input is a terminal (the console pause); else nothing.
void console_pause();

// Notation.
void printmvw(const Move& m);
void printmv(const Move& m);
void move2str(const Move& m, char* buf);
void buildepd(char* buf);
int text_to_square(char file, char rank);
void square_text(int sq, char* out);  // two characters, no terminator

// Opening book.
void readbook();
// Prints the candidate list and returns the chosen move word, or 0.
uint32_t book_choice();
