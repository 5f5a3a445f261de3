/*
 * Checks the repetition counts rep2 and rep3, first on an undo stack filled by hand and then in a
 * game played move by move. Both compare the current key with the keys stored below undo_top, so
 * the helper sets the records, the stack top, the current key and the fifty counter together. The
 * hand-made rows need no matching position on the board.
 */
#include "search_fixture.h"

namespace {

constexpr uint32_t KEY = 0xabcd1234;

// Fills the undo stack with `plies` records whose keys are all different from KEY, except at the
// given distances back from the current position.
void history_with_repeats(int plies, std::initializer_list<int> distances, int fifty_now) {
    for (int i = 0; i < plies; ++i) {
        undo_stack[i].key_lo = undo_stack[i].key_hi = uint32_t(i + 1);
    }
    for (int d : distances) undo_stack[plies - d].key_lo = undo_stack[plies - d].key_hi = KEY;
    undo_top = undo_stack + plies;
    hash_lo = hash_hi = KEY;
    fifty = fifty_now;
}

}  // namespace

TEST(Repetition, ScanOfTheUndoStack) {
    engine_init();
    const struct {
        const char* name;
        int plies;
        std::initializer_list<int> repeats;
        // rep3 must return twice_before and rep2 once_before. With fifty at 6 a repeat eight plies
        // back lies beyond the last irreversible move, so both stay 0.
        int fifty_now, twice_before, once_before;
    } rows[] = {
        {"fifty 3: nothing is looked at", 8, {4}, 3, 0, 0},
        {"once, four plies back", 8, {4}, 8, 0, 1},
        {"twice, four and eight plies back", 8, {4, 8}, 8, 1, 1},
        {"odd distance is never examined", 8, {5}, 8, 0, 0},
        {"nothing before the last irreversible move", 8, {8}, 6, 0, 0},
        {"a set-up counter beyond the game stops at the stack bottom", 6, {6}, 50, 0, 1},
        {"two plies back is too near", 8, {2}, 8, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        history_with_repeats(r.plies, r.repeats, r.fifty_now);
        EXPECT_EQ(rep2(), r.once_before);
        EXPECT_EQ(rep3(), r.twice_before);
    }
}

TEST(Repetition, KnightsThereAndBackInTheGame) {
    engine_init();
    play_game({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(rep2(), 1);
    EXPECT_EQ(rep3(), 0);
    play_game({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(rep3(), 1);
    // A pawn move makes everything before it unrepeatable.
    play_game({"e2e4", "e7e5"});
    EXPECT_EQ(rep2(), 0);
}
