// Pinned evaluation values: the first positions of the flip-test file and every position one
// legal move away from them, folded into checksums. Any change of any term moves them.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

constexpr int PINNED_POSITIONS = 300;

std::vector<std::string> flip_positions(int count) {
    std::ifstream in(TAVIK_SOURCE_DIR "/run/tests/flip.epd");
    std::vector<std::string> fens;
    std::string line;
    while (int(fens.size()) < count && std::getline(in, line))
        if (!line.empty() && line[0] != '#' && line[0] != ' ') fens.push_back(line);
    return fens;
}

// Order-sensitive, so values that merely swap places still change it.
struct Fold {
    uint64_t hash = 1469598103934665603ull;
    int64_t sum = 0;
    void add(int v) {
        sum += v;
        hash = (hash ^ uint32_t(v)) * 1099511628211ull;
    }
};

struct Pinned {
    Fold eval, material, report;
    int64_t evaluations = 0;
};

void fold_report(Fold& f) {
    const EvalReport& r = eval_report;
    for (const int* field : {r.raw, r.pawn_pst, r.weakness, r.mobility, r.menace, r.shield,
                             r.attack, r.king_danger, r.passers, r.positional}) {
        f.add(field[0]);
        f.add(field[1]);
    }
}

void fold_position(Pinned& p) {
    int final_value = 1;
    p.material.add(material(&final_value));
    p.material.add(final_value);
    p.eval.add(evaluate(-10001, 10001));
    fold_report(p.report);
    ++p.evaluations;
}

// With the cache taken away every call is a full evaluation. Hundreds of setups each clear the
// small test tables in a parallel loop; a thread team costs far more than that work.
class PinnedEval : public testing::Test {
protected:
    void SetUp() override {
        omp_set_num_threads(1);
        engine_init();
        // The report's passers add up over evaluations, so the folded report counts from 0.
        eval_report = EvalReport{};
        saved_ = std::move(eval_cache);
        saved_entries_ = std::exchange(ecache_entries, 0);
    }
    void TearDown() override {
        eval_cache = std::move(saved_);
        ecache_entries = saved_entries_;
    }

private:
    TableMemory<EvalCacheEntry> saved_;
    int64_t saved_entries_ = 0;
};

TEST_F(PinnedEval, FlipPositionsAndTheirChildrenKeepTheirValues) {
    const std::vector<std::string> fens = flip_positions(PINNED_POSITIONS);
    ASSERT_EQ(int(fens.size()), PINNED_POSITIONS);
    Pinned p;
    for (const std::string& fen : fens) {
        ASSERT_EQ(setup(fen.c_str()), 1) << fen;
        fold_position(p);
        for (const Move* m = list_start[ply]; m != list_start[ply + 1]; ++m) {
            const Move move = word_move(move_word(*m));
            const int mover = side;
            domove(&move);
            if (!attacked(mover, king_square[mover])) fold_position(p);
            unmove();
        }
    }
    EXPECT_EQ(p.evaluations, 8539);
    EXPECT_EQ(p.eval.sum, -2638687);
    EXPECT_EQ(p.eval.hash, 4341507485914128250u);
    EXPECT_EQ(p.material.sum, -2023864);
    EXPECT_EQ(p.material.hash, 17337356571147891531u);
    EXPECT_EQ(p.report.sum, 49979887);
    EXPECT_EQ(p.report.hash, 1639242829844112294u);
}

TEST_F(PinnedEval, SingleFlipPositions) {
    const std::vector<std::string> fens = flip_positions(PINNED_POSITIONS);
    ASSERT_EQ(int(fens.size()), PINNED_POSITIONS);
    const std::pair<int, int> rows[] = {{1, 0},     {2, -26},   {40, 1086}, {97, -529},
                                        {150, 200}, {201, 395}, {255, 72},  {300, 1897}};
    for (const auto& [n, expected] : rows) {
        SCOPED_TRACE(fens[n - 1]);
        ASSERT_EQ(setup(fens[n - 1].c_str()), 1);
        EXPECT_EQ(evaluate(-10001, 10001), expected);
    }
}

}  // namespace
