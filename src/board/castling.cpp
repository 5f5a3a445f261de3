// The castling state of the position beyond its rights bits: the rules in use (standard or
// Chess960), the rook of each right, and the mask and keys built from them at set-up.
#include <cstring>
#include <utility>

#include "board/board.h"

int chess960 = 0;
int castle_rook[2][2] = {{H8, A8}, {H1, A1}};
CastleMask castle_mask{};
uint64_t castle_keys[16];

namespace {

uint64_t key_entry(int row, int sq) {
    uint64_t z;
    std::memcpy(&z, zobrist[row][sq], sizeof z);
    return z;
}

}  // namespace

void set_chess960(int on) {
    chess960 = on != 0;
}

// Chess960 adds the en-passant row's entry of each castling rook's square: no en-passant square
// lies on a first rank, so those entries are free, and two rights that differ only in their rook
// get different keys.
uint64_t castling_key(int rights) {
    uint64_t key = key_entry(CASTLING_KEY_ROW, 64 + rights);
    if (!chess960) return key;
    for (int colour = BLACK; colour <= WHITE; ++colour)
        for (int wing = KING_WING; wing <= QUEEN_WING; ++wing)
            if (rights & castle_right(colour, wing))
                key ^= key_entry(EP_KEY_ROW, castle_rook[colour][wing]);
    return key;
}

void build_castling_tables() {
    for (int rights = 0; rights < 16; ++rights) castle_keys[rights] = castling_key(rights);
    castle_mask = CastleMask{};
    if (!chess960) return;
    for (int sq = 0; sq < 192; ++sq) castle_mask.v[sq] = on_board(sq) ? 15 : 0;
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
            const int right = castle_right(colour, wing);
            if ((castle & right) == 0) continue;
            castle_mask.v[king_square[colour]] &= ~right;
            castle_mask.v[castle_rook[colour][wing]] &= ~right;
        }
    }
}

void mirror_castling() {
    const uint64_t old_key = castle_keys[castle];
    castle = ((castle * 4) & 15) | ((castle / 4) & 3);
    std::swap(castle_rook[BLACK], castle_rook[WHITE]);
    for (auto& rooks : castle_rook)
        for (int& sq : rooks) sq = square_of(7 - row_of(sq), file_of(sq));
    build_castling_tables();
    const uint64_t change = old_key ^ castle_keys[castle];
    hash_lo ^= uint32_t(change);
    hash_hi ^= uint32_t(change >> 32);
}
