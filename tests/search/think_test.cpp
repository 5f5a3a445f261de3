// Iterative deepening at the root: when it stops, what it leaves in the principal variation,
// and what it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "search/search.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

constexpr int LONG_BUDGET_MS = 600000;

class Think : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(quiet_search_start()); }
};

struct StopCase {
    const char* label;
    const char* fen;
    int depth_limit;
    uint32_t best;
    int last_depth;  // iteration_depth after the call
};

TEST_F(Think, StopsEarlyWhenTheMoveIsClear) {
    const StopCase cases[] = {
        {"single legal move: one iteration", "r6k/8/8/8/8/8/2r5/K7 w - - 0 1", 63,
         make_word(KING_QUIET, A1, A1 + 1, WHITE_KING), 3},
        {"mate in one: stops after depth 3", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 63,
         make_word(QUIET, A1, A8, WHITE_ROOK), 3},
        {"depth limit 0: no iteration, best quiescence key", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 0,
         make_word(CAPTURE, square_of(6, 3), square_of(3, 3), WHITE_ROOK), 3},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        score_history[0] = 17;
        testing::internal::CaptureStdout();
        int score = think(LONG_BUDGET_MS, 0, c.depth_limit);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(pv[1][1], c.best);
        EXPECT_EQ(iteration_depth, c.last_depth);
        // None of these stops takes the score of the iteration it ends after.
        EXPECT_EQ(score, 17);
    }
}

TEST_F(Think, NoLegalMoveGivesResultAndNoOutput) {
    const struct {
        const char* label;
        const char* fen;
        int score;
    } cases[] = {
        {"checkmated", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -10001},
        {"stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        testing::internal::CaptureStdout();
        int score = think(LONG_BUDGET_MS, 0, 63);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(pv[1][1], 0u);
        EXPECT_EQ(out, "");
    }
}

TEST_F(Think, ShortBudgetAnnouncesDepthThreeAndStartsAtTwo) {
    engine_init();
    testing::internal::CaptureStdout();
    think(150, 0, 63);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(out.rfind("move=1 maxtime=150 reserve=0 idepth=3\n", 0), 0u) << out;
    std::string first_line = out.substr(out.find('\n') + 1);
    EXPECT_EQ(first_line.rfind(" 2 ", 0), 0u) << out;
    EXPECT_NE(pv[1][1], 0u);
}

TEST_F(Think, ResumesAtTheDepthStoredForTheRoot) {
    engine_init();
    testing::internal::CaptureStdout();
    think(LONG_BUDGET_MS, 0, 4);
    testing::internal::GetCapturedStdout();
    // An exact depth-4 iteration stores the root for depth 5, where the next search starts.
    testing::internal::CaptureStdout();
    think(LONG_BUDGET_MS, 0, 5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("idepth=5\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n 4 "), std::string::npos) << out;
}

// A limit below the start depth of 3 is searched to the limit, not skipped.
TEST_F(Think, ShallowDepthLimitsAreSearched) {
    for (int limit : {1, 2}) {
        SCOPED_TRACE(limit);
        engine_init("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
        score_history[0] = 17;
        testing::internal::CaptureStdout();
        int score = think(LONG_BUDGET_MS, 0, limit);
        std::string out = testing::internal::GetCapturedStdout();
        const std::string line_start = "\n " + std::to_string(limit) + " ";
        EXPECT_NE(out.find(line_start), std::string::npos) << out;
        EXPECT_EQ(out.find("\n " + std::to_string(limit + 1) + " "), std::string::npos) << out;
        EXPECT_EQ(pv[1][1], make_word(CAPTURE, square_of(6, 3), square_of(3, 3), WHITE_ROOK));
        EXPECT_EQ(iteration_depth, limit + 1);
        EXPECT_GT(score, 500);  // the queen won, not the score it started with
    }
}

// A mate score's depth field holds its distance (hundreds of plies' worth of search), not a
// depth searched: the next search of the position starts at the normal depth.
TEST_F(Think, MateEntryResumesAtTheNormalStartDepth) {
    const struct {
        const char* label;
        int score, bound;
    } rows[] = {
        {"exact mate for the side to move", 9990, EXACT},
        {"lower bound of a mate", 9985, LOWER_BOUND},
        {"being mated, upper bound", -9990, UPPER_BOUND},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        engine_init("8/8/8/4k3/8/8/3Q4/4K3 w - - 0 1");
        ply = 1;
        store(r.bound, 5, r.score, move_word(*find_input_move("d2d4")), 0);
        testing::internal::CaptureStdout();
        think(LONG_BUDGET_MS, 0, 4);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(" idepth=3\n"), std::string::npos) << out;
    }
}

TEST_F(Think, SearchLeavesThePositionAsItFoundIt) {
    const char* fens[] = {START_FEN,
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        engine_init(fen);
        uint32_t lo = hash_lo, hi = hash_hi;
        int moves = int(list_start[2] - list_start[1]);
        testing::internal::CaptureStdout();
        think(LONG_BUDGET_MS, 0, 5);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hash_lo, lo);
        EXPECT_EQ(hash_hi, hi);
        EXPECT_EQ(ply, 1);
        EXPECT_EQ(undo_top, undo_stack);
        EXPECT_TRUE(position_is_consistent());
        // The root list keeps only the legal moves.
        EXPECT_LE(int(list_start[2] - list_start[1]), moves);
    }
}

