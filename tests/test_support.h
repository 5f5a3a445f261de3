// Start-up for unit tests: the tables main builds, small hash tables, and a position; and the
// reset that gives every test the engine state of a fresh process, so the test binary run as one
// process (in any order) behaves as CTest's one process per test does.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Built once per test: the reset before each test clears it with the tables.
inline bool engine_tables_built = false;
// The open end of the pipe quiet_search_start put on standard input; -1 when none.
inline int quiet_input_writer = -1;

inline void engine_init(const char* fen = START_FEN) {
    if (!engine_tables_built) {
        init_zobrist();
        init_delta_table();
        init_pst();
        resize_hash_table(1);
        resize_eval_cache(1);
        engine_tables_built = true;
    }
    reset_move_lists();
    setup(fen);
}

// Before a test's searches: an input poll that stays quiet (an empty pipe that stays open never
// reports input), no console, and a flat score history. Returns false when no pipe could be had.
inline bool quiet_search_start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    dup2(fds[0], 0);
    close(fds[0]);
    // One pipe per process at a time, so a long run of tests does not use up descriptors.
    if (quiet_input_writer >= 0) close(quiet_input_writer);
    quiet_input_writer = fds[1];
    console_mode = 0;
    std::fill(std::begin(score_history), std::end(score_history), 0);
    return true;
}

// The engine's plain globals as the program loaded them, byte for byte, and what else of the
// process a test may change: tables, log files, standard input, working directory, threads.
// A new global of the engine that a test can change belongs in remember_load_time_state.
struct SavedGlobal {
    void* at;
    std::vector<unsigned char> bytes;
};
struct LoadTimeState {
    std::vector<SavedGlobal> globals;
    int input_fd = -1;
    std::filesystem::path working_dir;
    int threads = 1;
};
inline LoadTimeState load_time_state;

template <class T>
void remember_global(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&global);
    load_time_state.globals.push_back({&global, std::vector<unsigned char>(p, p + sizeof global)});
}

inline void remember_load_time_state() {
    LoadTimeState& s = load_time_state;
    s.globals.clear();
    // The board: position, undo stack, move lists and start-up tables.
    remember_global(board);
    remember_global(side);
    remember_global(castle);
    remember_global(ep_square);
    remember_global(fifty);
    remember_global(hash_lo);
    remember_global(hash_hi);
    remember_global(king_square);
    remember_global(piece_count);
    remember_global(piece_material);
    remember_global(ply);
    remember_global(undo_stack);
    remember_global(undo_top);
    remember_global(move_store);
    remember_global(list_start);
    remember_global(gen_cursor);
    remember_global(legal_buffer);
    remember_global(chess960);
    remember_global(castle_rook);
    remember_global(castle_mask);
    remember_global(castle_keys);
    remember_global(zobrist);
    remember_global(distance_data);
    remember_global(aligned_data);
    // The evaluation.
    remember_global(pst);
    remember_global(eval_report);
    remember_global(pawn_cache);
    remember_global(material_cache);
    // The search: ordering memory, counters, limits.
    remember_global(hash_age);
    remember_global(history);
    remember_global(mate_killer);
    remember_global(killer1);
    remember_global(killer2);
    remember_global(pv);
    remember_global(pv_length);
    remember_global(history_changes);
    remember_global(search_stats);
    remember_global(nodes);
    remember_global(next_poll);
    remember_global(time_limit);
    remember_global(abort_flag);
    remember_global(ebf);
    remember_global(iteration_depth);
    remember_global(root_alpha);
    remember_global(root_beta);
    remember_global(root_progress);
    remember_global(search_start_ms);
    remember_global(search_budget_ms);
    remember_global(search_reserve_ms);
    remember_global(search_limits);
    remember_global(multipv_lines);
    remember_global(limit_strength);
    remember_global(strength_elo);
    remember_global(settings_hash_mb);
    remember_global(settings_ecache_mb);
    // The shell: clocks, modes and the game state of the command loop.
    remember_global(computer_side);
    remember_global(my_time);
    remember_global(opp_time);
    remember_global(move_time);
    remember_global(max_depth);
    remember_global(moves_per_control);
    remember_global(increment);
    remember_global(level_base);
    remember_global(ponder);
    remember_global(draw_offers);
    remember_global(black_first);
    remember_global(last_score);
    remember_global(console_mode);
    remember_global(score_history);
    remember_global(search_line_handler);
    remember_global(fixed_move_ms);
    remember_global(protocol_report);
    remember_global(analyze_mode);
    s.input_fd = dup(0);
    s.working_dir = std::filesystem::current_path();
    s.threads = omp_get_max_threads();
}

// Empties the input reader's buffer: whatever a test left unread is read from a closed pipe.
inline void drop_unread_input() {
    int fds[2];
    if (pipe(fds) != 0) return;
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
    std::string line;
    while (read_line(line)) {
    }
}

inline void restore_load_time_state() {
    const LoadTimeState& s = load_time_state;
    for (const SavedGlobal& g : s.globals) std::memcpy(g.at, g.bytes.data(), g.bytes.size());
    opponent_name.clear();
    // The sizes go with the tables, as shutdown_engine leaves them.
    hash_table.reset();
    hash_entries = 0;
    eval_cache.reset();
    ecache_entries = 0;
    engine_tables_built = false;
    for (FILE** log : {&debug_log, &blunder_log}) {
        if (*log) std::fclose(*log);
        *log = nullptr;
    }
    drop_unread_input();
    if (s.input_fd >= 0) dup2(s.input_fd, 0);
    if (quiet_input_writer >= 0) close(quiet_input_writer);
    quiet_input_writer = -1;
    std::error_code ignored;
    std::filesystem::current_path(s.working_dir, ignored);
    omp_set_num_threads(s.threads);
    std::srand(1);  // the generator's state before any seeding
}

class FreshEngineState : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { remember_load_time_state(); }
    void OnTestStart(const testing::TestInfo&) override { restore_load_time_state(); }
};

// Registered once for the whole binary, whichever test file includes this first.
inline const bool fresh_engine_state_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineState);
    return true;
}();
