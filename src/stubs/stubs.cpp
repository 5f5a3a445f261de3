// Temporary weak placeholders so that every target links while the subsystems are filled in.
// A strong definition anywhere replaces the placeholder. This file goes once all are written.
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

// Supplies default definitions for the engine's global state and entry points, so a program links
// and starts from fixed values before the real subsystems exist. The functions share no working
// state: they return constants or do nothing, apart from a few that fill a caller's buffer or pass
// an argument through. The variables hold starting values that other code reads directly. When a
// strong definition wins at link time, its initial value comes with it, so the numbers here then
// have no effect.
#define WEAK __attribute__((weak))

WEAK int board[256];
WEAK int side = 1;
WEAK int castle = 15;
WEAK int ep_square;
WEAK int fifty;
WEAK uint32_t hash_lo, hash_hi;
// Indexed by colour, the low bit of a piece code: 0 is black and 1 is white, so white's king
// starts on 180.
WEAK int king_square[2] = {68, 180};
WEAK int piece_count[16];
WEAK int piece_material[2];
WEAK int ply = 1;
WEAK UndoRecord undo_stack[UNDO_STACK_SIZE];
// Equal to the base means no move has been made; display looks at undo_top[-1] only when the
// pointer is above it.
WEAK UndoRecord* undo_top = undo_stack;
WEAK Move move_store[MOVE_STORE_SIZE];
// The moves of a ply run from list_start[ply] up to list_start[ply + 1], so the entry after the
// last ply in use must exist too. While all are null, such a loop runs zero times.
WEAK Move* list_start[MAX_PLY + 2];
WEAK Move* gen_cursor;
WEAK Move legal_buffer[LEGAL_BUFFER_SIZE];
// Indexed by code, square and key half. While it is all zero, XORing an entry into the hash
// changes nothing.
WEAK uint32_t zobrist[16][192][2];
WEAK int distance_data[240];
WEAK int aligned_data[240];
WEAK void init_zobrist() {}
WEAK void init_delta_table() {}
// Zero means the line was rejected: runsuite skips the position and the search bench exits.
WEAK int setup(const char*) { return 0; }
WEAK uint64_t makehashkey() { return 0; }
WEAK void reset_move_lists() {}
WEAK int attacked_by_white(int) { return 0; }
WEAK int attacked_by_black(int) { return 0; }
WEAK int attacked(int, int) { return 0; }
WEAK int inCheck(int) { return 0; }
WEAK void gen() {}
WEAK int genc() { return 0; }
WEAK void genWP(int) {}
WEAK void genN(int) {}
WEAK void genR(int) {}
WEAK void genK(int) {}
WEAK int move_is_legal(const Move*) { return 0; }
WEAK void domove(const Move*) {}
WEAK void unmove() {}
WEAK void npush() {}
WEAK void npop() {}
WEAK void refresh_root() {}
WEAK int position_is_consistent() { return 1; }

WEAK std::unique_ptr<HashEntry[]> hash_table;
WEAK int64_t hash_entries = 2097152;
WEAK int hash_age;
WEAK int resize_hash_table(int) { return 1; }
WEAK int64_t hash_entries_for_mb(int) { return 2; }
WEAK HashEntry* find_entry() { return nullptr; }
WEAK HashEntry* entry_for_current() { return nullptr; }
WEAK void store(int, int, int, uint32_t, uint32_t) {}
WEAK void freshen(HashEntry*) {}
WEAK void clearhash() {}
WEAK ProbeResult probe(int, int, int, int n) { return {0, 0, 0, 0, n}; }
WEAK int rep2() { return 0; }
WEAK int rep3() { return 0; }
// Side, from and to, with squares numbered 0 to 63 rather than by the 256-entry board index.
WEAK int history[2][64][64];
WEAK uint32_t mate_killer[MAX_PLY + 2];
WEAK uint32_t killer1[MAX_PLY + 2];
WEAK uint32_t killer2[MAX_PLY + 2];
WEAK uint32_t pv[MAX_PLY][MAX_PLY];
WEAK int pv_length[MAX_PLY];
WEAK int hget(uint32_t) { return 0; }
WEAK void hbump(uint32_t, int) {}
WEAK void record_killer(uint32_t) {}
WEAK void update_pv(uint32_t) {}
WEAK void clear_search_memory() {}
WEAK int next(Picker&) { return PICK_NONE; }
WEAK void pick_best(Move*) {}
WEAK bool move_to_front(Move*, uint32_t) { return false; }
WEAK bool set_move_score(Move*, uint32_t, int) { return false; }
WEAK int ordering_key(const Move& m) { return m.score; }
WEAK int squies(int, int) { return 0; }
WEAK int full_search(int, int, int, int, int) { return 0; }
WEAK int think(int, int, int) { return 0; }
WEAK SearchStats search_stats;
WEAK int64_t nodes;
WEAK int64_t next_poll;
WEAK int64_t time_limit;
WEAK int abort_flag;
WEAK double ebf;
WEAK int iteration_depth;
WEAK int root_alpha, root_beta;
WEAK void reset_search_stats() {}
WEAK Budget allocate_time(int&, int&, int, int, int, int, const int*) { return {1000, 0}; }

