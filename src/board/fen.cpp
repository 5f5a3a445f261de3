// Loading a position from FEN or EPD text, and the position key computed from scratch.
// The whole text is read into a candidate and checked before anything global changes.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {

constexpr const char* PLACEMENT_ERROR = "error in fen: placement";
constexpr const char* SIDE_ERROR = "error in fen: no stm";
constexpr const char* CASTLE_ERROR = "error in fen: castle rights";
constexpr const char* EP_ERROR = "error in fen: ep sq";
constexpr const char* CASTLE_ROOK_ERROR = "error in fen: castling right names no rook";
constexpr const char* CASTLE_WING_ERROR = "error in fen: two castling rooks on one side";
constexpr const char* CASTLE_KING_ERROR = "error in fen: castling king not between its rooks";

struct Candidate {
    int squares[64];  // by sq64
    int side;
    int castle;
    int castle_rook[2][2] = {{H8, A8}, {H1, A1}};  // a right not held keeps a board square
    int ep_square;
    int piece_count[16];
    int piece_material[2];
    int king_square[2];
};

// The castling field as written: K, Q, k and q ask for the outermost rook of a wing (X-FEN), a
// file letter names the rook's file (HAha, Shredder-FEN; X-FEN's inner rooks). Both are matched
// against the board once the whole text is read.
struct CastlingField {
    bool outermost[2][2];  // [colour][wing]
    int files[2];          // one bit per file, by colour
};

// Standard chess has rooks only in the corners, so a file letter may name only those (HAha
// is KQkq); an inner file means a Chess960 position, which is refused rather than played
// without its rights.
bool file_letter_allowed(char ch) {
    if (chess960) return true;
    return std::strchr("AHah", ch) != nullptr;
}

// The en-passant field is "-" or a file letter followed by a rank digit.
enum EpField { EP_NONE, EP_FILE, EP_DONE };

struct Reader {
    Candidate c{};
    CastlingField castling_field{};
    int field = 1;
    int row = 0, file = 0;
    EpField ep = EP_NONE;

    const char* placement(char ch) {
        // A '/' after the eighth rank is harmless; only a square named past it would be off
        // the board.
        if (ch == '/') {
            if (++row > 8) return PLACEMENT_ERROR;
            file = 0;
            return nullptr;
        }
        if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            return file > 8 || row > 7 ? PLACEMENT_ERROR : nullptr;
        }
        const char* letter = std::strchr(fen_letters + 2, ch);
        const int code = letter ? int(letter - fen_letters) : 0;
        if (code == 0 || code == BORDER || code == 9 || file > 7 || row > 7) return PLACEMENT_ERROR;
        const int sq = square_of(row, file++);
        c.squares[sq64(sq)] = code;
        ++c.piece_count[code];
        c.piece_material[code & 1] += material_weight[code];
        if ((code & ~1) == KING) c.king_square[code & 1] = sq;
        return nullptr;
    }

    const char* side_to_move(char ch) {
        if (ch != 'w' && ch != 'b') return SIDE_ERROR;
        c.side = ch == 'w' ? WHITE : BLACK;
        return nullptr;
    }

    const char* castling(char ch) {
        CastlingField& f = castling_field;
        if (ch == '-') {
            f = CastlingField{};
        } else if (std::strchr("KQkq", ch)) {
            f.outermost[ch < 'a' ? WHITE : BLACK][(ch | 32) == 'k' ? KING_WING : QUEEN_WING] = true;
        } else if (!file_letter_allowed(ch)) {
            return CASTLE_ERROR;
        } else if (ch >= 'A' && ch <= 'H') {
            f.files[WHITE] |= 1 << (ch - 'A');
        } else if (ch >= 'a' && ch <= 'h') {
            f.files[BLACK] |= 1 << (ch - 'a');
        } else {
            return CASTLE_ERROR;
        }
        return nullptr;
    }

    const char* en_passant(char ch) {
        if (ep == EP_NONE && ch == '-') {
            c.ep_square = 0;
            ep = EP_DONE;
        } else if (ep == EP_NONE && ch >= 'a' && ch <= 'h') {
            c.ep_square = square_of(7, ch - 'a');
            ep = EP_FILE;
        } else if (ep == EP_FILE && ch >= '1' && ch <= '8') {
            c.ep_square = square_of(8 - (ch - '0'), file_of(c.ep_square));
            ep = EP_DONE;
        } else {
            return EP_ERROR;
        }
        return nullptr;
    }

    const char* end_of_field() { return field == 4 && ep == EP_FILE ? EP_ERROR : nullptr; }

    // Reading stops at the end of the line; blanks separate fields, semicolons are skipped.
    const char* read(const char* text) {
        for (const char* p = text; *p && *p != '\n' && *p != '\r'; ++p) {
            const char* error = nullptr;
            if (*p == ' ') {
                error = end_of_field();
                ++field;
            } else if (*p != ';') {
                switch (field) {
                    case 1:
                        error = placement(*p);
                        break;
                    case 2:
                        error = side_to_move(*p);
                        break;
                    case 3:
                        error = castling(*p);
                        break;
                    case 4:
                        error = en_passant(*p);
                        break;
                    default:
                        break;
                }
            }
            if (error) return error;
        }
        return end_of_field();
    }
};

