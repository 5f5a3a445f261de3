/*
 * Checks the attack queries in two ways: against positions with known answers, and against a slow
 * reference that walks outwards from the target square until it meets a piece. The reference reads
 * only the board array, so it shows when the piece sets behind the fast functions drift from the
 * board during make and unmake. Further tests tie inCheck, the node's in-check flag and checkers()
 * to the same answers. Everything works on the engine's global position, which engine_init
 * prepares at the start of each test.
 */
#include <gtest/gtest.h>

#include "board/board_helpers.h"
#include "test_support.h"

TEST(Attacks, TableOfCases) {
    struct Row {
        const char* label;
        const char* fen;
        int by;  // attacking colour
        const char* square;
        int expected;
    };
    // What stands on the target makes no difference: h8 holds Black's own king in the rook row and
    // h1 an enemy rook in the last one, yet both count as attacked. A knight of either colour in
    // between stops the rook.
    const Row rows[] = {
        {"white pawn e4 attacks d5", "4k3/8/8/8/4P3/8/8/4K3 w - -", WHITE, "d5", 1},
        {"white pawn e4 attacks f5", "4k3/8/8/8/4P3/8/8/4K3 w - -", WHITE, "f5", 1},
        {"white pawn does not attack straight ahead", "4k3/8/8/8/4P3/8/8/4K3 w - -", WHITE, "e5",
         0},
        {"white pawn does not attack backwards", "4k3/8/8/8/4P3/8/8/4K3 w - -", WHITE, "d3", 0},
        {"black pawn d5 attacks e4", "4k3/8/8/3p4/8/8/8/4K3 w - -", BLACK, "e4", 1},
        {"black pawn does not attack forwards diagonally back", "4k3/8/8/3p4/8/8/8/4K3 w - -",
         BLACK, "e6", 0},
        {"black rook a8 sees h8 along an empty rank", "r6k/8/8/8/8/8/8/K7 w - -", BLACK, "h8", 1},
        {"own knight on the rank blocks the rook", "rn5k/8/8/8/8/8/8/K7 w - -", BLACK, "h8", 0},
        {"enemy knight on the rank blocks the rook", "r1N4k/8/8/8/8/8/8/K7 w - -", BLACK, "h8", 0},
        {"queen attacks along a diagonal", "4k3/8/8/8/8/8/8/Q3K3 w - -", WHITE, "h8", 1},
        {"queen attacks along a file", "4k3/8/8/8/8/8/8/Q3K3 w - -", WHITE, "a7", 1},
        {"bishop does not move straight", "4k3/8/8/8/8/8/8/B3K3 w - -", WHITE, "a7", 0},
        {"knight jump", "4k3/8/8/8/8/8/8/4K1N1 w - -", WHITE, "f3", 1},
        {"knight from a corner on the edge square b3", "4k3/8/8/8/8/8/8/N3K3 w - -", WHITE, "b3",
         1},
        {"king next to the square", "4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "d2", 1},
        {"king two squares away", "4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "e3", 0},
        {"edge square a1 from a rook on a8", "r3k3/8/8/8/8/8/8/7K w - -", BLACK, "a1", 1},
        {"edge square h8 from a bishop on a1", "4k3/8/8/8/8/8/8/B6K w - -", WHITE, "h8", 1},
        {"bishop on the edge looking outwards finds nothing", "4k3/8/8/8/8/8/8/B6K w - -", WHITE,
         "b1", 0},
        {"the occupant of the square plays no part", "4k3/8/8/8/8/8/K7/R6r w - -", WHITE, "h1", 1},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        const int s = sq(r.square);
        EXPECT_EQ(r.by == WHITE ? attacked_by_white(s) : attacked_by_black(s), r.expected);
        // attacked() takes the colour under attack, not the attacker, so the attacker's colour is
        // flipped here.
        EXPECT_EQ(attacked(r.by ^ 1, s), r.expected);
    }
}

namespace {

// The rule itself: the king's, pawns' and knights' squares around, and the first piece along
// each of the eight lines.
int walked_attack(int by, int s) {
    // Square numbers grow towards rank 1, so a white pawn stands at a higher number than its
    // target: d5 is 115, and 115 + 17 = 132 is e4. For a black pawn the signs turn round: 132 - 17
    // = 115.
    const int pawn_side = by == WHITE ? 1 : -1;
    if (board[s + 15 * pawn_side] == (PAWN | by) || board[s + 17 * pawn_side] == (PAWN | by))
        return 1;
    for (int d : knight_dir)
        if (board[s + d] == (KNIGHT | by)) return 1;
    for (int i = 0; i < 8; ++i) {
        const int d = queen_dir[i];
        if (board[s + d] == (KING | by)) return 1;
        // The walk has no bounds test; it ends because squares outside the board never hold EMPTY.
        // The king was tested before it, on the first step alone, as a king does not slide.
        int t = s + d;
        while (board[t] == EMPTY) t += d;
        // The first four entries of queen_dir must be the diagonals: a bishop counts there, a rook
        // on the other four.
        if (board[t] == (QUEEN | by) || board[t] == ((i < 4 ? BISHOP : ROOK) | by)) return 1;
    }
    return 0;
}

// Squares of both colours where the attack test and the walk disagree.
int disagreements() {
    int n = 0;
    for (int s = 0; s < 256; ++s) {
        if (!on_board(s)) continue;
        // The results are compared as numbers, so an attack function has to return exactly 0 or 1;
        // another nonzero value would count as a disagreement.
        n += attacked_by_white(s) != walked_attack(WHITE, s);
        n += attacked_by_black(s) != walked_attack(BLACK, s);
    }
    return n;
}

}  // namespace

// The test reads the sliders and knights from the sets that make and unmake keep: every square
// of open and crowded boards, before and after every move, agrees with the walk.
TEST(Attacks, AgreeWithTheWalkOnEverySquare) {
    const char* const fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "Q6q/1B4b1/8/3NN3/3nn3/8/1R4r1/K6k b - - 0 1",
        "6k1/8/8/8/8/8/8/Q3K2B w - - 0 1",
        "b6r/8/8/3k4/8/8/1q6/R3K2N w - - 0 1",
    };
    engine_init();
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(setup(fen), 1);
        EXPECT_EQ(disagreements(), 0);
        gen();
        for (const Move* m = first_move(); m != end_move(); ++m) {
            SCOPED_TRACE(move_text(*m));
            const Move copy = *m;
            domove(&copy);
            EXPECT_EQ(disagreements(), 0);
            unmove();
        }
    }
}

