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

TEST_F(EngineTurn, FifthDrawOfferIsNeverMade) {
    engine_init();
    pretend_plies_played(42);
    testing::internal::CaptureStdout();
    for (int turn = 0; turn < 6; ++turn) engine_turn();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "offer draw\n"), 4) << out;
    EXPECT_EQ(draw_offers, 4);
    EXPECT_EQ(count_of(out, "move "), 6) << out;
}

TEST_F(EngineTurn, NoDrawOfferInTheFirstFortyPlies) {
    engine_init();
    pretend_plies_played(36);
    testing::internal::CaptureStdout();
    for (int turn = 0; turn < 5; ++turn) engine_turn();
    std::string out = testing::internal::GetCapturedStdout();
    // Plies 36 to 40 are played; none of them is past 40 before its search.
    EXPECT_EQ(count_of(out, "offer draw\n"), 0) << out;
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
