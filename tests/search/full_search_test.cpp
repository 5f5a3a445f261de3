/*
 * Runs full_search on small positions and checks its score, the principal variation, the hash
 * entry it leaves and the state of the board afterwards. The search works on global state: the
 * tests set up a position, adjust ply, fifty or the killers where needed, usually call mark_check,
 * and then search. The root is ply 1, and a mate scores 10001 less the ply at which the mated side
 * is to move. The last two tests leave the search aside and compare its quick legality tests with
 * a plain look at whether the mover's king is attacked.
 */
#include "search_fixture.h"

namespace {

// Iterative deepening over the principal search of the root, as far as `depth`.
int search_root(int depth) {
    int score = 0;
    // Each pass builds on what the shallower ones left in the tables. Once abort_flag is set no
    // deeper pass starts, and the score returned is that of the interrupted one, so callers that
    // abort must not rely on it.
    for (int d = 1; d <= depth && !abort_flag; ++d) {
        mark_check();
        score = full_search(d, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK);
    }
    return score;
}

// Lists of deeper plies start where the root's would, as if the path above had been searched.
void at_ply(int p) {
    ply = p;
    list_start[p] = list_start[1];
}

}  // namespace

TEST(PrincipalSearch, MatedAtPlyFiveScoresAndStoresTheDistance) {
    search_init(START_FEN);
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) play(m);
    ASSERT_EQ(ply, 5);
    // Four moves from ply 1 lead to ply 5, and being mated there scores 5 - 10001 = -9996.
    EXPECT_EQ(full_search(3, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK), -9996);
    HashEntry* e = find_entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entry_bound(*e), EXACT);
    // The stored depth is 63 less the ply of the mate, 63 - 5 = 58, not the 3 that was searched: a
    // mate holds at whatever depth it is asked for.
    EXPECT_EQ(entry_depth(*e), 58);
    // The table keeps a mate score relative to the node, so the ply is taken out again: -9996 - 5
    // = -10001. A probe at another ply adds its own.
    EXPECT_EQ(e->score, -10001);
    EXPECT_EQ(e->move, 0u);
}

TEST(PrincipalSearch, StalemateScoresZeroAndStoresNothing) {
    search_init("7k/5Q2/6K1/8/8/8/8/8 b - -");
    mark_check();
    EXPECT_EQ(full_search(3, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK), 0);
    EXPECT_EQ(find_entry(), nullptr);
}

