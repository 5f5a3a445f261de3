/*
 * Drives the move picker by hand, without searching, and checks which move comes out at each step,
 * at which stage and with what score. The position tests count the generated moves first, then set
 * the killer tables, build a Picker from them and drain it; as many moves must come out as were
 * generated. The list tests write moves straight into the current node's list and check the order
 * of selection. Everything works on the engine's global state, so engine_init must run before a
 * list is touched, and the bounds in list_start must agree with what the Picker is told.
 */
#include <set>
#include <vector>

#include "search_fixture.h"

namespace {

// White has 28 moves here: three captures (e4d5, a1a8, h1h8), both castlings and 23 quiet moves,
// so all three kinds meet in one list.
constexpr const char* OPEN_ROOKS = "r3k2r/8/8/3p4/4P3/8/8/R3K2R w KQkq -";

struct Picked {
    uint32_t move;
    int stage;
    int score;
};

// find_move generates the node's list again, overwriting what it held. A move that does not exist
// fails the test and gives the word of an empty Move.
uint32_t word_of(const char* text) {
    return move_word(find_move(text));
}

int generated_count() {
    mark_check();
    gen();
    return int(list_start[ply + 1] - list_start[ply]);
}

// Runs the picker over the current node as the principal search does, without searching.
std::vector<Picked> pick_all(Picker p) {
    // p is a copy, so the caller's Picker is unchanged by the run and its candidate can still be
    // compared afterwards.
    std::vector<Picked> out;
    for (;;) {
        int stage = next(p);
        // This stage reports that the list now exists and carries no move, so the slot must not
        // advance.
        if (stage == PICK_GENERATED) continue;
        if (stage == PICK_NONE) break;
        out.push_back({move_word(*p.slot), stage, p.slot->score});
        ++p.slot;
    }
    return out;
}

Picker fresh_picker(uint32_t hash_move) {
    Picker p{};
    p.slot = list_start[ply];
    // The stage names the last one done, and next() goes on from there: CANDIDATE_STAGE leads to
    // the hash move, while HASH_STAGE passes it over when there is none.
    p.stage = hash_move ? CANDIDATE_STAGE : HASH_STAGE;
    p.hash_move = hash_move;
    // The killers are copied here, so a test must set the tables for this ply before it calls this
    // function.
    p.mate = mate_killer[ply];
    p.k1 = killer1[ply];
    p.k2 = killer2[ply];
    // An end that does not match the generated list: with list_exists zero, the picker has to
    // generate the moves itself to reach the expected total.
    list_start[ply + 1] = list_start[ply] + 5;
    return p;
}

}  // namespace

TEST(Picker, StagesStoredMovesKillersThenQuietMoves) {
    engine_init(OPEN_ROOKS);
    const int total = generated_count();
    const uint32_t hash = word_of("a1a2"), mate = word_of("h1h2");
    mate_killer[ply] = mate;
    killer1[ply] = word_of("a1b1");
    killer2[ply] = word_of("e4e5");
    killer1[ply + 2] = word_of("h1g1");
    killer2[ply + 2] = word_of("a1b1");  // also the node's first killer, whose score wins
    mate_killer[ply + 2] = make_word(QUIET, 0x70, 0x40, WHITE_ROOK);  // not a move here

    std::vector<Picked> seq = pick_all(fresh_picker(hash));
    ASSERT_EQ(int(seq.size()), total);
    std::set<uint32_t> distinct;
    for (const Picked& m : seq) distinct.insert(m.move);
    EXPECT_EQ(int(distinct.size()), total);

    EXPECT_EQ(seq[0].move, hash);
    EXPECT_EQ(seq[0].stage, HASH_STAGE);
    EXPECT_EQ(seq[1].move, mate);
    EXPECT_EQ(seq[1].stage, MATE_KILLER_STAGE);
    std::vector<int> good_scores;
    size_t i = 2;
    // Scores from 5000000 up belong to captures, killers and castlings. With two stored moves and
    // eight of these, i stops at 10, the first of the 18 remaining quiet moves.
    for (; i < seq.size() && seq[i].score >= 5000000; ++i) {
        EXPECT_EQ(seq[i].stage, GOOD_STAGE);
        good_scores.push_back(seq[i].score);
    }
    // Captures first, then the killers, then castling.
    const std::vector<int> tail = {6400000, 6300000, 6100000, 5100000, 5099999};
    ASSERT_GE(good_scores.size(), tail.size());
    EXPECT_EQ(std::vector<int>(good_scores.end() - 5, good_scores.end()), tail);
    for (size_t j = 0; j + 5 < good_scores.size(); ++j) EXPECT_GT(good_scores[j], 6900000);
    // The five entries before i line up with tail: three killers, then the two castlings.
    EXPECT_EQ(seq[i - 5].move, killer1[ply]);
    EXPECT_EQ(seq[i - 4].move, killer2[ply]);
    EXPECT_EQ(seq[i - 3].move, killer1[ply + 2]);
    // The quiet moves follow, counted on from the late stage.
    for (int stage = LATE_STAGE; i < seq.size(); ++i, ++stage) EXPECT_EQ(seq[i].stage, stage);
}

