/*
 * Checks the transposition table: its size, the packing of an entry, which entry of a bucket is
 * replaced, and what a probe may conclude from a hit. The fixture fixes the key by hand, so a test
 * can write straight into the bucket of that key and then call store, probe or find_entry on it.
 * The low key word picks the bucket of two neighbouring entries and the high word, kept in check,
 * identifies the position. Ply, fifty, hash_age and the flags at undo_top are shared state that
 * influences the results or receives them.
 */
#include <climits>
#include <string>

#include "search_fixture.h"

#ifdef __SANITIZE_ADDRESS__
// Lets the refused allocation below come back as a null pointer instead of a report.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

constexpr uint32_t KEY_LO = 0x12345678, KEY_HI = 0x9abcdef0;
// The word is only stored, compared and credited here and never played, so it need not be a legal
// move on the board.
constexpr uint32_t QUIET_MOVE = make_word(QUIET, 0x74, 0x64, WHITE_KNIGHT);

HashEntry* own_bucket() {
    // The number of entries is a power of two, so subtracting 2 gives a mask that also clears the
    // lowest bit. The index is therefore even and its partner is the next one: with 65536 entries
    // it is 0x5678, and the bucket is 0x5678 and 0x5679.
    return &hash_table[KEY_LO & uint32_t(hash_entries - 2)];
}

void at_key(uint32_t lo, uint32_t hi) {
    hash_lo = lo;
    hash_hi = hi;
}

HashEntry entry(uint32_t check, int depth, int bound, int age, uint32_t move) {
    // The info word holds the depth in bits 0 to 5, the bound in bits 6 and 7, the age from bit 8
    // and the flags from bit 16. Nothing is masked here, so the depth must stay below 64 and the
    // age below 256. Score and flags start at zero and are filled in by the tests that need them.
    return HashEntry{move, check, 0, uint32_t(depth) | uint32_t(bound) << 6 | uint32_t(age) << 8};
}

class Hash : public ::testing::Test {
protected:
    void SetUp() override {
        search_init(START_FEN);
        clearhash();
        // Comes last because search_init sets the key of the starting position, which would
        // replace the made-up one.
        at_key(KEY_LO, KEY_HI);
    }
};

}  // namespace

TEST(HashSize, EntriesArePowersOfTwoOfAtLeastTwo) {
    const struct {
        int mb;
        // One megabyte gives 65536 entries, 16 bytes each. A size between two powers is rounded
        // up: 3 MB would be 196608 entries and becomes 262144. Zero still yields one whole bucket.
        int64_t entries;
    } rows[] = {{0, 2}, {1, 65536}, {3, 262144}, {1024, 67108864}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mb);
        EXPECT_EQ(hash_entries_for_mb(r.mb), r.entries);
    }
}

TEST_F(Hash, ResizeZeroFillsAndRefusalKeepsTheOldTable) {
    ASSERT_EQ(resize_hash_table(2), 1);
    EXPECT_EQ(hash_entries, 131072);
    for (int64_t i = 0; i < hash_entries; ++i)
        ASSERT_EQ(hash_table[i].info | hash_table[i].check, 0u);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on impossible allocations";
#endif
    HashEntry* before = hash_table.get();
    // A request that cannot be met must return 0 and leave both the pointer and the count as they
    // were; a count that no longer fits the table would send the bucket index out of bounds.
    EXPECT_EQ(resize_hash_table(INT_MAX), 0);
    EXPECT_EQ(hash_table.get(), before);
    EXPECT_EQ(hash_entries, 131072);
}

TEST_F(Hash, MateScoreKeepsDistanceAcrossPlies) {
    const struct {
        const char* name;
        // A mate score is stored as seen from the node and turned back at the ply of the probe:
        // 9990 at ply 5 is kept as 9990 + 5 = 9995 and read at ply 7 as 9995 - 7 = 9988. The depth
        // field is 63 less the ply of the mate, here 63 - 11 = 52.
        int score, store_ply, depth_field, stored, probe_ply, read;
    } rows[] = {
        {"mate given", 9990, 5, 52, 9995, 7, 9988},
        {"mated at ply 6", -9995, 6, 57, -10001, 8, -9993},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        clearhash();
        ply = r.store_ply;
        store(EXACT, 3, r.score, 0, 0);
        HashEntry* e = find_entry();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(entry_depth(*e), r.depth_field);
        EXPECT_EQ(e->score, r.stored);
        ply = r.probe_ply;
        ProbeResult p = probe(1, -INF_SCORE, INF_SCORE, 1);
        EXPECT_EQ(p.cutoff, 1);
        EXPECT_EQ(p.score, r.read);
    }
    ply = 1;
}