// A depth-2 search with the given log pointed at a scratch file; returns what it wrote there.
std::string logged_by_think(FILE*& log) {
    log = std::tmpfile();
    testing::internal::CaptureStdout();
    think(LONG_BUDGET_MS, 0, 0);
    testing::internal::GetCapturedStdout();
    std::string text;
    std::rewind(log);
    for (int c; (c = std::fgetc(log)) != EOF;) text += char(c);
    std::fclose(log);
    log = nullptr;
    return text;
}

// Moves in coordinate text; "white" and "black" pass the move as those commands do.
void play_game_moves(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        if (std::string(text) == "white" || std::string(text) == "black") {
            give_move_to(text[0] == 'w' ? WHITE : BLACK);
            refresh_root();
            continue;
        }
        const Move* m = find_input_move(text);
        ASSERT_NE(m, nullptr) << text;
        domove(m);
        ply = 1;
        refresh_root();
    }
}

TEST_F(Think, LogLineWithoutIterationShowsTheStartCounters) {
    engine_init("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    const std::string line = logged_by_think(debug_log);
    EXPECT_EQ(
        line,
        "600000      0 15  2  1  1     0 100     0 100  2.0 "
        "       0        0       0      0      0        0       0       0       0      0 "
        "      0 "
        "      0       0       0       0       0       0       0       0 "
        "  0%   0%   5 0 15 0 Rd2xd5      0      0      0 0 4k3/8/8/3q4/8/8/3R4/4K3 w - - 00\n");
}

TEST_F(Think, FallingTrendLogsThePositionBeforeTheOpponentsMove) {
    engine_init();
    play_game_moves({"e2e4", "e7e5", "g1f3", "b8c6"});
    uint32_t lo = hash_lo;
    // The last score rose by 200: the trend of an unchanged score is then -50.
    score_history[1] = score_history[2] = score_history[3] = -200;
    const std::string line = logged_by_think(blunder_log);
    EXPECT_EQ(line, "74 16 03 rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 00\n");
    EXPECT_EQ(hash_lo, lo);
    EXPECT_EQ(plies_played(), 4);
}

// The log steps back over the last two game moves and replays them; a side switch between them
// must not turn the second into a move of the other colour.
TEST_F(Think, FallingTrendLogSurvivesASideSwitch) {
    const struct {
        const char* label;
        std::initializer_list<const char*> moves;
        const char* line;
    } cases[] = {
        {"two white moves",
         {"e2e4", "e7e5", "g1f3", "white", "b1c3"},
         "74 16 03 rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 00\n"},
        {"castling, then a switch and a pawn move",
         {"g1f3", "b7b6", "e2e3", "f7f6", "b1c3", "g8h6", "f1e2", "h6g8", "e1g1", "white", "a2a4"},
         "74 16 03 rnbqkbnr/p1ppp1pp/1p3p2/8/8/2N1PN2/PPPPBPPP/R1BQK2R w KQkq - 04\n"},
        {"two black moves",
         {"e2e4", "e7e5", "g1f3", "b8c6", "black", "d7d6"},
         "74 16 03 rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 01\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init();
        play_game_moves(c.moves);
        const uint32_t lo = hash_lo, hi = hash_hi;
        const int mover = side;
        int before[256];
        std::copy(std::begin(board), std::end(board), before);
        score_history[0] = 0;
        score_history[1] = score_history[2] = score_history[3] = -200;
        EXPECT_EQ(logged_by_think(blunder_log), c.line);
        EXPECT_EQ(hash_lo, lo);
        EXPECT_EQ(hash_hi, hi);
        EXPECT_EQ(side, mover);
        EXPECT_TRUE(std::equal(std::begin(board), std::end(board), before));
        EXPECT_TRUE(position_is_consistent());
    }
}

}  // namespace
