// Pseudo-legal move generation with ordering scores: the full generator, the capture generator
// of the quiescence search, the single-piece steps and the single-move test built on them.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

static_assert(std::endian::native == std::endian::little, "a move is stored as one word");

// One 8-byte store per move: the identity word in the low half, the score in the high half.
inline Move* add(Move* p, int type, int from, int to, int piece, int score) {
    const uint64_t record = make_word(type, from, to, piece) | uint64_t(uint32_t(score)) << 32;
    std::memcpy(p, &record, sizeof record);
    return p + 1;
}

// Empty and border squares have no colour bit pattern of a piece: (code & 6) is 0 for both.
template <int S>
inline bool is_enemy(int code) {
    return (code & 6) != 0 && (code & 1) != S;
}

// What the capture generator may take: the occupied squares and every square that could hold
// an enemy piece (a superset, so that an empty intersection rules out any capture).
struct Targets {
    uint64_t occupied;
    uint64_t enemy;
};

// sq64 of every board square as one load: each quiet move indexes the history by it.
struct DenseSquares {
    uint8_t of[192];
    constexpr DenseSquares() : of() {
        for (int sq = 0; sq < 192; ++sq) of[sq] = on_board(sq) ? uint8_t(sq64(sq)) : 0;
    }
};
constexpr DenseSquares dense{};

// What the scores of one piece's moves share, read once per piece: the piece-square row, the
// value of the origin and the history row of the origin.
template <int S>
struct PieceScores {
    int from;
    int piece;
    const int8_t* pst_row;
    int pst_from;
    const int* history_row;

    PieceScores(int from_sq, int code)
        : from(from_sq),
          piece(code),
          pst_row(pst[code]),
          pst_from(pst[code][from_sq]),
          history_row(history[S][dense.of[from_sq]]) {}

    int pst_gain(int to) const { return pst_row[to] - pst_from; }

    Move* quiet(Move* p, int to) const {
        return add(p, QUIET, from, to, piece, history_row[dense.of[to]] + pst_gain(to));
    }
    Move* capture(Move* p, int to, int victim) const {
        return add(p, CAPTURE, from, to, piece,
                   capture_base[piece] + capture_value[victim] + pst_gain(to));
    }
};

template <int S, bool CAPTURES>
inline Move* promotions(Move* p, int from, int to, int victim) {
    const int victim_value = capture_value[victim];
    const int kinds = CAPTURES ? 1 : 4;
    for (int i = 0; i < kinds; ++i)
        p = add(p, PROMOTION, from, to, PROMOTION_PIECES[i] | S,
                PROMOTION_SCORES[i] + victim_value);
    return p;
}

template <int S, bool CAPTURES>
[[gnu::always_inline]] inline Move* pawn_moves(Move* p, int sq) {
    constexpr int forward = S == WHITE ? -16 : 16;
    constexpr int piece = PAWN | S;
    const PieceScores<S> scores(sq, piece);
    const bool on_seventh = S == WHITE ? sq < 88 : sq > 159;
    const int near = S == WHITE ? sq - 15 : sq + 15;
    const int far = S == WHITE ? sq - 17 : sq + 17;
#pragma GCC unroll 2
    for (int to : {near, far}) {
        const int victim = board[to];
        if (!is_enemy<S>(victim)) continue;
        p = on_seventh ? promotions<S, CAPTURES>(p, sq, to, victim) : scores.capture(p, to, victim);
    }
    const int ep = ep_square;
    if (ep != 0 && (ep == near || ep == far))
        p = add(p, EN_PASSANT, sq, ep, piece, EN_PASSANT_SCORE + scores.pst_gain(ep));
    const int ahead = sq + forward;
    if (board[ahead] != EMPTY) return p;
    if (on_seventh) return promotions<S, CAPTURES>(p, sq, ahead, EMPTY);
    if (CAPTURES) return p;
    const bool on_second = S == WHITE ? sq > 159 : sq < 88;
    if (on_second && board[ahead + forward] == EMPTY)
        p = add(p, DOUBLE_PUSH, sq, ahead + forward, piece, 0);
    return scores.quiet(p, ahead);
}

template <int S, bool CAPTURES>
[[gnu::always_inline]] inline Move* knight_moves(Move* p, int sq) {
    constexpr int piece = KNIGHT | S;
    const PieceScores<S> scores(sq, piece);
#pragma GCC unroll 8
    for (int d : knight_dir) {
        const int to = sq + d;
        const int target = board[to];
        if (target == EMPTY) {
            if (!CAPTURES) p = scores.quiet(p, to);
        } else if (is_enemy<S>(target)) {
            p = scores.capture(p, to, target);
        }
    }
    return p;
}

