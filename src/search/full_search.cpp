// The principal search: one node of the depth-limited alpha-beta search below the root, with
// probe and store, check handling, null move, internal deepening and the move loop.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr int RESERVED_SLOTS = 5;       // room for the stored moves tried before generation
constexpr int NULL_MOVE_MIN_DEPTH = 3;  // at this depth captures alone test the null move
constexpr int NULL_MOVE_REDUCTION = 2;  // plies taken off its child besides the move itself
constexpr int IID_REDUCTION = 2;
constexpr int IID_MIN_DEPTH = 3;
constexpr int FIFTY_MOVE_LIMIT = 99;  // half-moves; beyond it the game is drawn
constexpr int MIN_NULL_MATERIAL = 3;  // a lone minor piece risks zugzwang

// Read the clock only every 2048 nodes; it costs more than a node.
int poll_says_stop() {
    if (nodes <= next_poll) return 0;
    next_poll = next_poll_after(nodes);
    if (search_limits.nodes > 0 && nodes > search_limits.nodes) {
        abort_flag = 1;
        return abort_flag;
    }
    const int64_t now = _tick();
    if (now > time_limit || (Bioskey() != 0 && input_stops_search()))
        abort_flag = 1;
    else if (output_view.pulse)
        print_search_pulse(now);
    return abort_flag;
}

int moves_king(const Move& m) {
    return (m.piece & ~1) == KING;
}

int diagonal_step(int step) {
    return step == -17 || step == -15 || step == 15 || step == 17;
}

}  // namespace

// Only a king move, or a piece leaving a line to its own king, can expose the king; en passant
// also empties the captured pawn's square, so it gets the full test.
int move_leaves_king_safe(const Move& m) {
    int mover = side ^ 1;
    if (moves_king(m) || m.type == EN_PASSANT) return !inCheck(mover);
    int king = king_square[mover];
    int step = -ray_step[m.from - king];
    if (step == 0) return 1;
    int sq = king + step;
    while (board[sq] == EMPTY) sq += step;
    int code = board[sq];
    if (code == BORDER || (code & 1) == mover) return 1;
    int kind = code & ~1;
    if (diagonal_step(step)) return kind != BISHOP && kind != QUEEN;
    return kind != ROOK && kind != QUEEN;
}

// Before the move, in check: a move other than the king's answers a single check by taking the
// checker or by stepping between it and the king; a knight or a neighbour leaves no squares
// between. King moves and en passant are left to the full test.
int move_answers_check(const Move& m, const Checkers& c) {
    if (moves_king(m) || m.type == EN_PASSANT) return 1;
    if (c.count != 1) return 0;
    if (m.to == c.square) return 1;
    const int king = king_square[side];
    const int step = ray_step[king - c.square];
    return step != 0 && ray_step[king - m.to] == step &&
           distance[king - m.to] < distance[king - c.square];
}