TEST(Picker, StoredMoveRules) {
    constexpr uint32_t A1A2 = make_word(QUIET, 176, 160, WHITE_ROOK);
    constexpr uint32_t H1H2 = make_word(QUIET, 183, 167, WHITE_ROOK);
    constexpr uint32_t E1E3 = make_word(KING_QUIET, 180, 148, WHITE_KING);  // no such move
    // stored_moves_tried also serves as the index of the first pick after the stored moves, which
    // must have reached GOOD_STAGE or later.
    const struct {
        const char* name;
        uint32_t hash, mate, first;
        int first_stage, stored_moves_tried;
    } rows[] = {
        {"hash move equal to the mate killer is tried once", A1A2, A1A2, A1A2, HASH_STAGE, 1},
        {"illegal hash move is neither tried nor skipped", E1E3, H1H2, H1H2, MATE_KILLER_STAGE, 1},
        {"both tried, hash move first", A1A2, H1H2, A1A2, HASH_STAGE, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        engine_init(OPEN_ROOKS);
        const int total = generated_count();
        mate_killer[ply] = r.mate;
        std::vector<Picked> seq = pick_all(fresh_picker(r.hash));
        EXPECT_EQ(int(seq.size()), total);
        EXPECT_EQ(seq[0].move, r.first);
        EXPECT_EQ(seq[0].stage, r.first_stage);
        EXPECT_GE(seq[r.stored_moves_tried].stage, GOOD_STAGE);
        std::set<uint32_t> distinct;
        for (const Picked& m : seq) distinct.insert(m.move);
        EXPECT_EQ(int(distinct.size()), total);
    }
}

TEST(Picker, EvasionCandidateComesFirstInAnExistingList) {
    engine_init("4k3/8/8/8/8/8/3r4/4K3 w - -");
    const int total = generated_count();
    Picker p = fresh_picker(0);
    // The picker is told below that the list exists, so the end set by fresh_picker has to give
    // way to the real one.
    list_start[ply + 1] = list_start[ply] + total;
    p.list_exists = 1;
    p.candidate = word_of("e1d2");
    p.stage = START_STAGE;
    std::vector<Picked> seq = pick_all(p);
    ASSERT_EQ(int(seq.size()), total);
    EXPECT_EQ(seq[0].move, p.candidate);
    EXPECT_EQ(seq[0].stage, CANDIDATE_STAGE);
}

TEST(Picker, SelectionByOrderingKey) {
    engine_init();
    Move* list = list_start[ply];
    constexpr int B6 = 0xb6, C5 = 0x95;
    // A quiet move's key is its score plus its history counter: 40 + 1000 = 1040. That beats a
    // capture at 1039 and loses to one at 1041, so the last two rows sit on either side of the
    // boundary.
    const struct {
        const char* name;
        std::vector<Move> moves;
        int counter;  // White's history counter of b6-c5
        std::vector<int> stages;
        std::vector<int> order;  // indices into moves, in pick order
    } rows[] = {
        {"all good moves keep their stage",
         {{CAPTURE, 1, 2, 3, 7000100},
          {CASTLE_K, 2, 3, 7, 5100000},
          {PROMOTION, 3, 4, 15, 6900000}},
         0,
         {GOOD_STAGE, GOOD_STAGE, GOOD_STAGE},
         {0, 2, 1}},
        {"equal keys: the nearest first",
         {{CAPTURE, 1, 2, 3, 7000000}, {CAPTURE, 2, 3, 3, 7000000}, {QUIET, 3, 4, 5, 10}},
         0,
         {GOOD_STAGE, GOOD_STAGE, LATE_STAGE},
         {0, 1, 2}},
        {"a quiet move's counter adds to its key, a capture's does not",
         {{CAPTURE, B6, C5, WHITE_KNIGHT, 1039}, {QUIET, B6, C5, WHITE_KNIGHT, 40}},
         1000,
         {LATE_STAGE, LATE_STAGE + 1},
         {1, 0}},
        {"a capture whose score is above the quiet move's key",
         {{CAPTURE, B6, C5, WHITE_KNIGHT, 1041}, {QUIET, B6, C5, WHITE_KNIGHT, 40}},
         1000,
         {LATE_STAGE, LATE_STAGE + 1},
         {0, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Written for every row, zero included, so that no row inherits the counter of the one
        // before.
        history[WHITE][sq64(B6)][sq64(C5)] = r.counter;
        for (size_t i = 0; i < r.moves.size(); ++i) list[i] = r.moves[i];
        list_start[ply + 1] = list + r.moves.size();
        Picker p{};
        p.slot = list;
        // Starting after generation skips the stored moves, so only the selection from the list is
        // tested.
        p.stage = GENERATED_STAGE;
        p.list_exists = 1;
        std::vector<Picked> seq = pick_all(p);
        ASSERT_EQ(seq.size(), r.moves.size());
        for (size_t i = 0; i < seq.size(); ++i) {
            EXPECT_EQ(seq[i].stage, r.stages[i]);
            EXPECT_EQ(seq[i].move, move_word(r.moves[r.order[i]]));
        }
    }
}

// The selections with cached keys and by capture score must pick exactly as the plain scan
// does, ties included, across list lengths on both sides of the block sizes.
TEST(Picker, EverySelectionPicksAsThePlainScan) {
    engine_init();
    Move* list = list_start[ply];
    for (int n = 1; n <= 21; ++n) {
        SCOPED_TRACE(n);
        std::vector<Move> moves;
        for (int i = 0; i < n; ++i) {
            // Few distinct scores, so that equal keys meet in every part of the list.
            const int score = 7000000 + (i * 7 + n) % 4;
            // Each move has its own from square, so the words differ even where scores tie, and a
            // tie broken differently shows in the order. For n = 1 the scores end in 1, 0, 3, 2, 1
            // and so on, and the third move is picked first.
            moves.push_back({CAPTURE, uint8_t(0x44 + i), uint8_t(0x74 + i % 8), WHITE_KNIGHT,
                             score});
        }
        auto picks = [&](int how) {
            // Selection reorders the list in place, so each way of picking needs the original
            // order back, or ties would fall differently.
            std::copy(moves.begin(), moves.end(), list);
            list_start[ply + 1] = list + n;
            KeyCache cache{};
            std::vector<uint32_t> order;
            for (Move* slot = list; slot < list + n; ++slot) {
                if (how == 0) pick_best(slot);
                if (how == 1) pick_best(slot, cache);
                // A counter change now and then makes the cached selection start afresh.
                if (how == 1 && (slot - list) % 3 == 1) ++history_changes[side];
                // Choosing by score alone can agree with the plain scan because the list holds
                // only captures, whose keys take no history counter.
                if (how == 2) pick_best_capture(slot);
                order.push_back(move_word(*slot));
            }
            return order;
        };
        const std::vector<uint32_t> plain = picks(0);
        EXPECT_EQ(picks(1), plain);
        EXPECT_EQ(picks(2), plain);
    }
}
