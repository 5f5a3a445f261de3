// The engine's turn: its offers and refusals, seen from the lines it prints.
#include <gtest/gtest.h>

#include <string>

#include "search/search.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Stands in for a long game: records on the undo stack count as plies played, and with the
// counter at 0 no repetition can be seen through them.
void pretend_plies_played(int plies) {
    for (int i = 0; i < plies; ++i) npush();
}

int count_of(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

class EngineTurn : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(quiet_search_start());
        draw_offers = 0;
        // Depth limit 0 runs no iteration, so every score equals the last: the steadiest game.
        max_depth = 0;
        my_time = opp_time = 100000;
        moves_per_control = 0;
        increment = 0;
        ponder = 0;
    }
};

// A steady game offers a draw once past ply 40, at most four times, and only while the
// opponent's clock leaves it time to answer: above 1000 ms and above a quarter of the engine's.
TEST_F(EngineTurn, DrawOffers) {
    struct Row {
        const char* label;
        int plies_before, turns, my_ms, opp_ms, offers;
    };
    const Row rows[] = {
        {"a fifth offer is never made", 42, 6, 100000, 100000, 4},
        // Plies 36 to 40 are played; none of them is past 40 before its search.
        {"none in the first forty plies", 36, 5, 100000, 100000, 0},
        {"none when the opponent has under a second", 42, 6, 100000, 900, 0},
        {"none when the opponent has under a quarter of our time", 42, 6, 100000, 20000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        engine_init();
        draw_offers = 0;
        my_time = r.my_ms;
        opp_time = r.opp_ms;
        pretend_plies_played(r.plies_before);
        testing::internal::CaptureStdout();
        for (int turn = 0; turn < r.turns; ++turn) engine_turn();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count_of(out, "offer draw\n"), r.offers) << out;
        EXPECT_EQ(draw_offers, r.offers);
        EXPECT_EQ(count_of(out, "move "), r.turns) << out;
    }
}

// The engine resigns when this search and the two before it score below -600, and only while
// the opponent's clock leaves it time to claim the win.
TEST_F(EngineTurn, Resignation) {
    constexpr const char* LOST = "r2qk2r/8/8/8/8/8/P7/4K3 w - -";
    struct Row {
        const char* label;
        const char* fen;
        int last_two[2];  // the scores of the two searches before, latest first
        int my_ms, opp_ms, resigns;
    };
    const Row rows[] = {
        {"three hopeless scores", LOST, {-700, -700}, 100000, 100000, 1},
        {"the opponent has under a second", LOST, {-700, -700}, 100000, 900, 0},
        {"the opponent has under a quarter of our time", LOST, {-700, -700}, 100000, 20000, 0},
        {"the search before last was not hopeless", LOST, {-700, -500}, 100000, 100000, 0},
        {"the last search was not hopeless", LOST, {-500, -700}, 100000, 100000, 0},
        {"this search is not hopeless", START_FEN, {-700, -700}, 100000, 100000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        engine_init(r.fen);
        max_depth = 4;  // a real search, so the score is the position's
        my_time = r.my_ms;
        opp_time = r.opp_ms;
        score_history[0] = r.last_two[0];
        score_history[1] = r.last_two[1];
        testing::internal::CaptureStdout();
        engine_turn();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count_of(out, "resign\n"), r.resigns) << out;
        EXPECT_EQ(count_of(out, "move "), 1) << "the move is played all the same\n" << out;
    }
}

TEST_F(EngineTurn, RefusesToPlayWhenTheGameIsTooLong) {
    engine_init();
    pretend_plies_played(MAX_GAME_PLIES - 1);
    computer_side = side;
    testing::internal::CaptureStdout();
    engine_turn();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Error (game too long)", 0), 0u) << out;
    EXPECT_EQ(computer_side, NO_SIDE);
    EXPECT_EQ(plies_played(), MAX_GAME_PLIES - 1);
}

}  // namespace
