// The one position of the program and the types every subsystem shares: squares, piece codes,
// moves, the undo stack and the per-ply move lists, with the constant tables of the rules.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Squares index a 16-wide mailbox of 256 entries: sq = 64 + 16 * row + file, row 0 = rank 8.
using Square = int;

inline constexpr int A8 = 64, H8 = 71, E8 = 68, A1 = 176, E1 = 180, H1 = 183;

inline constexpr int sq64(int sq) { return 8 * ((sq >> 4) - 4) + (sq & 7); }
inline constexpr int square_of(int row, int file) { return 64 + 16 * row + file; }
inline constexpr int row_of(int sq) { return (sq >> 4) - 4; }
inline constexpr int file_of(int sq) { return sq & 7; }
inline constexpr bool on_board(int sq) { return sq >= 64 && sq < 184 && (sq & 8) == 0; }

// Piece codes: the low bit is the colour (1 = white); a piece of colour s is its black code | s.
enum PieceCode : int {
    EMPTY = 0,
    BLACK_PAWN = 2, WHITE_PAWN = 3,
    BLACK_KNIGHT = 4, WHITE_KNIGHT = 5,
    BLACK_KING = 6, WHITE_KING = 7,
    BORDER = 8,
    BLACK_BISHOP = 10, WHITE_BISHOP = 11,
    BLACK_ROOK = 12, WHITE_ROOK = 13,
    BLACK_QUEEN = 14, WHITE_QUEEN = 15,
};
inline constexpr int PAWN = 2, KNIGHT = 4, KING = 6, BISHOP = 10, ROOK = 12, QUEEN = 14;
inline constexpr int BLACK = 0, WHITE = 1;

inline constexpr char fen_letters[] = ".?pPnNkK#?bBrRqQ";

enum MoveType : uint8_t {
    CAPTURE = 0,
    KING_CAPTURE = 1,
    PROMOTION = 2,
    EN_PASSANT = 3,
    CASTLE_K = 4,
    CASTLE_Q = 5,
    DOUBLE_PUSH = 6,
    QUIET = 7,
    KING_QUIET = 8,
};

// The first four bytes, read as one little-endian word, are the move's identity; 0 = no move.
struct Move {
    uint8_t type;
    uint8_t from;
    uint8_t to;
    uint8_t piece;
    int32_t score;
};
static_assert(sizeof(Move) == 8);

inline uint32_t move_word(const Move& m) {
    uint32_t w;
    std::memcpy(&w, &m, 4);
    return w;
}
inline Move word_move(uint32_t w) {
    Move m{};
    std::memcpy(&m, &w, 4);
    return m;
}
inline constexpr uint32_t make_word(int type, int from, int to, int piece) {
    return uint32_t(type) | uint32_t(from) << 8 | uint32_t(to) << 16 | uint32_t(piece) << 24;
}
inline constexpr int word_type(uint32_t w) { return int(w & 0xff); }
inline constexpr int word_from(uint32_t w) { return int(w >> 8 & 0xff); }
inline constexpr int word_to(uint32_t w) { return int(w >> 16 & 0xff); }
inline constexpr int word_piece(uint32_t w) { return int(w >> 24); }
inline constexpr bool type_is_quiet(int type) { return type > 5; }

// Node flag bits of an undo record; bit 0 belongs to the rules, the others to the search.
inline constexpr uint32_t IN_CHECK = 1;
inline constexpr uint32_t MATE_THREAT = 2;
inline constexpr uint32_t SINGLE_REPLY = 4;
inline constexpr uint32_t NULL_TRIED = 128;

struct UndoRecord {
    uint32_t key_lo;
    uint32_t key_hi;
    uint32_t move;
    int captured;
    int fifty;
    int ep_square;
    int castle;
    uint32_t node_flags;
};

