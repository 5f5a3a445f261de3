// Chess960 castling: which castlings the generators produce, what make and unmake do with them,
// how the rights are lost, and the castling term of the key.
#include <gtest/gtest.h>

#include <string>

#include "board/board_helpers.h"
#include "test_support.h"

namespace {

// Joins the two 32-bit halves into one value that can be compared with makehashkey. The cast comes
// before the shift because a 32-bit value cannot be shifted by 32.
uint64_t current_key() {
    return uint64_t(hash_hi) << 32 | hash_lo;
}

// A Chess960 game set up from fen.
void chess960_init(const char* fen) {
    engine_init();
    // The mode goes on before setup, so that the castling field is read and the first move list is
    // built with Chess960 rules in force.
    set_chess960(1);
    ASSERT_EQ(setup(fen), 1) << fen;
}

// Plays the moves of a blank-separated list; false at the first that is not in the list.
bool play_all(const std::string& moves) {
    size_t at = 0;
    while (at < moves.size()) {
        // For the last move find returns npos, and min turns that into the text's length. In "g1g2
        // a7a6" the second move starts at 5 and ends at 9, so at becomes 10 and the loop stops;
        // npos + 1 would wrap to 0 and start over.
        const size_t end = std::min(moves.find(' ', at), moves.size());
        if (!play(moves.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

// A castling is written as the king taking its own rook: "b1h1".
TEST(Chess960Castling, GeneratedByItsRules) {
    struct Row {
        const char* label;
        const char* fen;
        const char* castling;
        int type;
        bool listed;
    };
    // In the shielded row the king already stands on c1 and its rook goes from b1 to d1. That
    // opens the first rank to the black rook on a1, so the target has to be tested with the
    // castling rook lifted off. In the inner-rook row the letter E names the e1 rook although h1
    // holds one further out.
    const Row rows[] = {
        {"the king passes its rook's square", "4k3/8/8/8/8/8/8/1KR5 w C -", "b1c1", CASTLE_K, 1},
        {"a square the king crosses is attacked", "4r1k1/8/8/8/8/8/8/1K5R w H -", "b1h1", CASTLE_K,
         0},
        {"the king's target is attacked", "6rk/7p/8/8/8/8/8/1K5R w H -", "b1h1", CASTLE_K, 0},
        {"a piece between the rook and its target", "4k3/8/8/8/8/8/8/RN4KR w HA -", "g1a1",
         CASTLE_Q, 0},
        {"the king on its target square", "4k3/8/8/8/8/8/8/RN4KR w HA -", "g1h1", CASTLE_K, 1},
        {"a piece on the rook's target", "4k3/8/8/8/8/8/8/RK1N4 w A -", "b1a1", CASTLE_Q, 0},
        {"an attacked rook target is no obstacle", "3rk3/8/8/8/8/8/8/RK6 w A -", "b1a1", CASTLE_Q,
         1},
        {"the king's target shielded only by the rook", "3k4/8/8/8/8/8/8/rRK4R w HB -", "c1b1",
         CASTLE_Q, 0},
        {"the other wing beside it", "3k4/8/8/8/8/8/8/rRK4R w HB -", "c1h1", CASTLE_K, 1},
        {"in check", "1r2k3/8/8/8/8/8/8/1K5R w H -", "b1h1", CASTLE_K, 0},
        {"king and rook change places", "1k6/8/8/8/8/8/8/5KR1 w G -", "f1g1", CASTLE_K, 1},
        {"an inner rook beside the outermost", "rnk1r2r/pppppppp/8/8/8/8/PPPPPPPP/R1K1R2R w Ee -",
         "c1e1", CASTLE_K, 1},
        {"black, the king on its target", "r1k4r/8/8/8/8/8/8/4K3 b ha -", "c8a8", CASTLE_Q, 1},
        {"black, across the board", "r1k4r/8/8/8/8/8/8/4K3 b ha -", "c8h8", CASTLE_K, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        chess960_init(r.fen);
        // Castling belongs to the output of both generators, and each call replaces the ply's
        // list, so every row is checked twice.
        for (bool captures : {false, true}) {
            SCOPED_TRACE(captures ? "genc" : "gen");
            if (captures)
                genc();
            else
                gen();
            const Move* m = find_move(r.castling);
            EXPECT_EQ(m != nullptr, r.listed);
            if (m) {
                EXPECT_EQ(m->type, r.type);
            }
            if (m) {
                // m still points into the ply's list here; move_is_legal has to leave that list as
                // it was.
                EXPECT_EQ(move_is_legal(m), 1);
            }
        }
    }
}

TEST(Chess960Castling, MakePutsKingAndRookOnTheirTargets) {
    struct Row {
        const char* label;
        const char* fen;
        const char* castling;
        const char* king_to;
        const char* rook_to;
        const char* emptied;  // origins left empty, blank-separated
        int castle_after;
    };
    const Row rows[] = {
        {"across the king's path", "4k3/8/8/8/8/8/8/1KR5 w C -", "b1c1", "g1", "f1", "b1 c1", 0},
        {"the king stays", "4k3/8/8/8/8/8/8/RN4KR w HA -", "g1h1", "g1", "f1", "h1", 0},
        {"king and rook change places", "1k6/8/8/8/8/8/8/5KR1 w G -", "f1g1", "g1", "f1", "", 0},
        {"the rook stays", "1k6/8/8/8/8/8/8/3R1K2 w D -", "f1d1", "c1", "d1", "f1", 0},
        {"black keeps White's rights", "r1k4r/8/8/8/8/8/8/R3K2R b KQha -", "c8h8", "g8", "f8",
         "c8 h8", 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        chess960_init(r.fen);
        const PositionSnapshot before = PositionSnapshot::take();
        // No gen call is needed, because setup has already built the list for the new position.
        const Move* m = find_move(r.castling);
        ASSERT_NE(m, nullptr);
        const Move copy = *m;
        // Read before domove, which hands the turn to the other side.
        const int mover = side;
        domove(&copy);
        EXPECT_EQ(board[sq(r.king_to)], KING | mover);
        EXPECT_EQ(board[sq(r.rook_to)], ROOK | mover);
        EXPECT_EQ(king_square[mover], sq(r.king_to));
        const std::string emptied = r.emptied;
        // sq reads just two characters, so stepping by 3 walks "b1 c1" as b1, then c1. An empty
        // string checks nothing, as when king and rook swap squares.
        for (size_t at = 0; at < emptied.size(); at += 3) EXPECT_EQ(board[sq(&emptied[at])], EMPTY);
        EXPECT_EQ(castle, r.castle_after);
        EXPECT_EQ(fifty, 0);
        // domove has advanced undo_top, so the castling's own record is one below it. The move is
        // written as the king going to its rook's square, yet that rook must not be recorded as a
        // victim.
        EXPECT_EQ(undo_top[-1].captured, EMPTY) << "the own rook is no capture";
        EXPECT_TRUE(position_is_consistent());
        unmove();
        expect_same_position(before, PositionSnapshot::take());
    }
}

// Rights are lost for good: a rook that comes back, or another rook on its square, gets none.
TEST(Chess960Castling, RightsLostWithTheirRookOrKing) {
    // The a-pawns close the a-file and supply the waiting moves that pass the turn while a rook or
    // king goes away and returns.
    constexpr const char* BOTH = "r3k2r/p7/8/8/8/8/P7/R3K1R1 w GAha -";
    struct Row {
        const char* label;
        const char* fen;
        const char* moves;
        int castle_after;
        const char* gone;  // a castling of the side to move that is no longer listed
        const char* kept;  // one that still is, or ""
    };
    // The rights bits are 4 and 8 for White's king and queen side, 1 and 2 for Black's. When the
    // g1 rook leaves, 15 & ~4 gives 11. In the last row White's castling clears 4 and 8 and the a8
    // rook's trip clears 2, which leaves 1.
    const Row rows[] = {
        {"the rook moves away and back", BOTH, "g1g2 a7a6 g2g1 a6a5", 15 & ~4, "e1g1", "e1a1"},
        {"the rook is taken and another rook takes its square", "b3k3/8/8/7R/8/8/8/4K2R b H -",
         "a8h1 h5h1 e8d8", 0, "e1h1", ""},
        {"the king moves away and back", BOTH, "e1d1 a7a6 d1e1 a6a5", 1 | 2, "e1a1", ""},
        {"Black's rook moves away and back", BOTH, "a2a3 h8h7 a3a4 h7h8 a4a5", 15 & ~1, "e8h8",
         "e8a8"},
        {"castling ends both rights of the side", "r3k2r/8/8/8/8/8/8/1R2K1R1 w GBha -",
         "e1g1 a8a7 g1h1 a7a8", 1, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        chess960_init(r.fen);
        ASSERT_TRUE(play_all(r.moves));
        // Makes the position reached the root again. domove leaves no list for the new node, so
        // refresh_root has to build the one that find_move searches below.
        ply = 1;
        refresh_root();
        EXPECT_EQ(castle, r.castle_after);
        if (*r.gone) {
            EXPECT_EQ(find_move(r.gone), nullptr);
        }
        if (*r.kept) {
            EXPECT_NE(find_move(r.kept), nullptr);
        }
        EXPECT_EQ(current_key(), makehashkey());
        EXPECT_TRUE(position_is_consistent());
    }
}

// The same board and rights bits with another castling rook is another position.
TEST(Chess960Castling, KeyNamesTheCastlingRook) {
    // K names the outermost rook, h1, while F names the one on f1. Both lie on the king's right
    // and set the same rights bit, so only the castling rook's square can make the two keys
    // differ.
    chess960_init("4k3/8/8/8/8/8/8/4KR1R w K -");
    const uint64_t outer = current_key();
    const int outer_castle = castle;
    ASSERT_EQ(setup("4k3/8/8/8/8/8/8/4KR1R w F -"), 1);
    EXPECT_EQ(castle, outer_castle);
    EXPECT_NE(current_key(), outer);
    EXPECT_EQ(current_key(), makehashkey());
}
