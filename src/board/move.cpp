// Make and unmake of moves and of the null move. Every update is incremental; unmake copies
// the key and the irreversible counters back from the undo record.
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "shell/shell.h"

namespace {

static_assert(std::endian::native == std::endian::little, "a key entry is read as one word");

// Both halves of a key entry in one word, the low half first as the table stores them.
inline uint64_t zkey(int code, int sq) {
    uint64_t z;
    std::memcpy(&z, zobrist[code][sq], sizeof z);
    return z;
}

// Out of line, so that make and unmake keep no stack frame for it.
[[gnu::cold, gnu::noinline]] void report_bad_move(const char* what, uint32_t word) {
    std::printf("\n%s()-ing: ", what);
    printmv(word_move(word));
    std::printf("\n");
    std::fflush(stdout);
}

// A type above KING_QUIET: the record is pushed and the squares written, and otherwise the
// move only passes the side.
[[gnu::cold, gnu::noinline]] void pass_bad_move(const Move* m) {
    report_bad_move("domove", move_word(*m));
    rebuild_piece_sets();
    side ^= 1;
    hash_lo = ~hash_lo;
    hash_hi = ~hash_hi;
    ++ply;
}

// Castling moves the rook between the corner and the square the king crossed.
inline int castle_rook_from(int type, int king_from) {
    return type == CASTLE_K ? king_from + 3 : king_from - 4;
}
inline int castle_rook_to(int type, int king_from) {
    return type == CASTLE_K ? king_from + 1 : king_from - 1;
}

// The end of every make: the castling and en-passant terms of the key, then the side and the
// ply. A term that stays the same would go out and come back in: it is skipped. Forced inline:
// as a call it would cost make a frame.
[[gnu::always_inline]] inline void finish_make(const UndoRecord* u, uint64_t key, int opp) {
    if (castle != u->castle) key ^= castle_keys[u->castle] ^ castle_keys[castle];
    if (ep_square != u->ep_square)
        key ^= zkey(EP_KEY_ROW, u->ep_square) ^ zkey(EP_KEY_ROW, ep_square);
    side = opp;
    hash_lo = ~(u->key_lo ^ uint32_t(key));
    hash_hi = ~(u->key_hi ^ uint32_t(key >> 32));
    ++ply;
}

// Chess960 castling is recorded as the king taking its own rook, and make has already put the
// king on the rook's square: both go to their targets now, either of which may be the other's
// origin. Make and unmake hand over to these in a tail call and keep them out of their own code
// (a side castles once a game), so that standard chess runs the instructions it always ran.
[[gnu::cold, gnu::noinline]] void make_castling_960(UndoRecord* u, int type, int from, int to,
                                                    int mover) {
    const int king = KING | mover, rook = ROOK | mover;
    const int king_to = castle_king_target(type, from), rook_to = castle_rook_target(type, from);
    u->captured = EMPTY;
    board[to] = EMPTY;
    board[king_to] = king;
    board[rook_to] = rook;
    // Either may come back to its own origin: the two terms then cancel.
    piece_sets[king] ^= square_bit(from) ^ square_bit(king_to);
    piece_sets[rook] ^= square_bit(to) ^ square_bit(rook_to);
    king_square[mover] = king_to;
    castle &= colour_rights(mover ^ 1);
    ep_square = 0;
    fifty = 0;
    finish_make(u, zkey(king, from) ^ zkey(king, king_to) ^ zkey(rook, to) ^ zkey(rook, rook_to),
                mover ^ 1);
}

[[gnu::cold, gnu::noinline]] void unmake_castling_960(int type, int from, int to, int mover) {
    const int king_to = castle_king_target(type, from), rook_to = castle_rook_target(type, from);
    board[king_to] = EMPTY;
    board[rook_to] = EMPTY;
    board[from] = KING | mover;
    board[to] = ROOK | mover;
    piece_sets[KING | mover] ^= square_bit(king_to) ^ square_bit(from);
    piece_sets[ROOK | mover] ^= square_bit(rook_to) ^ square_bit(to);
    king_square[mover] = from;
}

// Every make starts so: the record takes the key, the move and the victim, and the piece goes
// to its target (castling and promotion correct the squares after).
[[gnu::always_inline]] inline UndoRecord* open_record(uint32_t w, int from, int to, int piece,
                                                      int cap) {
    UndoRecord* u = undo_top++;
    u->key_lo = hash_lo;
    u->key_hi = hash_hi;
    u->move = w;
    u->captured = cap;
    board[to] = piece;
    board[from] = EMPTY;
    return u;
}

// A quiet move or a capture by a piece other than the king, the most common moves by far
// (the search's quiescence makes captures, perft and the frontier quiet moves), made without
// the switch and with few values live, so that they need no saved registers.
template <int TYPE>
[[gnu::always_inline]] inline void make_plain(uint32_t w) {
    static_assert(TYPE == QUIET || TYPE == CAPTURE);
    const int from = word_from(w), to = word_to(w), piece = word_piece(w);
    const int cap = TYPE == CAPTURE ? board[to] : EMPTY;
    UndoRecord* u = open_record(w, from, to, piece, cap);
    piece_sets[piece] ^= square_bit(from) | square_bit(to);
    if (TYPE == CAPTURE) piece_sets[cap] ^= square_bit(to);
    const int old_fifty = fifty, old_ep = ep_square, old_castle = castle;
    u->fifty = old_fifty;
    u->ep_square = old_ep;
    u->castle = old_castle;
    uint64_t key = zkey(piece, from) ^ zkey(piece, to);
    if (TYPE == CAPTURE) {
        piece_material[side ^ 1] -= material_weight[cap];
        --piece_count[cap];
        key ^= zkey(cap, to);
        fifty = 0;
    } else {
        fifty = (piece & ~1) == PAWN ? 0 : old_fifty + 1;
    }
    castle = old_castle & castle_mask[from] & castle_mask[to];
    ep_square = 0;
    if (castle != old_castle) key ^= castle_keys[old_castle] ^ castle_keys[castle];
    if (old_ep != 0) key ^= zkey(8, old_ep);
    side ^= 1;
    hash_lo = ~(u->key_lo ^ uint32_t(key));
    hash_hi = ~(u->key_hi ^ uint32_t(key >> 32));
    ++ply;
}

// Out of line, so that the quiet move's path keeps its few registers.
[[gnu::noinline]] void make_capture(uint32_t w) {
    make_plain<CAPTURE>(w);
}

// The record keeps the old values, so only it, the key change and the move stay live across
// the switch; the old counters are read back from it at the end.
[[gnu::noinline]] void make_other(const Move* m) {
    const uint32_t w = move_word(*m);
    const int type = word_type(w), from = word_from(w), to = word_to(w), piece = word_piece(w);
    const int mover = side, opp = mover ^ 1;
    const int cap = board[to];

    // Written between the record's fields, the squares keep the compiler from packing the
    // counters through vector registers.
    UndoRecord* u = open_record(w, from, to, piece, cap);
    u->fifty = fifty;
    u->ep_square = ep_square;
    u->castle = castle;

    // The change of the key; the castling and en-passant terms follow the switch.
    uint64_t key;
    switch (type) {
        case CAPTURE:
        case KING_CAPTURE:
            piece_material[opp] -= material_weight[cap];
            --piece_count[cap];
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[cap] ^= square_bit(to);
            key = zkey(piece, from) ^ zkey(piece, to) ^ zkey(cap, to);
            castle &= castle_mask[from] & castle_mask[to];
            ep_square = 0;
            fifty = 0;
            if (type == KING_CAPTURE) king_square[mover] = to;
            break;
        case PROMOTION:
            // Without a victim cap is 0: the zero entries make the capture terms vanish.
            piece_material[opp] -= material_weight[cap];
            --piece_count[cap];
            --piece_count[PAWN | mover];
            ++piece_count[piece];
            piece_material[mover] += material_weight[piece];
            piece_sets[PAWN | mover] ^= square_bit(from);
            piece_sets[piece] ^= square_bit(to);
            piece_sets[cap] ^= square_bit(to);
            key = zkey(cap, to) ^ zkey(PAWN | mover, from) ^ zkey(piece, to);
            castle &= castle_mask[from] & castle_mask[to];
            ep_square = 0;
            fifty = 0;
            break;
        case EN_PASSANT: {
            const int victim = ep_square + (mover == WHITE ? 16 : -16);
            key = zkey(piece, from) ^ zkey(piece, to) ^ zkey(board[victim], victim);
            board[victim] = EMPTY;
            --piece_count[PAWN | opp];
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[PAWN | opp] ^= square_bit(victim);
            ep_square = 0;
            fifty = 0;
            break;
        }
        case CASTLE_K:
        case CASTLE_Q: {
            if (chess960) [[unlikely]]
                return make_castling_960(u, type, from, to, mover);
            const int rook = ROOK | mover;
            const int rook_from = castle_rook_from(type, from),
                      rook_to = castle_rook_to(type, from);
            board[rook_from] = EMPTY;
            board[rook_to] = rook;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[rook] ^= square_bit(rook_from) | square_bit(rook_to);
            key = zkey(piece, from) ^ zkey(piece, to) ^ zkey(rook, rook_from) ^ zkey(rook, rook_to);
            king_square[mover] = to;
            castle &= colour_rights(mover ^ 1);
            ep_square = 0;
            fifty = 0;
            break;
        }
        case DOUBLE_PUSH:
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            key = zkey(piece, from) ^ zkey(piece, to);
            fifty = 0;
            // Only a double push beside an enemy pawn can be taken en passant; only then it counts.
            ep_square = board[to - 1] == (PAWN | opp) || board[to + 1] == (PAWN | opp)
                            ? (from + to) / 2
                            : 0;
            break;
        case QUIET:
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            key = zkey(piece, from) ^ zkey(piece, to);
            castle &= castle_mask[from] & castle_mask[to];
            ep_square = 0;
            fifty = (piece & ~1) == PAWN ? 0 : fifty + 1;
            break;
        case KING_QUIET:
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            key = zkey(piece, from) ^ zkey(piece, to);
            castle &= castle_mask[from] & castle_mask[to];
            ep_square = 0;
            king_square[mover] = to;
            ++fifty;
            break;
        default:
            return pass_bad_move(m);
    }

    finish_make(u, key, opp);
}

}  // namespace

