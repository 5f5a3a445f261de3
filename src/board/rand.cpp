// The position-key table and the fixed list of keys it is filled from.
#include <array>
#include <cstring>

#include "board/board.h"

uint32_t zobrist[16][192][2];

namespace {

constexpr int KEY_COUNT = 14 * 64 + 8;

// A fixed-seed splitmix64 run at compile time: the same well-mixed keys in every build and run.
constexpr std::array<uint64_t, KEY_COUNT> make_keys() {
    std::array<uint64_t, KEY_COUNT> keys{};
    uint64_t state = 0x7461766b2d6b6579ULL;
    for (auto& key : keys) {
        state += 0x9e3779b97f4a7c15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        key = z ^ (z >> 31);
    }
    return keys;
}
constexpr std::array<uint64_t, KEY_COUNT> zobrist_keys = make_keys();

constexpr bool keys_are_distinct_and_nonzero() {
    for (int i = 0; i < KEY_COUNT; ++i) {
        if (zobrist_keys[i] == 0) return false;
        for (int j = i + 1; j < KEY_COUNT; ++j)
            if (zobrist_keys[i] == zobrist_keys[j]) return false;
    }
    return true;
}
static_assert(keys_are_distinct_and_nonzero());

}  // namespace

void init_zobrist() {
    std::memset(zobrist, 0, sizeof zobrist);
    int next = 0;
    auto put = [&](int row, int sq) {
        zobrist[row][sq][0] = uint32_t(zobrist_keys[next]);
        zobrist[row][sq][1] = uint32_t(zobrist_keys[next] >> 32);
        ++next;
    };
    // Rows 8 (en-passant squares) and 9 (castling rights 0..7 on a8..h8) fill like piece rows.
    for (int row = 2; row < 16; ++row)
        for (int sq = A8; sq <= H1; ++sq)
            if (on_board(sq)) put(row, sq);
    // Castling rights 8..15 sit on border indices 72..79.
    for (int sq = 72; sq < 80; ++sq) put(9, sq);
    build_castling_tables();
}
