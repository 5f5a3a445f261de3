// The evaluation driver: cache probe, material, the square sets and pawn tables into the working
// tables, then the piece, pawn and king terms, all from White's point of view.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>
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
struct PawnBounds {
    int8_t diag_low[16], anti_low[16], diag_high[16], anti_high[16];
};
alignas(16) constexpr PawnBounds bound_start = {
    .diag_low = {8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 5, 4, 3, 2, 1, 0},
    .anti_low = {1, 2, 3, 4, 5, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0},
    .diag_high = {6, 5, 4, 3, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0},
    .anti_high = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6, 0},
};

#if defined(__SSE2__)
// The pawn tables in vector form, one byte per file or line. Low bounds are kept as 255 - row,
// high bounds as row + 1, so unsigned byte maxima take every minimum and maximum, and a square
// without a pawn (0 after the mask) never counts.
struct PawnVectors {
    __m128i diag_low, anti_low, diag_high, anti_high;
    __m128i rear[2];     // rows to go per file: rows 2k in the low half, 2k + 1 in the high half
    __m128i pst_sum[2];  // the pawns' piece-square values plus 128, summed per half
    __m128i count[2];    // pawns per byte
};

// Row R of a pair alone in the low half.
template <int R>
__m128i row_alone(__m128i pair) {
    if constexpr (R % 2 == 0)
        return _mm_move_epi64(pair);
    else
        return _mm_srli_si128(pair, 8);
}

// Shifting row R by 7 - R lines its squares up by diagonal, by R by anti-diagonal.
template <int R>
void bound_lines(PawnVectors& v, __m128i low_row, __m128i high_row) {
    const __m128i low = _mm_set1_epi8(char(255 - R)), high = _mm_set1_epi8(char(R + 1));
    v.diag_low = _mm_max_epu8(v.diag_low, _mm_and_si128(_mm_slli_si128(low_row, 7 - R), low));
    v.anti_low = _mm_max_epu8(v.anti_low, _mm_and_si128(_mm_slli_si128(low_row, R), low));
    v.diag_high = _mm_max_epu8(v.diag_high, _mm_and_si128(_mm_slli_si128(high_row, 7 - R), high));
    v.anti_high = _mm_max_epu8(v.anti_high, _mm_and_si128(_mm_slli_si128(high_row, R), high));
}

// Pawns bound every diagonal for the bishops and queens, but a pawn on its start rank does
// not bound the lines behind it. The back ranks never hold a pawn (the FEN reader refuses
// them and moves promote them), so they are left out.
template <int R>
void bound_row(PawnVectors& v, __m128i black, __m128i white) {
    static_assert(R > 0 && R < 7);
    const __m128i both = _mm_or_si128(black, white);
    bound_lines<R>(v, row_alone<R>(R == 6 ? black : both), row_alone<R>(R == 1 ? white : both));
}

// The piece-square sum, the count and the rearmost pawn per file of colour C's pawns on the
// pair of rows from first_row.
template <int C>
void tally_pawns(PawnVectors& v, __m128i pawns, int first_row) {
    const int8_t* row = pst[PAWN | C] + square_of(first_row, 0);
    const __m128i values =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 16)));
    const __m128i biased = _mm_xor_si128(values, _mm_set1_epi8(char(0x80)));
    v.pst_sum[C] = _mm_add_epi64(v.pst_sum[C],
                                 _mm_sad_epu8(_mm_and_si128(biased, pawns), _mm_setzero_si128()));
    v.count[C] = _mm_sub_epi8(v.count[C], pawns);
    const int64_t first = to_go<C>(first_row), second = to_go<C>(first_row + 1);
    const __m128i rows_to_go =
        _mm_set_epi64x(second * 0x0101010101010101, first * 0x0101010101010101);
    v.rear[C] = _mm_max_epu8(v.rear[C], _mm_and_si128(pawns, rows_to_go));
}