void domove(const Move* m) {
    assert(undo_top + 1 < undo_stack + UNDO_STACK_SIZE);
    const uint32_t w = move_word(*m);
    if (word_type(w) == QUIET) return make_plain<QUIET>(w);
    if (word_type(w) == CAPTURE) return make_capture(w);
    make_other(m);
}

// The same key change as domove's, worked out without making the move, so that the tables
// can start loading the child's entries early.
uint64_t key_after(const Move& m) {
    const int type = m.type, from = m.from, to = m.to, piece = m.piece;
    const int mover = side, opp = mover ^ 1;
    uint64_t key = zkey(piece, from) ^ zkey(piece, to) ^ zkey(board[to], to);
    int new_castle = castle & castle_mask[from] & castle_mask[to];
    int new_ep = 0;
    switch (type) {
        case PROMOTION:
            key ^= zkey(piece, from) ^ zkey(PAWN | mover, from);
            break;
        case EN_PASSANT: {
            const int victim = to + (mover == WHITE ? 16 : -16);
            key ^= zkey(PAWN | opp, victim);
            break;
        }
        case CASTLE_K:
        case CASTLE_Q: {
            const int rook = ROOK | mover;
            if (chess960) {
                // The king takes its own rook: both start again from their origins.
                key = zkey(piece, from) ^ zkey(piece, castle_king_target(type, from)) ^
                      zkey(rook, to) ^ zkey(rook, castle_rook_target(type, from));
            } else {
                key ^= zkey(rook, castle_rook_from(type, from)) ^
                       zkey(rook, castle_rook_to(type, from));
            }
            new_castle = castle & colour_rights(mover ^ 1);
            break;
        }
        case DOUBLE_PUSH:
            if (board[to - 1] == (PAWN | opp) || board[to + 1] == (PAWN | opp))
                new_ep = (from + to) / 2;
            break;
        default:
            break;
    }
    key ^= castle_keys[castle] ^ castle_keys[new_castle] ^ zkey(EP_KEY_ROW, ep_square) ^
           zkey(EP_KEY_ROW, new_ep);
    return ~((uint64_t(hash_hi) << 32 | hash_lo) ^ key);
}