namespace {

// Called after the move: the full attack test runs only when a square the move touched lines
// up with the enemy king.
int move_gives_check(const Move& m) {
    int king = king_square[side];
    // Both squares always index the table, so both are read, without a branch between them.
    int near = aligned[king - m.from] | aligned[king - m.to];
    if (m.type == CASTLE_K || m.type == CASTLE_Q)
        near |= aligned[king - castle_rook_target(m.type, m.from)];
    if (m.type == EN_PASSANT) near |= aligned[king - (m.to + (side == BLACK ? 16 : -16))];
    return near && inCheck(side);
}

// Near the root a position must have occurred twice before; deeper, once is enough. A repeat
// needs four reversible plies, a second one eight.
int move_repeats_position() {
    return fifty > 3 && ((ply > 4 && rep2()) || (fifty > 7 && rep3()));
}

// An evasion that draws by repetition or the fifty-move rule rescues a losing node.
int evasion_draws(int alpha) {
    return alpha < 0 && ply > 3 && fifty > 7 && (fifty > FIFTY_MOVE_LIMIT || rep3());
}

struct Evasions {
    int count;
    uint32_t candidate;
};

// Generates, filters and orders the legal evasions; the candidate is the one that the table
// or a draw says is best.
Evasions sort_out_evasions(const NodeState& n) {
    gen();
    Move* m = list_start[ply];
    Move* end = list_start[ply + 1];
    int mover = side;
    const Checkers checks = checkers(mover);
    int threshold = n.beta;
    Evasions ev{0, 0};
    while (m < end) {
        // A move that lands off every line through the king cannot answer the check.
        if (!aligned[king_square[mover] - m->to] || !move_answers_check(*m, checks)) {
            *m = *--end;
            continue;
        }
        domove(m);
        prefetch_bucket();
        // Once the check is answered, only a line the move opens can attack the king.
        if (!move_leaves_king_safe(*m)) {
            unmove();
            *m = *--end;
            continue;
        }
        m->score -= material_weight[m->piece];  // evade with the lighter piece first
        if (n.node_type != PV_NODE) {
            if (evasion_draws(n.alpha)) {
                ev.candidate = move_word(*m);
                threshold = 0;
            }
            const HashEntry* e = find_entry();
            if (e && entry_depth(*e) >= n.depth - 1 &&
                (entry_bound(*e) == UPPER_BOUND || entry_bound(*e) == EXACT) &&
                -score_from_table(e->score) >= threshold) {
                ev.candidate = move_word(*m);
                threshold = -score_from_table(e->score);
            }
        }
        unmove();
        ++ev.count;
        ++m;
    }
    list_start[ply + 1] = end;
    return ev;
}

int null_move_allowed(const NodeState& n, int permitted, int in_check) {
    return n.depth >= NULL_MOVE_MIN_DEPTH && permitted && !in_check && n.beta > -MATE_BOUND &&
           piece_material[side] > MIN_NULL_MATERIAL && (fifty < FIFTY_MOVE_LIMIT || n.beta > 0);
}

// Passes the move and searches the reply with a null window around beta.
int null_move_score(int depth, int beta) {
    list_start[ply + 1] = list_start[ply];
    make_null_move();
    int s;
    if (depth > NULL_MOVE_MIN_DEPTH) {
        s = -full_search(depth - 1 - NULL_MOVE_REDUCTION, -beta, -beta + 1, CUT_NODE, 0);
    } else {
        // At depth 3 captures alone decide, but a cut-off is confirmed by one full ply.
        s = -squies(-beta, -beta + 1);
        if (s >= beta) s = -full_search(1, -beta, -beta + 1, ALL_NODE, 0);
    }
    unmake_null_move();
    return s;
}

// Without a stored move worth trying, a shallower search of this node supplies one.
int iid_wanted(const NodeState& n, const Picker& p) {
    if (n.depth < IID_MIN_DEPTH || n.beta <= n.alpha + 1 || p.candidate) return 0;
    int stored = p.list_exists ? p.hash_move || p.mate : p.hash_in_list || p.mate_in_list;
    return !stored;
}

uint32_t iid_move(const NodeState& n) {
    int v = full_search(n.depth - IID_REDUCTION, n.alpha, n.beta, n.node_type, IID_CALL);
    if (abort_flag) return 0;
    // A fail-high records no line; an open window does.
    if (v >= n.beta)
        full_search(n.depth - IID_REDUCTION, n.alpha, INF_SCORE, n.node_type, IID_CALL);
    if (abort_flag) return 0;
    uint32_t m = pv[ply][ply];
    pv_length[ply] = ply;  // this node's own line is still empty
    return m;
}

// The children are searched one after another, so their first reads can load while the
// earlier ones are searched: below the frontier the table bucket each child probes at once,
// at the frontier the cache slot each quiescence child evaluates at once, leaving out the
// quiet moves a futile base will prune unsearched. A node expected to cut waits until its
// first move has not.
void prefetch_children(const NodeState& n, const Move* first) {
    const Move* end = list_start[ply + 1];
    if (n.depth > 1) {
        for (const Move* m = first; m < end; ++m) prefetch_bucket_after(*m);
        return;
    }
    const bool quiet_searched = n.futility_base > n.alpha;
    for (const Move* m = first; m < end; ++m)
        if (quiet_searched || m->type != QUIET) prefetch_eval_entry_after(*m);
}

// The next move with its stage, running the generation-stage work of this node in passing.
int pick_move(Picker& p, NodeState& n) {
    int stage = next(p);
    while (stage == PICK_GENERATED) {
        n.futility_base = futility_base_for(n.depth);
        if (iid_wanted(n, p)) {
            p.hash_move = iid_move(n);
            if (abort_flag) return PICK_NONE;
            if (p.hash_move && move_to_front(p.slot, p.hash_move)) return GENERATED_STAGE;
        }
        if (n.node_type != CUT_NODE) prefetch_children(n, p.slot);
        stage = next(p);
    }
    return stage;
}

// The made move's score for the side that made it: the child searched a ply below nd and
// negated, or its quiescence search when nd leaves no ply.
int child_score(int nd, int alpha, int beta, int node_type) {
    if (nd <= 1) {
        ++search_stats.qsearch_calls;
        return -squies(-beta, -alpha);
    }
    return -full_search(nd - 1, -beta, -alpha, node_type, NULL_OK);
}

// The made move's score in the node's window: the whole window until a move has raised alpha;
// after that a null window first, and the whole window again for a move that beats alpha.
int child_score_in_window(const NodeState& n, const MoveDepth& d, int alpha_raised) {
    int nd = n.depth + d.extension - d.reduction;
    if (!alpha_raised || n.beta == n.alpha + 1)
        return child_score(nd, n.alpha, n.beta, -n.node_type);
    int score = child_score(nd, n.alpha, n.alpha + 1, CUT_NODE);
    if (!abort_flag && score > n.alpha && score < n.beta)
        score = child_score(nd, n.alpha, n.beta, PV_NODE);
    return score;
}

// Searches the made move and unmakes it; a move that beats alpha climbs the re-search ladder.
int search_move(const NodeState& n, const Move& m, MoveDepth& d, uint32_t child_flags,
                int alpha_raised) {
    for (;;) {
        int score = child_score_in_window(n, d, alpha_raised);
        unmove();
        if (abort_flag || score <= n.alpha || score > MATE_BOUND || !research_needed(d, n))
            return score;
        domove(&m);
        undo_top->node_flags = child_flags;
    }
}

}  // namespace

