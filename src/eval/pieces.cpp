// Piece activity and king safety. Every rule is written once for colour C; rows are counted
// towards C's promotion rank ("to go": White's row, 7 - row for Black), so Black's rules are
// White's on the board turned over.
#include <algorithm>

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

template <int C>
int outpost(int sq) {
    return C == WHITE ? outpost_white[sq64(sq)] : outpost_black[sq64(sq)];
}

// An outpost counts double when no enemy pawn can chase the piece, and half as much again
// when an own pawn defends it.
template <int C>
void outpost_term(EvalScan& s, int sq, int t, int f) {
    int v = outpost<C>(sq);
    if (v == 0) return;
    if (enemy_rear<C>(s, f - 1) < t || enemy_rear<C>(s, f + 1) < t) {
        s.menace[C] += v;
        return;
    }
    v *= 2;
    const int own_pawn = PAWN | C;
    if (board[sq - forward<C>() - 1] == own_pawn || board[sq - forward<C>() + 1] == own_pawn)
        v += v / 2;
    s.menace[C] += v;
}

// Returns C's trapped-piece loss.
template <int C>
int knight_term(EvalScan& s, int sq, int t, int f) {
    constexpr int enemy_pawn = PAWN | (C ^ 1);
    s.king_attack[C] += knight_tropism[distance[sq - king_square[C ^ 1]]];
    s.mobility[C] += pst[KNIGHT | C][sq];
    int loss = 0;
    const int w = frame<C>(sq);
    if ((w == A8 && holds<C>(A8 + 16, enemy_pawn)) || (w == H8 && holds<C>(H8 + 16, enemy_pawn)))
        loss += TRAPPED_MINOR;
    if (w == A8 + 16 && holds<C>(A8 + 32, enemy_pawn) && holds<C>(A8 + 17, enemy_pawn))
        loss += TRAPPED_MINOR;
    if (w == H8 + 16 && holds<C>(H8 + 32, enemy_pawn) && holds<C>(H8 + 15, enemy_pawn))
        loss += TRAPPED_MINOR;
    outpost_term<C>(s, sq, t, f);
    return loss;
}

template <int C>
int bishop_term(EvalScan& s, int sq, int t, int f) {
    constexpr int enemy_pawn = PAWN | (C ^ 1);
    const int r = row_of(sq), d = f - r + 7, a = f + r;
    int loss = 0;
    const int w = frame<C>(sq);
    if ((w == A8 + 16 && holds<C>(A8 + 33, enemy_pawn)) ||
        (w == H8 + 16 && holds<C>(H8 + 31, enemy_pawn)))
        loss += TRAPPED_MINOR;
    if ((w == A8 + 32 && holds<C>(A8 + 49, enemy_pawn)) ||
        (w == H8 + 32 && holds<C>(H8 + 47, enemy_pawn)))
        loss += HALF_TRAPPED_BISHOP;

    const int x = front_diag<C>(s, d), y = front_anti<C>(s, a);
    int m = std::min(f, 7 - t) + std::min(7 - f, 7 - t) - 2;
    m += std::max(0, t - x - 1) + std::max(0, t - y - 1);
    if (m < 0) m *= 3;
    s.mobility[C] += 3 * m;
    if (x == -1 || x > t) s.diag_attack[C][d + 1] += BISHOP_LINE;
    if (y == -1 || y > t) s.anti_attack[C][a + 1] += BISHOP_LINE;
    outpost_term<C>(s, sq, t, f);
    return loss;
}

// A file is open for C's rook when no own pawn blocks it in front, counting a pawn already
// past the enemy's fourth rank as out of the way.
template <int C>
bool file_open(const EvalScan& s, int t, int f) {
    const int w = own_rear<C>(s, f);
    return w == 0 || w > t || w < 3;
}

// A square of the rook's rank passes when the own pawn of its file stands level with the rook
// or ahead of it, but not beyond the own fourth rank.
template <int C>
bool shut_square(const EvalScan& s, int sq, int t) {
    const int w = own_rear<C>(s, file_of(sq));
    return w >= 3 && w <= t;
}

// A rook on its first three ranks walled in by its own uncastled king and pawns.
template <int C>
bool rook_trapped(const EvalScan& s, int sq, int t) {
    constexpr int king = KING | C;
    const int f = file_of(sq);
    int towards_edge, towards_centre, last_file_of_wing;
    if (f <= 2) {
        if (castle & (C == WHITE ? 8 : 2)) return false;
        towards_edge = -1, towards_centre = 1, last_file_of_wing = 3;
    } else if (f >= 5) {
        if (castle & (C == WHITE ? 4 : 1)) return false;
        towards_edge = 1, towards_centre = -1, last_file_of_wing = 4;
    } else {
        return false;
    }
    for (int x = sq + towards_edge; board[x] != king && board[x] != BORDER; x += towards_edge)
        if (!shut_square<C>(s, x, t)) return false;
    for (int x = sq + towards_centre;; x += towards_centre) {
        const int xf = file_of(x);
        if (towards_centre > 0 ? xf > last_file_of_wing : xf < last_file_of_wing) return false;
        if (board[x] == king) return true;
        if (!shut_square<C>(s, x, t)) return false;
    }
}

// On the seventh rank a heavy piece matters when enemy pawns are still at home or the enemy
// king is held on its back rank.
template <int C>
bool seventh_rank_matters(const EvalScan& s, int t) {
    if (t != 1) return false;
    const int home_pawns = s.pawn_flags >> (C == WHITE ? 0 : 1) & 1;
    return home_pawns || to_go<C>(row_of(king_square[C ^ 1])) == 0;
}

