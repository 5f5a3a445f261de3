// Strength levels: the ladder's shape, the node limit, the choice among lines, the tactics every
// level still sees, and full strength searching exactly as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "search/search.h"
#include "search/search_fixture.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

constexpr int64_t POLL_NODES = 2048;  // the search sees a limit at its next poll

class Strength : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(quiet_search_start()); }
};

// The move a search at elo plays from fen, with the random draw seeded.
uint32_t move_at_level(const char* fen, int elo, unsigned seed, int depth = 63) {
    set_limit_strength(1);
    set_strength_elo(elo);
    std::srand(seed);
    quiet_search_nodes(play_search, fen, depth);
    return pv[1][1];
}

// A position and the move that solves it.
struct Case {
    const char* fen;
    const char* move;
};

std::string text_of(uint32_t word) {
    const Move m = word_move(word);
    char text[5] = {};
    square_text(m.from, text);
    square_text(m.to, text + 2);
    return text;
}

}  // namespace

TEST_F(Strength, LadderGrowsWithTheLevel) {
    StrengthLevel weaker = strength_level(MIN_STRENGTH_ELO);
    for (int elo = MIN_STRENGTH_ELO + 50; elo < MAX_STRENGTH_ELO; elo += 50) {
        SCOPED_TRACE(elo);
        const StrengthLevel l = strength_level(elo);
        EXPECT_GE(l.nodes, weaker.nodes);
        EXPECT_LE(l.lines, weaker.lines);
        EXPECT_LE(l.margin, weaker.margin);
        EXPECT_LE(l.overlooked_per_mille, weaker.overlooked_per_mille);
        EXPECT_LE(l.retake_overlooked_per_mille, weaker.retake_overlooked_per_mille);
        EXPECT_LE(l.retake_overlooked_per_mille, l.overlooked_per_mille);
        EXPECT_GE(l.budget_share_pct, weaker.budget_share_pct);
        EXPECT_LE(l.budget_share_pct, 100);
        EXPECT_TRUE(l.nodes > weaker.nodes || l.margin < weaker.margin || l.lines < weaker.lines ||
                    l.overlooked_per_mille < weaker.overlooked_per_mille);
        EXPECT_LE(l.lines, MAX_MULTIPV);
        weaker = l;
    }
    const StrengthLevel top = strength_level(MAX_STRENGTH_ELO);
    EXPECT_EQ(top.nodes, 0);
    EXPECT_EQ(top.lines, 1);
    EXPECT_EQ(top.margin, 0);
    EXPECT_EQ(top.overlooked_per_mille, 0);
    EXPECT_EQ(top.retake_overlooked_per_mille, 0);
    EXPECT_EQ(top.budget_share_pct, 0);  // full strength keeps its own timing
    EXPECT_GT(strength_level(MIN_STRENGTH_ELO).retake_overlooked_per_mille, 0);
    EXPECT_EQ(strength_level(1400).retake_overlooked_per_mille, 0);
}

TEST_F(Strength, SettingsStayInTheirRanges) {
    EXPECT_EQ(set_strength_elo(MIN_STRENGTH_ELO - 1), 0);
    EXPECT_EQ(set_strength_elo(MAX_STRENGTH_ELO + 1), 0);
    EXPECT_EQ(strength_elo, MAX_STRENGTH_ELO);
    EXPECT_EQ(set_limit_strength(2), 0);
    EXPECT_EQ(limit_strength, 0);
    EXPECT_EQ(strength_is_limited(), 0);
    set_limit_strength(1);
    EXPECT_EQ(strength_is_limited(), 0);  // the top level is full strength
    set_strength_elo(MAX_STRENGTH_ELO - 1);
    EXPECT_EQ(strength_is_limited(), 1);
}

// Off, or at the top level, the move search is exactly the full search.
TEST_F(Strength, FullStrengthSearchesAsBefore) {
    for (int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        set_limit_strength(limit);
        EXPECT_EQ(quiet_search_nodes(play_search, MIDDLE_GAME, 7), SINGLE_LINE_NODES);
    }
}

