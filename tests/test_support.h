// Start-up for unit tests: the tables main builds, small hash tables, and a position.
#pragma once

#include <unistd.h>

#include <algorithm>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

inline void engine_init(const char* fen = START_FEN) {
    static bool tables_built = false;
    if (!tables_built) {
        init_zobrist();
        init_delta_table();
        init_pst();
        resize_hash_table(1);
        resize_eval_cache(1);
        tables_built = true;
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
    console_mode = 0;
    std::fill(std::begin(score_history), std::end(score_history), 0);
    return true;
}