template <int C>
int rook_term(EvalScan& s, int sq, int t, int f) {
    if (t <= 2) s.king_attack[C] += DEEP_PIECE_ATTACK;
    if (file_open<C>(s, t, f)) {
        const bool no_enemy_pawn = enemy_rear<C>(s, f) == 7;
        s.mobility[C] += no_enemy_pawn ? OPEN_FILE : HALF_OPEN_FILE;
        s.file_weight[C][f] += no_enemy_pawn ? 6 : 3;
    } else {
        s.file_weight[C][f] += 1;
        if (t >= 5 && rook_trapped<C>(s, sq, t)) s.mobility[C] -= TRAPPED_ROOK;
    }
    if (seventh_rank_matters<C>(s, t)) s.menace[C] += ROOK_SEVENTH;
    return 0;
}

template <int C>
int queen_term(EvalScan& s, int sq, int t, int f) {
    const int r = row_of(sq), d = f - r + 7, a = f + r;
    if (t <= 2) s.king_attack[C] += DEEP_PIECE_ATTACK;
    const int x = front_diag<C>(s, d), y = front_anti<C>(s, a);
    int m = (4 - t) + std::max(0, t - x - 1) + std::max(0, t - y - 1);
    if (file_open<C>(s, t, f)) {
        const bool no_enemy_pawn = enemy_rear<C>(s, f) == 7;
        s.file_weight[C][f] += no_enemy_pawn ? 6 : 3;
        m += no_enemy_pawn ? 7 : 3;
    }
    if (m < 0) m *= 9;
    s.mobility[C] += m;
    if (x == -1 || x > t) s.diag_attack[C][d + 1] += QUEEN_LINE;
    if (y == -1 || y > t) s.anti_attack[C][a + 1] += QUEEN_LINE;
    if (seventh_rank_matters<C>(s, t)) s.menace[C] += QUEEN_SEVENTH;
    return 0;
}

template <int C>
int piece_term(EvalScan& s, int sq, int code) {
    const int t = to_go<C>(row_of(sq)), f = file_of(sq);
    switch (code & ~1) {
        case KNIGHT:
            return knight_term<C>(s, sq, t, f);
        case BISHOP:
            return bishop_term<C>(s, sq, t, f);
        case ROOK:
            return rook_term<C>(s, sq, t, f);
        case QUEEN:
            return queen_term<C>(s, sq, t, f);
        default:
            return 0;  // kings are scored by king_safety
    }
}

// The danger to the king of colour K from the enemy E = K ^ 1, as it enters the score.
template <int K>
int king_danger(EvalScan& s, int scale) {
    constexpr int E = K ^ 1;
    constexpr int own_pawn = PAWN | K, enemy_pawn = PAWN | E;
    constexpr int fwd = forward<K>(), anti_step = fwd > 0 ? 15 : -15,
                  diag_step = fwd > 0 ? 17 : -17;
    const int king = king_square[K];
    const int kf = file_of(king);
    // The shelter centre keeps off the edge and off the c- and f-files.
    const int c = king + (kf == 0 || kf == 5 ? 1 : kf == 2 || kf == 7 ? -1 : 0);
    int shelter = 4 * ((7 - to_go<K>(row_of(king))) + int(kf == 3 || kf == 4)) + int(c != king);
    // Kept local: a store through the table could alias the board for the compiler.
    int attack = s.king_attack[E];

    for (int sq = c + fwd - 1; sq <= c + fwd + 1; ++sq) {
        const int f = file_of(sq), r = row_of(sq);
        const int anti_pawns = int(board[sq] == own_pawn) + int(board[sq + anti_step] == own_pawn);
        const int diag_pawns = int(board[sq] == own_pawn) + int(board[sq + diag_step] == own_pawn);
        int x = (s.anti_attack[E][f + r + 1] >> anti_pawns) +
                (s.diag_attack[E][f - r + 8] >> diag_pawns) + s.file_weight[E][f] +
                2 * int(board[sq + anti_step] == enemy_pawn || board[sq + diag_step] == enemy_pawn);
        attack += x > 5 ? 2 * x - 5 : x;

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
        if (s.rear[E][f + 1] == 0) shelter += 4;
    }

    const int shield = shelter * scale / DANGER_UNIT;
    eval_report.shield[K] = shield;
    attack += shield * 2 / 9;
    s.king_attack[E] = attack;
    const int total_attack = (attack + scale * attack / DANGER_UNIT) / 2;
    eval_report.attack[K] = total_attack;
    int danger = std::max(shield, total_attack);
    if (danger > 6) danger += (danger - 6) / 2;
    eval_report.king_danger[K] = 4 * danger;
    return 4 * danger;
}

}  // namespace

int piece_terms(EvalScan& s) {
    int loss[2] = {0, 0};
    for (int i = 0; i < s.pieces[WHITE]; ++i) {
        const int sq = s.piece_list[WHITE][i];
        loss[WHITE] += piece_term<WHITE>(s, sq, board[sq]);
    }
    for (int i = 0; i < s.pieces[BLACK]; ++i) {
        const int sq = s.piece_list[BLACK][i];
        loss[BLACK] += piece_term<BLACK>(s, sq, board[sq]);
    }
    return loss[BLACK] - loss[WHITE];
}

int king_safety(EvalScan& s) {
    int score = 0;
    if (const int scale = king_danger_scale(piece_material[WHITE]))
        score += king_danger<BLACK>(s, scale);
    if (const int scale = king_danger_scale(piece_material[BLACK]))
        score -= king_danger<WHITE>(s, scale);
    return score;
}