// A level stops at its node limit, and a stronger level searches more.
TEST_F(Strength, LevelsStopAtTheirNodeLimit) {
    int64_t weaker_nodes = 0;
    for (int elo = MIN_STRENGTH_ELO; elo < MAX_STRENGTH_ELO; elo += 200) {
        SCOPED_TRACE(elo);
        move_at_level(MIDDLE_GAME, elo, 1);
        const StrengthLevel l = strength_level(elo);
        EXPECT_LE(nodes, l.nodes + POLL_NODES);
        EXPECT_GT(nodes, weaker_nodes);
        EXPECT_EQ(search_limits.nodes, 0);  // the limit ends with the search
        EXPECT_EQ(search_limits.level_nodes, 0);
        weaker_nodes = nodes;
    }
    EXPECT_EQ(multipv_lines, 1);  // the lines a level searches are its own
}

// The limit counts from the move search's start, whatever the table holds: a deep entry left
// by a full-strength search of the same position does not make the level's search start deep.
TEST_F(Strength, DeepTableEntryKeepsTheLevelWithinItsLimit) {
    constexpr int FULL_DEPTH = 9;
    for (int elo : {MIN_STRENGTH_ELO, 1400, 1800}) {
        SCOPED_TRACE(elo);
        engine_init(MIDDLE_GAME);
        testing::internal::CaptureStdout();
        think(LONG_BUDGET_MS, 0, FULL_DEPTH);
        set_limit_strength(1);
        set_strength_elo(elo);
        std::srand(1);
        play_search(LONG_BUDGET_MS, 0, 63);
        testing::internal::GetCapturedStdout();
        set_limit_strength(0);
        EXPECT_LE(nodes, strength_level(elo).nodes + POLL_NODES);
    }
}

// A low level varies its moves among its lines close to the best: every move it plays is one
// of its own search's lines within the margin, and more than one of them gets played.
TEST_F(Strength, LowLevelsChooseAmongCloseLines) {
    const StrengthLevel low = strength_level(MIN_STRENGTH_ELO);
    ASSERT_GT(low.lines, 1);
    const int depth = 3;
    std::set<std::string> played;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        const std::string move = text_of(move_at_level(MIDDLE_GAME, MIN_STRENGTH_ELO, seed, depth));
        ASSERT_EQ(root_line_count(), low.lines);
        std::set<std::string> close;
        const int best = root_line_score(0);
        for (int i = 0; i < low.lines; ++i) {
            const int score = root_line_score(i);
            take_root_line(i);
            if (best - score < low.margin) close.insert(text_of(pv[1][1]));
        }
        EXPECT_EQ(close.count(move), 1u) << move;
        played.insert(move);
    }
    EXPECT_GT(played.size(), 1u);
}

// Every level takes a free queen and mates in one, whatever the draw.
TEST_F(Strength, EveryLevelSeesTheShortTactics) {
    const Case cases[] = {
        // 1.e4 e5 2.Nf3 Qh4?: the knight takes the queen.
        {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "f3h4"},
        // 1.e4 d5 2.Qg4?: the bishop takes the queen.
        {"rnbqkbnr/ppp1pppp/8/3p4/4P1Q1/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2", "c8g4"},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},
        {"1r4k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "b8b1"},
    };
    // The levels that choose among lines, and one that only limits nodes.
    const int levels[] = {1000, 1100, 1200, 1300, 1400, 1600};
    for (const Case& c : cases) {
        for (int elo : levels) {
            // The draw matters only where a level chooses among lines.
            const unsigned seeds = strength_level(elo).lines > 1 ? 3 : 1;
            for (unsigned seed = 1; seed <= seeds; ++seed) {
                SCOPED_TRACE(std::string(c.fen) + " at " + std::to_string(elo));
                EXPECT_EQ(text_of(move_at_level(c.fen, elo, seed)), c.move);
            }
        }
    }
}

