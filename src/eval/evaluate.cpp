// The evaluation driver: cache probe, material, one scan of the board into the working
// tables, then the piece, pawn and king terms, all from White's point of view.
#include <algorithm>

#include "eval/eval.h"
#include "search/search.h"

EvalReport eval_report;

namespace {

constexpr int WEIGHT_UNIT = 18;  // phase and endgame weights are in 18ths
constexpr int KING_TERM_UNIT = 9;

// Where the cache keeps this placement, the same for either side to move.
struct CacheSlot {
    EvalCacheEntry* entry;
    uint32_t check;
};

// Without a cache (before it is sized) every position lands in one scratch entry that never
// matches, because its check is spoiled before each use.
CacheSlot cache_slot() {
    static EvalCacheEntry scratch;
    const uint32_t turn = side == WHITE ? 0 : ~0u;
    const uint32_t check = hash_hi ^ turn;
    if (ecache_entries == 0) {
        scratch.check = ~check;
        return {&scratch, check};
    }
    return {&eval_cache[int64_t((hash_lo ^ turn) & uint64_t(ecache_entries - 1))], check};
}

}  // namespace

// Pawns are listed for the pawn terms and bound every diagonal for the bishops and queens;
// a pawn on its start rank does not bound the lines behind it.
void scan_board(EvalScan& s) {
    const int m_w = piece_material[WHITE], m_b = piece_material[BLACK];
    s.mg = 37 - king_scale((m_w + m_b) / 2);
    s.endgame[WHITE] = king_scale(m_w);
    s.endgame[BLACK] = king_scale(m_b);
    for (int row = 0; row < 8; ++row) {
        for (int sq = square_of(row, 0); sq < square_of(row, 8); ++sq) {
            const int code = board[sq];
            if (code == EMPTY) continue;
            const int f = file_of(sq), d = f - row + 7, a = f + row;
            if (code == BLACK_PAWN) {
                s.pawn_list[s.pawns++] = sq;
                s.pawn_sum[BLACK] += 2 * pst[BLACK_PAWN][sq];
                if (row == 1) s.pawn_flags |= 1;
                s.rear[BLACK][f + 1] = std::max(s.rear[BLACK][f + 1], 7 - row);
                s.diag_low[d] = std::min(s.diag_low[d], row);
                s.anti_low[a] = std::min(s.anti_low[a], row);
                if (row > 1) {
                    s.diag_high[d] = std::max(s.diag_high[d], row);
                    s.anti_high[a] = std::max(s.anti_high[a], row);
                }
            } else if (code == WHITE_PAWN) {
                s.pawn_list[s.pawns++] = sq;
                s.pawn_sum[WHITE] += 2 * pst[WHITE_PAWN][sq];
                if (row == 6) s.pawn_flags |= 2;
                s.rear[WHITE][f + 1] = std::max(s.rear[WHITE][f + 1], row);
                s.diag_high[d] = std::max(s.diag_high[d], row);
                s.anti_high[a] = std::max(s.anti_high[a], row);
                if (row < 6) {
                    s.diag_low[d] = std::min(s.diag_low[d], row);
                    s.anti_low[a] = std::min(s.anti_low[a], row);
                }
            } else {
                s.piece_list[s.pieces++] = sq;
            }
        }
    }
}

int evaluate(int, int) {
    const int to_move = side == WHITE ? 1 : -1;
    const CacheSlot slot = cache_slot();
    if (slot.entry->check == slot.check) return to_move * slot.entry->score;
    ++search_stats.evals;

    int final_value = 1;
    int score = material(&final_value);
    if (final_value) return to_move * score;

    EvalScan s;
    scan_board(s);
    eval_report.pawn_pst[WHITE] = s.pawn_sum[WHITE];
    eval_report.pawn_pst[BLACK] = s.pawn_sum[BLACK];
    score += (s.pawn_sum[WHITE] - s.pawn_sum[BLACK]) * s.mg / WEIGHT_UNIT;

    score += piece_terms(s);
    eval_report.mobility[WHITE] = s.mobility[WHITE];
    eval_report.mobility[BLACK] = s.mobility[BLACK];
    eval_report.menace[WHITE] = s.menace[WHITE];
    eval_report.menace[BLACK] = s.menace[BLACK];
    score += (s.menace[WHITE] - s.menace[BLACK]) * s.mg / WEIGHT_UNIT + s.mobility[WHITE] -
             s.mobility[BLACK];

    score += pawn_terms(s);
    // Each king is drawn to the centre as the enemy's material disappears.
    score += (pst[9][king_square[WHITE]] * (s.endgame[BLACK] - WEIGHT_UNIT) -
              pst[8][king_square[BLACK]] * (s.endgame[WHITE] - WEIGHT_UNIT)) /
             KING_TERM_UNIT;
    score += king_safety(s);

    slot.entry->check = slot.check;
    slot.entry->score = score;
    return to_move * score;
}