// The pawns of a set on rows 2k and 2k + 1 as bytes, 0xff where one stands: each row's byte
// of the set is spread over eight bytes, and each byte keeps its own file's bit.
template <int K>
__m128i pawn_pair(uint64_t pawns) {
    __m128i x = _mm_cvtsi32_si128(int(pawns >> (16 * K) & 0xffff));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_unpacklo_epi32(x, x);
    const __m128i files = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    return _mm_cmpeq_epi8(_mm_and_si128(x, files), files);
}

// The pawns of each pair of rows.
struct PawnMasks {
    __m128i black[4], white[4];
};

template <int K>
void tally_pair(const EvalScan& s, PawnVectors& v, PawnMasks& masks) {
    masks.black[K] = pawn_pair<K>(s.pawns[BLACK]);
    masks.white[K] = pawn_pair<K>(s.pawns[WHITE]);
    tally_pawns<BLACK>(v, masks.black[K], 2 * K);
    tally_pawns<WHITE>(v, masks.white[K], 2 * K);
}

// The total of the two halves of a sum.
int sum_halves(__m128i sums) {
    return int(_mm_cvtsi128_si64(_mm_add_epi64(sums, _mm_srli_si128(sums, 8))));
}

template <int C>
void store_pawn_tallies(EvalScan& s, const PawnVectors& v) {
    const __m128i rear = _mm_max_epu8(v.rear[C], _mm_srli_si128(v.rear[C], 8));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.rear[C]), _mm_slli_si128(_mm_move_epi64(rear), 1));
    const int count = sum_halves(_mm_sad_epu8(v.count[C], _mm_setzero_si128()));
    s.pawn_sum[C] = 2 * (sum_halves(v.pst_sum[C]) - 128 * count);
}

__m128i load_line(const int8_t* line) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(line));
}
void store_line(int8_t* line, __m128i x) {
    _mm_store_si128(reinterpret_cast<__m128i*>(line), x);
}

// A few vector stores clear the tallies; the compiler's block fill starts slowly.
static_assert(sizeof(ScanStart) % 16 == 0);
template <size_t... I>
void clear_tallies(__m128i* tallies, std::index_sequence<I...>) {
    (_mm_store_si128(tallies + I, _mm_setzero_si128()), ...);
}

void clear_scan_start(EvalScan& s) {
    clear_tallies(reinterpret_cast<__m128i*>(static_cast<ScanStart*>(&s)),
                  std::make_index_sequence<sizeof(ScanStart) / 16>());
}

// The pawn tables from the pawn sets, two rows to a vector.
void tally_pawn_tables(EvalScan& s) {
    const __m128i ones = _mm_set1_epi8(1), all = _mm_set1_epi8(-1);
    PawnVectors v;
    for (int c = 0; c < 2; ++c) v.rear[c] = v.pst_sum[c] = v.count[c] = _mm_setzero_si128();
    PawnMasks m;
    tally_pair<0>(s, v, m);
    tally_pair<1>(s, v, m);
    tally_pair<2>(s, v, m);
    tally_pair<3>(s, v, m);

    // The bounds after the other tallies, so fewer vectors are live at once.
    v.diag_low = _mm_xor_si128(load_line(bound_start.diag_low), all);
    v.anti_low = _mm_xor_si128(load_line(bound_start.anti_low), all);
    v.diag_high = _mm_add_epi8(load_line(bound_start.diag_high), ones);
    v.anti_high = _mm_add_epi8(load_line(bound_start.anti_high), ones);
    bound_row<1>(v, m.black[0], m.white[0]);
    bound_row<2>(v, m.black[1], m.white[1]);
    bound_row<3>(v, m.black[1], m.white[1]);
    bound_row<4>(v, m.black[2], m.white[2]);
    bound_row<5>(v, m.black[2], m.white[2]);
    bound_row<6>(v, m.black[3], m.white[3]);

    store_line(s.diag_low, _mm_xor_si128(v.diag_low, all));
    store_line(s.anti_low, _mm_xor_si128(v.anti_low, all));
    store_line(s.diag_high, _mm_sub_epi8(v.diag_high, ones));
    store_line(s.anti_high, _mm_sub_epi8(v.anti_high, ones));
    store_pawn_tallies<BLACK>(s, v);
    store_pawn_tallies<WHITE>(s, v);
}
#else
// Bounds are minima and maxima, so the colours may come in turn.
template <int C>
void bound_pawns(EvalScan& s, uint64_t pawns) {
    int sum = 0;
    for (uint64_t left = pawns; left; left &= left - 1) {
        const int i = std::countr_zero(left);
        const int row = pawn_row(i), f = pawn_file(i), d = f - row + 7, a = f + row;
        sum += 2 * pst[PAWN | C][square_of(row, f)];
        s.rear[C][f + 1] = std::max<int>(s.rear[C][f + 1], to_go<C>(row));
        if (C == BLACK || row < 6) {
            s.diag_low[d] = std::min<int>(s.diag_low[d], row);
            s.anti_low[a] = std::min<int>(s.anti_low[a], row);
        }
        if (C == WHITE || row > 1) {
            s.diag_high[d] = std::max<int>(s.diag_high[d], row);
            s.anti_high[a] = std::max<int>(s.anti_high[a], row);
        }
    }
    s.pawn_sum[C] = sum;
}