// Game history plus the deepest search path (62 plies, null moves included) must fit.
// The command loop refuses game moves beyond MAX_GAME_PLIES, so the search never reaches the end.
inline constexpr int MAX_GAME_PLIES = 2000;
inline constexpr int MAX_PLY = 64;
inline constexpr int UNDO_STACK_SIZE = MAX_GAME_PLIES + MAX_PLY + 16;

// A ply's list holds at most one queen's 27 moves per square plus the five reserved slots, so
// 64 plies of 64 * 27 + 8 moves can never overflow, whatever position is set up.
inline constexpr int MOVES_PER_PLY = 64 * 27 + 8;
inline constexpr int MOVE_STORE_SIZE = MAX_PLY * MOVES_PER_PLY;
inline constexpr int LEGAL_BUFFER_SIZE = 64;

// The position.
extern int board[256];
extern int side;
extern int castle;
extern int ep_square;
extern int fifty;
extern uint32_t hash_lo, hash_hi;
extern int king_square[2];
extern int piece_count[16];
extern int piece_material[2];
extern int ply;
// The squares of each piece code, bit 8 * row + file (the empty code's set is not kept):
// make and unmake keep them, so the evaluation reads the men without scanning the board.
extern uint64_t piece_sets[16];
// Each square's bit (none off the board), one load where make would work it out from the row
// and file.
struct SquareBits {
    uint64_t bit[256];
    constexpr SquareBits() : bit() {
        for (int sq = 0; sq < 256; ++sq)
            if (on_board(sq)) bit[sq] = uint64_t(1) << sq64(sq);
    }
};
inline constexpr SquareBits square_bits{};
inline constexpr uint64_t square_bit(int sq) { return square_bits.bit[sq]; }
// The board square of bit i, and of the lowest bit of a set that is not empty.
inline constexpr int bit_square(int i) {
    return square_of(i >> 3, i & 7);
}
inline int first_square(uint64_t set) {
    return bit_square(std::countr_zero(set));
}
// Builds the sets anew from the board, after it was written square by square.
void rebuild_piece_sets();

extern UndoRecord undo_stack[UNDO_STACK_SIZE];
extern UndoRecord* undo_top;

extern Move move_store[MOVE_STORE_SIZE];
extern Move* list_start[MAX_PLY + 2];
extern Move* gen_cursor;
extern Move legal_buffer[LEGAL_BUFFER_SIZE];

inline int plies_played() { return int(undo_top - undo_stack); }

// Constant tables.
inline constexpr int knight_dir[8] = {-33, -31, -14, 18, 33, 31, 14, -18};
// bishop_dir is followed by rook_dir so that queen_dir walks the eight king directions.
inline constexpr int queen_dir[8] = {-17, -15, 17, 15, -16, 1, 16, -1};
inline constexpr const int* bishop_dir = queen_dir;
inline constexpr const int* rook_dir = queen_dir + 4;
inline constexpr int piece_value[16] = {0,   0, 100, 100, 325, 325, 20002, 20002,
                                        0,   0, 325, 325, 500, 500, 975,   975};
inline constexpr int capture_value[16] = {0,   0, 100, 100, 300, 300, 5000, 5000,
                                          0,   0, 325, 325, 500, 500, 975,  975};
inline constexpr int material_weight[16] = {0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 3, 3, 5, 5, 15, 15};