TEST(Attacks, NeighbouringKingsCheckEachOther) {
    engine_init("4k3/8/8/8/8/8/8/4K3 w - -");
    // Setup refuses such a position, so the kings walk up to each other.
    for (const char* m : {"e1e2", "e8e7", "e2e3", "e7e6", "e3e4", "e6e5"}) ASSERT_TRUE(play(m));
    // play() takes pseudo-legal moves without testing the king's safety, which is what lets e6e5
    // through next to the king on e4.
    EXPECT_EQ(inCheck(WHITE), 1);
    EXPECT_EQ(inCheck(BLACK), 1);
}

TEST(Attacks, InCheckMatchesTheKingSquareTest) {
    engine_init("4k3/8/8/8/8/8/4r3/4K3 w - -");
    EXPECT_EQ(inCheck(WHITE), 1);
    EXPECT_EQ(inCheck(BLACK), 0);
    EXPECT_EQ(inCheck(WHITE), attacked(WHITE, king_square[WHITE]));
    // IN_CHECK is bit 0, the same value inCheck returns, so play() can OR that result straight
    // into node_flags.
    EXPECT_EQ(undo_top->node_flags & IN_CHECK, 1u);
}

TEST(Attacks, CheckersOfTheKing) {
    struct Row {
        const char* label;
        const char* fen;
        int count;
        const char* square;  // the checker, when there is one
    };
    const Row rows[] = {
        {"no check", "4k3/8/8/8/8/8/8/4K3 w - -", 0, nullptr},
        {"rook down the file", "4k3/8/8/8/4r3/8/8/4K3 w - -", 1, "e4"},
        {"bishop on the diagonal", "4k3/8/8/8/8/8/2b5/3K4 w - -", 1, "c2"},
        {"knight", "4k3/8/8/8/8/3n4/8/4K3 w - -", 1, "d3"},
        {"black pawn", "4k3/8/8/8/8/8/3p4/4K3 w - -", 1, "d2"},
        {"white pawn checks the black king", "8/8/3k4/4P3/8/8/8/4K3 b - -", 1, "e5"},
        {"a blocked rook gives none", "4k3/8/8/8/4r3/4N3/8/4K3 w - -", 0, nullptr},
        {"rook and knight", "4k3/8/8/8/4r3/3n4/8/4K3 w - -", 2, nullptr},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        const Checkers c = checkers(side);
        EXPECT_EQ(c.count, r.count);
        if (r.count == 1) {
            EXPECT_EQ(c.square, sq(r.square));
        }
        EXPECT_EQ(c.count > 0, inCheck(side) == 1);
    }
}