TEST_F(Hash, DepthPastTheFieldIsClampedNotSpilledIntoTheBound) {
    // A depth of 64 is bit 6 of the info word, which already belongs to the bound.
    store(EXACT, 64, 10, QUIET_MOVE, NULL_TRIED);
    HashEntry* e = find_entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entry_depth(*e), 63);
    EXPECT_EQ(entry_bound(*e), EXACT);
    EXPECT_EQ(entry_flags(*e), NULL_TRIED);
}

TEST_F(Hash, Replacement) {
    constexpr uint32_t OTHER1 = 0x1111, OTHER2 = 0x2222;
    const struct {
        const char* name;
        HashEntry first, second;
        int age_now, depth;
        int expect_first_check;  // which key the first entry holds afterwards
        int expect_second_check;
        // With equal ages a foreign entry gives way to a store of the same depth. A store one ply
        // shallower fails against an entry one generation old but succeeds against one two
        // generations old. Ages wrap after 255, so from 255 to 1 is two generations, and 254 seen
        // from 1 is three old, not newer.
        int expect_first_depth;
    } rows[] = {
        {"own entry deeper: nothing changes, not even the age", entry(KEY_HI, 10, EXACT, 0, 0),
         entry(OTHER2, 1, EXACT, 0, 0), 5, 9, int(KEY_HI), int(OTHER2), 10},
        {"own entry as deep: overwritten", entry(KEY_HI, 10, EXACT, 0, 0),
         entry(OTHER2, 1, EXACT, 0, 0), 5, 10, int(KEY_HI), int(OTHER2), 10},
        {"own second entry is found", entry(OTHER1, 1, EXACT, 0, 0), entry(KEY_HI, 4, EXACT, 0, 0),
         0, 6, int(OTHER1), int(KEY_HI), 1},
        {"equal foreign entries: the first goes", entry(OTHER1, 10, EXACT, 0, 0),
         entry(OTHER2, 10, EXACT, 0, 0), 0, 10, int(KEY_HI), int(OTHER2), 10},
        {"weaker second entry goes", entry(OTHER1, 10, EXACT, 0, 0), entry(OTHER2, 9, EXACT, 0, 0),
         0, 10, int(OTHER1), int(KEY_HI), 10},
        {"one ply shallower, one generation newer: kept", entry(OTHER1, 10, EXACT, 0, 0),
         entry(OTHER2, 10, EXACT, 0, 0), 1, 9, int(OTHER1), int(OTHER2), 10},
        {"one ply shallower, two generations newer: replaced", entry(OTHER1, 10, EXACT, 0, 0),
         entry(OTHER2, 10, EXACT, 0, 0), 2, 9, int(KEY_HI), int(OTHER2), 9},
        {"across the age wrap: two generations newer replaces", entry(OTHER1, 10, EXACT, 255, 0),
         entry(OTHER2, 10, EXACT, 255, 0), 1, 9, int(KEY_HI), int(OTHER2), 9},
        {"across the age wrap: the entry from before it is the older", entry(OTHER1, 10, EXACT, 1, 0),
         entry(OTHER2, 10, EXACT, 254, 0), 1, 10, int(OTHER1), int(KEY_HI), 10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HashEntry* b = own_bucket();
        b[0] = r.first;
        b[1] = r.second;
        hash_age = r.age_now;
        store(EXACT, r.depth, 0, 0, 0);
        // The expected keys are kept as int, where KEY_HI turns negative; the cast back to
        // uint32_t restores its bits.
        EXPECT_EQ(b[0].check, uint32_t(r.expect_first_check));
        EXPECT_EQ(b[1].check, uint32_t(r.expect_second_check));
        EXPECT_EQ(entry_depth(b[0]), r.expect_first_depth);
        HashEntry* own = find_entry();
        // The row is recognised by the words in its name. If they were changed, the depths 10 and
        // 9 would not match in the other branch either, and the age would silently go unchecked.
        if (own && std::string(r.name).find("nothing changes") != std::string::npos) {
            EXPECT_EQ(entry_age(*own), 0);
        } else if (own && entry_depth(*own) == r.depth) {
            EXPECT_EQ(entry_age(*own), r.age_now);
        }
    }
}

TEST_F(Hash, ProbeRules) {
    const struct {
        const char* name;
        int bound, entry_depth, score;
        uint32_t flags;
        int depth, alpha, beta, fifty_now;
        // An exact score inside the window cuts only at depth 1, while bounds cut at any depth the
        // entry covers, and neither does so with fifty at 99. An upper bound below beta with the
        // null move already tried forbids another one up to two plies short of the wanted depth:
        // an entry of depth 3 still counts at depth 5, one of depth 2 does not.
        int cutoff, null_allowed;
    } rows[] = {
        {"exact inside the window ends a frontier node", EXACT, 5, 10, 0, 1, 0, 20, 0, 1, 1},
        {"exact inside the window does not end a deeper node", EXACT, 5, 10, 0, 2, 0, 20, 0, 0, 1},
        {"exact deeper, null tried: no null move", EXACT, 5, 10, NULL_TRIED, 2, 0, 20, 0, 0, 0},
        {"exact outside the window does nothing", EXACT, 5, 30, NULL_TRIED, 2, 0, 20, 0, 0, 1},
        {"lower bound at beta", LOWER_BOUND, 5, 20, 0, 5, 0, 20, 0, 1, 1},
        {"lower bound below beta", LOWER_BOUND, 5, 19, 0, 5, 0, 20, 0, 0, 1},
        {"upper bound at alpha", UPPER_BOUND, 5, 0, 0, 5, 0, 20, 0, 1, 1},
        {"upper bound above alpha, null tried", UPPER_BOUND, 5, 1, NULL_TRIED, 5, 0, 20, 0, 0, 0},
        {"fifty at 99: no lower-bound cut", LOWER_BOUND, 5, 20, 0, 5, 0, 20, 99, 0, 1},
        {"fifty at 99: no upper-bound cut", UPPER_BOUND, 5, 0, 0, 5, 0, 20, 99, 0, 1},
        {"fifty at 99: no exact cut", EXACT, 5, 10, 0, 1, 0, 20, 99, 0, 1},
        {"too shallow: no cut", LOWER_BOUND, 4, 50, 0, 5, 0, 20, 0, 0, 1},
        {"two plies shallower, null tried, upper: no null move", UPPER_BOUND, 3, 5, NULL_TRIED, 5,
         0, 20, 0, 0, 0},
        {"three plies shallower: null move kept", UPPER_BOUND, 2, 5, NULL_TRIED, 5, 0, 20, 0, 0, 1},
        {"shallow lower bound keeps the null move", LOWER_BOUND, 4, 5, NULL_TRIED, 5, 0, 20, 0, 0,
         1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        clearhash();
        fifty = r.fifty_now;
        HashEntry* b = own_bucket();
        b[0] = entry(KEY_HI, r.entry_depth, r.bound, 0, QUIET_MOVE);
        b[0].score = r.score;
        b[0].info |= r.flags << 16;
        // Cleared so that the flags found there afterwards can only have come from this probe.
        undo_top->node_flags = 0;
        ProbeResult p = probe(r.depth, r.alpha, r.beta, 1);
        EXPECT_EQ(p.cutoff, r.cutoff);
        if (r.cutoff) {
            EXPECT_EQ(p.score, r.score);
        }
        EXPECT_EQ(p.null_allowed, r.null_allowed);
        // The move and the flag byte come with every hit, deep enough or not.
        EXPECT_EQ(p.hash_move, QUIET_MOVE);
        EXPECT_EQ(p.flags, r.flags);
        EXPECT_EQ(undo_top->node_flags, r.flags);
    }
    fifty = 0;
}

TEST_F(Hash, CutoffByTheTableCreditsAQuietHashMove) {
    HashEntry* b = own_bucket();
    b[0] = entry(KEY_HI, 5, LOWER_BOUND, 0, QUIET_MOVE);
    b[0].score = 50;
    ProbeResult p = probe(3, 0, 20, 1);
    EXPECT_EQ(p.cutoff, 1);
    EXPECT_EQ(killer1[ply], QUIET_MOVE);
    // The 9 is the square of the probed depth 3; the entry's own depth of 5 plays no part in the
    // credit.
    EXPECT_EQ(hget(QUIET_MOVE), 9);
}

TEST_F(Hash, MissCountsAndSuppliesNothing) {
    ProbeResult p = probe(3, 0, 20, 1);
    EXPECT_EQ(p.cutoff, 0);
    EXPECT_EQ(p.hash_move, 0u);
    EXPECT_EQ(p.flags, 0u);
    // Both entries of the bucket are counted, so a single failed probe adds two probes and two
    // misses.
    EXPECT_EQ(search_stats.hash_probes, 2);
    EXPECT_EQ(search_stats.hash_misses, 2);
}

TEST_F(Hash, FreshenClearAndEntryForCurrent) {
    hash_age = 7;
    HashEntry* e = entry_for_current();
    // In an empty bucket it is the second entry that is claimed, and it takes the key at once. The
    // store that follows therefore finds its own entry with depth 0 and fills it.
    EXPECT_EQ(e, own_bucket() + 1);
    EXPECT_EQ(e->check, KEY_HI);
    store(LOWER_BOUND, 4, 1, QUIET_MOVE, MATE_THREAT);
    hash_age = 9;
    freshen(find_entry());
    // Only the age moves, from 7 to 9; depth and flags must survive the refresh.
    EXPECT_EQ(entry_age(*find_entry()), 9);
    EXPECT_EQ(entry_depth(*find_entry()), 4);
    EXPECT_EQ(entry_flags(*find_entry()), MATE_THREAT);
    clearhash();
    EXPECT_EQ(hash_age, 0);
    EXPECT_EQ(find_entry(), nullptr);
}

TEST_F(Hash, StoredCheckBitNeverReachesTheNode) {
    // The check bit belongs to the rules; a false key match must not bring one in.
    HashEntry* b = own_bucket();
    b[0] = entry(KEY_HI, 1, UPPER_BOUND, 0, 0);
    b[0].info |= (IN_CHECK | NULL_TRIED) << 16;
    undo_top->node_flags = 0;
    ProbeResult p = probe(5, 0, 20, 1);
    EXPECT_EQ(p.flags, NULL_TRIED);
    EXPECT_EQ(undo_top->node_flags, NULL_TRIED);
}

// A bucket entry claimed for the principal variation's move keeps nothing of the position
// that held it before: no depth, bound, score or flags a probe could cut off on.
TEST_F(Hash, ClaimedEntryCarriesOnlyTheMove) {
    HashEntry* b = own_bucket();
    b[0] = entry(0x1111, 9, EXACT, 0, 0);
    b[1] = entry(0x2222, 12, LOWER_BOUND, 0, QUIET_MOVE);
    b[1].score = 500;
    b[1].info |= uint32_t(NULL_TRIED | MATE_THREAT) << 16;
    hash_age = 3;
    HashEntry* e = entry_for_current();
    // The second entry is taken although it is the deeper one, 12 against 9, so its old contents
    // have to be wiped completely.
    ASSERT_EQ(e, b + 1);
    EXPECT_EQ(e->check, KEY_HI);
    EXPECT_EQ(entry_depth(*e), 0);
    EXPECT_EQ(entry_bound(*e), 0);
    EXPECT_EQ(e->score, 0);
    EXPECT_EQ(entry_flags(*e), 0u);
    EXPECT_EQ(e->move, 0u);
    e->move = QUIET_MOVE;
    undo_top->node_flags = 0;
    // The old lower bound of 500 would have cut here, being above beta 20 and deep enough; after
    // the claim only the move is left to find.
    ProbeResult p = probe(1, 0, 20, 1);
    EXPECT_EQ(p.cutoff, 0);
    EXPECT_EQ(p.hash_move, QUIET_MOVE);
    EXPECT_EQ(p.null_allowed, 1);
    EXPECT_EQ(undo_top->node_flags, 0);
    // The first entry, another position's, is left alone.
    EXPECT_EQ(b[0].check, 0x1111u);
    EXPECT_EQ(entry_depth(b[0]), 9);
}
