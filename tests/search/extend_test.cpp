/*
 * Pins the rules that decide how deep a move is searched: futility margins, extensions, pruning,
 * reductions, and the repeated search of a move that beat alpha. The extension and pruning tests
 * set up a position, make the move on the board and only then call decide_move_depth, so the side
 * to move is already the opponent. Its answer and the counters in search_stats are checked
 * together, which works only if each such row starts with the counters at zero. The re-search
 * tests drive research_needed on plain structs, without setting up a position.
 */
#include "eval/eval.h"
#include "search_fixture.h"

namespace {

// The arguments are not in the order of the struct: best comes before node_type here and after it
// in NodeState. Both are integers, so a swap would compile silently.
NodeState node(int depth, int alpha, int beta, int best, int node_type) {
    return NodeState{depth, alpha, beta, node_type, best, 0, 0, 0};
}

}  // namespace

TEST(DepthRules, FutilityMargins) {
    const struct {
        const char* name;
        const char* fen;
        // The margin is what futility_base_for adds to the material balance. At depth 2 it follows
        // the opponent's heaviest piece, from 650 with pawns only to 1525 with a queen; at depth 1
        // it stays 550 even against the queen.
        int depth, margin;
    } rows[] = {
        {"opponent holds a queen, depth 2", "3qk3/pp6/8/8/8/8/PP6/4K3 w - -", 2, 1525},
        {"opponent holds a queen, depth 3", "3qk3/pp6/8/8/8/8/PP6/4K3 w - -", 3, 1525},
        {"opponent's best is a rook", "3rk3/pp6/8/8/8/8/PP6/4K3 w - -", 2, 1050},
        {"opponent's best is a knight", "3nk3/pp6/8/8/8/8/PP6/4K3 w - -", 2, 875},
        {"opponent has only pawns", "4k3/pp6/8/8/8/8/PP6/4K3 w - -", 2, 650},
        {"depth 1: the bare margin", "3qk3/pp6/8/8/8/8/PP6/4K3 w - -", 1, 550},
        {"black to move against a queen", "4k3/pp6/8/8/8/8/PP6/3QK3 b - -", 2, 1525},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        // Starts at 1 so that the assertion below proves material() cleared it; a recognised
        // ending would get no margin and make the row meaningless.
        int final_flag = 1;
        int m = material(&final_flag);
        ASSERT_EQ(final_flag, 0);
        // material() counts from White's side and the futility base from the mover's, hence the
        // changed sign when Black is to move.
        EXPECT_EQ(futility_base_for(r.depth) - (side == WHITE ? m : -m), r.margin);
    }
}

TEST(DepthRules, FutilityBaseOfARecognisedEndingIsItsValue) {
    search_init("4k3/8/8/8/8/8/8/4KB2 w - -");
    int final_flag = 1;
    int m = material(&final_flag);
    ASSERT_EQ(final_flag, 1);
    // No margin is added here although the depth is 2, because the value of a recognised ending is
    // taken as it is. White is to move, so the sign needs no turning.
    EXPECT_EQ(futility_base_for(2), m);
}

