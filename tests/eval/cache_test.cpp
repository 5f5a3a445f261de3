/*
 * Checks that the evaluation cache and the pawn cache save work without changing a result. A rise
 * of search_stats.evals tells a full evaluation from a cache hit, and a nonzero check tells a
 * filled entry from an empty one. The tables are globals that outlive a test, so the tests that
 * evaluate set up a position with engine_init first, and the one that resizes the table sets it
 * back to 1 MB.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support.h"

namespace {

constexpr const char* E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

// Walks the whole table and counts the entries whose check is not 0, the value that marks an empty
// one.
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
    // Two calls but one evaluation more: the second score came from the entry the first had
    // stored.
    EXPECT_EQ(search_stats.evals, evals + 1);
    EXPECT_EQ(filled_entries(), 1);
}

// The placement keeps its slot and check when only the side to move changes.
TEST(EvalCache, OtherSideToMoveGetsTheNegatedScore) {
    engine_init(E4_FEN);
    // The test changes nothing but the side to move, so the en passant square from the FEN is
    // removed and the key is built again without it.
    ep_square = 0;
    const uint64_t key = makehashkey();
    hash_lo = uint32_t(key), hash_hi = uint32_t(key >> 32);
    const int black_view = evaluate(-10001, 10001);
    const int evals = search_stats.evals;
    side = WHITE;
    // Passing the move inverts all 64 bits of the key; the next line confirms this against a key
    // computed from scratch.
    hash_lo = ~hash_lo, hash_hi = ~hash_hi;
    EXPECT_EQ(uint64_t(hash_lo) | uint64_t(hash_hi) << 32, makehashkey());
    EXPECT_EQ(evaluate(-10001, 10001), -black_view);
    // The count has not moved, so White's score was read from the entry written for Black, with
    // the sign turned.
    EXPECT_EQ(search_stats.evals, evals);
}

TEST(EvalCache, FinalMaterialLeavesTheCacheUntouched) {
    engine_init("4k3/8/8/8/8/8/8/1NN1K3 w - -");
    const int evals = search_stats.evals;
    EXPECT_EQ(evaluate(-10001, 10001), 0);
    EXPECT_EQ(evaluate(-10001, 10001), 0);
    EXPECT_EQ(filled_entries(), 0);
    // Both calls count as evaluations, because a drawn ending is answered from the material before
    // anything is stored.
    EXPECT_EQ(search_stats.evals, evals + 2);
}

TEST(EvalCache, SizeIsAPowerOfTwoOfEightByteEntries) {
    struct Case {
        int mb;
        // 1 MB holds 1048576 / 8 = 131072 entries. 3 MB would hold 393216, which is rounded up to
        // the next power of two, 524288; zero and negative sizes still give one entry.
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
    // The table is shared with the tests that follow, so it goes back to 1 MB.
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
    // 1 << 30 megabytes are 2^50 bytes, more than the allocation can deliver; 0 reports the
    // failure.
    EXPECT_EQ(resize_eval_cache(1 << 30), 0);
    EXPECT_EQ(eval_cache.get(), before);
    EXPECT_EQ(ecache_entries, entries);
    EXPECT_EQ(filled_entries(), 1);
}

TEST(EvalCache, ClearingResetsOnlyTheCheck) {
    engine_init(START_FEN);
    // The check is i + 1 so that entry 0 counts as filled too.
    for (int64_t i = 0; i < ecache_entries; ++i) eval_cache[i] = {uint32_t(i + 1), int32_t(i)};
    clear_eval_cache();
    for (int64_t i = 0; i < ecache_entries; ++i) {
        ASSERT_EQ(eval_cache[i].check, 0u) << i;
        // Old scores may stay behind, since a check of 0 is enough to make an entry empty.
        ASSERT_EQ(eval_cache[i].score, int32_t(i)) << i;
    }
}

// The score and the report of the set-up position, with the evaluation cache bypassed. The
// report starts empty, since an evaluation leaves the king terms of a safe king as they were.
std::vector<int> fresh_evaluation() {
    clear_eval_cache();
    eval_report = {};
    std::vector<int> values{evaluate(-10001, 10001)};
    // Reads the report as a plain row of ints, so a new int field is compared without a change
    // here. A field of another type would break this.
    const int* report = reinterpret_cast<const int*>(&eval_report);
    values.insert(values.end(), report, report + sizeof eval_report / sizeof(int));
    return values;
}

// Bit i stands for row i / 8 and file i % 8, counted from a8: a pawn on e4 is row 4, file 4, bit
// 36.
uint64_t pawns_of(int code) {
    uint64_t set = 0;
    for (int i = 0; i < 64; ++i)
        if (board[square_of(i >> 3, i & 7)] == code) set |= uint64_t(1) << i;
    return set;
}

// The cache keeps only what the pawns decide: a position that finds the entry another position
// with the same pawns left evaluates as it does with an empty cache.
TEST(PawnCache, EntryLeftByOtherPiecesGivesTheSameEvaluation) {
    struct Case {
        const char* label;
        const char* first;
        const char* second;
    } cases[] = {
        {"rook ending, the rooks and kings elsewhere", "8/5pk1/6p1/p2R4/1r3P2/6P1/P4K2/8 w - -",
         "8/5p2/5kp1/p7/1r3P2/3R2P1/P5K1/8 b - -"},
        {"a passer, the rook on the other side", "4k3/8/8/3P4/8/8/8/R3K3 w - -",
         "3rk3/8/8/3P4/8/8/8/4K3 b - -"},
        {"kiwipete without queens",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
         "r3k2r/p1pp1pb1/bn2pnp1/3PN3/1p2P3/2N4p/PPPBBPPP/R3K2R b KQkq -"},
        {"an isolated pawn, a rook on its file or not", "r5k1/pp3ppp/8/2p5/8/8/PP3PPP/3R2K1 w - -",
         "2r3k1/pp3ppp/8/2p5/8/8/PP3PPP/R5K1 w - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::memset(pawn_cache, 0, sizeof pawn_cache);
        engine_init(c.second);
        const uint64_t pawns[2] = {pawns_of(BLACK_PAWN), pawns_of(WHITE_PAWN)};
        const std::vector<int> cold = fresh_evaluation();

        std::memset(pawn_cache, 0, sizeof pawn_cache);
        engine_init(c.first);
        fresh_evaluation();
        engine_init(c.second);
        // Proves that the second position finds the entry the first one left. Without this the
        // comparison below could pass on a miss and show nothing.
        ASSERT_TRUE(pawn_entry_matches(pawn_cache_entry(pawns), pawns));
        EXPECT_EQ(fresh_evaluation(), cold);
    }
}

// Zero bytes, as the program loads the cache, stand for no pawn structure, not for the one
// without pawns.
TEST(PawnCache, EmptyEntryMatchesNoPosition) {
    const PawnCacheEntry empty{};
    const uint64_t no_pawns[2] = {0, 0};
    EXPECT_FALSE(pawn_entry_matches(empty, no_pawns));
}

}  // namespace
