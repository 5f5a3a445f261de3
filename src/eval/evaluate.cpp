// The evaluation driver: cache probe, material, one scan of the board into the working
// tables, then the piece, pawn and king terms, all from White's point of view.
#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    return {eval_cache_entry(), check};
}

// A low bound starts one row past the low end of a short diagonal, a high bound one row past
// its high end; lines that reach the pawns' start ranks start beyond the board.
constexpr ScanStart scan_start = {
    .rear = {},
    .diag_low = {8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 5, 4, 3, 2, 1},
    .anti_low = {1, 2, 3, 4, 5, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    .diag_high = {6, 5, 4, 3, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    .anti_high = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6},
    .diag_attack = {},
    .anti_attack = {},
    .file_weight = {},
    .pawn_flags = 0,
    .pawn_sum = {},
    .mobility = {},
    .menace = {},
    .king_attack = {},
};

// What stands on the files of one row, one bit per file, so the scan never stops on an empty
// square and finds the pawns without a test per square.
struct RowContents {
    unsigned pieces[2];  // neither empty nor a pawn, by colour
    unsigned pawns[2];
};

#if defined(__SSE2__)
// The files of the row holding code, the eight squares compared at once.
unsigned files_holding(__m128i a_to_d, __m128i e_to_h, int code) {
    const __m128i c = _mm_set1_epi32(code);
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a_to_d, c))) |
                    _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(e_to_h, c))) << 4);
}

RowContents row_contents(int row) {
    const __m128i* squares = reinterpret_cast<const __m128i*>(board + square_of(row, 0));
    const __m128i a_to_d = _mm_loadu_si128(squares), e_to_h = _mm_loadu_si128(squares + 1);
    const __m128i colour = _mm_set1_epi32(1);
    const unsigned white =
        files_holding(_mm_and_si128(a_to_d, colour), _mm_and_si128(e_to_h, colour), 1);
    const unsigned empty = files_holding(a_to_d, e_to_h, EMPTY);
    const unsigned black_pawns = files_holding(a_to_d, e_to_h, BLACK_PAWN);
    const unsigned white_pawns = files_holding(a_to_d, e_to_h, WHITE_PAWN);
    const unsigned pieces = ~(empty | black_pawns | white_pawns) & 0xff;
    return {{pieces & ~white, pieces & white}, {black_pawns, white_pawns}};
}
#else
RowContents row_contents(int row) {
    const int* squares = board + square_of(row, 0);
    RowContents r{{0, 0}, {0, 0}};
    for (int f = 0; f < 8; ++f) {
        const int code = squares[f];
        if (code == EMPTY) continue;
        if ((code & ~1) == PAWN)
            r.pawns[code & 1] |= 1u << f;
        else
            r.pieces[code & 1] |= 1u << f;
    }
    return r;
}
#endif

// Appends the squares of the given files of a row to a piece list; returns its new length.
int list_pieces(uint8_t* list, int length, int row, unsigned files) {
    for (; files; files &= files - 1)
        list[length++] = uint8_t(square_of(row, std::countr_zero(files)));
    return length;
}

// Pawns bound every diagonal for the bishops and queens; a pawn on its start rank does not
// bound the lines behind it. Bounds are minima and maxima, so the colours may come in turn.
template <int C>
void bound_pawns(EvalScan& s) {
    constexpr int pawn = PAWN | C;
    int sum = 0, flags = 0;
    for (uint64_t left = s.pawns[C]; left; left &= left - 1) {
        const int i = std::countr_zero(left);
        const int row = pawn_row(i), f = pawn_file(i), d = f - row + 7, a = f + row;
        const int sq = square_of(row, f);
        sum += 2 * pst[pawn][sq];
        if constexpr (C == BLACK) {
            if (row == 1) flags = 1;
            s.rear[BLACK][f + 1] = std::max<int>(s.rear[BLACK][f + 1], 7 - row);
            s.diag_low[d] = std::min<int>(s.diag_low[d], row);
            s.anti_low[a] = std::min<int>(s.anti_low[a], row);
            if (row > 1) {
                s.diag_high[d] = std::max<int>(s.diag_high[d], row);
                s.anti_high[a] = std::max<int>(s.anti_high[a], row);
            }
        } else {
            if (row == 6) flags = 2;
            s.rear[WHITE][f + 1] = std::max<int>(s.rear[WHITE][f + 1], row);
            s.diag_high[d] = std::max<int>(s.diag_high[d], row);
            s.anti_high[a] = std::max<int>(s.anti_high[a], row);
            if (row < 6) {
                s.diag_low[d] = std::min<int>(s.diag_low[d], row);
                s.anti_low[a] = std::min<int>(s.anti_low[a], row);
            }
        }
    }
    s.pawn_sum[C] = sum;
    s.pawn_flags |= flags;
}

}  // namespace

void scan_board(EvalScan& s) {
    static_cast<ScanStart&>(s) = scan_start;
    const int m_w = piece_material[WHITE], m_b = piece_material[BLACK];
    s.mg = 37 - king_scale((m_w + m_b) / 2);
    s.endgame[WHITE] = king_scale(m_w);
    s.endgame[BLACK] = king_scale(m_b);
    int black_pieces = 0, white_pieces = 0;
    uint64_t black_pawns = 0, white_pawns = 0;
    for (int row = 0; row < 8; ++row) {
        const RowContents r = row_contents(row);
        black_pawns |= uint64_t(r.pawns[BLACK]) << 8 * row;
        white_pawns |= uint64_t(r.pawns[WHITE]) << 8 * row;
        black_pieces = list_pieces(s.piece_list[BLACK], black_pieces, row, r.pieces[BLACK]);
        white_pieces = list_pieces(s.piece_list[WHITE], white_pieces, row, r.pieces[WHITE]);
    }
    s.pieces[BLACK] = black_pieces;
    s.pieces[WHITE] = white_pieces;
    s.pawns[BLACK] = black_pawns;
    s.pawns[WHITE] = white_pawns;
    bound_pawns<BLACK>(s);
    bound_pawns<WHITE>(s);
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
