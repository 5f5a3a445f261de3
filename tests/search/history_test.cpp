/*
 * Exercises three memories the search writes as it goes: history counters, killer moves and the
 * principal variation. Each test starts from engine_init, calls one update function on the shared
 * globals and reads them back.
 */
#include "search_fixture.h"

namespace {

constexpr uint32_t NF3 = make_word(QUIET, 0xb6, 0x95, WHITE_KNIGHT);  // g1f3
constexpr uint32_t NC3 = make_word(QUIET, 0xb1, 0x92, WHITE_KNIGHT);  // b1c3
constexpr uint32_t NF6 = make_word(QUIET, 0x46, 0x65, BLACK_KNIGHT);  // g8f6

// The low bit of the piece code picks the colour, so NF3 and NC3 share a table while NF6 lies in
// the other.
int& counter(uint32_t move) {
    return history[word_piece(move) & 1][sq64(word_from(move))][sq64(word_to(move))];
}

}  // namespace

TEST(History, BumpAndRescale) {
    const struct {
        const char* name;
        int start, depth, after, neighbour_after;
    } rows[] = {
        {"plain bump adds depth squared", 100, 4, 116, 18},
        {"past four million at depth 3 divides the colour by 9", 3999999, 3, 444445, 2},
        {"at depth 1 the limit may be passed without a rescale", 4000000, 1, 4000001, 18},
        {"exactly four million does not rescale", 3999996, 2, 4000000, 18},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        engine_init();
        counter(NF3) = r.start;
        counter(NC3) = 18;
        counter(NF6) = 100;
        // The bump comes before the division: 3999999 + 9 is 4000008, and a ninth of that, rounded
        // down, is 444445, while the neighbour's 18 becomes 2.
        hbump(NF3, r.depth);
        EXPECT_EQ(counter(NF3), r.after);
        EXPECT_EQ(hget(NF3), r.after);
        EXPECT_EQ(counter(NC3), r.neighbour_after);
        EXPECT_EQ(counter(NF6), 100);  // the other colour keeps its counters
    }
}

TEST(History, KillersShiftOnlyForANewMove) {
    engine_init();
    record_killer(NF3);
    record_killer(NF3);
    EXPECT_EQ(killer1[ply], NF3);
    EXPECT_EQ(killer2[ply], 0u);
    record_killer(NC3);
    EXPECT_EQ(killer1[ply], NC3);
    EXPECT_EQ(killer2[ply], NF3);
}

TEST(History, PrincipalVariationTakesTheChildsLine) {
    engine_init();
    ply = 3;
    pv[4][4] = NF6;
    pv[4][5] = NC3;
    // An end index, not a count: row 4 holds entries 4 and 5, so its end is 6.
    pv_length[4] = 6;
    update_pv(NF3);
    EXPECT_EQ(pv[3][3], NF3);
    EXPECT_EQ(pv[3][4], NF6);
    EXPECT_EQ(pv[3][5], NC3);
    EXPECT_EQ(pv_length[3], 6);
    ply = 1;
}