const char* placement_fault(const Candidate& c) {
    if (c.piece_count[BLACK_KING] != 1 || c.piece_count[WHITE_KING] != 1) return PLACEMENT_ERROR;
    for (int file = 0; file < 8; ++file)
        if ((c.squares[file] & ~1) == PAWN || (c.squares[56 + file] & ~1) == PAWN)
            return PLACEMENT_ERROR;
    return nullptr;
}

// The outermost own rook on one wing of the king's rank, or 0.
int outermost_rook(const Candidate& c, int colour, int wing) {
    const int king = c.king_square[colour];
    const int step = wing == KING_WING ? -1 : 1;
    for (int sq = king - file_of(king) + (wing == KING_WING ? 7 : 0); sq != king; sq += step)
        if (c.squares[sq64(sq)] == (ROOK | colour)) return sq;
    return 0;
}

// Gives a colour the right of the rook on rook_sq (0: none there). Standard chess keeps only a
// king on the e-file with its rook in the corner and drops any other right without a word, as
// it always has; Chess960 refuses a right without its rook and two rooks for one wing.
const char* claim_right(Candidate& c, int colour, int wing, int rook_sq) {
    const int right = castle_right(colour, wing);
    if (!chess960) {
        const int corner = c.king_square[colour] - 4 + (wing == KING_WING ? 7 : 0);
        if (file_of(c.king_square[colour]) == 4 && rook_sq == corner) {
            c.castle |= right;
            c.castle_rook[colour][wing] = rook_sq;
        }
        return nullptr;
    }
    if (rook_sq == 0) return CASTLE_ROOK_ERROR;
    if ((c.castle & right) && c.castle_rook[colour][wing] != rook_sq) return CASTLE_WING_ERROR;
    c.castle |= right;
    c.castle_rook[colour][wing] = rook_sq;
    return nullptr;
}

// A file letter's rook stands on the king side when its file is beyond the king's, so the king
// always stands between the rooks of its two rights; a king off its first rank has none.
const char* resolve_castling(Candidate& c, const CastlingField& f) {
    c.castle = 0;
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        if (!f.files[colour] && !f.outermost[colour][KING_WING] && !f.outermost[colour][QUEEN_WING])
            continue;
        const int king = c.king_square[colour];
        const int first_row = colour == WHITE ? 7 : 0;
        if (row_of(king) != first_row) {
            if (chess960) return CASTLE_KING_ERROR;
            continue;
        }
        for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
            if (!f.outermost[colour][wing]) continue;
            if (const char* e = claim_right(c, colour, wing, outermost_rook(c, colour, wing)))
                return e;
        }
        for (int file = 0; file < 8; ++file) {
            if (!(f.files[colour] >> file & 1)) continue;
            const int sq = square_of(first_row, file);
            const int rook_sq = sq != king && c.squares[sq64(sq)] == (ROOK | colour) ? sq : 0;
            const int wing = file > file_of(king) ? KING_WING : QUEEN_WING;
            if (const char* e = claim_right(c, colour, wing, rook_sq)) return e;
        }
    }
    return nullptr;
}