TEST(DepthRules, PawnExtension) {
    const struct {
        const char* name;
        const char* fen;
        const char* move;
        int extends;
    } rows[] = {
        {"white pawn to its seventh", "4k3/8/P7/8/8/8/8/4K3 w - -", "a6a7", 1},
        {"white pawn to its seventh against a queen", "3qk3/8/P7/8/8/8/8/4K3 w - -", "a6a7", 1},
        {"free white pawn to its sixth, few pieces left", "4k3/8/8/P7/8/8/8/4K3 w - -", "a5a6", 1},
        {"enemy pawn diagonally ahead", "4k3/1p6/8/P7/8/8/8/4K3 w - -", "a5a6", 0},
        {"enemy pawn straight ahead", "4k3/1p6/8/1P6/8/8/8/4K3 w - -", "b5b6", 0},
        {"opponent still holds a queen's weight", "3qk3/8/8/P7/8/8/8/4K3 w - -", "a5a6", 0},
        {"black pawn to its seventh", "4k3/8/8/8/8/p7/8/4K3 b - -", "a3a2", 1},
        {"free black pawn to its sixth", "4k3/8/8/8/p7/8/8/4K3 b - -", "a4a3", 1},
        {"a promotion is no pawn move", "8/P6k/8/8/8/8/8/4K3 w - -", "a7a8q", 0},
        {"pawn to its fifth", "4k3/8/8/8/P7/8/8/4K3 w - -", "a4a5", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        Move m = play(r.move);
        EXPECT_EQ(pawn_extends(m), r.extends);
        MoveDepth d = decide_move_depth(node(5, 0, 1, 0, CUT_NODE), m, 5, 0);
        EXPECT_EQ(d.extension, r.extends);
        // pawn_extends has already been asked once above, yet the counter must read 1 and not 2:
        // the extension is counted only where decide_move_depth grants it.
        EXPECT_EQ(search_stats.ext_pawn, r.extends);
    }
}

TEST(DepthRules, RecaptureExtension) {
    const struct {
        const char* name;
        const char* fen;
        const char* capture;
        const char* recapture;
        int node_type, extends;
    } rows[] = {
        {"bishop takes the knight that took a bishop", "4k3/8/5n2/8/4B3/8/2B5/4K3 b - -", "f6e4",
         "c2e4", PV_NODE, 1},
        {"knight takes the pawn that took a knight", "4k3/8/8/3p4/4N3/8/5N2/4K3 b - -", "d5e4",
         "f2e4", PV_NODE, 0},
        {"only at a principal-variation node", "4k3/8/5n2/8/4B3/8/2B5/4K3 b - -", "f6e4", "c2e4",
         CUT_NODE, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        // The first capture has to be played on the board as well, because decide_move_depth is
        // handed only the second move and must find what was taken before it in the game's own
        // record. Knight for bishop extends, while a pawn taken for a knight does not.
        play(r.capture);
        Move m = play(r.recapture);
        MoveDepth d = decide_move_depth(node(5, 0, 100, 0, r.node_type), m, 5, 0);
        EXPECT_EQ(d.extension, r.extends);
        EXPECT_EQ(search_stats.ext_recapture, r.extends);
    }
}

TEST(DepthRules, FutilityPruningAndReductions) {
    constexpr const char* QUEEN = "4k3/8/8/8/8/8/8/3QK3 w - -";
    const struct {
        const char* name;
        const char* fen;
        const char* move;
        int depth, alpha, best, node_type, stage;
        // A pruned row also expects reduction 1, since the marker and the reduction are set
        // together with the pruning. The counter names the one statistic that must have risen;
        // nullptr means that none is looked at.
        int extension, reduction, pruned;
        int64_t SearchStats::*counter;
    } rows[] = {
        {"quiet move at the frontier, base below alpha", QUEEN, "d1d2", 1, 500, 0, CUT_NODE, 5, 0,
         1, 1, &SearchStats::cut_futility},
        {"the node's first move is never pruned", QUEEN, "d1d2", 1, 500, -INF_SCORE, CUT_NODE, 5, 0,
         0, 0, nullptr},
        {"frontier node that has only a mate so far", QUEEN, "d1d2", 1, 500, -9990, CUT_NODE, 6, 0,
         0, 0, nullptr},
        {"depth 2: extended futility once any move is tried", QUEEN, "d1d2", 2, 2000, -9990,
         CUT_NODE, 6, 0, 1, 1, &SearchStats::cut_xfutility},
        {"depth 3: razoring", QUEEN, "d1d2", 3, 2000, 0, CUT_NODE, 6, 0, 1, 1,
         &SearchStats::cut_razor},
        {"base above alpha: searched", QUEEN, "d1d2", 1, -100, 0, CUT_NODE, 6, 0, 0, 0, nullptr},
        {"stored moves are never pruned", QUEEN, "d1d2", 1, 500, 0, CUT_NODE, 3, 0, 0, 0, nullptr},
        {"queen lands next to the king's field", QUEEN, "d1d6", 1, 500, 0, CUT_NODE, 6, 0, 0, 0,
         nullptr},
        {"a checking move is extended instead", QUEEN, "d1d7", 1, 500, 0, CUT_NODE, 6, 1, 0, 0,
         &SearchStats::ext_check},
        {"pawns against a bare king are never pruned", "4k3/8/8/8/8/8/P7/3QK3 w - -", "d1d2", 1,
         500, 0, CUT_NODE, 6, 0, 0, 0, nullptr},
        {"late quiet move of a deep null-window node is reduced", QUEEN, "d1d2", 4, 0, 0, CUT_NODE,
         9, 0, 1, 0, &SearchStats::red_history},
        {"principal-variation nodes are not reduced", QUEEN, "d1d2", 4, 0, 0, PV_NODE, 9, 0, 0, 0,
         nullptr},
        {"the first three moves after the good ones are not reduced", QUEEN, "d1d2", 4, 0, 0,
         CUT_NODE, 8, 0, 0, 0, nullptr},
        {"a lone rook is not reduced", "4k3/8/8/8/8/8/8/3RK3 w - -", "d1d2", 4, 0, 0, CUT_NODE, 9,
         0, 0, 0, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        Move m = play(r.move);
        // The window is always one point wide, even in the row for a principal-variation node, so
        // that row shows that the node type and not the window width prevents the reduction.
        NodeState n = node(r.depth, r.alpha, r.alpha + 1, r.best, r.node_type);
        // With the base fixed at 0, alpha alone decides whether futility applies: 500 lies above
        // the base and the quiet move is pruned, -100 lies below it and the move is searched.
        n.futility_base = 0;
        // The move is already made, so side is the opponent and inCheck(side) tells whether the
        // move gives check.
        MoveDepth d = decide_move_depth(n, m, r.stage, inCheck(side));
        EXPECT_EQ(d.extension, r.extension);
        EXPECT_EQ(d.reduction, r.reduction);
        EXPECT_EQ(d.marker, r.reduction);
        EXPECT_EQ(d.pruned, r.pruned);
        if (r.pruned) {
            // A pruned move reports the futility base as its score, which is the 0 set above.
            EXPECT_EQ(d.score, 0);
        }
        if (r.counter) {
            EXPECT_EQ(search_stats.*r.counter, 1);
        }
    }
}

TEST(DepthRules, ReSearchLadder) {
    const struct {
        const char* name;
        MoveDepth before;
        int mate_threat, single_reply;
        int again;
        MoveDepth after;
        // In a MoveDepth the first three values are extension, reduction and marker. When a mate
        // threat and a single reply are both present, only the single reply is counted and the
        // extension is still one ply.
        int re_search, ext_mate_threat, ext_single_reply;
    } rows[] = {
        {"reduced: again at full depth", {0, 1, 1, 0, 0}, 0, 0, 1, {0, 0, 1, 0, 0}, 0, 0, 0},
        {"marked: again one ply deeper", {0, 0, 1, 0, 0}, 0, 0, 1, {1, 0, 0, 0, 0}, 1, 0, 0},
        {"mate threat: extended lazily", {0, 0, 0, 0, 0}, 1, 0, 1, {1, 0, 0, 0, 0}, 0, 1, 0},
        {"single reply: extended lazily", {0, 0, 0, 0, 0}, 1, 1, 1, {1, 0, 0, 0, 0}, 0, 0, 1},
        {"already extended: the score stands", {1, 0, 0, 0, 0}, 1, 1, 0, {1, 0, 0, 0, 0}, 0, 0, 0},
        {"plain move: the score stands", {0, 0, 0, 0, 0}, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // No position is set up in this test, so the counters must be cleared by hand or they
        // would add up from row to row.
        reset_search_stats();
        NodeState n = node(5, 0, 1, 0, CUT_NODE);
        n.mate_threat = r.mate_threat;
        n.single_reply = r.single_reply;
        MoveDepth d = r.before;
        EXPECT_EQ(research_needed(d, n), r.again);
        EXPECT_EQ(d.extension, r.after.extension);
        EXPECT_EQ(d.reduction, r.after.reduction);
        EXPECT_EQ(d.marker, r.after.marker);
        EXPECT_EQ(search_stats.re_search, r.re_search);
        EXPECT_EQ(search_stats.ext_mate_threat, r.ext_mate_threat);
        EXPECT_EQ(search_stats.ext_single_reply, r.ext_single_reply);
    }
}

TEST(DepthRules, ReducedMoveThatKeepsBeatingAlphaIsSearchedThreeTimes) {
    reset_search_stats();
    NodeState n = node(6, 0, 1, 0, CUT_NODE);
    MoveDepth d{0, 1, 1, 0, 0};
    int child_depths[3];
    int searches = 0;
    do {
        // The depths are 6 + 0 - 1 - 1 = 4, then 5 once the reduction is gone, then 6 with the
        // extension. The count is tested first, so the loop ends without a third call to
        // research_needed; that call is made below and must return 0.
        child_depths[searches++] = n.depth + d.extension - d.reduction - 1;
    } while (searches < 3 && research_needed(d, n));
    EXPECT_EQ(searches, 3);
    EXPECT_EQ(child_depths[0], n.depth - 2);
    EXPECT_EQ(child_depths[1], n.depth - 1);
    EXPECT_EQ(child_depths[2], n.depth);
    EXPECT_EQ(research_needed(d, n), 0);
    // Only the step to one ply deeper counts as a re-search; the return from the reduced to the
    // full depth does not.
    EXPECT_EQ(search_stats.re_search, 1);
}
