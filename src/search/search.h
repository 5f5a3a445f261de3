// The search: iterative deepening at the root, the principal and quiescence searches, move
// ordering, the transposition table and the draw tests.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"

// Node types and call flags of full_search.
inline constexpr int PV_NODE = 0;
inline constexpr int CUT_NODE = 1;
inline constexpr int ALL_NODE = -1;
inline constexpr int NULL_OK = 4;
inline constexpr int IID_CALL = 8;

// Score scale: mated at ply p scores p - 10001; beyond +-9937 is a mate.
inline constexpr int INF_SCORE = 10001;
inline constexpr int MATE_BOUND = 9937;
// Nodes deeper than this return beta at once, so move lists exist up to ply 61.
inline constexpr int MAX_SEARCH_PLY = 61;

// Transposition table.
inline constexpr int UPPER_BOUND = 1;
inline constexpr int EXACT = 2;
inline constexpr int LOWER_BOUND = 3;

struct HashEntry {
    uint32_t move;
    uint32_t check;
    int32_t score;
    uint32_t info;  // depth 0-5, bound 6-7, age 8-15, node flags 16-23
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr int entry_depth(const HashEntry& e) {
    return int(e.info & 63);
}
inline constexpr int entry_bound(const HashEntry& e) {
    return int(e.info >> 6 & 3);
}
inline constexpr int entry_age(const HashEntry& e) {
    return int(e.info >> 8 & 255);
}
inline constexpr uint32_t entry_flags(const HashEntry& e) {
    return e.info >> 16 & 255;
}

extern TableMemory<HashEntry> hash_table;
extern int64_t hash_entries;
extern int hash_age;

// Sizes the table for mb megabytes (a power of two of 16-byte entries, zero-filled).
// Returns 0 and keeps the old table when the memory cannot be had.
int resize_hash_table(int mb);
int64_t hash_entries_for_mb(int mb);
// The two-entry bucket of a position by the low half of its key, and of the current position.
inline HashEntry* bucket_of(uint32_t key_lo) {
    return &hash_table[key_lo & uint32_t(hash_entries - 2)];
}
inline HashEntry* current_bucket() {
    return bucket_of(hash_lo);
}
// Start loading a bucket well before it is probed: the one of the position just reached, or of
// the position after m, from the key it will have. Forced inline, as a prefetch alone in a
// function of its own counts as free of effects, and its calls are dropped.
[[gnu::always_inline]] inline void prefetch_bucket() {
    __builtin_prefetch(current_bucket());
}
[[gnu::always_inline]] inline void prefetch_bucket_after(const Move& m) {
    __builtin_prefetch(bucket_of(key_lo_after(m)));
}
// The matching entry of the current position, or nullptr.
HashEntry* find_entry();
// The entry to write the current position into: its own, else the second of the bucket, which
// is claimed for it and emptied to bound 0 and depth 0 (its check set to hash_hi).
HashEntry* entry_for_current();
// Mate scores in the table count from the node, not the root; both convert at the current ply.
int score_to_table(int score);
int score_from_table(int stored);
void store(int bound, int depth, int score, uint32_t move, uint32_t flags);
// What the table's entry for the current position holds when its move is `move` and its score
// is no mate: the bound (0 when there is nothing of the kind), the depth the score was proved at
// and the score. An exact entry of the root carries the depth a search resumes at, one past the
// one it proved.
struct TableResult {
    int bound;
    int depth;
    int score;
};
TableResult table_result(uint32_t move);
// The line the table holds from the current position: each entry's move in turn, while it is
// legal and the line has not come back to an earlier position. Fills row[1..] in the layout of
// pv and returns the row's length (1 when the table has no move here).
int table_line(uint32_t* row);
void freshen(HashEntry* e);
void clearhash();

// The null move as the search makes it: npush, then the turn passes with no en-passant square
// (one complement removes its key term and passes the move) and a fresh fifty-move count.
inline void make_null_move() {
    npush();
    ++ply;
    side ^= 1;
    undo_top->node_flags &= ~IN_CHECK;
    hash_lo ^= ~zobrist[EP_KEY_ROW][ep_square][0];
    hash_hi ^= ~zobrist[EP_KEY_ROW][ep_square][1];
    ep_square = 0;
    fifty = 0;
}
inline void unmake_null_move() {
    --ply;
    side ^= 1;
    npop();
}

// Result of a probe at a node. A hit also merges the entry's flag byte into the node's flags.
struct ProbeResult {
    int cutoff;  // 1: the node returns score
    int score;
    uint32_t hash_move;
    uint32_t flags;    // the entry's node-flag byte (0 on a miss)
    int null_allowed;  // the permission after the probe
};
ProbeResult probe(int depth, int alpha, int beta, int null_allowed);

// Draws.
int rep2();
int rep3();

// Ordering memory.
extern int history[2][64][64];
extern uint32_t mate_killer[MAX_PLY + 2];
extern uint32_t killer1[MAX_PLY + 2];
extern uint32_t killer2[MAX_PLY + 2];
extern uint32_t pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
// Counts the changes of each colour's counters, so that ordering keys computed from them are
// known to be current while the count stands.
extern uint64_t history_changes[2];

inline int hindex(int colour, int from, int to) {
    return colour * 4096 + sq64(from) * 64 + sq64(to);
}
int hget(uint32_t move);
void hbump(uint32_t move, int depth);
// Divides the 4096 counters of one colour (unsigned division).
void divide_history(int colour, unsigned divisor);
void record_killer(uint32_t move);
void update_pv(uint32_t move);
void clear_search_memory();  // history, pv, killers: on every new position

// The ordering keys of one node's list, cached beside the moves while its counters stand.
struct KeyCache {
    int ready;
    uint64_t changes;  // history_changes of the side to move when they were computed
};

// The staged picker of one node.
struct Picker {
    Move* slot;
    int stage;
    uint32_t candidate;
    uint32_t hash_move;
    uint32_t mate;
    uint32_t k1, k2;
    int list_exists;
    int hash_tried;    // the hash move was offered before generation
    int mate_tried;    // the mate killer was offered before generation
    int hash_in_list;  // found in the generated list and stepped over
    int mate_in_list;
    KeyCache keys;
};
// The picker's stages in the order it runs them, each the stage of the move it hands out; a
// picker starts past the stages it has nothing for. The late moves (below the good ones) count
// on from LATE_STAGE: the n-th of them comes with stage LATE_STAGE + n - 1.
inline constexpr int START_STAGE = 0;
inline constexpr int CANDIDATE_STAGE = 1;    // the evasion a check's sorting found first
inline constexpr int HASH_STAGE = 2;         // the table's move, before generation
inline constexpr int MATE_KILLER_STAGE = 3;  // before generation
inline constexpr int GENERATED_STAGE = 4;    // the list stands: IID's move comes with this
inline constexpr int GOOD_STAGE = 5;         // captures, promotions, killers, castling
inline constexpr int LATE_STAGE = 6;
inline constexpr int PICK_NONE = -1;
inline constexpr int PICK_GENERATED = -2;
// Returns the move's pick_stage, or PICK_NONE when the list is exhausted; the move is *p.slot,
// and the caller advances p.slot after it. PICK_GENERATED (no move) marks the generation stage,
// where the caller computes its futility base and may deepen internally; then call again.
int next(Picker& p);
// Moves the move with the highest ordering key (the first of equals) to slot.
void pick_best(Move* slot);
// The same for a list of the capture generator, which holds no quiet move: its keys are its
// scores.
void pick_best_capture(Move* slot);
// The same over the node's cached keys, for long lists picked to the end; slot only advances
// between calls.
void pick_best(Move* slot, KeyCache& keys);
bool move_to_front(Move* slot, uint32_t move);
bool set_move_score(Move* slot, uint32_t move, int value);

// Called after a move: 1 unless it left the mover's king attacked. But for king moves and en
// passant it looks only along the line the move opens, so in check it holds only for a move
// that move_answers_check let through.
int move_leaves_king_safe(const Move& m);
// In check, before the move: 0 when m cannot answer the check (it neither takes the single
// checker nor blocks its line, or two pieces give check), else 1.
int move_answers_check(const Move& m, const Checkers& c);

// What the depth rules of one move read about its node.
struct NodeState {
    int depth, alpha, beta, node_type;
    int best;           // best score so far, -10001 before any move
    int futility_base;  // set at the generation stage when depth < 4
    int mate_threat;    // MATE_THREAT of the flag byte when the move loop began
    int single_reply;   // in check with one legal evasion
};
// How deep one move is searched.
struct MoveDepth {
    int extension;  // 0 or 1 ply
    int reduction;  // 0 or 1 ply
    int marker;     // a reduced or pruned move earns an extended re-search when it proves good
    int pruned;     // scored `score` without a search
    int score;
};
// The node's score estimate for futility pruning; 0 above depth 3, where it is not used.
int futility_base_for(int depth);
// These three are called after the move is made: side is the opponent of the mover.
int big_potential_move(const Move& m);
int pawn_extends(const Move& m);  // a pawn on its seventh, or a free one on its sixth late on
MoveDepth decide_move_depth(const NodeState& n, const Move& m, int pick_stage, int gives_check);
// A move that came back above alpha: 1 when it must be searched again with the changed depth.
int research_needed(MoveDepth& d, const NodeState& n);

// Searches.
int squies(int alpha, int beta);
int full_search(int depth, int alpha, int beta, int node_type, int flags);
int think(int budget_ms, int reserve_ms, int depth_limit);
// Records whether the side to move is in check in the node's IN_CHECK bit, which the search
// trusts, and returns it.
int record_check();
// The score of a root move, made already, for the side that made it: a repetition draws at
// once (searched 0); else the move's check or pawn extension, then the whole window up to beta
// while full_window, or a null window at alpha and the whole window again when the move beats
// alpha. Shared by every root search, so that all of them search a root move alike.
struct RootChild {
    int score;
    int searched;
};
RootChild search_root_child(const Move& m, int alpha, int beta, int full_window);
// Replays a line of root-move words (row[1..length-1], the layout of pv), checking each move
// and, when to_table is 1, leaving it in the table as the hash move; prints it when shown is
// 1, as line number `line`. Returns the material sum at the line's end.
int walk_line(const uint32_t* row, int length, int score, int64_t elapsed_ms, int line, int shown,
              int to_table = 1);
inline constexpr int ROOT_REPEAT_FIFTY = 7;  // a root move can only repeat past this counter

// Several root lines (MultiPV): the best multipv_lines root moves, each with its own score and
// line. With 1 the root search is exactly the single-line search.
inline constexpr int MAX_MULTIPV = 16;
extern int multipv_lines;
// Returns 0 and keeps the old count when k is outside 1..MAX_MULTIPV.
int set_multipv_lines(int k);
// The root moves one depth searches over all its lines, for the status of the search.
int moves_of_depth(int root_moves);
// After an exact iteration of line 1 (score line_one_score, its line in pv[1]): searches lines
// 2..k with the earlier lines' first moves left out, then prints all of them by score. A line
// that an abort cuts short is left out of the print.
void search_other_lines(const Move* root, int root_moves, int line_one_score);
// Before a search resumes deep from the table: the lines searched as a fresh search starts,
// from depth 3 a ply deeper each pass while below resume_depth, until a node cap cuts a pass
// short; each whole pass is shown as the lines of its depth, and leaves the root's hash move
// to the deep search.
void search_lines_ahead(const Move* root, int root_moves, int resume_depth);
// The lines of the last pass, best first: their count (0 before a pass, or when pv[1] has
// since changed other than by taking one of them), a line's score, and a line made the
// principal variation (pv[1]).
void forget_root_lines();
int root_line_count();
int root_line_score(int line);
void take_root_line(int line);

// Strength levels: a weaker player's move search. Below the top level the search stops past a
// node limit that grows with the level (counted from the search's start; only the depth-2
// iteration, which sees a mate in one and a free queen, always completes), the low levels do
// not see some captures, and the lowest choose among their best root lines within a margin
// that shrinks with the level. Off by default: the search is then exactly think.
inline constexpr int MIN_STRENGTH_ELO = 1000;
inline constexpr int MAX_STRENGTH_ELO = 2000;  // full strength
extern int limit_strength;
extern int strength_elo;
// Each returns 0 and keeps the old setting for a value out of range (on: 0 or 1).
int set_limit_strength(int on);
int set_strength_elo(int elo);
int strength_is_limited();
// What one level does; nodes 0 is no limit, lines 1 is no choice, overlooked 0 sees every
// capture.
struct StrengthLevel {
    int64_t nodes;
    int lines;
    int margin;
    int overlooked_per_mille;  // of the captures 3 plies or more below the root, not of a queen
    int retake_overlooked_per_mille;  // of those that take the piece that has just moved
    int budget_share_pct;             // of a clock-timed move's budget, spent in any case
};
StrengthLevel strength_level(int elo);
// A weak level's blind spots: during its move search, its share of the deeper captures that it
// does not see, per mille (0 outside such a search: every capture is seen); nearer the root it
// misses fewer. Which captures they are follows from the position the capture leaves and a draw
// made once per move search.
extern int overlooked_per_mille;
// The share unseen at a level of a capture made below_root plies below the root (1: the reply
// to the root's move); retakes: it takes the piece on the square it has just moved to.
int overlooked_share(const StrengthLevel& level, int below_root, int retakes);
// Called with the capture made (captured: the piece code taken, EMPTY for none).
int capture_is_overlooked(int captured);
// The search of a move to play: think at the set level. Leaves the chosen move and its line in
// pv[1] and returns its score. After time_next_move_by_clock, a level's move (with no depth,
// node or mate limit) takes its share of the budget, waiting once its node limit is spent and
// answering input meanwhile as the search does; full strength is not affected.
int play_search(int budget_ms, int reserve_ms, int depth_limit);
// The next play_search is timed by the game clock (not a set time per move); it ends with it.
void time_next_move_by_clock();

// Counts are 64-bit: a long analysis passes 2^31 nodes, and evals and probes grow with them.
struct SearchStats {
    int64_t evals;
    int64_t qsearch_calls;
    int max_ply, max_qply;
    int64_t cutoffs, first_move_cutoffs;
    int64_t ext_check, ext_recapture, ext_pawn, ext_single_reply, ext_mate_threat;
    // Never counted: they keep their columns in debug.log and the console statistics, whose
    // layout readers of old logs know.
    int64_t ext_etd, ext_rtd, ext_end;
    int64_t hash_probes, hash_misses;
    int64_t cut_null, cut_delta, cut_futility, cut_xfutility, cut_razor, red_history, re_search;
};
// Every count but the two depths is 64-bit.
static_assert(sizeof(SearchStats) == 21 * sizeof(int64_t) + 2 * sizeof(int));
extern SearchStats search_stats;
extern int64_t nodes;
extern int64_t next_poll;
extern int64_t time_limit;
extern int abort_flag;
extern double ebf;
extern int iteration_depth;
extern int root_alpha, root_beta;
// The start values of one search: counters that divide start at 1, next_poll at 2048.
void reset_search_stats();
// Where the running search stands at the root, for a status line asked for during it.
struct RootProgress {
    int move_index;  // of the root move being searched, from 0, counted over all the lines
    int move_count;  // of the whole depth
    uint32_t move;
};
extern RootProgress root_progress;

// The running search's clock: think sets it from its arguments, and a protocol may lengthen or
// shorten it while the search runs (a ponder search that becomes the timed search of the move).
extern int64_t search_start_ms;
extern int search_budget_ms;
extern int search_reserve_ms;
// Gives the running search budget_ms from now and a fresh reserve.
void retime_search(int budget_ms, int reserve_ms);

// Limits a protocol may add to one search. All are off by default, and a search that uses none
// of them runs exactly as before.
inline constexpr int MAX_ROOT_MOVES = 256;  // a position has at most 218 legal moves
struct SearchLimits {
    int64_t nodes;        // the search stops at the first poll past this count; 0: no limit
    int mate_moves;       // stop once a mate in at most this many moves is proved; 0: no such stop
    int root_move_count;  // searchmoves: only these root moves are searched; 0: all of them
    int64_t level_nodes;  // a strength level's limit: nodes takes it past the level's depth 2
    uint32_t root_moves[MAX_ROOT_MOVES];
};
extern SearchLimits search_limits;
void clear_search_limits();
// The node count of the poll after one at nodes_now; a node limit moves it closer.
int64_t next_poll_after(int64_t nodes_now);

// Per mille of the transposition table written by the current search (a sample of its front).
int hashfull_per_mille();

// The thinking output, in the form the protocol's report gives it.
void print_search_start(int budget_ms, int reserve_ms, int start_depth);
// One line of the principal variation: its start, each move before it is made, whether it gave
// check once made, its end.
void print_line_start(int score, int64_t elapsed_ms, int line = 1);
void print_line_move(const Move& m);
void print_line_check(int gives_check);
void print_line_end();
// The table's line for the root (in pv[1]) as line 1, at the depth and with the bound of its
// entry's result r.
void print_table_line(const TableResult& r);
// A root iteration that failed low (bound UPPER_BOUND) or high: the score it expected, the bound
// it proved and the move that failed.
void print_root_fail(int bound, int shown_score, int bound_score, const Move& best,
                     int64_t elapsed_ms);
// The root move being searched (number from 1), at most once a second, where the protocol shows
// it.
void print_current_move(const Move& m, int number);

// How the running search's output is shown. The protocol sets negated and pulse around its
// searches; closed is cleared at every search's start.
struct OutputView {
    int negated;  // scores from the other side's view: a ponder search with the opponent to
                  // move shows its lines as the engine sees them
    int pulse;    // a sign of life during long iterations (off in the bench and the suites)
    int closed;   // the searched position is gone: the rest of the search prints nothing
    // An analysis runs until the user moves on: what the table knows is shown at once.
    int analysis;
};
extern OutputView output_view;
// From the poll: after a second without a line, the protocol's status line or, with a single
// line, that line again with its time and nodes brought up to date.
void print_search_pulse(int64_t now_ms);
// After a move search: a last line with the score and line of the move played (pv[1]), unless
// the lines shown already end with it; always where the last line also carries the totals.
void print_search_end(int score);
// A book move judged one ply deep (the quiescence search after it), so that a protocol can
// show a scored line for it; leaves the move in pv[1] and returns its score.
int book_move_search(uint32_t move);

// Time allocation before an engine move.
struct Budget {
    int budget_ms;
    int reserve_ms;
};
// The budget of one move from both clocks, the moves left to the next control (0: no
// control, the rest of the game is estimated from the score) and the increment; all the
// margins of the time rule are inside, so both protocols get them.
Budget clock_budget(int my_time_ms, int opp_time_ms, int moves_left, int increment_ms,
                    int last_score);
// The game clock of a level command: the moves left from the control and the plies played. The
// budget, and both clocks less 200 ms, as the resign and draw rules read them.
struct MoveClock {
    Budget budget;
    int my_time_ms, opp_time_ms;
};
MoveClock allocate_time(int my_time_ms, int opp_time_ms, int moves_per_control, int increment_ms,
                        int plies, int black_first, const int* score_history);
// N ms for this move, less a margin for the front end and a loaded machine.
Budget fixed_time_budget(int move_ms);