template <int S, bool CAPTURES>
[[gnu::always_inline]] inline Move* slider_moves(Move* p, int sq, int piece, const int* dirs,
                                                 int dir_count) {
    const PieceScores<S> scores(sq, piece);
#pragma GCC unroll 8
    for (int i = 0; i < dir_count; ++i) {
        const int d = dirs[i];
        int to = sq + d;
        for (; board[to] == EMPTY; to += d)
            if (!CAPTURES) p = scores.quiet(p, to);
        if (is_enemy<S>(board[to])) p = scores.capture(p, to, board[to]);
    }
    return p;
}

// Only the nearest piece on a ray can be taken: the ray's lowest occupied bit for directions up
// the board index, its highest for those down it. A ray holding no enemy is not looked at.
template <int S>
[[gnu::always_inline]] inline Move* slider_captures(Move* p, int sq, int bit, int piece,
                                                    int first_dir, int dir_count,
                                                    const Targets& t) {
    const PieceScores<S> scores(sq, piece);
#pragma GCC unroll 8
    for (int i = first_dir; i < first_dir + dir_count; ++i) {
        const uint64_t ray = reach.ray[bit][i];
        if ((ray & t.enemy) == 0) continue;
        const uint64_t blockers = ray & t.occupied;
        const int to = bit_square(queen_dir[i] > 0 ? std::countr_zero(blockers)
                                                   : 63 - std::countl_zero(blockers));
        if (is_enemy<S>(board[to])) p = scores.capture(p, to, board[to]);
    }
    return p;
}

template <int S>
inline int attacked_by_opponent(int sq) {
    return S == WHITE ? attacked_by_black(sq) : attacked_by_white(sq);
}

// Chess960: every square from the leftmost to the rightmost of the king's and the rook's origins
// and targets (the two paths always overlap) holds nothing but these two pieces.
inline bool castling_path_is_clear(int king_sq, int rook_sq, int king_to, int rook_to) {
    const int first = std::min({king_sq, rook_sq, king_to, rook_to});
    const int last = std::max({king_sq, rook_sq, king_to, rook_to});
    for (int sq = first; sq <= last; ++sq)
        if (board[sq] != EMPTY && sq != king_sq && sq != rook_sq) return false;
    return true;
}

// Chess960: the squares the king crosses and its target must not be attacked, tested with the
// rook lifted, since a rook that shields the king's target stands elsewhere after the move. The
// king's own square is the in-check test.
template <int S>
bool castling_king_is_safe(int king_sq, int rook_sq, int king_to) {
    const int step = king_to > king_sq ? 1 : -1;
    board[rook_sq] = EMPTY;
    bool safe = !attacked_by_opponent<S>(king_to);
    if (king_sq != king_to)
        for (int sq = king_sq + step; safe && sq != king_to; sq += step)
            safe = !attacked_by_opponent<S>(sq);
    board[rook_sq] = ROOK | S;
    return safe;
}

// The rights imply king and rook on their squares (the king on its set-up square); only
// emptiness and attacks are tested. The move's destination is the rook's square. Out of line,
// so that the standard king step keeps its code.
template <int S, bool CAPTURES>
[[gnu::noinline]] Move* castling_moves_960(Move* p) {
    const int king_sq = king_square[S];
    if (CAPTURES && attacked_by_opponent<S>(king_sq)) return p;
    constexpr int types[2] = {CASTLE_K, CASTLE_Q};
    constexpr int scores[2] = {CASTLE_K_SCORE, CASTLE_Q_SCORE};
    for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
        if ((castle & castle_right(S, wing)) == 0) continue;
        const int rook_sq = castle_rook[S][wing];
        const int king_to = castle_king_target(types[wing], king_sq);
        if (!castling_path_is_clear(king_sq, rook_sq, king_to,
                                    castle_rook_target(types[wing], king_sq)) ||
            !castling_king_is_safe<S>(king_sq, rook_sq, king_to))
            continue;
        p = add(p, types[wing], king_sq, rook_sq, KING | S, scores[wing]);
    }
    return p;
}

