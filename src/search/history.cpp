// Move-ordering memory: the history counters, the killer slots of each ply and the principal
// variation table.
#include <cassert>
#include <cstring>

#include "search/search.h"

int history[2][64][64];
uint32_t mate_killer[MAX_PLY + 2];
uint32_t killer1[MAX_PLY + 2];
uint32_t killer2[MAX_PLY + 2];
uint32_t pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];
uint64_t history_changes[2];

namespace {

// Counters stay far from overflow: past this a bump scales the colour's table down.
constexpr unsigned HISTORY_LIMIT = 4000000;

}  // namespace

int hget(uint32_t move) {
    return (&history[0][0][0])[hindex(word_piece(move) & 1, word_from(move), word_to(move))];
}

void divide_history(int colour, unsigned divisor) {
    // A static-schedule team; with passive waiting (set at start-up) it wakes in well under a
    // millisecond, while spinning workers would cost tens on a busy machine.
    int* counters = &history[colour][0][0];
    ++history_changes[colour];
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 4096; ++i) counters[i] = int(unsigned(counters[i]) / divisor);
}

void hbump(uint32_t move, int depth) {
    int& counter = history[side][sq64(word_from(move))][sq64(word_to(move))];
    unsigned bonus = unsigned(depth * depth);
    ++history_changes[side];
    counter += int(bonus);
    if (unsigned(counter) > HISTORY_LIMIT && bonus >= 2) divide_history(side, bonus);
}

void record_killer(uint32_t move) {
    if (move == killer1[ply]) return;
    killer2[ply] = killer1[ply];
    killer1[ply] = move;
}

void update_pv(uint32_t move) {
    assert(ply >= 1 && ply + 1 < MAX_PLY);
    pv[ply][ply] = move;
    for (int j = ply + 1; j < pv_length[ply + 1]; ++j) pv[ply][j] = pv[ply + 1][j];
    pv_length[ply] = pv_length[ply + 1];
}

void clear_search_memory() {
    std::memset(history, 0, sizeof history);
    ++history_changes[WHITE];
    ++history_changes[BLACK];
    std::memset(mate_killer, 0, sizeof mate_killer);
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(pv, 0, sizeof pv);
    std::memset(pv_length, 0, sizeof pv_length);
}
