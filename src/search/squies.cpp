// The quiescence search: stand pat, then captures (and the other moves of the capture
// generator) until none can lift the score to alpha.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"
#include "search/search.h"

namespace {

constexpr int DELTA_MARGIN = 350;    // positional swing a capture may still bring
constexpr int PROMOTION_GAIN = 875;  // a queen for a pawn

// Judged by the stand-pat score, not the best so far: cheap, and safe while e is below alpha.
int capture_cannot_reach(int stand_pat, const Move& m, int alpha) {
    int gain = piece_value[undo_top[-1].captured] + (m.type == PROMOTION ? PROMOTION_GAIN : 0);
    return stand_pat + gain + DELTA_MARGIN <= alpha;
}

}  // namespace

int squies(int alpha, int beta) {
    assert(alpha < beta);
    // 1. Count the node and start an empty line.
    ++nodes;
    pv_length[ply] = ply;
    search_stats.max_qply = std::max(search_stats.max_qply, ply);
    // 2. The move lists end here.
    if (ply > MAX_SEARCH_PLY) return beta;
    // 3. Stand pat: the side to move need not capture.
    int e = evaluate(alpha, beta);
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    // 4. A king capture means the last move was illegal; beta makes the parent ignore it.
    if (genc()) return beta;
    // 5-6. Captures by generated score.
    int best = e;
    Move* first = list_start[ply];
    // The children evaluate first of all: their cache slots start loading now, a whole
    // sibling's search ahead for all but the first.
    for (Move* m = first; m < list_start[ply + 1]; ++m) prefetch_eval_entry_after(*m);
    for (Move* slot = first; slot < list_start[ply + 1]; ++slot) {
        pick_best_capture(slot);
        domove(slot);
        undo_top->node_flags = 0;
        if (overlooked_per_mille != 0 && capture_is_overlooked(undo_top[-1].captured)) {
            unmove();
            continue;
        }
        if (capture_cannot_reach(e, *slot, alpha) && !inCheck(side)) {
            ++search_stats.cut_delta;
            unmove();
            continue;
        }
        ++search_stats.qsearch_calls;
        int v = -squies(-beta, -alpha);
        unmove();
        if (v <= best) continue;
        if (v <= alpha) {
            best = v;
            continue;
        }
        if (v >= beta) {
            ++search_stats.cutoffs;
            if (slot == first) ++search_stats.first_move_cutoffs;
            return v;
        }
        alpha = best = v;
        update_pv(move_word(*slot));
    }
    return best;
}