int full_search(int depth, int alpha, int beta, int node_type, int flags) {
    assert(alpha < beta && depth >= 1);
    // 1. Count the node, start an empty line, keep only the check bit.
    ++nodes;
    pv_length[ply] = ply;
    undo_top->node_flags &= IN_CHECK;
    search_stats.max_ply = std::max(search_stats.max_ply, ply);
    // 2. Poll the clock and the input.
    if (poll_says_stop()) return 0;
    // 3. The move lists end here.
    if (ply > MAX_SEARCH_PLY) return beta;

    NodeState n{depth, alpha, beta, node_type, -INF_SCORE, 0, 0, 0};
    const int in_check = (undo_top->node_flags & IN_CHECK) != 0;
    uint32_t flag_byte = undo_top->node_flags;
    Picker p{};
    p.slot = list_start[ply];
    p.stage = HASH_STAGE;  // no hash move: the mate killer first
    p.list_exists = (flags & IID_CALL) != 0;
    // 4. Everything but an internal deepening call of this very node:
    if (!(flags & IID_CALL)) {
        // 4.1 Probe: a stored bound may end the node; else it gives a move and flags.
        ProbeResult stored = probe(depth, n.alpha, n.beta, (flags & NULL_OK) != 0);
        if (stored.cutoff) return stored.score;
        flag_byte |= stored.flags;
        p.hash_move = stored.hash_move;
        if (p.hash_move) p.stage = CANDIDATE_STAGE;
        // 4.2 Killers four plies down belong to another part of the tree by now.
        mate_killer[ply + 4] = killer1[ply + 4] = killer2[ply + 4] = 0;
        // 4.3 In check: only legal evasions; none is mate, a draw by fifty moves comes second.
        if (in_check) {
            Evasions ev = sort_out_evasions(n);
            if (ev.count == 0) {
                store(EXACT, depth, ply - INF_SCORE, 0, 0);
                return ply - INF_SCORE;
            }
            if (fifty > FIFTY_MOVE_LIMIT) return 0;
            if (ev.count == 1) {
                undo_top->node_flags |= SINGLE_REPLY;
                flag_byte |= SINGLE_REPLY;
                n.single_reply = 1;
            }
            if (ev.candidate) {
                p.candidate = ev.candidate;
                p.stage = START_STAGE;
            }
            p.list_exists = 1;
        }
        // 4.4 Mate-distance bounds: no score can beat a mate found nearer the root.
        int mated_soonest = ply + 2 - INF_SCORE;
        if (mated_soonest > n.alpha) {
            if (mated_soonest >= n.beta) return mated_soonest;
            n.alpha = mated_soonest;
        }
        int mate_soonest = INF_SCORE - (ply + 1);
        if (mate_soonest < n.beta) {
            if (mate_soonest <= n.alpha) return mate_soonest;
            n.beta = mate_soonest;
        }
        // 4.5 Null move: if passing still reaches beta, a real move will.
        if (null_move_allowed(n, stored.null_allowed, in_check)) {
            int s = null_move_score(depth, n.beta);
            flag_byte |= NULL_TRIED;
            if (abort_flag) return 0;
            if (s < -MATE_BOUND) {
                flag_byte |= MATE_THREAT;
                undo_top->node_flags |= MATE_THREAT;
            } else {
                flag_byte &= ~MATE_THREAT;
                undo_top->node_flags &= ~MATE_THREAT;
            }
            if (s >= n.beta) {
                ++search_stats.cut_null;
                store(LOWER_BOUND, depth, n.beta, 0, flag_byte);
                return n.beta;
            }
        }
        // 4.6 Room for the stored moves tried before generation.
        if (!in_check) list_start[ply + 1] = list_start[ply] + RESERVED_SLOTS;
    }
    // 5-6. The node's own killers, as they stand now.
    p.mate = mate_killer[ply];
    p.k1 = killer1[ply];
    p.k2 = killer2[ply];
    n.mate_threat = (flag_byte & MATE_THREAT) != 0;

    int bound = UPPER_BOUND;
    uint32_t best_move = 0;
    int best_marker = 0;
    int tried = 0;
    int overlooked = 0;
    for (;;) {
        // 1. Pick and make the next move.
        int stage = pick_move(p, n);
        if (abort_flag) return 0;
        if (stage == PICK_NONE) break;
        Move m = *p.slot;
        int first_slot = p.slot == list_start[ply];
        ++p.slot;
        uint32_t word = move_word(m);
        domove(&m);
        prefetch_bucket();
        prefetch_eval_entry();
        // 2. Legality, lazily: the evasions are legal already.
        if (!in_check && !move_leaves_king_safe(m)) {
            unmove();
            continue;
        }
        // 2b. A weak level does not see some captures; never an evasion, so no false mate.
        if (overlooked_per_mille != 0 && !in_check &&
            capture_is_overlooked(undo_top[-1].captured)) {
            unmove();
            overlooked = 1;
            continue;
        }
        // 3. A move into a repeated position scores 0 unsearched.
        MoveDepth d{1, 0, 0, 0, 0};  // a draw counts as extended, which bars every re-search
        int score = 0;
        int drawn = move_repeats_position();
        // 4. Check detection for the new node.
        uint32_t child_flags = 0;
        if (!drawn) {
            child_flags = move_gives_check(m) ? IN_CHECK : 0;
            undo_top->node_flags = child_flags;
        }
        // 5. Fifty-move rule; a check is searched, since a mate would come first.
        drawn = drawn || (fifty > FIFTY_MOVE_LIMIT && !child_flags);
        if (drawn) {
            ++nodes;
            unmove();
            pv_length[ply + 1] = ply + 1;  // no line below a draw; the row may hold a sibling's
        } else {
            // 6. Extensions, pruning and reductions.
            d = decide_move_depth(n, m, stage, child_flags != 0);
            // 7-8. The search, climbing the re-search ladder; the move is unmade afterwards.
            if (d.pruned) {
                score = d.score;
                unmove();
            } else {
                score = search_move(n, m, d, child_flags, bound == EXACT);
            }
        }
        if (abort_flag) return 0;
        // 9. Score handling.
        if (score > n.best) {
            if (score <= n.alpha) {
                n.best = score;
                best_move = word;
            } else {
                if (score > MATE_BOUND) {
                    mate_killer[ply] = word;
                    if (type_is_quiet(m.type)) hbump(word, depth);
                }
                if (score >= n.beta) {
                    if (type_is_quiet(m.type)) {
                        hbump(word, depth + d.marker);
                        record_killer(word);
                    }
                    ++search_stats.cutoffs;
                    if (first_slot) ++search_stats.first_move_cutoffs;
                    store(LOWER_BOUND, depth, score, word, flag_byte);
                    return score;
                }
                n.alpha = n.best = score;
                update_pv(word);
                bound = EXACT;
                best_move = word;
                best_marker = d.marker;
            }
        }
        // 10. The first move did not cut: this node is not one that fails high.
        ++tried;
        if (n.node_type == CUT_NODE) {
            n.node_type = ALL_NODE;
            if (p.stage >= GENERATED_STAGE) prefetch_children(n, p.slot);
        }
    }
    // Node exit. No legal move and not in check: stalemate, nothing stored. Only overlooked
    // captures: the position as it stands, as a player who sees no move there would judge it.
    if (tried == 0) return overlooked ? evaluate(n.alpha, n.beta) : 0;
    if (bound == EXACT && type_is_quiet(word_type(best_move))) {
        hbump(best_move, depth + best_marker);
        record_killer(best_move);
    }
    if (bound == UPPER_BOUND) best_move = 0;
    store(bound, depth, n.best, best_move, flag_byte);
    return n.best;
}
