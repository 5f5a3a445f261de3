// The staged move picker: stored moves before generation, then killers, then selection by
// ordering key, so that a node that cuts off early never sorts anything.
#include <cassert>
#include <utility>

#include "search/search.h"

namespace {

// Captures, promotions, killers and castling score from here up.
constexpr int GOOD_MOVE_SCORE = 5000000;
// Killers two plies deeper first, so the node's own killers end on top when a move is both.
constexpr int KILLER_SCORE[5] = {6000000, 6100000, 6200000, 6300000, 6400000};

// A stored move comes from another position: before generation the legality test vouches for
// it, in an existing list only presence does.
bool offer_stored(Picker& p, uint32_t move) {
    if (p.list_exists) return move_to_front(p.slot, move);
    *p.slot = word_move(move);
    return move_is_legal(p.slot);
}

// After generation the list starts over; a stored move already tried is put first and passed.
int step_over(Picker& p, uint32_t move, int tried) {
    if (!tried || !move_to_front(p.slot, move)) return 0;
    ++p.slot;
    return 1;
}

void score_killers(const Picker& p) {
    const uint32_t killers[5] = {killer2[ply + 2], killer1[ply + 2], mate_killer[ply + 2], p.k2,
                                 p.k1};
    for (int i = 0; i < 5; ++i) {
        uint32_t k = killers[i];
        if (k != 0 && k != p.hash_move && k != p.candidate)
            set_move_score(p.slot, k, KILLER_SCORE[i]);
    }
}

// Runs once per entry and pick: hget without packing the move into a word, and without a branch,
// since every move's squares index the table (only a quiet move's counter is added).
inline int key_of(const Move& m) {
    const int counter = (&history[0][0][0])[hindex(m.piece & 1, m.from, m.to)];
    return m.score + (type_is_quiet(m.type) ? counter : 0);
}

// The keys of the lists being picked, beside their moves in the move store. Below a node the
// searches write only later lists, and a node's own counters seldom change while it picks, so
// its keys are computed once and again only when history_changes says so.
int key_store[MOVE_STORE_SIZE];

int& cached_key(const Move* m) {
    return key_store[m - move_store];
}

}  // namespace


void pick_best(Move* slot) {
    Move* end = list_start[ply + 1];
    assert(slot < end);
    Move* best = slot;
    int best_key = key_of(*slot);
    for (Move* m = slot + 1; m < end; ++m) {
        int key = key_of(*m);
        if (key > best_key) {
            best = m;
            best_key = key;
        }
    }
    std::swap(*slot, *best);
}

void pick_best_capture(Move* slot) {
    Move* end = list_start[ply + 1];
    assert(slot < end);
    Move* best = slot;
    int best_score = slot->score;
    // Without a branch: a new best among unsorted captures is too common to predict.
    for (Move* m = slot + 1; m < end; ++m) {
        assert(!type_is_quiet(m->type));
        const int higher = m->score > best_score;
        best = higher ? m : best;
        best_score = higher ? m->score : best_score;
    }
    std::swap(*slot, *best);
}

void pick_best(Move* slot, KeyCache& cache) {
    Move* const end = list_start[ply + 1];
    assert(slot < end && slot >= move_store && end <= move_store + MOVE_STORE_SIZE);
    if (!cache.ready || cache.changes != history_changes[side]) {
        for (Move* m = slot; m < end; ++m) cached_key(m) = key_of(*m);
        cache.ready = 1;
        cache.changes = history_changes[side];
    }
    int* const keys = &cached_key(slot);
    const int n = int(end - slot);
    int best = 0;
    int best_key = keys[0];
    for (int i = 1; i < n; ++i) {
        if (keys[i] > best_key) {
            best = i;
            best_key = keys[i];
        }
    }
    std::swap(slot[0], slot[best]);
    std::swap(keys[0], keys[best]);
}

bool move_to_front(Move* slot, uint32_t move) {
    for (Move* m = slot; m < list_start[ply + 1]; ++m) {
        if (move_word(*m) != move) continue;
        std::swap(*slot, *m);
        return true;
    }
    return false;
}

bool set_move_score(Move* slot, uint32_t move, int value) {
    for (Move* m = slot; m < list_start[ply + 1]; ++m) {
        if (move_word(*m) != move) continue;
        m->score = value;
        return true;
    }
    return false;
}

int next(Picker& p) {
    switch (p.stage) {
        case START_STAGE:
            p.stage = CANDIDATE_STAGE;
            if (p.candidate != 0 && move_to_front(p.slot, p.candidate)) return CANDIDATE_STAGE;
            [[fallthrough]];
        case CANDIDATE_STAGE:
            p.stage = HASH_STAGE;
            p.hash_tried = p.hash_move != 0 && p.hash_move != p.candidate;
            if (p.hash_tried && offer_stored(p, p.hash_move)) return HASH_STAGE;
            [[fallthrough]];
        case HASH_STAGE:
            p.stage = MATE_KILLER_STAGE;
            p.mate_tried = p.mate != 0 && p.mate != p.candidate && p.mate != p.hash_move;
            if (p.mate_tried && offer_stored(p, p.mate)) return MATE_KILLER_STAGE;
            [[fallthrough]];
        case MATE_KILLER_STAGE:
            p.stage = GENERATED_STAGE;
            if (!p.list_exists) {
                gen();
                p.slot = list_start[ply];
                p.hash_in_list = step_over(p, p.hash_move, p.hash_tried);
                p.mate_in_list = step_over(p, p.mate, p.mate_tried);
            }
            return PICK_GENERATED;
        case GENERATED_STAGE:
            p.stage = GOOD_STAGE;
            score_killers(p);
            [[fallthrough]];
        case GOOD_STAGE:
            if (p.slot >= list_start[ply + 1]) return PICK_NONE;
            pick_best(p.slot, p.keys);
            if (p.slot->score < GOOD_MOVE_SCORE) p.stage = LATE_STAGE;
            return p.stage;
        default:
            if (p.slot >= list_start[ply + 1]) return PICK_NONE;
            ++p.stage;
            pick_best(p.slot, p.keys);
            return p.stage;
    }
}
