/*
 * Pins down when the quiescence search squies stands pat, skips a capture or searches it. Each
 * test sets up a position with search_init, takes the static evaluation over the full window as
 * the stand-pat score, and compares the result with it or places alpha and beta around it.
 */
#include "eval/eval.h"
#include "search_fixture.h"

namespace {

int stand_pat() {
    return evaluate(-INF_SCORE, INF_SCORE);
}

}  // namespace

TEST(Quiescence, StandPatAtBetaReturnsWithoutGenerating) {
    search_init("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    const int e = stand_pat();
    // A made-up end that serves as a marker: generating moves would overwrite it.
    Move* end_before = list_start[ply + 1] = list_start[ply] + 7;
    EXPECT_EQ(squies(e - 10, e), e);
    EXPECT_EQ(list_start[ply + 1], end_before);
}

TEST(Quiescence, CheckmatedSideStillStandsPat) {
    search_init(START_FEN);
    // Fool's mate: White is in check with no legal move, yet the result is the static score and
    // not a mate score.
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) play(m);
    ASSERT_TRUE(inCheck(side));
    const int e = stand_pat();
    EXPECT_EQ(squies(-INF_SCORE, INF_SCORE), e);
}

TEST(Quiescence, DeltaPruning) {
    const struct {
        const char* name;
        const char* fen;
        // The rows fit a pawn gain of 100 plus a margin of 350: at 450 above stand pat the capture
        // only equals alpha and is skipped, at 449 it is searched.
        int alpha_above_stand_pat;
        int skipped;
    } rows[] = {
        {"pawn capture that cannot reach alpha", "4k3/8/8/3p4/4P3/8/8/4K3 w - -", 450, 1},
        {"pawn capture that can", "4k3/8/8/3p4/4P3/8/8/4K3 w - -", 449, 0},
        {"hopeless capture that gives check", "4k3/8/8/4p3/8/8/8/K3R3 w - -", 1000, 0},
        {"queen promotion counts 875 more", "8/3P4/8/8/8/8/k7/4K3 w - -", 875 + 350, 1},
        {"queen promotion within reach", "8/3P4/8/8/8/8/k7/4K3 w - -", 875 + 349, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        search_init(r.fen);
        const int e = stand_pat();
        const int calls = search_stats.qsearch_calls;
        int alpha = e + r.alpha_above_stand_pat;
        squies(alpha, alpha + 1);
        EXPECT_EQ(search_stats.cut_delta, r.skipped);
        // The direct call does not add to the counter: it rises by one for a capture searched and
        // by none for one skipped.
        EXPECT_EQ(search_stats.qsearch_calls - calls, 1 - r.skipped);
    }
}

TEST(Quiescence, IllegalCaptureIsRefutedByTheKingCapture) {
    // The bishop on d1 shields its king from the rook: taking on c2 exposes it.
    search_init("4k3/8/8/8/8/8/2p5/r2BK3 w - -");
    const int e = stand_pat();
    // Alpha is only 10 above stand pat, so the capture is not pruned but searched and refuted;
    // alpha comes back unchanged and the line stays empty.
    EXPECT_EQ(squies(e + 10, e + 20), e + 10);
    EXPECT_EQ(pv_length[ply], ply);
}

TEST(Quiescence, WinsMaterialAndRestoresThePosition) {
    search_init("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
    const int e = stand_pat();
    PositionSnapshot before = snapshot();
    int v = squies(-INF_SCORE, INF_SCORE);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_GE(v, e);
    EXPECT_EQ(pv_length[ply], ply + 1);
    // Rows run down from 4 for rank 8, so row 7 is rank 5, and column 3 is the d-file.
    EXPECT_EQ(word_to(pv[ply][ply]), 0x73);  // exd5
}