// The low levels have blind spots: over short combinations and pieces to win from a public
// suite, which full strength solves at a modest depth, the lowest level misses some, and
// more of them than the strongest limited level, whose blind spots are the fewest.
TEST_F(Strength, LowLevelsMissSomeShortTactics) {
    const Case cases[] = {
        {"7k/p7/1R5K/6r1/6p1/6P1/8/8 w - -", "b6b7"},
        {"R7/P4k2/8/8/8/8/r7/6K1 w - -", "a8h8"},
        {"3r2k1/1p1b1pp1/pq5p/8/3NR3/2PQ3P/PP3PP1/6K1 b - -", "d7f5"},
        {"6k1/p4p1p/1p3np1/2q5/4p3/4P1N1/PP3PPP/3Q2K1 w - -", "d1d8"},
        {"7k/1b1r2p1/p6p/1p2qN2/3bP3/3Q4/P5PP/1B1R3K b - -", "d4g1"},
        {"2r5/2rk2pp/1pn1pb2/pN1p4/P2P4/1N2B3/nPR1KPPP/3R4 b - -", "c6d4"},
        {"3rb1k1/pq3pbp/4n1p1/3p4/2N5/2P2QB1/PP3PPP/1B1R2K1 b - -", "d5c4"},
    };
    constexpr int FULL_DEPTH = 8;
    constexpr unsigned SEEDS = 3;
    constexpr int SIGHTED_ELO = MAX_STRENGTH_ELO - 1;  // the strongest level with a node limit
    auto misses_at = [&](int elo, unsigned seeds) {
        int missed = 0;
        for (const Case& c : cases)
            for (unsigned seed = 1; seed <= seeds; ++seed)
                missed += text_of(move_at_level(c.fen, elo, seed)) != c.move;
        return missed;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        set_limit_strength(0);
        quiet_search_nodes(play_search, c.fen, FULL_DEPTH);
        EXPECT_EQ(text_of(pv[1][1]), c.move);
    }
    const int lowest = misses_at(MIN_STRENGTH_ELO, SEEDS);
    // It chooses no line and misses almost no capture, so the draw hardly matters there.
    const StrengthLevel sighted = strength_level(SIGHTED_ELO);
    ASSERT_LE(sighted.overlooked_per_mille,
              strength_level(MIN_STRENGTH_ELO).overlooked_per_mille / 100);
    ASSERT_EQ(sighted.lines, 1);
    EXPECT_GE(lowest, 3);
    EXPECT_GT(lowest, misses_at(SIGHTED_ELO, SEEDS));
}

// A weak player misses a capture the more often the deeper it lies; only the lowest levels
// miss the piece that has just moved being taken back.
TEST_F(Strength, BlindnessGrowsWithTheCapturesDepth) {
    const StrengthLevel level = strength_level(MIN_STRENGTH_ELO);
    int shallower = 0;
    for (int below_root = 1; below_root <= 6; ++below_root) {
        SCOPED_TRACE(below_root);
        const int share = overlooked_share(level, below_root, 0);
        EXPECT_GE(share, shallower);
        EXPECT_LE(share, level.overlooked_per_mille);
        EXPECT_EQ(overlooked_share(level, below_root, 1), level.retake_overlooked_per_mille);
        shallower = share;
    }
    EXPECT_LT(overlooked_share(level, 1, 0), overlooked_share(level, 2, 0));
    EXPECT_EQ(shallower, level.overlooked_per_mille);
}

// A move into a pawn's take-back, which only the lowest levels leave: after 1.d4 d5 2.c4 e6
// 3.Nc3 Nf6 4.Bg5 Be7 5.Bxf6 Bxf6, and 1.d4 Nf6 2.Nc3 d5 3.Bg5 Bf5 4.Bxf6 gxf6, the knight
// takes d5 for a pawn and is taken back (6.Nxd5?? exd5, 5.Nxd5?? Qxd5).
TEST_F(Strength, LevelsAbove1400SeeTheTakeBack) {
    const char* fens[] = {
        "rnbqk2r/ppp2ppp/4pb2/3p4/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 0 6",
        "rn1qkb1r/ppp1pp1p/5p2/3p1b2/3P4/2N5/PPP1PPPP/R2QKBNR w KQkq - 0 5",
    };
    constexpr unsigned SEEDS = 12;
    for (const char* fen : fens) {
        for (int elo : {1400, 1550, 1700, 1850}) {
            for (unsigned seed = 1; seed <= SEEDS; ++seed) {
                SCOPED_TRACE(std::string(fen) + " at " + std::to_string(elo) + " seed " +
                             std::to_string(seed));
                EXPECT_NE(text_of(move_at_level(fen, elo, seed)), "c3d5");
            }
        }
    }
}
