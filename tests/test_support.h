// Start-up for unit tests: the tables main builds, small hash tables, and a position.
#pragma once

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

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