// What a piece on each square (bit sq64) could reach on an empty board: a knight, a king, each
// of the eight queen directions in queen_dir order, and the four diagonal and the four straight
// directions together.
struct Reach {
    uint64_t knight[64];
    uint64_t king[64];
    uint64_t ray[64][8];
    uint64_t diagonal[64], straight[64];
    constexpr Reach() : knight(), king(), ray(), diagonal(), straight() {
        for (int i = 0; i < 64; ++i) {
            const int sq = bit_square(i);
            for (int k = 0; k < 8; ++k) {
                knight[i] |= square_bit(sq + knight_dir[k]);
                king[i] |= square_bit(sq + queen_dir[k]);
                for (int to = sq + queen_dir[k]; on_board(to); to += queen_dir[k])
                    ray[i][k] |= square_bit(to);
                (k < 4 ? diagonal[i] : straight[i]) |= ray[i][k];
            }
        }
    }
};
inline constexpr Reach reach{};
// For two squares on a common line, the unit step from a towards b, indexed by a - b; 0 off
// every line.
struct RayStep {
    int v[240];
    constexpr RayStep() : v() {
        for (int dr = -7; dr <= 7; ++dr)
            for (int df = -7; df <= 7; ++df) {
                if (dr == 0 && df == 0) continue;
                if (dr != 0 && df != 0 && dr != df && dr != -df) continue;
                v[119 + 16 * dr + df] = -(16 * ((dr > 0) - (dr < 0)) + ((df > 0) - (df < 0)));
            }
    }
    constexpr int operator[](int d) const { return v[119 + d]; }
};
inline constexpr RayStep ray_step{};
static_assert(ray_step[16] == -16 && ray_step[-17] == 17 && ray_step[1] == -1 && ray_step[33] == 0);

inline constexpr int castle_mask_entry(int sq) {
    if (!on_board(sq)) return 0;
    switch (sq) {
    case A8: return 13;
    case E8: return 12;
    case H8: return 14;
    case A1: return 7;
    case E1: return 3;
    case H1: return 11;
    default: return 15;
    }
}
// Starts as standard chess has it; a Chess960 set-up rebuilds it for its kings and rooks.
struct CastleMask {
    int v[192];
    constexpr CastleMask() : v() {
        for (int sq = 0; sq < 192; ++sq) v[sq] = castle_mask_entry(sq);
    }
    constexpr int operator[](int sq) const { return v[sq]; }
};

// Castling. In Chess960 the king and the rook of a right start anywhere on their first rank
// and end on g and f (king side) or c and d (queen side); the move is recorded as the king taking
// its own rook, so its squares are those of the two pieces. Standard chess never reads the rook
// squares: its castling keeps the fixed squares of the move table. The castling state belongs to
// the position, set by setup and kept by make and unmake.
inline constexpr int KING_WING = 0, QUEEN_WING = 1;
inline constexpr int castle_right(int colour, int wing) {
    return (wing == KING_WING ? 1 : 2) << (2 * colour);
}
// Both rights of a colour: a king move keeps only the other colour's.
inline constexpr int colour_rights(int colour) {
    return castle_right(colour, KING_WING) | castle_right(colour, QUEEN_WING);
}
extern int chess960;
// The rook square of each right, by colour and wing; read only while the right is held, and
// fixed from the set-up on, since a right is only ever lost.
extern int castle_rook[2][2];
// castle &= mask[from] & mask[to] drops a right when its king or rook leaves or is taken.
extern CastleMask castle_mask;
// The castling term of the key for each rights value (the low half in the low bits).
extern uint64_t castle_keys[16];
// Chess960 or standard castling from the next set-up on; the caller sets a position up next.
void set_chess960(int on);
// The castling term of the key from scratch: per rights value, and in Chess960 per rook square.
uint64_t castling_key(int rights);
// Rebuilds the mask and the keys after the rights, rook squares or kings were set.
void build_castling_tables();
// The castling state of the colour-flipped position, key included.
void mirror_castling();
// Where castling puts the king and the rook, on the king's first rank.
inline constexpr int castle_king_target(int type, int king_from) {
    return (king_from & ~15) + (type == CASTLE_K ? 6 : 2);
}
inline constexpr int castle_rook_target(int type, int king_from) {
    return (king_from & ~15) + (type == CASTLE_K ? 5 : 3);
}

inline constexpr int king_scale_data[64] = {
    37, 37, 37, 37, 37, 34, 34, 34, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
    19, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18};
// Promotions can push material past the table; every larger value reads the last entry.
inline constexpr int king_scale(int material) { return king_scale_data[material < 63 ? material : 63]; }