// The rights imply king and rook on their squares; only emptiness and attacks are tested.
// The capture generator does not read the in-check flag, so it tests the king's square itself,
// once for both wings: the tests change nothing, so their order is free.
template <int S, bool CAPTURES>
Move* castling_moves(Move* p) {
    constexpr int e = S == WHITE ? E1 : E8;
    constexpr int king = KING | S;
    constexpr int king_right = S == WHITE ? 4 : 1, queen_right = S == WHITE ? 8 : 2;
    if ((castle & (king_right | queen_right)) == 0) return p;
    if (!CAPTURES && (undo_top->node_flags & IN_CHECK)) return p;
    if (chess960) [[unlikely]]
        return castling_moves_960<S, CAPTURES>(p);
    const bool king_wing = (castle & king_right) && board[e + 1] == EMPTY && board[e + 2] == EMPTY;
    const bool queen_wing = (castle & queen_right) && board[e - 1] == EMPTY &&
                            board[e - 2] == EMPTY && board[e - 3] == EMPTY;
    if (!king_wing && !queen_wing) return p;
    if (CAPTURES && attacked_by_opponent<S>(e)) return p;
    if (king_wing && !attacked_by_opponent<S>(e + 1) && !attacked_by_opponent<S>(e + 2))
        p = add(p, CASTLE_K, e, e + 2, king, CASTLE_K_SCORE);
    if (queen_wing && !attacked_by_opponent<S>(e - 2) && !attacked_by_opponent<S>(e - 1))
        p = add(p, CASTLE_Q, e, e - 2, king, CASTLE_Q_SCORE);
    return p;
}

template <int S, bool CAPTURES>
Move* king_moves(Move* p, int sq) {
    constexpr int king = KING | S;
    const PieceScores<S> scores(sq, king);
    const int scale = king_scale(piece_material[S ^ 1]);
#pragma GCC unroll 8
    for (int d : queen_dir) {
        const int to = sq + d;
        const int target = board[to];
        if (target == EMPTY) {
            if (!CAPTURES)
                p = add(p, KING_QUIET, sq, to, king, scores.pst_gain(to) * scale / KING_SCALE_UNIT);
        } else if (is_enemy<S>(target)) {
            p = add(p, KING_CAPTURE, sq, to, king,
                    capture_base[king] + capture_value[target] + scores.pst_gain(to));
        }
    }
    return castling_moves<S, CAPTURES>(p);
}

