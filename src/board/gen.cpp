// Pseudo-legal move generation with ordering scores: the full generator, the capture generator
// of the quiescence search, the single-piece steps and the single-move test built on them.
#include <cassert>
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {

// Capture bases fall by 25 per attacker kind, so the cheaper attacker of equal victims comes first.
constexpr int capture_base[16] = {0, 0, 7000000, 7000000, 6999975, 6999975, 6999875, 6999875,
                                  0, 0, 6999950, 6999950, 6999925, 6999925, 6999900, 6999900};
constexpr int EN_PASSANT_SCORE = 7000100;
constexpr int PROMOTION_PIECES[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
constexpr int PROMOTION_SCORES[4] = {6900000, 6899990, 6899985, 6899995};
constexpr int CASTLE_K_SCORE = 5100000;
constexpr int CASTLE_Q_SCORE = 5099999;
constexpr int KING_SCALE_UNIT = 37;
constexpr int KING_VICTIM_VALUE = 5000;

inline Move* add(Move* p, int type, int from, int to, int piece, int score) {
    p->type = uint8_t(type);
    p->from = uint8_t(from);
    p->to = uint8_t(to);
    p->piece = uint8_t(piece);
    p->score = score;
    return p + 1;
}

inline int pst_gain(int piece, int from, int to) {
    return pst[piece][to] - pst[piece][from];
}

// Empty and border squares have no colour bit pattern of a piece: (code & 6) is 0 for both.
template <int S>
inline bool is_enemy(int code) {
    return (code & 6) != 0 && (code & 1) != S;
}

template <int S>
inline Move* quiet(Move* p, int from, int to, int piece) {
    return add(p, QUIET, from, to, piece,
               history[S][sq64(from)][sq64(to)] + pst_gain(piece, from, to));
}

inline Move* capture(Move* p, int from, int to, int piece) {
    return add(p, CAPTURE, from, to, piece,
               capture_base[piece] + capture_value[board[to]] + pst_gain(piece, from, to));
}

template <int S, bool CAPTURES>
inline Move* promotions(Move* p, int from, int to) {
    const int victim_value = capture_value[board[to]];
    const int kinds = CAPTURES ? 1 : 4;
    for (int i = 0; i < kinds; ++i)
        p = add(p, PROMOTION, from, to, PROMOTION_PIECES[i] | S,
                PROMOTION_SCORES[i] + victim_value);
    return p;
}

template <int S, bool CAPTURES>
Move* pawn_moves(Move* p, int sq) {
    constexpr int forward = S == WHITE ? -16 : 16;
    constexpr int piece = PAWN | S;
    const bool on_seventh = S == WHITE ? sq < 88 : sq > 159;
    const int near = S == WHITE ? sq - 15 : sq + 15;
    const int far = S == WHITE ? sq - 17 : sq + 17;
    for (int to : {near, far}) {
        if (!is_enemy<S>(board[to])) continue;
        p = on_seventh ? promotions<S, CAPTURES>(p, sq, to) : capture(p, sq, to, piece);
    }
    if (ep_square != 0 && (ep_square == near || ep_square == far))
        p = add(p, EN_PASSANT, sq, ep_square, piece,
                EN_PASSANT_SCORE + pst_gain(piece, sq, ep_square));
    const int ahead = sq + forward;
    if (board[ahead] != EMPTY) return p;
    if (on_seventh) return promotions<S, CAPTURES>(p, sq, ahead);
    if (CAPTURES) return p;
    const bool on_second = S == WHITE ? sq > 159 : sq < 88;
    if (on_second && board[ahead + forward] == EMPTY)
        p = add(p, DOUBLE_PUSH, sq, ahead + forward, piece, 0);
    return quiet<S>(p, sq, ahead, piece);
}

template <int S, bool CAPTURES>
Move* knight_moves(Move* p, int sq) {
    constexpr int piece = KNIGHT | S;
    for (int d : knight_dir) {
        const int to = sq + d;
        if (board[to] == EMPTY) {
            if (!CAPTURES) p = quiet<S>(p, sq, to, piece);
        } else if (is_enemy<S>(board[to])) {
            p = capture(p, sq, to, piece);
        }
    }
    return p;
}

template <int S, bool CAPTURES>
Move* slider_moves(Move* p, int sq, int piece, const int* dirs, int dir_count) {
    for (int i = 0; i < dir_count; ++i) {
        const int d = dirs[i];
        int to = sq + d;
        for (; board[to] == EMPTY; to += d)
            if (!CAPTURES) p = quiet<S>(p, sq, to, piece);
        if (is_enemy<S>(board[to])) p = capture(p, sq, to, piece);
    }
    return p;
}

template <int S>
inline int attacked_by_opponent(int sq) {
    return S == WHITE ? attacked_by_black(sq) : attacked_by_white(sq);
}

// The rights imply king and rook on their squares; only emptiness and attacks are tested.
// The capture generator does not read the in-check flag, so it tests the king's square itself.
template <int S, bool CAPTURES>
Move* castling_moves(Move* p) {
    constexpr int e = S == WHITE ? E1 : E8;
    constexpr int king = KING | S;
    constexpr int king_right = S == WHITE ? 4 : 1, queen_right = S == WHITE ? 8 : 2;
    if (castle == 0) return p;
    if (!CAPTURES && (undo_top->node_flags & IN_CHECK)) return p;
    if ((castle & king_right) && board[e + 1] == EMPTY && board[e + 2] == EMPTY &&
        (!CAPTURES || !attacked_by_opponent<S>(e)) && !attacked_by_opponent<S>(e + 1) &&
        !attacked_by_opponent<S>(e + 2))
        p = add(p, CASTLE_K, e, e + 2, king, CASTLE_K_SCORE);
    if ((castle & queen_right) && board[e - 1] == EMPTY && board[e - 2] == EMPTY &&
        board[e - 3] == EMPTY && !attacked_by_opponent<S>(e - 2) &&
        !attacked_by_opponent<S>(e - 1) && (!CAPTURES || !attacked_by_opponent<S>(e)))
        p = add(p, CASTLE_Q, e, e - 2, king, CASTLE_Q_SCORE);
    return p;
}

template <int S, bool CAPTURES>
Move* king_moves(Move* p, int sq) {
    constexpr int king = KING | S;
    const int scale = king_scale(piece_material[S ^ 1]);
    for (int d : queen_dir) {
        const int to = sq + d;
        if (board[to] == EMPTY) {
            if (!CAPTURES)
                p = add(p, KING_QUIET, sq, to, king,
                        pst_gain(king, sq, to) * scale / KING_SCALE_UNIT);
        } else if (is_enemy<S>(board[to])) {
            p = add(p, KING_CAPTURE, sq, to, king,
                    capture_base[king] + capture_value[board[to]] + pst_gain(king, sq, to));
        }
    }
    return castling_moves<S, CAPTURES>(p);
}

template <int S, bool CAPTURES>
Move* piece_moves(Move* p, int sq, int code) {
    switch (code) {
        case PAWN | S:
            return pawn_moves<S, CAPTURES>(p, sq);
        case KNIGHT | S:
            return knight_moves<S, CAPTURES>(p, sq);
        case KING | S:
            return king_moves<S, CAPTURES>(p, sq);
        case BISHOP | S:
            return slider_moves<S, CAPTURES>(p, sq, code, bishop_dir, 4);
        case ROOK | S:
            return slider_moves<S, CAPTURES>(p, sq, code, rook_dir, 4);
        case QUEEN | S:
            return slider_moves<S, CAPTURES>(p, sq, code, queen_dir, 8);
        default:
            return p;
    }
}

bool captures_king(const Move* first, const Move* end) {
    for (const Move* m = first; m != end; ++m)
        if (capture_value[board[m->to]] == KING_VICTIM_VALUE) return true;
    return false;
}

struct ScanResult {
    Move* end;
    int king_capture;
};

// Rank by rank from the mover's own back rank, files a to h.
template <int S, bool CAPTURES>
ScanResult scan(Move* p) {
    for (int r = 0; r < 8; ++r) {
        const int row = S == WHITE ? 7 - r : r;
        for (int sq = square_of(row, 0); sq < square_of(row, 8); ++sq) {
            const int code = board[sq];
            if (code == EMPTY) continue;
            if (code > 15) {
                if (CAPTURES)
                    std::printf("error in genc()");
                else if (S == WHITE)
                    std::printf("error in gen(): %d @ %d", code, sq);
                else
                    std::printf("error in gen()");
                continue;
            }
            Move* first = p;
            p = piece_moves<S, CAPTURES>(p, sq, code);
            if (CAPTURES && p != first && captures_king(first, p)) return {p, 1};
        }
    }
    return {p, 0};
}

template <bool CAPTURES>
int generate() {
    assert(ply >= 1 && ply < MAX_PLY);
    const ScanResult r = side == WHITE ? scan<WHITE, CAPTURES>(list_start[ply])
                                       : scan<BLACK, CAPTURES>(list_start[ply]);
    gen_cursor = r.end;
    list_start[ply + 1] = r.end;
    return r.king_capture;
}

}  // namespace

void gen() {
    generate<false>();
}
int genc() {
    return generate<true>();
}

void genWP(int sq) {
    gen_cursor = pawn_moves<WHITE, false>(gen_cursor, sq);
}

void genN(int sq) {
    gen_cursor = side == WHITE ? knight_moves<WHITE, false>(gen_cursor, sq)
                               : knight_moves<BLACK, false>(gen_cursor, sq);
}

void genR(int sq) {
    gen_cursor = side == WHITE ? slider_moves<WHITE, false>(gen_cursor, sq, board[sq], rook_dir, 4)
                               : slider_moves<BLACK, false>(gen_cursor, sq, board[sq], rook_dir, 4);
}

void genK(int sq) {
    gen_cursor = side == WHITE ? king_moves<WHITE, false>(gen_cursor, sq)
                               : king_moves<BLACK, false>(gen_cursor, sq);
}

// Only the code on the origin ties the move to the board; the steps treat the piece as the
// mover's, and a promotion matches whichever promotion to its square was generated last.
int move_is_legal(const Move* m) {
    if (move_word(*m) == 0) return 0;
    const int expected = m->type == PROMOTION ? (PAWN | side) : m->piece;
    const int from = m->from;
    const int code = board[from];
    if (code != expected) return 0;
    if (code > 15) {
        std::printf("error in gen(): %d @ %d", code, from);
        return 0;
    }
    gen_cursor = legal_buffer;
    switch (code) {
        case BLACK_PAWN:
            gen_cursor = pawn_moves<BLACK, false>(gen_cursor, from);
            break;
        case WHITE_PAWN:
            genWP(from);
            break;
        case BLACK_KNIGHT:
        case WHITE_KNIGHT:
            genN(from);
            break;
        case BLACK_KING:
        case WHITE_KING:
            genK(from);
            break;
        case BLACK_ROOK:
        case WHITE_ROOK:
            genR(from);
            break;
        case BLACK_BISHOP:
        case WHITE_BISHOP:
        case BLACK_QUEEN:
        case WHITE_QUEEN: {
            const int count = (code | 1) == WHITE_QUEEN ? 8 : 4;
            gen_cursor = side == WHITE
                             ? slider_moves<WHITE, false>(gen_cursor, from, code, queen_dir, count)
                             : slider_moves<BLACK, false>(gen_cursor, from, code, queen_dir, count);
            break;
        }
        default:
            return 0;
    }
    for (Move* g = gen_cursor; g-- != legal_buffer;) {
        if (g->to == m->to && g->type == m->type) {
            gen_cursor = g;
            return 1;
        }
    }
    return 0;
}