// Start-up tables.
extern uint32_t zobrist[16][192][2];  // [code][square][low, high]
// The rows of two codes no piece has: the border's row holds the en-passant keys by square
// (and, in Chess960, the castling rooks' keys, as no en-passant square lies on a first rank),
// the unused code's row the castling keys by rights value.
inline constexpr int EP_KEY_ROW = BORDER;
inline constexpr int CASTLING_KEY_ROW = 9;
extern int distance_data[240];
extern int aligned_data[240];
// Indexed by a square difference -119..119 through centre pointers.
inline int* const distance = distance_data + 119;
inline int* const aligned = aligned_data + 119;

void init_zobrist();
void init_delta_table();

// Loading positions. setup returns 1 when the text was taken, 0 when it was rejected (the
// previous position is then untouched).
int setup(const char* fen);
// The same without a word on standard output: nullptr when taken, else the fault's text.
const char* load_fen(const char* fen);
uint64_t makehashkey();
void reset_move_lists();

// Attacks.
int attacked_by_white(int sq);
int attacked_by_black(int sq);
int attacked(int s, int sq);
int inCheck(int s);
// The pieces that give check to colour s's king: how many (2 or more leaves only king moves)
// and the square of one of them.
struct Checkers {
    int count;
    int square;
};
Checkers checkers(int s);

// Generation and the single-move test.
void gen();
int genc();
void genWP(int sq);
void genN(int sq);
void genR(int sq);
void genK(int sq);
int move_is_legal(const Move* m);

// Make and unmake.
void domove(const Move* m);
// The key (high half above the low) the position will have after m, without making it.
uint64_t key_after(const Move& m);
// Its low half, which is all the tables' slots need. The prefetches ask it of nearly every
// move, so the plain moves and captures of men and kings are worked out in place.
[[gnu::always_inline]] inline uint32_t key_lo_after(const Move& m) {
    constexpr unsigned PLAIN = 1u << CAPTURE | 1u << KING_CAPTURE | 1u << QUIET | 1u << KING_QUIET;
    if (!(PLAIN >> m.type & 1)) return uint32_t(key_after(m));
    const int from = m.from, to = m.to, piece = m.piece;
    const int new_castle = castle & castle_mask[from] & castle_mask[to];
    const uint32_t change = zobrist[piece][from][0] ^ zobrist[piece][to][0] ^
                            zobrist[board[to]][to][0] ^
                            uint32_t(castle_keys[castle] ^ castle_keys[new_castle]) ^
                            zobrist[EP_KEY_ROW][ep_square][0] ^ zobrist[EP_KEY_ROW][0][0];
    return ~(hash_lo ^ change);
}
void unmove();
void npush();
void npop();
// Passes the move to side s (nothing when s is to move), as a front end's side switch does.
void give_move_to(int s);
// Makes a taken-back move again as its own colour: a side switch may have come between two
// recorded moves, so their colours need not alternate.
void redo_move(uint32_t word);

// Sets the IN_CHECK bit of the current node and generates its list: after every game move.
void refresh_root();

// From-scratch check of the incremental state (key, counts, material, king squares, piece
// sets).
int position_is_consistent();

// Memory of the big probe tables (transposition table, evaluation cache): fresh zero pages from
// the system, laid on huge pages where it allows, since probes land anywhere and would miss the
// address cache on nearly every one. Untouched pages cost nothing until first written.
struct TableFree {
    size_t bytes = 0;  // the length of the mapping
    void operator()(void* p) const noexcept;
};
template <class T>
using TableMemory = std::unique_ptr<T[], TableFree>;
// nullptr when the memory cannot be had; sets mapped to the length to release.
void* map_table(size_t bytes, size_t& mapped);
template <class T>
TableMemory<T> alloc_table(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    size_t mapped = 0;
    void* p = map_table(count * sizeof(T), mapped);
    return TableMemory<T>(static_cast<T*>(p), TableFree{mapped});
}
