// How deep each move is searched: the futility base of a node, the extensions, futility pruning
// and history reductions of one move, and the re-search ladder for moves that beat alpha.
#include "eval/eval.h"
#include "search/search.h"

namespace {

constexpr int FUTILITY_MARGIN = 550;           // what a quiet move may still gain positionally
constexpr int SEVENTH_RANK_ROW[2] = {6, 1};    // [black] rank 2, [white] rank 7
constexpr int SIXTH_RANK_ROW[2] = {5, 2};      // [black] rank 3, [white] rank 6
constexpr int PASSER_EXTENSION_MATERIAL = 15;  // opponent below a queen's weight in pieces
constexpr int REDUCTION_MATERIAL = 6;          // mover needs more than two minors to be reduced
constexpr int QUEEN_NEAR_KING = 3;     // Chebyshev distance below which a queen is dangerous
constexpr int FUTILITY_MAX_DEPTH = 3;  // futility and razoring in the last three plies
constexpr int REDUCTION_MIN_DEPTH = 4;
constexpr int UNREDUCED_LATE_MOVES = 3;  // the first late moves keep their depth

// The most a capture at depth 2 or 3 can swing: the opponent's strongest remaining kind of piece.
int strongest_piece_value(int colour) {
    if (piece_count[QUEEN | colour]) return piece_value[QUEEN];
    if (piece_count[ROOK | colour]) return piece_value[ROOK];
    if (piece_count[KNIGHT | colour] || piece_count[BISHOP | colour]) return piece_value[KNIGHT];
    return piece_value[PAWN];
}

int victim_value() {
    return piece_value[undo_top[-1].captured];
}

// A capture back on the square where the last move captured a piece of the same value.
int move_recaptures(const NodeState& n, const Move& m) {
    if (n.node_type != PV_NODE || m.type >= CASTLE_K) return 0;
    if (undo_top - undo_stack < 2) return 0;  // a set-up position has no move that led to it
    const UndoRecord& parent = undo_top[-2];
    return word_to(parent.move) == m.to && victim_value() == piece_value[parent.captured];
}

int history_reduces(const NodeState& n) {
    int mover = side ^ 1;
    if (n.node_type == PV_NODE || piece_material[mover] <= REDUCTION_MATERIAL) return 0;
    if (n.beta <= -MATE_BOUND) return 0;
    // A move back into a repetition may be a saving draw: search it fully.
    return !(n.alpha < 0 && fifty >= 4 && rep2());
}

int futility_prunes(const NodeState& n, const Move& m, int fut) {
    if (fut > n.alpha || big_potential_move(m)) return 0;
    // At the frontier the node needs a score that is no mate; higher up any tried move will do.
    return n.depth == 1 ? n.best > -MATE_BOUND && m.type == QUIET : n.best > -INF_SCORE;
}

}  // namespace

int futility_base_for(int depth) {
    if (depth > FUTILITY_MAX_DEPTH) return 0;
    int final_flag = 1;
    int m = material(&final_flag);
    if (final_flag) return m;
    int base = (side == WHITE ? m : -m) + FUTILITY_MARGIN;
    if (depth >= 2) base += strongest_piece_value(side ^ 1);
    return base;
}

int big_potential_move(const Move& m) {
    if (m.type != QUIET) return 1;
    int mover = side ^ 1;
    if (piece_count[PAWN | mover] && piece_material[side] == 0) return 1;
    return m.piece == (QUEEN | mover) && distance[m.to - king_square[side]] < QUEEN_NEAR_KING;
}

int pawn_extends(const Move& m) {
    int mover = side ^ 1;
    if (m.piece != (PAWN | mover)) return 0;
    int row = row_of(m.to);
    if (row == SEVENTH_RANK_ROW[mover]) return 1;
    if (row != SIXTH_RANK_ROW[mover] || piece_material[side] >= PASSER_EXTENSION_MATERIAL) return 0;
    int front = m.to + (mover == WHITE ? -16 : 16);
    int enemy_pawn = PAWN | side;
    return board[front] != enemy_pawn && board[front - 1] != enemy_pawn &&
           board[front + 1] != enemy_pawn;
}

MoveDepth decide_move_depth(const NodeState& n, const Move& m, int pick_stage, int gives_check) {
    MoveDepth d{};
    if (gives_check) {
        d.extension = 1;
        ++search_stats.ext_check;
    }
    if (pawn_extends(m)) {
        d.extension = 1;
        ++search_stats.ext_pawn;
    }
    if (move_recaptures(n, m)) {
        d.extension = 1;
        ++search_stats.ext_recapture;
    }
    if (d.extension) return d;
    // The stored moves are never pruned or reduced.
    if (n.depth <= FUTILITY_MAX_DEPTH && pick_stage > MATE_KILLER_STAGE) {
        int fut = n.futility_base + victim_value();
        if (!futility_prunes(n, m, fut)) return d;
        d = {0, 1, 1, 1, fut};
        if (n.depth == 1)
            ++search_stats.cut_futility;
        else if (n.depth == 2)
            ++search_stats.cut_xfutility;
        else
            ++search_stats.cut_razor;
    } else if (n.depth >= REDUCTION_MIN_DEPTH && pick_stage >= LATE_STAGE + UNREDUCED_LATE_MOVES &&
               history_reduces(n)) {
        d.reduction = d.marker = 1;
        ++search_stats.red_history;
    }
    return d;
}

int research_needed(MoveDepth& d, const NodeState& n) {
    if (d.reduction) {
        d.reduction = 0;
        return 1;
    }
    if (d.marker) {
        d.marker = 0;
        d.extension = 1;
        ++search_stats.re_search;
        return 1;
    }
    if (!d.extension && (n.mate_threat || n.single_reply)) {
        d.extension = 1;
        ++(n.single_reply ? search_stats.ext_single_reply : search_stats.ext_mate_threat);
        return 1;
    }
    return 0;
}
