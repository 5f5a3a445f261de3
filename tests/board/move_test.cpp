/*
 * Plays moves on the global position and checks that make and unmake keep its state right: board,
 * counts, material, castling rights, clocks, hash key and undo stack. The usual pattern is to take
 * a snapshot, make moves, compare the running key with one computed from scratch, unmake and
 * compare with the snapshot. The tests go from single edge cases through every root move of varied
 * positions to a tree walk with known leaf counts, and end with pseudo-random games that switch
 * sides between moves. Move lists are found through ply, so ply has to be right whenever a list is
 * read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board_helpers.h"
#include "test_support.h"
#include "tools/tools.h"

namespace {

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Positions whose move lists hold every move type of both colours.
const char* const varied_positions[] = {
    START_FEN,
    KIWIPETE,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
    "4k3/8/8/8/2pPp3/8/8/4K3 b - d3",
    "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq -",
    "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq -",
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The cast comes before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t current_key() {
    return uint64_t(hash_hi) << 32 | hash_lo;
}

}  // namespace

TEST(Make, EdgeCases) {
    struct Row {
        const char* label;
        const char* fen;
        const char* moves;
        // castle is a set of bits: 1 and 2 are Black's king and queen side, 4 and 8 White's. After
        // h1h8 both king-side rights are gone, 15 - 4 - 1 = 10. An ep_square of 0 means none; a
        // double push sets it when an enemy pawn stands beside, so d7d5 next to e5 gives d6.
        int side, castle, ep_square, fifty;
        const char* squares;  // square=letter pairs that must hold afterwards
    };
    const Row rows[] = {
        {"e4 without a capturer beside sets no en-passant square", START_FEN, "e2e4", BLACK, 15, 0,
         0, "e4=P e2=."},
        {"a double push beside an enemy pawn sets it", START_FEN, "e2e4 e7e6 e4e5 d7d5", WHITE, 15,
         sq("d6"), 0, "d5=p e5=P"},
        {"en passant takes the pawn beside", START_FEN, "e2e4 e7e6 e4e5 d7d5 e5d6", BLACK, 15, 0, 0,
         "d6=P d5=. e5=."},
        {"black en passant", START_FEN, "g1f3 d7d5 f3g1 d5d4 e2e4 d4e3", WHITE, 15, 0, 0,
         "e3=p e4=. d4=."},
        {"white castles king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1b1 a8b8 e1g1", BLACK, 1,
         0, 0, "g1=K f1=R h1=. e1=."},
        {"white castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", BLACK, 3, 0, 0,
         "c1=K d1=R a1=. b1=. e1=."},
        {"black castles king side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", WHITE, 12, 0, 0,
         "g8=k f8=r h8=. e8=."},
        {"black castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", WHITE, 12, 0, 0,
         "c8=k d8=r a8=. e8=."},
        {"a rook capture on h8 drops the black king-side right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
         "h1h8", BLACK, 10, 0, 0, "h8=R h1=."},
        {"a king move drops both rights of its side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2",
         BLACK, 3, 0, 1, "e2=K"},
        {"a rook move drops one right", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a8a1", WHITE, 5, 0, 0,
         "a1=r a8=."},
        {"promotion to a knight", "1k6/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", BLACK, 0, 0, 0,
         "e8=N e7=."},
        {"queen promotion taking a rook in the corner", "r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8q",
         BLACK, 0, 0, 0, "a8=Q b7=."},
        {"black promotion", "4k3/8/8/8/8/8/p7/4K3 b - -", "a2a1r", WHITE, 0, 0, 0, "a1=r"},
        {"knight and king moves count towards fifty", "4k3/8/8/8/8/8/4P3/4K1N1 w - -",
         "g1f3 e8d8 f3g5", BLACK, 0, 0, 3, "g5=N"},
        {"a pawn move resets fifty", "4k3/8/8/8/8/8/4P3/4K1N1 w - -", "g1f3 e8d8 e2e3", BLACK, 0, 0,
         0, "e3=P"},
    };
    engine_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(setup(r.fen), 1);
        const PositionSnapshot before = PositionSnapshot::take();
        const std::vector<std::string> moves = words(r.moves);
        for (const std::string& m : moves) ASSERT_TRUE(play(m)) << m;
        EXPECT_EQ(side, r.side);
        EXPECT_EQ(castle, r.castle);
        EXPECT_EQ(ep_square, r.ep_square);
        EXPECT_EQ(fifty, r.fifty);
        EXPECT_EQ(ply, 1 + int(moves.size()));
        // In a pair such as "d5=." sq() reads the first two characters and the letter sits at
        // index 3, with '.' for an empty square.
        for (const std::string& pair : words(r.squares))
            EXPECT_EQ(fen_letters[board[sq(pair.c_str())]], pair[3]) << pair;
        EXPECT_EQ(current_key(), makehashkey());
        EXPECT_TRUE(position_is_consistent());
        for (size_t i = 0; i < moves.size(); ++i) unmove();
        expect_same_position(before, PositionSnapshot::take());
    }
}

TEST(Make, CaptureResetsFiftyAndPromotionCounts) {
    engine_init("4k3/8/8/8/8/5p2/8/4K1N1 w - -");
    ASSERT_TRUE(play("e1d1"));
    ASSERT_TRUE(play("e8d8"));
    EXPECT_EQ(fifty, 2);
    ASSERT_TRUE(play("g1f3"));
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(piece_count[BLACK_PAWN], 0);

    engine_init("1k6/4P3/8/8/8/8/8/4K3 w - -");
    ASSERT_TRUE(play("e7e8n"));
    EXPECT_EQ(piece_count[WHITE_PAWN], 0);
    EXPECT_EQ(piece_count[WHITE_KNIGHT], 1);
    // A knight counts 3, while king and pawn add nothing: after unmove White has just those two
    // and the sum is 0.
    EXPECT_EQ(piece_material[WHITE], 3);
    unmove();
    EXPECT_EQ(piece_count[WHITE_PAWN], 1);
    EXPECT_EQ(piece_count[WHITE_KNIGHT], 0);
    EXPECT_EQ(piece_material[WHITE], 0);
}

TEST(Make, UnmakeRestoresEveryFieldForEveryMove) {
    engine_init();
    for (const char* fen : varied_positions) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(setup(fen), 1);
        const PositionSnapshot before = PositionSnapshot::take();
        // The list comes from setup, which generates the root moves. end_move() goes by ply, so
        // the loop depends on unmove having brought ply back.
        for (const Move* m = first_move(); m != end_move(); ++m) {
            SCOPED_TRACE(move_text(*m));
            const Move copy = *m;
            // Both predictions are taken before domove, since they work from the position in which
            // the move is still to be made.
            const uint64_t predicted = key_after(copy);
            const uint32_t predicted_lo = key_lo_after(copy);
            domove(&copy);
            EXPECT_EQ(current_key(), predicted);
            EXPECT_EQ(uint32_t(current_key()), predicted_lo);
            EXPECT_TRUE(position_is_consistent());
            // The made move is kept in the record that was on top before it, and domove leaves
            // undo_top one further.
            EXPECT_EQ(undo_top - 1, before.undo_top);
            EXPECT_EQ(undo_top[-1].move, move_word(copy));
            unmove();
            expect_same_position(before, PositionSnapshot::take());
        }
    }
}

namespace {

struct WalkResult {
    int64_t leaves = 0;
    int64_t faults = 0;
};

// Every pseudo-legal move is made, checked against the state from scratch and the key foretold
// before it, and taken back.
void walk(int depth, WalkResult& r) {
    // Only legal moves lead deeper, so the count at depth 0 is the usual perft number, such as
    // 197281 for the start position at depth 4.
    if (depth == 0) {
        ++r.leaves;
        return;
    }
    // The old bit is cleared first, as an OR alone could not turn a stale one off.
    undo_top->node_flags = (undo_top->node_flags & ~IN_CHECK) | uint32_t(inCheck(side));
    gen();
    // Deeper calls fill the lists of later plies, which begin where this one ends, so this end
    // pointer stays good through the recursion.
    const Move* end = end_move();
    for (const Move* m = first_move(); m != end; ++m) {
        const Move copy = *m;
        const int mover = side;
        const uint64_t key_before = current_key();
        const uint64_t predicted = key_after(copy);
        const uint32_t predicted_lo = key_lo_after(copy);
        domove(&copy);
        // This runs before the legality test, so faults are also counted for moves that leave the
        // mover's king attacked; those are made and unmade but not followed.
        if (!position_is_consistent() || current_key() != predicted ||
            uint32_t(current_key()) != predicted_lo)
            ++r.faults;
        if (!attacked(mover, king_square[mover])) walk(depth - 1, r);
        unmove();
        if (!position_is_consistent() || current_key() != key_before) ++r.faults;
    }
}

}  // namespace

TEST(Make, KeyMatchesScratchAlongATreeWalk) {
    struct Row {
        const char* fen;
        int depth;
        int64_t leaves;
        int chess960 = 0;
    };
    const Row rows[] = {
        {START_FEN, 4, 197281},
        {"nrbnk1qb/4p1pp/3p1r2/ppp2p2/PPPPBBP1/6Q1/4PP1P/NR1NKR2 w FBb - 0 10", 3, 94703, 1},
        {"3k4/8/8/8/8/8/8/rRK4R w HB - 0 1", 4, 57925, 1},
        {KIWIPETE, 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    };
    engine_init();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fen);
        // The mode has to be set before setup, which accepts inner-rook letters such as F and B
        // just in Chess960. Each row sets it, so none inherits the mode of the one before.
        set_chess960(row.chess960);
        ASSERT_EQ(setup(row.fen), 1);
        WalkResult r;
        walk(row.depth, r);
        EXPECT_EQ(r.faults, 0);
        EXPECT_EQ(r.leaves, row.leaves);
    }
}

TEST(NullMove, PushAndPopRestoreTheKey) {
    engine_init();
    for (const char* fen : {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6", KIWIPETE}) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(setup(fen), 1);
        // A count other than 0 shows that the old value really comes back. The first position also
        // has an en-passant square, d6, to restore.
        fifty = 9;
        const PositionSnapshot before = PositionSnapshot::take();
        make_null_move();
        EXPECT_EQ(current_key(), makehashkey());
        EXPECT_EQ(undo_top[-1].move, 0u);
        unmake_null_move();
        expect_same_position(before, PositionSnapshot::take());
    }
}

TEST(Make, UnknownMoveTypeIsReported) {
    engine_init();
    const uint32_t lo = hash_lo, hi = hash_hi;
    const Move bad = word_move(make_word(9, sq("e2"), sq("e4"), WHITE_PAWN));
    testing::internal::CaptureStdout();
    domove(&bad);
    const std::string made = testing::internal::GetCapturedStdout();
    EXPECT_EQ(made.rfind("\ndomove()-ing: ", 0), 0u) << made;
    EXPECT_EQ(made.back(), '\n');
    // The turn passes in spite of the unknown type: the key is inverted for the other side and ply
    // rises, while the rights stay. That lets unmove take the step back like any other.
    EXPECT_EQ(hash_lo, ~lo);
    EXPECT_EQ(hash_hi, ~hi);
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(ply, 2);
    EXPECT_EQ(castle, 15);
    testing::internal::CaptureStdout();
    unmove();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("\nunmove()-ing: ", 0), 0u);
    EXPECT_EQ(hash_lo, lo);
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(plies_played(), 0);
}

namespace {

// Makes a legal move of the side to move, picked by the walk's number, and returns its word;
// 0 when there is none.
uint32_t play_picked_move(uint32_t& walk) {
    refresh_root();
    const int moves = list_size();
    for (int tried = 0; tried < moves; ++tried) {
        // A linear congruential step modulo 2^32. The index comes from the upper half, because the
        // low bits of such a generator repeat quickly. A walk of 1 becomes 1103527590, whose upper
        // half is 16838; in a list of 20 moves that picks index 18.
        walk = walk * 1103515245u + 12345u;
        const Move m = first_move()[(walk >> 16) % uint32_t(moves)];
        const int mover = side;
        domove(&m);
        // The list is pseudo-legal, so a move that leaves the mover's king attacked is taken back
        // and another number drawn. side has already changed here, hence the saved mover.
        if (!attacked(mover, king_square[mover])) return move_word(m);
        unmove();
    }
    return 0;
}

}  // namespace

// A front end may switch sides between any two moves. Walk games that switch after every move
// (whenever the side to move is not in check), then take everything back, and replay it.
TEST(Make, SideSwitchAfterEveryMoveTakesBackAndReplays) {
    constexpr int GAME_PLIES = 80;
    for (const char* fen : {START_FEN, KIWIPETE, "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
                            "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq -"}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(fen) + " walk " + std::to_string(seed));
            engine_init(fen);
            const PositionSnapshot start = PositionSnapshot::take();
            const int64_t start_moves = perft(1);
            uint32_t walk = seed;
            std::vector<uint32_t> played;
            PositionSnapshot last_move{};
            for (int i = 0; i < GAME_PLIES; ++i) {
                const uint32_t w = play_picked_move(walk);
                if (w == 0) break;
                played.push_back(w);
                ASSERT_TRUE(position_is_consistent());
                // Makes the position reached the new root, so a long game does not climb through
                // the per-ply lists. plies_played() still counts the whole game, as the check
                // after the loop shows.
                ply = 1;
                // Taken before the side switch, because the replay below ends right after the last
                // move.
                last_move = PositionSnapshot::take();
                if (inCheck(side)) continue;
                // The turn is not passed while in check, as the other side could then take the
                // king. The switch also gives up the en-passant right.
                give_move_to(side ^ 1);
                ASSERT_TRUE(position_is_consistent());
                ASSERT_EQ(ep_square, 0);
            }
            ASSERT_EQ(plies_played(), int(played.size()));
            for (size_t i = 0; i < played.size(); ++i) {
                unmove();
                // unmove lowers ply, which would otherwise sink below the root after the first
                // step.
                ply = 1;
                ASSERT_TRUE(position_is_consistent()) << "after taking back " << i + 1;
            }
            expect_same_position(start, PositionSnapshot::take());
            for (size_t i = 0; i < played.size(); ++i) {
                // redo_move gets nothing but the move word, though a switch may have come before
                // that move; it has to bring the right side to move by itself.
                redo_move(played[i]);
                ASSERT_TRUE(position_is_consistent()) << "after replaying " << i + 1;
            }
            ply = 1;
            expect_same_position(last_move, PositionSnapshot::take());
            for (size_t i = 0; i < played.size(); ++i) unmove();
            ply = 1;
            EXPECT_EQ(perft(1), start_moves);
        }
    }
}
