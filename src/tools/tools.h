// Diagnostics: perft, the colour-flip self-test, the test-suite runner and the console dumps.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"

// 64-bit: the start position passes 2^31 leaves at depth 7.
int64_t perft(int depth);
// The leaves depth plies deep below each legal root move, in the order of the move list.
struct PerftCount {
    uint32_t move;
    int64_t leaves;
};
std::vector<PerftCount> perft_by_move(int depth);
void flip_board();
void test();
void runsuite(const char* name, int time_ms, int depth);
void display();
void printmoves();
// Sorts a ply's move list by score, highest first (the list command and the book choice).
void sort_moves_by_score(int at_ply);
void histograph();
int tallyhash();

// A count per second of a run of ms milliseconds (a run inside one millisecond counts as one).
int64_t per_second(int64_t count, int64_t ms);

// The fixed-depth search bench. Its node total at BENCH_DEPTH is the search's fingerprint.
inline constexpr int BENCH_DEPTH = 7;
inline constexpr int MAX_BENCH_DEPTH = 20;
struct BenchTotal {
    int positions;
    int64_t nodes;
    int64_t ms;
};
// Start-up tables and the bench's fixed table sizes.
void bench_tables();
// Prints one line per position; the search's own output is silenced meanwhile.
BenchTotal search_bench(int depth);
// The same over other positions, given as the lines of an EPD text.
BenchTotal search_bench_positions(int depth, const char* text);
int bench_depth_is_valid(int depth);
// `tavik bench [depth]`: the bench's table, then "N nodes M nps"; the exit status.
int bench_command(int argc, char** argv);
// The same within a session (a protocol's bench command): the bench's own table sizes while it
// runs, then the session's again, cleared; input that comes meanwhile waits for the session.
void run_bench_keeping_tables(int depth);
