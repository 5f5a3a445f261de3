// The transposition table: two-entry buckets of 16-byte entries, its probe, store and replacement
// rules, and its age. Owns hash_table, hash_entries and hash_age.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "search/search.h"

TableMemory<HashEntry> hash_table;
int64_t hash_entries = 0;
int hash_age = 0;

namespace {

constexpr int64_t BYTES_PER_MB = 1048576;
constexpr int MAX_DEPTH_FIELD = 63;  // six bits of info
// A mate score carries its distance in the depth field so that it counts as deep.
constexpr int MATE_DEPTH_BASE = 9938;
constexpr int64_t HASHFULL_SAMPLE_ENTRIES = 1000;

void zero_entries(HashEntry* table, int64_t n) {
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i) table[i] = HashEntry{};
}

HashEntry* bucket() {
    return current_bucket();
}

uint32_t pack_info(int depth, int bound, uint32_t flags) {
    return uint32_t(depth) | uint32_t(bound) << 6 | uint32_t(hash_age & 255) << 8 |
           (flags & 255) << 16;
}

int entry_has_move(const HashEntry& e) {
    return e.move != 0;
}
int entry_is_exact(const HashEntry& e) {
    return entry_bound(e) == EXACT;
}
int entry_move_is_quiet(const HashEntry& e) {
    return e.move != 0 && type_is_quiet(word_type(e.move));
}

// How many searches a is newer than b, modulo 256, so the counter's wrap keeps the order.
int age_difference(const HashEntry& a, const HashEntry& b) {
    return int(int8_t(uint8_t(entry_age(a) - entry_age(b))));
}

// The weighted comparison of the replacement rule; positive when a is worth more than b.
int worth(const HashEntry& a, const HashEntry& b) {
    return 16 * (entry_depth(a) - entry_depth(b)) + 8 * age_difference(a, b) +
           4 * (entry_has_move(a) - entry_has_move(b)) +
           2 * (entry_is_exact(a) - entry_is_exact(b)) +
           (entry_move_is_quiet(a) - entry_move_is_quiet(b));
}

// A quiet hash move that ends a node is remembered as if it had cut off by search.
void credit_hash_move(uint32_t move, int depth) {
    if (move == 0 || !type_is_quiet(word_type(move))) return;
    hbump(move, depth);
    record_killer(move);
}

}  // namespace

int64_t hash_entries_for_mb(int mb) {
    int64_t wanted = int64_t(std::max(mb, 0)) * BYTES_PER_MB / int64_t(sizeof(HashEntry));
    int64_t n = 2;
    while (n < wanted) n *= 2;
    return n;
}

int resize_hash_table(int mb) {
    int64_t n = hash_entries_for_mb(mb);
    TableMemory<HashEntry> fresh = alloc_table<HashEntry>(size_t(n));
    if (!fresh) return 0;  // the old table stays
    hash_table = std::move(fresh);
    hash_entries = n;
    return 1;
}

HashEntry* find_entry() {
    HashEntry* e = bucket();
    if (e[0].check == hash_hi) return &e[0];
    if (e[1].check == hash_hi) return &e[1];
    return nullptr;
}

HashEntry* entry_for_current() {
    HashEntry* e = bucket();
    if (e[0].check == hash_hi) return &e[0];
    if (e[1].check == hash_hi) return &e[1];
    // Another position's depth, bound and score must not pass for this one's.
    e[1] = HashEntry{0, hash_hi, 0, pack_info(0, 0, 0)};
    return &e[1];
}

int score_to_table(int score) {
    if (score > MATE_BOUND) return score + ply;
    if (score < -MATE_BOUND) return score - ply;
    return score;
}

int score_from_table(int stored) {
    if (stored > MATE_BOUND) return stored - ply;
    if (stored < -MATE_BOUND) return stored + ply;
    return stored;
}