// An en-passant square stays only if the last move could have been a double push over it.
void drop_impossible_ep(Candidate& c) {
    if (c.ep_square == 0) return;
    const int sq = c.ep_square;
    const int pusher = c.side ^ 1;
    const int pawn_sq = sq + (pusher == BLACK ? 16 : -16);
    const int expected_row = pusher == BLACK ? 2 : 5;
    if (row_of(sq) != expected_row || c.squares[sq64(sq)] != EMPTY ||
        c.squares[sq64(pawn_sq)] != (PAWN | pusher))
        c.ep_square = 0;
}

Candidate current_position() {
    Candidate c{};
    for (int i = 0; i < 64; ++i) c.squares[i] = board[square_of(i / 8, i % 8)];
    c.side = side;
    c.castle = castle;
    std::memcpy(c.castle_rook, castle_rook, sizeof castle_rook);
    c.ep_square = ep_square;
    std::memcpy(c.piece_count, piece_count, sizeof piece_count);
    std::memcpy(c.piece_material, piece_material, sizeof piece_material);
    std::memcpy(c.king_square, king_square, sizeof king_square);
    return c;
}

void put_position(const Candidate& c) {
    for (int i = 0; i < 64; ++i) board[square_of(i / 8, i % 8)] = c.squares[i];
    side = c.side;
    castle = c.castle;
    std::memcpy(castle_rook, c.castle_rook, sizeof castle_rook);
    ep_square = c.ep_square;
    std::memcpy(piece_count, c.piece_count, sizeof piece_count);
    std::memcpy(piece_material, c.piece_material, sizeof piece_material);
    std::memcpy(king_square, c.king_square, sizeof king_square);
    rebuild_piece_sets();
    build_castling_tables();
}

}  // namespace

int setup(const char* fen) {
    const char* error = load_fen(fen);
    if (!error) return 1;
    std::printf("%s", error);
    std::fflush(stdout);
    return 0;
}

const char* load_fen(const char* fen) {
    Reader reader;
    reader.c.side = side;  // a text without a side field keeps the side to move
    if (const char* error = reader.read(fen)) return error;
    Candidate& c = reader.c;
    if (const char* error = placement_fault(c)) return error;
    if (const char* error = resolve_castling(c, reader.castling_field)) return error;
    drop_impossible_ep(c);

    // The attack test reads the globals, so the candidate goes in first and out again if the
    // side that has just moved could have its king taken.
    const Candidate previous = current_position();
    put_position(c);
    if (inCheck(side ^ 1)) {
        put_position(previous);
        return PLACEMENT_ERROR;
    }

    fifty = 0;
    const uint64_t key = makehashkey();
    hash_lo = uint32_t(key);
    hash_hi = uint32_t(key >> 32);
    undo_top = undo_stack;
    clear_search_memory();
    clearhash();
    clear_eval_cache();
    ply = 1;
    undo_top->node_flags = (undo_top->node_flags & 0xfe) | uint32_t(inCheck(side));
    gen();
    return nullptr;
}

uint64_t makehashkey() {
    uint32_t lo = 0, hi = 0;
    for (int row = 0; row < 8; ++row) {
        for (int sq = square_of(row, 0); sq < square_of(row, 8); ++sq) {
            lo ^= zobrist[board[sq]][sq][0];
            hi ^= zobrist[board[sq]][sq][1];
        }
    }
    const uint64_t castling = castling_key(castle);
    lo ^= uint32_t(castling) ^ zobrist[EP_KEY_ROW][ep_square][0];
    hi ^= uint32_t(castling >> 32) ^ zobrist[EP_KEY_ROW][ep_square][1];
    if (side == BLACK) {
        lo = ~lo;
        hi = ~hi;
    }
    return uint64_t(hi) << 32 | lo;
}