void clear_scan_start(EvalScan& s) {
    static_cast<ScanStart&>(s) = {};
}

void tally_pawn_tables(EvalScan& s) {
    std::memset(s.rear, 0, sizeof s.rear);
    std::memcpy(s.diag_low, bound_start.diag_low, sizeof s.diag_low);
    std::memcpy(s.anti_low, bound_start.anti_low, sizeof s.anti_low);
    std::memcpy(s.diag_high, bound_start.diag_high, sizeof s.diag_high);
    std::memcpy(s.anti_high, bound_start.anti_high, sizeof s.anti_high);
    bound_pawns<BLACK>(s, s.pawns[BLACK]);
    bound_pawns<WHITE>(s, s.pawns[WHITE]);
}
#endif

}  // namespace

void scan_board(EvalScan& s) {
    const int m_w = piece_material[WHITE], m_b = piece_material[BLACK];
    s.mg = 37 - king_scale((m_w + m_b) / 2);
    s.endgame[WHITE] = king_scale(m_w);
    s.endgame[BLACK] = king_scale(m_b);
    clear_scan_start(s);
    // The men come from the sets that make and unmake keep.
    s.pawns[BLACK] = piece_sets[BLACK_PAWN];
    s.pawns[WHITE] = piece_sets[WHITE_PAWN];
    assert(((s.pawns[BLACK] | s.pawns[WHITE]) & 0xff000000000000ff) == 0);
    PawnCacheEntry& entry = pawn_cache_entry(s.pawns);
    if (pawn_entry_matches(entry, s.pawns)) {
        static_cast<PawnTables&>(s) = entry.tables;
    } else {
        tally_pawn_tables(s);
        constexpr uint64_t BLACK_START = uint64_t(0xff) << 8, WHITE_START = uint64_t(0xff) << 48;
        s.pawn_flags = int((s.pawns[BLACK] & BLACK_START) != 0) |
                       int((s.pawns[WHITE] & WHITE_START) != 0) << 1;
        pawn_structure(s);
        entry = {~s.pawns[BLACK], s.pawns[WHITE], s};
    }
    for (int c = BLACK; c <= WHITE; ++c) {
        s.knights[c] = piece_sets[KNIGHT | c];
        s.bishops[c] = piece_sets[BISHOP | c];
        s.rooks[c] = piece_sets[ROOK | c];
        s.queens[c] = piece_sets[QUEEN | c];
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
    score +=
        (pst[KING_ENDGAME_PST | WHITE][king_square[WHITE]] * (s.endgame[BLACK] - WEIGHT_UNIT) -
         pst[KING_ENDGAME_PST | BLACK][king_square[BLACK]] * (s.endgame[WHITE] - WEIGHT_UNIT)) /
        KING_TERM_UNIT;
    score += king_safety(s);

    slot.entry->check = slot.check;
    slot.entry->score = score;
    return to_move * score;
}
