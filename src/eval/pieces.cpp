// Piece activity and king safety. Every rule is written once for colour C; rows are counted
// towards C's promotion rank ("to go": White's row, 7 - row for Black), so Black's rules are
// White's on the board turned over.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"

namespace {

constexpr int knight_tropism[8] = {0, 4, 4, 2, 1, 0, 0, 0};

constexpr int TRAPPED_MINOR = 100;
constexpr int HALF_TRAPPED_BISHOP = 50;
constexpr int TRAPPED_ROOK = 75;
constexpr int OPEN_FILE = 25, HALF_OPEN_FILE = 15;
constexpr int ROOK_SEVENTH = 40, QUEEN_SEVENTH = 20;
constexpr int DEEP_PIECE_ATTACK = 4;  // a rook or queen on the enemy's three back ranks
constexpr int BISHOP_LINE = 2, QUEEN_LINE = 3;
constexpr int DANGER_UNIT = 37;  // king_danger_scale is in 37ths

// The square of a White-frame square for colour C.
template <int C>
constexpr int frame(int sq) {
    return C == WHITE ? sq : sq ^ 0xF0;
}
template <int C>
bool holds(int sq, int code) {
    return board[frame<C>(sq)] == code;
}

// A minor piece on a White-frame square, shut in by enemy pawns on one or two squares.
struct TrapPattern {
    int square, pawn, second_pawn, loss;  // second_pawn 0: the first pawn is enough
};
constexpr TrapPattern knight_traps[] = {
    {A8, A8 + 16, 0, TRAPPED_MINOR},
    {H8, H8 + 16, 0, TRAPPED_MINOR},
    {A8 + 16, A8 + 32, A8 + 17, TRAPPED_MINOR},
    {H8 + 16, H8 + 32, H8 + 15, TRAPPED_MINOR},
};
constexpr TrapPattern bishop_traps[] = {
    {A8 + 16, A8 + 33, 0, TRAPPED_MINOR},
    {H8 + 16, H8 + 31, 0, TRAPPED_MINOR},
    {A8 + 32, A8 + 49, 0, HALF_TRAPPED_BISHOP},
    {H8 + 32, H8 + 47, 0, HALF_TRAPPED_BISHOP},
};

// What the piece terms read of a square for one colour, found by one look-up per piece
// instead of being worked out from the row and file each time. Eight bytes, so the table is
// indexed by a shift.
struct alignas(8) SquareView {
    int8_t to_go = 0;
    int8_t diag = 0, anti = 0;  // file - row + 7 and file + row
    int8_t outpost = 0;
    int8_t bishop_back = 0;  // the squares of the two diagonals behind a bishop, less 2
    int8_t knight_trap = 0, bishop_trap = 0;  // 1 + the index of the trap pattern, 0 for none
};

template <size_t N>
constexpr int8_t trap_on(const TrapPattern (&traps)[N], int w) {
    for (size_t i = 0; i < N; ++i)
        if (traps[i].square == w) return int8_t(i + 1);
    return 0;
}

template <int C>
constexpr SquareView square_view(int sq) {
    const int r = row_of(sq), f = file_of(sq), t = to_go<C>(r);
    const int outpost = C == WHITE ? outpost_white[sq64(sq)] : outpost_black[sq64(sq)];
    return {int8_t(t),
            int8_t(f - r + 7),
            int8_t(f + r),
            int8_t(outpost),
            int8_t(std::min(f, 7 - t) + std::min(7 - f, 7 - t) - 2),
            trap_on(knight_traps, frame<C>(sq)),
            trap_on(bishop_traps, frame<C>(sq))};
}

// A table of both colours' views of every board square, built at compile time.
template <class View, View (*black_view)(int), View (*white_view)(int)>
struct ColourViews {
    View v[2][192];
    constexpr ColourViews() : v() {
        for (int sq = A8; sq <= H1; ++sq)
            if (on_board(sq)) {
                v[BLACK][sq] = black_view(sq);
                v[WHITE][sq] = white_view(sq);
            }
    }
};
constexpr ColourViews<SquareView, square_view<BLACK>, square_view<WHITE>> square_views{};

template <int C>
int trap_loss(const TrapPattern& p) {
    constexpr int enemy_pawn = PAWN | (C ^ 1);
    const bool trapped =
        holds<C>(p.pawn, enemy_pawn) && (p.second_pawn == 0 || holds<C>(p.second_pawn, enemy_pawn));
    return trapped ? p.loss : 0;
}

// Nearest pawn bound in front of a piece of colour C on the diagonal and anti-diagonal, in
// C's rows to go: a bound behind the piece means no free run; -1 means the line is empty.
template <int C>
int front_diag(const EvalScan& s, int d) {
    return C == WHITE ? s.diag_high[d] : 7 - s.diag_low[d];
}
template <int C>
int front_anti(const EvalScan& s, int a) {
    return C == WHITE ? s.anti_high[a] : 7 - s.anti_low[a];
}
// No pawn bounds the line in front of the piece. A bound is -1 or a row, so as unsigned the
// empty line's -1 lies beyond every row.
bool line_free(int bound, int t) {
    return unsigned(bound) > unsigned(t);
}

// What one colour's pieces add up to. Kept in locals while the list is walked: the tables are
// bytes, and a store of a byte could alias anything for the compiler.
struct PieceSums {
    int mobility = 0, menace = 0, king_attack = 0, loss = 0;
};

// What stays fixed while one colour's pieces are scored.
struct SideFacts {
    int enemy_king;
    bool seventh_matters;  // enemy pawns at home or the enemy king held on its back rank
};

// An outpost counts double when no enemy pawn can chase the piece, and half as much again
// when an own pawn defends it. Called only for squares with an outpost value.
template <int C>
int outpost_term(const EvalScan& s, int sq, const SquareView& v) {
    int value = v.outpost;
    const int t = v.to_go, f = file_of(sq);
    if (enemy_rear<C>(s, f - 1) < t || enemy_rear<C>(s, f + 1) < t) return value;
    value *= 2;
    const int own_pawn = PAWN | C;
    if (board[sq - forward<C>() - 1] == own_pawn || board[sq - forward<C>() + 1] == own_pawn)
        value += value / 2;
    return value;
}

template <int C>
void knight_term(const EvalScan& s, PieceSums& sums, const SideFacts& facts, int sq) {
    const SquareView& v = square_views.v[C][sq];
    sums.king_attack += knight_tropism[distance[sq - facts.enemy_king]];
    sums.mobility += pst[KNIGHT | C][sq];
    if (v.knight_trap) sums.loss += trap_loss<C>(knight_traps[v.knight_trap - 1]);
    if (v.outpost) sums.menace += outpost_term<C>(s, sq, v);
}

template <int C>
void bishop_term(EvalScan& s, PieceSums& sums, int sq) {
    const SquareView& v = square_views.v[C][sq];
    const int t = v.to_go;
    if (v.bishop_trap) sums.loss += trap_loss<C>(bishop_traps[v.bishop_trap - 1]);
    const int x = front_diag<C>(s, v.diag), y = front_anti<C>(s, v.anti);
    int m = v.bishop_back + std::max(0, t - x - 1) + std::max(0, t - y - 1);
    if (m < 0) m *= 3;
    sums.mobility += 3 * m;
    if (line_free(x, t)) s.diag_attack[C][v.diag + 1] += BISHOP_LINE;
    if (line_free(y, t)) s.anti_attack[C][v.anti + 1] += BISHOP_LINE;
    if (v.outpost) sums.menace += outpost_term<C>(s, sq, v);
}

// An own pawn on the file stands level with the piece or ahead of it, but not beyond the own
// fourth rank: it blocks a rook's file, and it walls in a rook beside its king.
template <int C>
bool file_shut(const EvalScan& s, int t, int f) {
    const int w = own_rear<C>(s, f);
    return w >= 3 && w <= t;
}

// A rook on its first three ranks walled in by its own uncastled king and pawns: the king on
// the rook's rank on the rook's wing, nearer the centre, and every other file from the king
// out to the edge shut by an own pawn.
template <int C>
bool rook_trapped(const EvalScan& s, int sq, int t, int f) {
    const int king = king_square[C];
    if ((king ^ sq) >> 4) return false;
    const int kf = file_of(king);
    int first, last;
    if (f <= 2) {
        if (castle & (C == WHITE ? 8 : 2) || kf <= f || kf > 3) return false;
        first = 0, last = kf - 1;
    } else if (f >= 5) {
        if (castle & (C == WHITE ? 4 : 1) || kf >= f || kf < 4) return false;
        first = kf + 1, last = 7;
    } else {
        return false;
    }
    for (int x = first; x <= last; ++x)
        if (x != f && !file_shut<C>(s, t, x)) return false;
    return true;
}

template <int C>
void rook_term(EvalScan& s, PieceSums& sums, const SideFacts& facts, int sq) {
    const int t = square_views.v[C][sq].to_go, f = file_of(sq);
    if (t <= 2) sums.king_attack += DEEP_PIECE_ATTACK;
    if (!file_shut<C>(s, t, f)) {
        const bool no_enemy_pawn = enemy_rear<C>(s, f) == 7;
        sums.mobility += no_enemy_pawn ? OPEN_FILE : HALF_OPEN_FILE;
        s.file_weight[C][f] += no_enemy_pawn ? 6 : 3;
    } else {
        s.file_weight[C][f] += 1;
        if (t >= 5 && rook_trapped<C>(s, sq, t, f)) sums.mobility -= TRAPPED_ROOK;
    }
    if (t == 1 && facts.seventh_matters) sums.menace += ROOK_SEVENTH;
}

template <int C>
void queen_term(EvalScan& s, PieceSums& sums, const SideFacts& facts, int sq) {
    const SquareView& v = square_views.v[C][sq];
    const int t = v.to_go, f = file_of(sq);
    if (t <= 2) sums.king_attack += DEEP_PIECE_ATTACK;
    const int x = front_diag<C>(s, v.diag), y = front_anti<C>(s, v.anti);
    int m = (4 - t) + std::max(0, t - x - 1) + std::max(0, t - y - 1);
    if (!file_shut<C>(s, t, f)) {
        const bool no_enemy_pawn = enemy_rear<C>(s, f) == 7;
        s.file_weight[C][f] += no_enemy_pawn ? 6 : 3;
        m += no_enemy_pawn ? 7 : 3;
    }
    if (m < 0) m *= 9;
    sums.mobility += m;
    if (line_free(x, t)) s.diag_attack[C][v.diag + 1] += QUEEN_LINE;
    if (line_free(y, t)) s.anti_attack[C][v.anti + 1] += QUEEN_LINE;
    if (t == 1 && facts.seventh_matters) sums.menace += QUEEN_SEVENTH;
}

// Scores C's pieces into the tables and C's accumulators; returns C's trapped-piece loss.
template <int C>
int side_piece_terms(EvalScan& s) {
    const int enemy_king = king_square[C ^ 1];
    const int home_pawns = s.pawn_flags >> (C == WHITE ? 0 : 1) & 1;
    const SideFacts facts{enemy_king, home_pawns || to_go<C>(row_of(enemy_king)) == 0};
    PieceSums sums;
    // Kind by kind, so no jump over the kinds per piece; the sums do not depend on the order.
    for (uint64_t left = s.knights[C]; left; left &= left - 1)
        knight_term<C>(s, sums, facts, first_square(left));
    for (uint64_t left = s.bishops[C]; left; left &= left - 1)
        bishop_term<C>(s, sums, first_square(left));
    for (uint64_t left = s.rooks[C]; left; left &= left - 1)
        rook_term<C>(s, sums, facts, first_square(left));
    for (uint64_t left = s.queens[C]; left; left &= left - 1)
        queen_term<C>(s, sums, facts, first_square(left));
    s.mobility[C] += sums.mobility;
    s.menace[C] += sums.menace;
    s.king_attack[C] += sums.king_attack;
    return sums.loss;
}

// Where a king's shelter lies, by king square, for each colour: the shelter centre keeps off
// the edge and off the c- and f-files, and a king in the centre or away from its centre starts
// with a worse shelter.
struct alignas(8) ShelterView {
    uint8_t left = 0;  // the first of the three squares in front of the centre
    int8_t start = 0;  // the shelter value before the files are looked at
    int8_t file = 0;   // the file of the first square
    int8_t anti = 0;   // its anti-diagonal and diagonal as indices of the attack tables
    int8_t diag = 0;
};

template <int K>
constexpr ShelterView shelter_view(int sq) {
    constexpr int shift[8] = {1, 0, -1, 0, 0, 1, 0, -1};
    const int kf = file_of(sq);
    const int left = sq + shift[kf] + forward<K>() - 1;
    const int f = file_of(left), r = row_of(left);
    const int start =
        4 * (7 - to_go<K>(row_of(sq)) + int(kf == 3 || kf == 4)) + int(shift[kf] != 0);
    return {uint8_t(left), int8_t(start), int8_t(f), int8_t(f + r + 1), int8_t(f - r + 8)};
}

constexpr ColourViews<ShelterView, shelter_view<BLACK>, shelter_view<WHITE>> shelter_views{};

// value / UNIT for the small non-negative sums of king safety, by a multiply and a shift: the
// rounding error of the reciprocal stays below 2^5, so the quotient is exact below 2^27.
template <unsigned UNIT>
int share(int value) {
    constexpr uint64_t one = uint64_t(1) << 32, reciprocal = (one + UNIT - 1) / UNIT;
    static_assert(reciprocal * UNIT - one <= 32);
    assert(value >= 0 && value < 1 << 27);
    return int(uint64_t(unsigned(value)) * reciprocal >> 32);
}

// The danger to the king of colour K from the enemy E = K ^ 1, as it enters the score.
template <int K>
int king_danger(EvalScan& s, int scale) {
    constexpr int E = K ^ 1;
    constexpr int own_pawn = PAWN | K, enemy_pawn = PAWN | E;
    constexpr int fwd = forward<K>();
    // The files of the squares one step further along the square's anti-diagonal and
    // diagonal, counted from the file left of it.
    constexpr int anti_next = fwd > 0 ? 0 : 2, diag_next = 2 - anti_next;
    const ShelterView& view = shelter_views.v[K][king_square[K]];
    const int left = view.left;
    int shelter = view.start;
    int attack = s.king_attack[E];

    const int8_t* anti = s.anti_attack[E] + view.anti;
    const int8_t* diag = s.diag_attack[E] + view.diag;
    const int8_t* weight = s.file_weight[E] + view.file;
    const int8_t* enemy_rear = s.rear[E] + view.file + 1;
    // One row further on, from the file left of the three squares to the file right of them.
    const int* beyond = board + left + fwd - 1;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int sq = left + i;
        const int own_here = board[sq] == own_pawn;
        const int anti_code = beyond[i + anti_next], diag_code = beyond[i + diag_next];
        const int x = (anti[i] >> (own_here + int(anti_code == own_pawn))) +
                      (diag[i] >> (own_here + int(diag_code == own_pawn))) + weight[i] +
                      2 * int((anti_code == enemy_pawn) | (diag_code == enemy_pawn));
        attack += x > 5 ? 2 * x - 5 : x;
    }
    // The shelter in a pass of its own: fewer values live at once, so fewer of them spill.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int sq = left + i;
        if (board[sq] != own_pawn) {
            if (board[sq - fwd] == own_pawn)
                shelter += 3;
            else if (board[sq + fwd] == own_pawn)
                shelter += 5;
            else if (board[sq + 2 * fwd] == own_pawn)
                shelter += 7;
            else
                shelter += 9 + 6 * int(board[sq + 2 * fwd] == enemy_pawn) +
                           3 * int(board[sq + 3 * fwd] == enemy_pawn);
        }
        if (enemy_rear[i] == 0) shelter += 4;
    }

    const int shield = share<DANGER_UNIT>(shelter * scale);
    attack += share<9>(shield * 2);
    s.king_attack[E] = attack;
    const int total_attack = (attack + share<DANGER_UNIT>(scale * attack)) / 2;
    int danger = std::max(shield, total_attack);
    if (danger > 6) danger += (danger - 6) / 2;
    eval_report.shield[K] = shield;
    eval_report.attack[K] = total_attack;
    eval_report.king_danger[K] = 4 * danger;
    return 4 * danger;
}

}  // namespace

int piece_terms(EvalScan& s) {
    const int white_loss = side_piece_terms<WHITE>(s);
    return side_piece_terms<BLACK>(s) - white_loss;
}

int king_safety(EvalScan& s) {
    int score = 0;
    if (const int scale = king_danger_scale(piece_material[WHITE]))
        score += king_danger<BLACK>(s, scale);
    if (const int scale = king_danger_scale(piece_material[BLACK]))
        score -= king_danger<WHITE>(s, scale);
    return score;
}
