/*
 * Checks evaluate() against fixed scores, setting up each position afresh through engine_init.
 * Scores are seen from the side to move: the two 1. e4 rows share one placement, so Black's -44
 * turns into White's 44.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

int eval_of(const char* fen) {
    engine_init(fen);
    return evaluate(-10001, 10001);
}

TEST(Evaluate, KnownValues) {
    struct Case {
        const char* label;
        const char* fen;
        int expected;
    } cases[] = {
        {"start, White to move", START_FEN, 0},
        {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0},
        {"after 1. e4, Black to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
         -44},
        {"after 1. e4 with White to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -",
         44},
        {"king and two knights against king is final", "4k3/8/8/8/8/8/8/1NN1K3 w - -", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(eval_of(c.fen), c.expected);
    }
}

}  // namespace