namespace {

// The mover is the colour of the recorded piece, not the side after the move: a front end's
// side switch may have passed the move since.
[[gnu::noinline]] void unmake_other() {
    --ply;
    const int side_after = side;
    const UndoRecord& u = *--undo_top;
    const uint32_t w = u.move;
    const int type = word_type(w), from = word_from(w), to = word_to(w), piece = word_piece(w);
    const int mover = piece & 1, opp = mover ^ 1;
    side = mover;
    hash_lo = u.key_lo;
    hash_hi = u.key_hi;
    fifty = u.fifty;
    const int old_ep = u.ep_square;
    ep_square = old_ep;
    castle = u.castle;

    const int cap = u.captured;
    switch (type) {
        case CAPTURE:
        case KING_CAPTURE:
            board[from] = piece;
            board[to] = cap;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[cap] ^= square_bit(to);
            ++piece_count[cap];
            piece_material[opp] += material_weight[cap];
            if (type == KING_CAPTURE) king_square[mover] = from;
            break;
        case PROMOTION:
            board[from] = PAWN | mover;
            board[to] = cap;
            piece_sets[PAWN | mover] ^= square_bit(from);
            piece_sets[piece] ^= square_bit(to);
            piece_sets[cap] ^= square_bit(to);
            ++piece_count[cap];
            ++piece_count[PAWN | mover];
            --piece_count[piece];
            piece_material[opp] += material_weight[cap];
            piece_material[mover] -= material_weight[piece];
            break;
        case EN_PASSANT:
            board[from] = PAWN | mover;
            board[to] = EMPTY;
            board[old_ep + (mover == WHITE ? 16 : -16)] = PAWN | opp;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[PAWN | opp] ^= square_bit(old_ep + (mover == WHITE ? 16 : -16));
            ++piece_count[PAWN | opp];
            break;
        case CASTLE_K:
        case CASTLE_Q:
            if (chess960) [[unlikely]]
                return unmake_castling_960(type, from, to, mover);
            board[from] = piece;
            board[to] = cap;
            board[castle_rook_to(type, from)] = EMPTY;
            board[castle_rook_from(type, from)] = ROOK | mover;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            piece_sets[ROOK | mover] ^=
                square_bit(castle_rook_to(type, from)) | square_bit(castle_rook_from(type, from));
            king_square[mover] = from;
            break;
        case DOUBLE_PUSH:
        case QUIET:
            board[from] = piece;
            board[to] = cap;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            break;
        case KING_QUIET:
            board[from] = piece;
            board[to] = cap;
            piece_sets[piece] ^= square_bit(from) | square_bit(to);
            king_square[mover] = from;
            break;
        default:
            // An unknown type carries no trustworthy piece; the side passes back as it came.
            side = side_after ^ 1;
            report_bad_move("unmove", w);
            break;
    }
}

}  // namespace