// The capture generator skips a piece whose reach holds no enemy (idle pawns never get here).
template <int S, bool CAPTURES>
Move* piece_moves(Move* p, int sq, int bit, int code, const Targets& t) {
    switch (code) {
        case PAWN | S:
            return pawn_moves<S, CAPTURES>(p, sq);
        case KNIGHT | S:
            if (CAPTURES && (reach.knight[bit] & t.enemy) == 0) return p;
            return knight_moves<S, CAPTURES>(p, sq);
        case KING | S:
            if (CAPTURES && (reach.king[bit] & t.enemy) == 0) return castling_moves<S, true>(p);
            return king_moves<S, CAPTURES>(p, sq);
        case BISHOP | S:
            if (CAPTURES) return slider_captures<S>(p, sq, bit, code, 0, 4, t);
            return slider_moves<S, CAPTURES>(p, sq, code, bishop_dir, 4);
        case ROOK | S:
            if (CAPTURES) return slider_captures<S>(p, sq, bit, code, 4, 4, t);
            return slider_moves<S, CAPTURES>(p, sq, code, rook_dir, 4);
        case QUEEN | S:
            if (CAPTURES) return slider_captures<S>(p, sq, bit, code, 0, 8, t);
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

// Rank by rank from the mover's own back rank, files a to h: index i of the scan is square
// squares[side][i].
struct ScanOrder {
    int squares[2][64];
    constexpr ScanOrder() : squares() {
        for (int s = BLACK; s <= WHITE; ++s)
            for (int r = 0; r < 8; ++r)
                for (int file = 0; file < 8; ++file)
                    squares[s][8 * r + file] = square_of(s == WHITE ? 7 - r : r, file);
    }
};
constexpr ScanOrder scan_order{};

// The board as masks, one bit per square (bit sq64): codes with the colour bit set, empty
// squares, codes outside 0..15, and the pawns of one colour.
struct BoardBits {
    uint64_t odd;
    uint64_t empty;
    uint64_t outside;
    uint64_t pawns;
};

#if defined(__SSE2__)
inline uint64_t byte_signs(__m128i v, int shift) {
    return uint64_t(unsigned(_mm_movemask_epi8(v))) << shift;
}

// Two rows at a time, squeezed to bytes. Saturation keeps every code of 0..15 as it is and
// leaves every other code outside 0..15, so the range tests are exact; a saturated code may
// lose its colour bit, but the scan stops on it and the capture generator counts it as a
// possible enemy all the same.
template <bool CAPTURES>
BoardBits board_bits(int pawn) {
    BoardBits b{0, 0, 0, 0};
    const __m128i zero = _mm_setzero_si128(), fifteen = _mm_set1_epi8(15);
    const __m128i pawns = _mm_set1_epi8(int8_t(pawn));
#pragma GCC unroll 4
    for (int row = 0; row < 8; row += 2) {
        const __m128i* squares = reinterpret_cast<const __m128i*>(board + square_of(row, 0));
        const __m128i upper =
            _mm_packs_epi32(_mm_loadu_si128(squares), _mm_loadu_si128(squares + 1));
        const __m128i lower =
            _mm_packs_epi32(_mm_loadu_si128(squares + 4), _mm_loadu_si128(squares + 5));
        const __m128i codes = _mm_packs_epi16(upper, lower);
        const int shift = 8 * row;
        // The mask bit of a byte is its sign: the colour bit is shifted there, and a negative
        // code carries it already.
        b.odd |= byte_signs(_mm_slli_epi16(codes, 7), shift);
        b.empty |= byte_signs(_mm_cmpeq_epi8(codes, zero), shift);
        b.outside |= byte_signs(_mm_or_si128(codes, _mm_cmpgt_epi8(codes, fifteen)), shift);
        if (CAPTURES) b.pawns |= byte_signs(_mm_cmpeq_epi8(codes, pawns), shift);
    }
    return b;
}
#else
template <bool CAPTURES>
BoardBits board_bits(int pawn) {
    BoardBits b{0, 0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        const int code = board[bit_square(i)];
        b.odd |= uint64_t(code & 1) << i;
        b.empty |= uint64_t(code == EMPTY) << i;
        b.outside |= uint64_t(code < 0 || code > 15) << i;
        b.pawns |= uint64_t(code == pawn) << i;
    }
    return b;
}
#endif

// Codes of 0..15 with the side's colour bit (not empty): no enemy can stand there.
template <int S>
uint64_t own_codes(const BoardBits& b) {
    return (S == WHITE ? b.odd : ~(b.odd | b.empty)) & ~b.outside;
}

// The squares the scan stops on: the side's own codes, and the codes outside 0..15, of which
// those above 15 are reported. Own codes that are no piece, and negative codes, make no moves.
template <int S>
uint64_t scan_stops(const BoardBits& b) {
    return own_codes<S>(b) | b.outside;
}

template <int S>
Targets capture_targets(const BoardBits& b) {
    return {~b.empty, ~(b.empty | own_codes<S>(b))};
}

// Pawns that give the capture generator nothing: no en-passant square, not on the seventh
// rank, and no square that may hold an enemy on either capture diagonal.
template <int S>
uint64_t idle_pawns(const BoardBits& b, uint64_t enemy) {
    if (ep_square != 0) return 0;
    constexpr uint64_t file_a = 0x0101010101010101, file_h = file_a << 7;
    constexpr uint64_t seventh = S == WHITE ? 0xffff : uint64_t(0xffff) << 48;
    const uint64_t takers = S == WHITE ? ((enemy << 7) & ~file_h) | ((enemy << 9) & ~file_a)
                                       : ((enemy >> 7) & ~file_a) | ((enemy >> 9) & ~file_h);
    return b.pawns & ~seventh & ~takers;
}

template <int S, bool CAPTURES>
ScanResult scan(Move* p) {
    const BoardBits bits = board_bits<CAPTURES>(PAWN | S);
    const Targets targets = CAPTURES ? capture_targets<S>(bits) : Targets{0, 0};
    uint64_t stops = scan_stops<S>(bits);
    if (CAPTURES) stops &= ~idle_pawns<S>(bits, targets.enemy);
    // White's scan starts on row 7: reversing the rows puts it in bit order.
    if (S == WHITE) stops = __builtin_bswap64(stops);
    for (; stops; stops &= stops - 1) {
        const int i = std::countr_zero(stops);
        const int sq = scan_order.squares[S][i];
        const int code = board[sq];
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
        // White's scan index counts the rows from the other end.
        p = piece_moves<S, CAPTURES>(p, sq, S == WHITE ? i ^ 56 : i, code, targets);
        if (CAPTURES && p != first && captures_king(first, p)) return {p, 1};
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