WEAK int8_t pst[16][192];
WEAK void init_pst() {}
WEAK std::unique_ptr<EvalCacheEntry[]> eval_cache;
WEAK int64_t ecache_entries = 1048576;
WEAK int resize_eval_cache(int) { return 1; }
WEAK int64_t ecache_entries_for_mb(int) { return 1; }
WEAK void clear_eval_cache() {}
WEAK EvalReport eval_report;
WEAK int evaluate(int, int) { return 0; }
// The output is written before returning, so the caller never reads an unset value; f must not be
// null.
WEAK int material(int* f) { *f = 0; return 0; }
WEAK int w_passer_wins(int) { return -10001; }
WEAK int b_passer_wins(int) { return -10001; }
WEAK void show_eval() {}
WEAK void show_pst() {}

WEAK int perft(int) { return 0; }
WEAK void flip_board() {}
WEAK void test() {}
WEAK void runsuite(const char*, int, int) {}
WEAK void display() {}
WEAK void printmoves() {}
WEAK void histograph() {}
WEAK int tallyhash() { return 0; }

WEAK FILE* debug_log;
WEAK FILE* blunder_log;
WEAK int startup(int, char**) { return 0; }
WEAK void shutdown_engine() {}
// Not left at zero, because 0 is a real side.
WEAK int computer_side = NO_SIDE;
WEAK int my_time = 10000, opp_time = 10000;
WEAK int move_time = 10000;
WEAK int max_depth = 63;
WEAK int moves_per_control;
WEAK int increment;
WEAK int level_base;
WEAK int ponder;
WEAK int draw_offers;
WEAK int black_first;
WEAK std::string opponent_name;
WEAK int last_score;
WEAK int console_mode = 1;
WEAK int score_history[16];
WEAK void xboard() {}
WEAK int run_command(const std::string&) { return 1; }
WEAK void engine_turn() {}
WEAK const Move* find_input_move(const char*) { return nullptr; }
// With a constant clock, runsuite adds (0 - 0) / 1000 = 0 for each position, and its second_total
// stays at its starting 1.
WEAK int64_t _tick() { return 0; }
// Zero lets runsuite go on to the next position; nonzero ends the suite early.
WEAK int Bioskey() { return 0; }
WEAK bool read_line(std::string&) { return false; }
WEAK void console_pause() {}
WEAK void printmvw(const Move&) {}
WEAK void printmv(const Move&) {}
WEAK void move2str(const Move&, char* buf) { buf[0] = 0; }
// Leaves a valid empty string, since display prints its uninitialised buffer with %s straight
// after this call.
WEAK void buildepd(char* buf) { buf[0] = 0; }
WEAK int text_to_square(char, char) { return 0; }
// Writes exactly two characters and no terminator, so the caller must end the string itself.
WEAK void square_text(int, char* out) { out[0] = out[1] = '?'; }
WEAK void readbook() {}
WEAK uint32_t book_choice() { return 0; }