// The plain moves are undone without the switch too.
void unmove() {
    const UndoRecord& u = undo_top[-1];
    const uint32_t w = u.move;
    const int type = word_type(w);
    if (type != QUIET && type != CAPTURE) return unmake_other();
    const int piece = word_piece(w), cap = u.captured;
    --ply;
    --undo_top;
    side = piece & 1;
    hash_lo = u.key_lo;
    hash_hi = u.key_hi;
    fifty = u.fifty;
    ep_square = u.ep_square;
    castle = u.castle;
    board[word_from(w)] = piece;
    board[word_to(w)] = cap;
    piece_sets[piece] ^= square_bit(word_from(w)) | square_bit(word_to(w));
    if (type == CAPTURE) {
        piece_sets[cap] ^= square_bit(word_to(w));
        ++piece_count[cap];
        piece_material[(piece & 1) ^ 1] += material_weight[cap];
    }
}

void npush() {
    assert(undo_top + 1 < undo_stack + UNDO_STACK_SIZE);
    UndoRecord* u = undo_top++;
    u->key_lo = hash_lo;
    u->key_hi = hash_hi;
    u->move = 0;
    u->captured = 0;
    u->fifty = fifty;
    u->ep_square = ep_square;
}

void npop() {
    const UndoRecord& u = *--undo_top;
    hash_lo = u.key_lo;
    hash_hi = u.key_hi;
    fifty = u.fifty;
    ep_square = u.ep_square;
}

void give_move_to(int s) {
    if (side == s) return;
    // The double push that set the en-passant square was not answered: the capture is gone.
    const uint64_t ep_key = zkey(EP_KEY_ROW, ep_square);
    ep_square = 0;
    side = s;
    hash_lo = ~(hash_lo ^ uint32_t(ep_key));
    hash_hi = ~(hash_hi ^ uint32_t(ep_key >> 32));
}

void redo_move(uint32_t word) {
    give_move_to(word_piece(word) & 1);
    const Move m = word_move(word);
    domove(&m);
}
