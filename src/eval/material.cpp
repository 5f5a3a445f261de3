// The material term: piece values adjusted by own pawns, the bishop pair and favourable trades,
// scaled down for a side that is ahead without the means to win, and the few endings whose
// value is known outright (then marked final).
#include <cstdlib>

#include "eval/eval.h"

namespace {

constexpr int PAWN_CP = 100, MINOR_CP = 325, ROOK_CP = 500, QUEEN_CP = 975;
constexpr int TRADE_BONUS = 75, SMALL_TRADE_BONUS = 50;
constexpr int BISHOP_PAIR = 50;
constexpr int ROOK_NO_PAWNS = 60, ROOK_PER_PAWN = 12;      // a rook gains on an emptier board
constexpr int KNIGHT_NO_PAWNS = -30, KNIGHT_PER_PAWN = 6;  // a knight needs pawns to work on
constexpr int CANNOT_WIN = 8;                              // shift that wipes out any lead
constexpr int HARD_TO_WIN = 2;
constexpr int NO_PROMOTION = -10001;

struct Force {
    int pawns, knights, bishops, rooks, queens, material;
    int minors() const { return knights + bishops; }
    int majors() const { return rooks + 2 * queens; }
    int sum() const {
        return PAWN_CP * pawns + MINOR_CP * minors() + ROOK_CP * rooks + QUEEN_CP * queens;
    }
};

Force force_of(int c) {
    return {piece_count[PAWN | c], piece_count[KNIGHT | c], piece_count[BISHOP | c],
            piece_count[ROOK | c], piece_count[QUEEN | c],  piece_material[c]};
}

// How far the score is shifted right when this side is ahead.
int scaling_shift(const Force& own, const Force& opp) {
    if (own.pawns == 0) {
        if (own.material >= 9) return 0;
        if (own.material < 4 || own.knights == 2) return CANNOT_WIN;
        return own.material - opp.material < 4 ? HARD_TO_WIN : 0;
    }
    if (own.pawns == 1) {
        if (opp.material >= 9) return 0;
        return opp.material > own.material + 1 ? HARD_TO_WIN : 0;
    }
    return 0;
}

// The first square holding code from a7 to h2 in index order, or 0.
int find_pawn(int code) {
    for (int sq = square_of(1, 0); sq <= square_of(6, 7); ++sq)
        if (board[sq] == code) return sq;
    return 0;
}

int find_piece(int code) {
    for (int sq = A8; sq <= H1; ++sq)
        if (board[sq] == code) return sq;
    return 0;
}

// A pawn of code on the given file, from rank 7 down to rank 2, or 0.
int find_on_file(int code, int file) {
    for (int row = 1; row <= 6; ++row)
        if (board[square_of(row, file)] == code) return square_of(row, file);
    return 0;
}

constexpr int square_colour(int sq) {
    return (row_of(sq) + file_of(sq)) & 1;
}

// Bishop and rook's pawn against the bare king: a draw when the bishop can never cover the
// promotion square. Answers 1 for that draw.
int wrong_bishop_draw(const Force force[2]) {
    for (int c = 0; c < 2; ++c) {
        if (force[c].bishops != 1 || force[c].pawns != 1) continue;
        const int pawn = PAWN | c;
        int sq = find_on_file(pawn, 0);
        if (sq == 0) sq = find_on_file(pawn, 7);
        if (sq == 0) return 0;
        const int promotion = square_of(c == WHITE ? 0 : 7, file_of(sq));
        const int bishop = find_piece(BISHOP | c);
        return square_colour(bishop) != square_colour(promotion);
    }
    return 0;
}

// Bonus for the side that has traded into the better balance of minor and major pieces.
void trade_bonus(const Force force[2], int sum[2]) {
    const int minors_w = force[WHITE].minors(), minors_b = force[BLACK].minors();
    if (minors_w == minors_b || force[WHITE].material + force[BLACK].material <= 0) return;
    const int units_w = force[WHITE].majors(), units_b = force[BLACK].majors();
    const int d = std::abs(units_w - units_b);
    if (d == 0) {
        const int more = minors_w > minors_b ? WHITE : BLACK;
        sum[more] += TRADE_BONUS * std::abs(minors_w - minors_b);
    } else if (d == 1) {
        const int x = units_w > units_b ? WHITE : BLACK;
        const int extra = force[x ^ 1].minors() - force[x].minors();
        if (extra <= 0)
            sum[x] += TRADE_BONUS;
        else if (extra == 1)
            sum[x] += SMALL_TRADE_BONUS;
    } else if (d == 2) {
        const int x = units_w > units_b ? WHITE : BLACK;
        if (force[x ^ 1].minors() - force[x].minors() >= 3)
            sum[x ^ 1] += SMALL_TRADE_BONUS;
        else if (force[x].queens > force[x ^ 1].queens)
            sum[x] += SMALL_TRADE_BONUS;
    }
}

int adjusted(const Force& f, int sum) {
    return sum + (ROOK_NO_PAWNS - ROOK_PER_PAWN * f.pawns) * f.rooks +
           (KNIGHT_PER_PAWN * f.pawns + KNIGHT_NO_PAWNS) * f.knights +
           (f.bishops >= 2 ? BISHOP_PAIR : 0);
}

// The term as material() returns it, and whether it looked at the board (the two endings
// above), which ties the value to the position rather than to its counts.
struct MaterialValue {
    int score;
    int final;
    int raw[2];
    int reads_board;
};

MaterialValue balance(const Force force[2], int sum[2], int shift_w, int shift_b) {
    trade_bonus(force, sum);
    const int raw_w = adjusted(force[WHITE], sum[WHITE]);
    const int raw_b = adjusted(force[BLACK], sum[BLACK]);
    // An arithmetic shift: a negative lead rounds towards minus infinity.
    return {(raw_w - raw_b) >> (raw_w > raw_b ? shift_w : shift_b), 0, {raw_b, raw_w}, 0};
}

// Out of line: the cache answers nearly every call, and the rest needs many registers.
[[gnu::noinline]] MaterialValue material_value() {
    const Force force[2] = {force_of(BLACK), force_of(WHITE)};
    int sum[2] = {force[BLACK].sum(), force[WHITE].sum()};
    // With two pawns on each side nobody is scaled down and no known ending applies, which
    // is the common case by far.
    int shift_w = 0, shift_b = 0;
    if (force[WHITE].pawns < 2 || force[BLACK].pawns < 2) {
        shift_w = scaling_shift(force[WHITE], force[BLACK]);
        shift_b = scaling_shift(force[BLACK], force[WHITE]);
        if (shift_w == CANNOT_WIN && shift_b == CANNOT_WIN) return {0, 1, {0, 0}, 0};

        const int total = sum[WHITE] + sum[BLACK];
        if (total == PAWN_CP) {
            const int c = force[WHITE].pawns ? WHITE : BLACK;
            if (const int sq = find_pawn(PAWN | c)) {
                const int r = c == WHITE ? w_passer_wins(sq) : b_passer_wins(sq);
                if (r == NO_PROMOTION) return {0, 1, {0, 0}, 1};
                return {c == WHITE ? r + PAWN_CP : -(r + PAWN_CP), 1, {0, 0}, 1};
            }
        } else if (total == MINOR_CP + PAWN_CP && wrong_bishop_draw(force)) {
            return {0, 1, {0, 0}, 1};
        }
        if (total == PAWN_CP || total == MINOR_CP + PAWN_CP) {
            MaterialValue v = balance(force, sum, shift_w, shift_b);
            v.reads_board = 1;
            return v;
        }
    }
    return balance(force, sum, shift_w, shift_b);
}

// The piece counts of both colours, four bits a kind (the kings left out), with the top bit
// set so that no key is 0, the mark of an empty slot.
constexpr int counted_kinds[10] = {BLACK_PAWN,   WHITE_PAWN,   BLACK_KNIGHT, WHITE_KNIGHT,
                                   BLACK_BISHOP, WHITE_BISHOP, BLACK_ROOK,   WHITE_ROOK,
                                   BLACK_QUEEN,  WHITE_QUEEN};

uint64_t count_key() {
    uint64_t key = uint64_t(1) << 63;
#pragma GCC unroll 10
    for (int i = 0; i < 10; ++i) key |= uint64_t(piece_count[counted_kinds[i]]) << (4 * i);
    return key;
}

}  // namespace

MaterialCacheEntry material_cache[1 << MATERIAL_CACHE_BITS];

int material(int* final_flag) {
    const uint64_t counts = count_key();
    MaterialCacheEntry& e =
        material_cache[counts * 0x9e3779b97f4a7c15 >> (64 - MATERIAL_CACHE_BITS)];
    MaterialValue v;
    if (e.counts == counts) {
        v = {e.score, e.final, {e.raw[BLACK], e.raw[WHITE]}, 0};
    } else {
        v = material_value();
        if (!v.reads_board)
            e = {counts, v.score, int16_t(v.final), {int16_t(v.raw[BLACK]), int16_t(v.raw[WHITE])}};
    }
    if (v.final) return v.score;
    *final_flag = 0;
    eval_report.raw[WHITE] = v.raw[WHITE];
    eval_report.raw[BLACK] = v.raw[BLACK];
    return v.score;
}