TEST(PrincipalSearch, FiftyMoveRuleAtTheNode) {
    const struct {
        const char* name;
        const char* fen;
        int fifty_now, score;
    } rows[] = {
        // Taking the checking rook resets the counter, so only the rule at the node draws.
        {"in check with evasions at 100: draw", "4k3/8/8/8/8/8/4r3/3QK3 w - -", 100, 0},
        {"checkmated at 100: the mate counts", "6k1/8/8/8/8/7p/6q1/7K w - -", 100, 1 - 10001},
        {"in check with evasions at 99: searched", "4k3/8/8/8/8/8/8/r3K3 w - -", 99, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        ASSERT_TRUE(inCheck(side)) << "every row is a position in check";
        // Set after search_init because the positions carry no half-move counter of their own.
        fifty = r.fifty_now;
        mark_check();
        int score = full_search(2, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK);
        // In this table -1 is not an expected score but marks the row whose value is left open.
        if (r.score == -1) {
            EXPECT_GT(nodes, 3);  // the evasions were searched, whatever they score
        } else {
            EXPECT_EQ(score, r.score);
        }
    }
}

TEST(PrincipalSearch, BeyondPlySixtyOneReturnsBeta) {
    search_init(START_FEN);
    ply = 62;
    EXPECT_EQ(full_search(3, -5, 7, PV_NODE, NULL_OK), 7);
    EXPECT_EQ(squies(-5, 7), 7);
    // Nothing was played to reach ply 62, so nothing takes it back either; the root ply has to be
    // restored by hand for what runs next.
    ply = 1;
}

TEST(PrincipalSearch, FindsMates) {
    const struct {
        const char* name;
        const char* fen;
        // A mate in 2 is three plies, so the mated side is to move at ply 4 and the score is 10001
        // - 4 = 9997. Mate in 3 ends at ply 6 with 9995, and mate in 1 at ply 2 with 9999.
        int depth, score;
    } rows[] = {
        {"back rank, white, mate in 2", "2r3k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - -", 4, 9997},
        {"back rank, black, mate in 2", "3r2k1/3r1ppp/8/8/8/8/5PPP/2R3K1 b - -", 4, 9997},
        {"king and rook, mate in 2", "k7/8/2K5/8/8/8/8/7R w - -", 4, 9997},
        {"three rooks, white, mate in 3", "1rr3k1/5ppp/8/8/8/3R4/3R1PPP/3R2K1 w - -", 6, 9995},
        {"three rooks, black, mate in 3", "3r2k1/3r1ppp/3r4/8/8/8/5PPP/1RR3K1 b - -", 6, 9995},
        {"mate in 1", "6k1/5ppp/8/8/8/8/5PPP/4R1K1 w - -", 3, 9999},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        PositionSnapshot before = snapshot();
        EXPECT_EQ(search_root(r.depth), r.score);
        EXPECT_TRUE(snapshot() == before);
        EXPECT_TRUE(position_is_consistent());
    }
}

TEST(PrincipalSearch, RestoresThePositionAlsoWhenAborted) {
    const char* fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "4k3/8/8/8/8/8/3r4/4K3 w - -",
    };
    for (const char* fen : fens) {
        for (int aborted = 0; aborted <= 1; ++aborted) {
            SCOPED_TRACE(std::string(fen) + (aborted ? " aborted" : ""));
            search_init(fen);
            play_game({});
            PositionSnapshot before = snapshot();
            if (aborted) {
                // Delays the first look at the clock, so that the abort falls inside the tree
                // while moves are still on the board. That is the case where a missing unmove
                // would leave the position changed.
                next_poll = 200;
                time_limit = -1;  // the clock is already past it
            }
            search_root(6);
            EXPECT_EQ(abort_flag, aborted);
            EXPECT_TRUE(snapshot() == before);
            EXPECT_TRUE(position_is_consistent());
            // Compares the key that was updated move by move with one computed afresh from the
            // board. The cast must come before the shift, or the high half would be lost in 32
            // bits.
            EXPECT_EQ(makehashkey(), uint64_t(hash_hi) << 32 | hash_lo);
        }
    }
}

