// Shared set-up for the search tests: positions that neither the clock nor the input can stop,
// moves played by their coordinates, and a snapshot of everything a search must restore.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "test_support.h"

inline void search_init(const char* fen) {
    engine_init(fen);
    reset_search_stats();
    next_poll = INT64_MAX;
    time_limit = INT64_MAX;
}

// Far beyond any search of these tests: only the depth or a node limit ends them.
inline constexpr int LONG_BUDGET_MS = 600000;
// An Italian opening: the middlegame of the limit, line and level tests.
inline constexpr const char* MIDDLE_GAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
// Its single-line search to depth 7, the figure from before several lines and levels existed.
inline constexpr int64_t SINGLE_LINE_NODES = 574460;

// The nodes one search of fen to depth takes, its output held back.
inline int64_t quiet_search_nodes(int (*search)(int, int, int), const char* fen, int depth) {
    engine_init(fen);
    testing::internal::CaptureStdout();
    search(LONG_BUDGET_MS, 0, depth);
    testing::internal::GetCapturedStdout();
    return nodes;
}

// Records IN_CHECK for the current node, as the search's callers do.
inline void mark_check() {
    undo_top->node_flags = inCheck(side) ? IN_CHECK : 0;
}

// The move of the current position given as "e2e4" (promotions "e7e8q"); a zero word if none.
inline Move find_move(const char* text) {
    int from = square_of('8' - text[1], text[0] - 'a');
    int to = square_of('8' - text[3], text[2] - 'a');
    mark_check();
    gen();
    for (Move* m = list_start[ply]; m < list_start[ply + 1]; ++m) {
        if (m->from != from || m->to != to) continue;
        if (text[4] && fen_letters[m->piece] != (side == WHITE ? text[4] - 32 : text[4])) continue;
        return *m;
    }
    ADD_FAILURE() << "no move " << text;
    return Move{};
}

// Makes a move inside the search path: ply rises.
inline Move play(const char* text) {
    Move m = find_move(text);
    domove(&m);
    mark_check();
    return m;
}

// Makes game moves: they stay in the history, and ply is back at the root afterwards.
inline void play_game(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        play(text);
        ply = 1;
    }
    mark_check();
}

struct PositionSnapshot {
    int board_codes[256];
    int side_to_move, castling, ep, fifty_count, ply_now;
    uint32_t lo, hi;
    int kings[2], counts[16], material[2];
    const UndoRecord* top;

    bool operator==(const PositionSnapshot& o) const {
        return std::memcmp(board_codes, o.board_codes, sizeof board_codes) == 0 &&
               side_to_move == o.side_to_move && castling == o.castling && ep == o.ep &&
               fifty_count == o.fifty_count && ply_now == o.ply_now && lo == o.lo && hi == o.hi &&
               std::memcmp(kings, o.kings, sizeof kings) == 0 &&
               std::memcmp(counts + 2, o.counts + 2, sizeof counts - 2 * sizeof(int)) == 0 &&
               std::memcmp(material, o.material, sizeof material) == 0 && top == o.top;
    }
};

inline PositionSnapshot snapshot() {
    PositionSnapshot s{};
    std::memcpy(s.board_codes, board, sizeof board);
    s.side_to_move = side;
    s.castling = castle;
    s.ep = ep_square;
    s.fifty_count = fifty;
    s.ply_now = ply;
    s.lo = hash_lo;
    s.hi = hash_hi;
    std::memcpy(s.kings, king_square, sizeof king_square);
    std::memcpy(s.counts, piece_count, sizeof piece_count);
    std::memcpy(s.material, piece_material, sizeof piece_material);
    s.top = undo_top;
    return s;
}
