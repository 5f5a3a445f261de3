/*
 * Pins how evaluate() works with the global table eval_cache: when a score is stored, when it is
 * served again, and how the table is sized, cleared and replaced. A hit shows in
 * search_stats.evals, which stays put, while stored entries are counted by their nonzero check.
 * The tests share these globals, so those that evaluate begin with engine_init, which has to leave
 * the table empty for the counts of 0 and 1 to hold.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

constexpr const char* E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

int64_t filled_entries() {
    int64_t n = 0;
    for (int64_t i = 0; i < ecache_entries; ++i) n += eval_cache[i].check != 0;
    return n;
}

TEST(EvalCache, SecondEvaluationIsServedFromTheCache) {
    engine_init(E4_FEN);
    const int evals = search_stats.evals;
    EXPECT_EQ(evaluate(-10001, 10001), -44);
    EXPECT_EQ(evaluate(-10001, 10001), -44);
    EXPECT_EQ(search_stats.evals, evals + 1);
    EXPECT_EQ(filled_entries(), 1);
}

// The placement keeps its slot and check when only the side to move changes.
TEST(EvalCache, OtherSideToMoveGetsTheNegatedScore) {
    engine_init(E4_FEN);
    // The e3 target belongs to Black's turn. With it cleared and the key rebuilt, the keys of the
    // two sides differ only by the complement taken below.
    ep_square = 0;
    const uint64_t key = makehashkey();
    hash_lo = uint32_t(key), hash_hi = uint32_t(key >> 32);
    const int black_view = evaluate(-10001, 10001);
    const int evals = search_stats.evals;
    side = WHITE;
    hash_lo = ~hash_lo, hash_hi = ~hash_hi;
    EXPECT_EQ(uint64_t(hash_lo) | uint64_t(hash_hi) << 32, makehashkey());
    EXPECT_EQ(evaluate(-10001, 10001), -black_view);
    EXPECT_EQ(search_stats.evals, evals);
}

TEST(EvalCache, FinalMaterialLeavesTheCacheUntouched) {
    engine_init("4k3/8/8/8/8/8/8/1NN1K3 w - -");
    const int evals = search_stats.evals;
    EXPECT_EQ(evaluate(-10001, 10001), 0);
    EXPECT_EQ(evaluate(-10001, 10001), 0);
    EXPECT_EQ(filled_entries(), 0);
    // Both calls count as evaluations, because the final value was not stored after the first.
    EXPECT_EQ(search_stats.evals, evals + 2);
}

TEST(EvalCache, SizeIsAPowerOfTwoOfEightByteEntries) {
    // One MB holds 1048576 / 8 = 131072 entries. Three MB would hold 393216, which goes up to the
    // next power of two, 524288; zero and negative sizes give one entry.
    struct Case {
        int mb;
        int64_t entries;
    } cases[] = {{0, 1}, {-5, 1}, {1, 131072}, {2, 262144}, {3, 524288}, {1024, 134217728}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mb);
        EXPECT_EQ(ecache_entries_for_mb(c.mb), c.entries);
    }
}

TEST(EvalCache, ResizeGivesAnEmptyTable) {
    engine_init(START_FEN);
    evaluate(-10001, 10001);
    ASSERT_EQ(resize_eval_cache(2), 1);
    EXPECT_EQ(ecache_entries, 262144);
    EXPECT_EQ(filled_entries(), 0);
    const int evals = search_stats.evals;
    evaluate(-10001, 10001);
    EXPECT_EQ(search_stats.evals, evals + 1);
    // The table is global, so later tests get a 1 MB table instead of this larger one.
    resize_eval_cache(1);
}

TEST(EvalCache, FailedResizeKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on impossible allocations";
#endif
    engine_init(START_FEN);
    evaluate(-10001, 10001);
    const EvalCacheEntry* before = eval_cache.get();
    const int64_t entries = ecache_entries;
    // 2^30 MB is 2^50 bytes, more than can be allocated. The call must report 0 before it has
    // touched the pointer, the count or the stored entry.
    EXPECT_EQ(resize_eval_cache(1 << 30), 0);
    EXPECT_EQ(eval_cache.get(), before);
    EXPECT_EQ(ecache_entries, entries);
    EXPECT_EQ(filled_entries(), 1);
}

TEST(EvalCache, ClearingResetsOnlyTheCheck) {
    engine_init(START_FEN);
    // Storing i + 1 keeps every check nonzero beforehand, so a 0 afterwards can only come from the
    // clearing.
    for (int64_t i = 0; i < ecache_entries; ++i) eval_cache[i] = {uint32_t(i + 1), int32_t(i)};
    clear_eval_cache();
    for (int64_t i = 0; i < ecache_entries; ++i) {
        ASSERT_EQ(eval_cache[i].check, 0u) << i;
        ASSERT_EQ(eval_cache[i].score, int32_t(i)) << i;
    }
}

}  // namespace