TEST(PrincipalSearch, RepetitionNearTheRootNeedsTwoEarlierOccurrences) {
    // Every Black move but the knight's step back into a position of the game allows Qd8 mate.
    const struct {
        const char* name;
        // node_ply is where Black is to move, so the knight's step back creates the position one
        // ply later. One earlier occurrence is enough for a draw from new ply 5 on; nearer the
        // root it takes two.
        int cycles, node_ply, drawn;
    } rows[] = {
        {"new ply 2, once before", 1, 1, 0},
        {"new ply 4, once before", 1, 3, 0},
        {"new ply 5, once before", 1, 4, 1},
        {"new ply 2, twice before", 2, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init("k7/8/1K6/8/8/8/8/3Q3n w - -");
        // Whole cycles come first, each of which returns to the starting position. The three moves
        // after the loop leave the knight on g3, so that g3h1 would complete another cycle: with
        // cycles at 2 the position has then stood on the board twice before.
        for (int c = 1; c < r.cycles; ++c) play_game({"d1d2", "h1g3", "d2d1", "g3h1"});
        play_game({"d1d2", "h1g3", "d2d1"});
        at_ply(r.node_ply);
        mark_check();
        // Kb8 first, which Qd8 mates, then the knight's step back.
        killer1[r.node_ply] = make_word(KING_QUIET, 64, 65, BLACK_KING);
        // Squares are numbered 64 + 16 * row + column, with row 0 as the eighth rank: g3 is 64 +
        // 80 + 6 = 150 and h1 is 64 + 112 + 7 = 183, the square_of(7, 7) expected in the line
        // below.
        killer2[r.node_ply] = make_word(QUIET, 150, 183, BLACK_KNIGHT);
        int score = full_search(2, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK);
        if (r.drawn) {
            EXPECT_EQ(score, 0);
            // The draw is the whole line: nothing of a sibling's line hangs below it.
            EXPECT_EQ(pv_length[r.node_ply], r.node_ply + 1);
            EXPECT_EQ(word_to(pv[r.node_ply][r.node_ply]), square_of(7, 7));
        } else {
            // Without the draw the knight's move is searched like the others and also runs into
            // Qd8, so Black is mated whatever it plays.
            EXPECT_LT(score, -MATE_BOUND);
        }
        ply = 1;
    }
}

TEST(PrincipalSearch, MoveReachingFiftyWithoutCheckIsADraw) {
    // Every quiet move of the queen side reaches 100 half-moves; only a check is searched on.
    const struct {
        const char* name;
        const char* fen;
        int score;
    } rows[] = {
        {"no mate available: every move draws", "8/8/8/3k4/8/8/8/Q3K3 w - -", 0},
        {"a mating check is searched and mates", "6k1/5ppp/8/8/8/8/8/3QK3 w - -", 9999},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        // One quiet move brings the counter to 100. In the first row that makes even an extra
        // queen worth 0, while in the second the mating check is still searched and scores 10001 -
        // 2.
        fifty = 99;
        mark_check();
        EXPECT_EQ(full_search(3, -INF_SCORE, INF_SCORE, PV_NODE, NULL_OK), r.score);
    }
}

TEST(PrincipalSearch, NullMoveCutoffReturnsBetaAndStoresNoMove) {
    const struct {
        const char* name;
        int depth, beta, cut;
    } rows[] = {
        {"depth 3: quiescence test, confirmed by one ply", 3, -1000, 1},
        {"depth 4: reduced search", 4, -1000, 1},
        {"beta out of reach: no cut", 3, 9000, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -");
        mark_check();
        // The window is a single point wide, just below beta. White is so far ahead that passing
        // still beats -1000, whereas 9000 cannot be reached and the null move fails.
        int score = full_search(r.depth, r.beta - 1, r.beta, CUT_NODE, NULL_OK);
        EXPECT_EQ(search_stats.cut_null, r.cut);
        HashEntry* e = find_entry();
        ASSERT_NE(e, nullptr);
        // The flag records that a null move was tried, whether or not it cut, so it is expected in
        // all three rows.
        EXPECT_NE(entry_flags(*e) & NULL_TRIED, 0u);
        if (r.cut) {
            EXPECT_EQ(score, r.beta);
            EXPECT_EQ(entry_bound(*e), LOWER_BOUND);
            // The cutoff came from passing, so there is no move to store for this node.
            EXPECT_EQ(e->move, 0u);
            EXPECT_EQ(entry_depth(*e), r.depth);
        }
        // Without the permission no null move is tried.
        search_init("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -");
        // The position was set up again so that cut_null starts from zero; otherwise the cut of
        // the first search would still be counted.
        mark_check();
        full_search(r.depth, r.beta - 1, r.beta, CUT_NODE, 0);
        EXPECT_EQ(search_stats.cut_null, 0);
    }
}

TEST(PrincipalSearch, PrincipalVariationStartsWithTheWinningMove) {
    const struct {
        const char* name;
        const char* fen;
        int from, to;
    } cases[] = {
        {"hanging queen", "4k3/8/8/3q4/8/2N5/8/4K3 w - -", square_of(5, 2), square_of(3, 3)},
        {"fork of king and rook", "r3k3/8/8/1N6/8/8/8/4K3 w - -", square_of(3, 1), square_of(1, 2)},
        {"black forks king and rook", "4k3/8/8/8/3n4/8/8/R3K3 b - -", square_of(4, 3),
         square_of(6, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search_init(c.fen);
        search_root(5);
        Move m = word_move(pv[1][1]);
        EXPECT_EQ(m.from, c.from);
        EXPECT_EQ(m.to, c.to);
        // pv_length holds the index after the last move, and the root line starts at index 1, so 2
        // means at least one move.
        EXPECT_GE(pv_length[1], 2);
    }
}

TEST(PrincipalSearch, LazyLegalityTest) {
    const struct {
        const char* name;
        const char* fen;
        const char* move;
        // En passant needs care because two pawns leave the rank at once: after b5c6 both b5 and
        // c5 are empty and the rook on h5 reaches the king on a5. In the next row the pawn taken
        // on c5 was the one blocking the bishop's diagonal from e7 to a3.
        int safe;
    } rows[] = {
        {"pinned bishop leaves the line", "4k3/8/8/8/8/2b5/3B4/4K3 w - -", "d2e3", 0},
        {"pinned bishop takes the pinner", "4k3/8/8/8/8/2b5/3B4/4K3 w - -", "d2c3", 1},
        {"pinned rook moves along the file", "4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2e5", 1},
        {"pinned rook leaves the file", "4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2a2", 0},
        {"own piece shields the line", "4r2k/8/8/8/4N3/8/4R3/4K3 w - -", "e2a2", 1},
        {"king steps into the rook's file", "4k3/8/8/8/8/3r4/8/4K3 w - -", "e1d1", 0},
        {"king steps aside", "4k3/8/8/8/8/3r4/8/4K3 w - -", "e1f1", 1},
        {"knight off every line", "4k3/8/8/8/8/8/8/1N2K3 w - -", "b1c3", 1},
        {"en passant opens the rank", "7k/8/8/KPp4r/8/8/8/8 w - c6", "b5c6", 0},
        {"en passant opens a diagonal through the taken pawn", "7k/4b3/8/1Pp5/8/K7/8/8 w - c6",
         "b5c6", 0},
        {"en passant that exposes nothing", "7k/8/8/1Pp5/8/K7/8/8 w - c6", "b5c6", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        Move m = play(r.move);
        EXPECT_EQ(move_leaves_king_safe(m), r.safe);
        // After the move side is the opponent, so side ^ 1 is the mover, whose king must not stand
        // attacked.
        EXPECT_EQ(move_leaves_king_safe(m), !inCheck(side ^ 1));
    }
}

// In check, the test before the move and the line test after it must keep exactly the moves
// after which the king stands unattacked.
TEST(PrincipalSearch, EvasionTestAgreesWithTheFullTest) {
    const struct {
        const char* name;
        const char* fen;
    } rows[] = {
        {"rook: block, take or step aside", "4k3/8/8/8/4r3/8/3B4/R3K2R w KQ -"},
        {"bishop, a knight to block it", "4k3/8/8/8/1b6/8/8/RN2K3 w Q -"},
        {"knight: take it or move the king", "4k3/8/8/8/8/3n4/2B5/R3K3 w Q -"},
        {"pawn", "4k3/8/8/8/8/8/3p4/R1B1K3 w Q -"},
        {"queen next to the king", "4k3/8/8/8/8/2N5/4q3/4K3 w - -"},
        {"double check: only the king", "4k3/8/8/8/4r3/3n4/2B5/4K3 w - -"},
        {"a pinned bishop cannot block", "4r1k1/8/8/b7/8/8/3B4/4K3 w - -"},
        {"the checker taken from behind it", "4R3/7k/8/8/4r3/8/8/4K3 w - -"},
        {"a square behind the checker blocks nothing", "4k3/8/R7/8/4r3/8/8/4K3 w - -"},
        {"en passant takes the checking pawn", "8/8/8/5k2/4Pp2/8/8/K7 b - e3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        const int mover = side;
        // The checkers are found once, before any move is made, and serve for the whole list;
        // computed after a move they would describe a different position.
        const Checkers c = checkers(mover);
        ASSERT_GT(c.count, 0) << "every row is a position in check";
        mark_check();
        gen();
        int answers = 0;
        for (Move* m = list_start[ply]; m != list_start[ply + 1]; ++m) {
            SCOPED_TRACE(testing::Message() << "from " << int(m->from) << " to " << int(m->to));
            const Move copy = *m;
            const int before = move_answers_check(copy, c);
            domove(&copy);
            const int legal = !inCheck(mover);
            // Neither half is enough alone. In the row with the pinned bishop, d2e3 blocks the
            // rook and passes the first test, but it opens the diagonal from a5 and must fail the
            // second. The second is asked only about moves that passed the first.
            EXPECT_EQ(before && move_leaves_king_safe(copy), legal);
            answers += legal;
            unmove();
        }
        // Guards against an empty comparison: a row in which no move was legal would agree without
        // proving that a good evasion is kept.
        EXPECT_GT(answers, 0);
    }
}
