// Helpers for tests of the rules: a full copy of the position state, squares and moves by name.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"

struct PositionSnapshot {
    int board[256];
    int side, castle, ep_square, fifty, ply;
    uint32_t hash_lo, hash_hi;
    int king_square[2];
    int piece_count[16];
    int piece_material[2];
    const UndoRecord* undo_top;

    static PositionSnapshot take() {
        PositionSnapshot s;
        std::memcpy(s.board, ::board, sizeof s.board);
        s.side = ::side;
        s.castle = ::castle;
        s.ep_square = ::ep_square;
        s.fifty = ::fifty;
        s.ply = ::ply;
        s.hash_lo = ::hash_lo;
        s.hash_hi = ::hash_hi;
        std::memcpy(s.king_square, ::king_square, sizeof s.king_square);
        // Entry 0 has no meaning: a quiet promotion borrows it and unmake gives it back.
        std::memcpy(s.piece_count, ::piece_count, sizeof s.piece_count);
        std::memcpy(s.piece_material, ::piece_material, sizeof s.piece_material);
        s.undo_top = ::undo_top;
        return s;
    }
};

inline void expect_same_position(const PositionSnapshot& a, const PositionSnapshot& b) {
    for (int sq = 0; sq < 256; ++sq) EXPECT_EQ(a.board[sq], b.board[sq]) << "square " << sq;
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.castle, b.castle);
    EXPECT_EQ(a.ep_square, b.ep_square);
    EXPECT_EQ(a.fifty, b.fifty);
    EXPECT_EQ(a.ply, b.ply);
    EXPECT_EQ(a.hash_lo, b.hash_lo);
    EXPECT_EQ(a.hash_hi, b.hash_hi);
    EXPECT_EQ(a.king_square[0], b.king_square[0]);
    EXPECT_EQ(a.king_square[1], b.king_square[1]);
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ(a.piece_count[code], b.piece_count[code]) << "code " << code;
    EXPECT_EQ(a.piece_material[0], b.piece_material[0]);
    EXPECT_EQ(a.piece_material[1], b.piece_material[1]);
    EXPECT_EQ(a.undo_top, b.undo_top);
}

// "e4" -> 132.
inline int sq(const char* name) {
    return square_of('8' - name[1], name[0] - 'a');
}

inline std::string square_name(int s) {
    return {char('a' + file_of(s)), char('8' - row_of(s))};
}

// Coordinate text of a generated move, with the promotion letter: "e7e8q".
inline std::string move_text(const Move& m) {
    std::string t = square_name(m.from) + square_name(m.to);
    if (m.type == PROMOTION) t += "....nn....bbrrqq"[m.piece];
    return t;
}

inline const Move* first_move() {
    return list_start[ply];
}
inline const Move* end_move() {
    return list_start[ply + 1];
}
inline int list_size() {
    return int(list_start[ply + 1] - list_start[ply]);
}

// The move of the current ply's list named by its text, or nullptr.
inline const Move* find_move(const std::string& text) {
    for (const Move* m = first_move(); m != end_move(); ++m)
        if (move_text(*m) == text) return m;
    return nullptr;
}

// Generates the current node's list and makes the named move on it.
inline bool play(const std::string& text) {
    undo_top->node_flags = (undo_top->node_flags & ~IN_CHECK) | uint32_t(inCheck(side));
    gen();
    const Move* m = find_move(text);
    if (!m) return false;
    const Move copy = *m;
    domove(&copy);
    return true;
}