void store(int bound, int depth, int score, uint32_t move, uint32_t flags) {
    assert(bound >= UPPER_BOUND && bound <= LOWER_BOUND && depth >= 0);
    // 1. Mate scores are stored relative to this node so they stay right at another ply.
    if (score > MATE_BOUND) depth = score - MATE_DEPTH_BASE;
    if (score < -MATE_BOUND) depth = -score - MATE_DEPTH_BASE;
    // The root stores the next iteration's depth, which can be one past the field.
    depth = std::min(depth, MAX_DEPTH_FIELD);
    HashEntry fresh{move, hash_hi, score_to_table(score), pack_info(depth, bound, flags)};
    // 2-3. The position's own entry is only ever deepened.
    HashEntry* e = bucket();
    for (int i = 0; i < 2; ++i) {
        if (e[i].check != hash_hi) continue;
        if (depth >= entry_depth(e[i])) e[i] = fresh;
        return;
    }
    // 4-5. Otherwise the weaker entry gives way, unless the new one is weaker still.
    HashEntry& victim = worth(e[0], e[1]) <= 0 ? e[0] : e[1];
    if (worth(fresh, victim) >= 0) victim = fresh;
}

void freshen(HashEntry* e) {
    e->info = (e->info & ~(uint32_t(255) << 8)) | uint32_t(hash_age & 255) << 8;
}

void clearhash() {
    zero_entries(hash_table.get(), hash_entries);
    hash_age = 0;
}

ProbeResult probe(int depth, int alpha, int beta, int null_allowed) {
    ProbeResult r{0, 0, 0, 0, null_allowed};
    ++search_stats.hash_probes;
    HashEntry* e = find_entry();
    if (!e) {
        ++search_stats.hash_misses;
        return r;
    }
    r.hash_move = e->move;
    // IN_CHECK belongs to the rules: only a false key match could bring a wrong one.
    r.flags = entry_flags(*e) & ~IN_CHECK;
    undo_top->node_flags |= r.flags;
    int score = score_from_table(e->score);
    int bound = entry_bound(*e);
    int null_tried = (r.flags & NULL_TRIED) != 0;
    int fifty_allows = fifty < 99;
    if (entry_depth(*e) < depth) {
        // A shallow search that found the null move useless here predicts the same.
        if (entry_depth(*e) >= depth - 2 && null_tried &&
            (bound == UPPER_BOUND || bound == EXACT) && score < beta)
            r.null_allowed = 0;
        return r;
    }
    if (bound == UPPER_BOUND) {
        if (score <= alpha && fifty_allows) {
            freshen(e);
            r.cutoff = 1;
            r.score = score;
        } else if (null_tried) {
            r.null_allowed = 0;
        }
    } else if (bound == EXACT && score > alpha && score < beta) {
        // Exact entries end only frontier nodes; deeper ones are searched again for the line.
        if (depth == 1 && fifty_allows) {
            freshen(e);
            credit_hash_move(r.hash_move, depth);
            r.cutoff = 1;
            r.score = score;
        } else if (null_tried) {
            r.null_allowed = 0;
        }
    } else if (bound == LOWER_BOUND && score >= beta && fifty_allows) {
        freshen(e);
        credit_hash_move(r.hash_move, depth);
        r.cutoff = 1;
        r.score = score;
    }
    return r;
}

TableResult table_result(uint32_t move) {
    const HashEntry* e = find_entry();
    if (!e || e->move == 0 || e->move != move) return {};
    const int bound = entry_bound(*e);
    const int score = score_from_table(e->score);
    // A mate score's depth field holds its distance, not a searched depth.
    if (bound == 0 || std::abs(score) > MATE_BOUND) return {};
    return {bound, entry_depth(*e) - (bound == EXACT), score};
}

int table_line(uint32_t* row) {
    int length = 1;
    while (length < MAX_PLY) {
        const HashEntry* e = find_entry();
        if (!e || e->move == 0) break;
        // A false key match or an entry of another position can hold any move.
        Move m = word_move(e->move);
        if (!move_is_legal(&m)) break;
        domove(&m);
        if (inCheck(side ^ 1)) {
            unmove();
            break;
        }
        row[length++] = e->move;
        record_check();  // castling, the next move's test, reads it
        // Past a repetition the table's moves only go round the same positions.
        if (rep2()) break;
    }
    for (int made = length - 1; made > 0; --made) unmove();
    return length;
}

// Entries of this search's age among the first thousand: the table fills evenly.
int hashfull_per_mille() {
    int64_t sample = std::min<int64_t>(hash_entries, HASHFULL_SAMPLE_ENTRIES);
    if (sample <= 0) return 0;
    int64_t used = 0;
    for (int64_t i = 0; i < sample; ++i) {
        const HashEntry& e = hash_table[i];
        if (e.info != 0 && entry_age(e) == (hash_age & 255)) ++used;
    }
    return int(used * 1000 / sample);
}
