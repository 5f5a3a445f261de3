// Text forms of squares, moves and positions: coordinate moves for the front end, the long form
// with piece letters for thinking output and logs, and the position string of the logs.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "shell/shell.h"

namespace {

constexpr char promotion_letters[] = "    nn    bbrrqq";
constexpr char piece_letters[] = "  PPNNKK  BBRRQQ";

// The long form; the log form leaves the capture mark off en-passant moves.
std::string long_form(const Move& m, bool for_log) {
    if (move_word(m) == 0) return for_log ? "" : "NULL";
    if (m.type == CASTLE_K) return "OO";
    if (m.type == CASTLE_Q) return "OOO";
    std::string text;
    int mover = board[m.from];
    if (mover > 3) text += piece_letters[mover & 15];
    char sq[2];
    square_text(m.from, sq);
    text.append(sq, 2);
    if (board[m.to] != EMPTY || (m.type == EN_PASSANT && !for_log)) text += 'x';
    square_text(m.to, sq);
    text.append(sq, 2);
    if (m.type == PROMOTION) {
        text += '=';
        text += piece_letters[m.piece & 15];
    }
    if (m.type == EN_PASSANT) text += "/ep";
    return text;
}

void copy_out(const std::string& text, char* buf) {
    text.copy(buf, text.size());
    buf[text.size()] = 0;
}

// The protocol's castling text: xboard's O-O and O-O-O; UCI writes the king taking its rook.
const char* castling_text(const Move& m) {
    if (!chess960 || protocol_report.king_takes_rook || (m.type != CASTLE_K && m.type != CASTLE_Q))
        return nullptr;
    return m.type == CASTLE_K ? "O-O" : "O-O-O";
}

// Chess960 castling field: Shredder-FEN's rook files for UCI (HAha); X-FEN for xboard, which
// writes K and Q for the outermost rook of a wing and the file only for an inner one.
void write_castling_960(char*& out) {
    for (int colour = WHITE; colour >= BLACK; --colour) {
        for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
            if ((castle & castle_right(colour, wing)) == 0) continue;
            const int rook = castle_rook[colour][wing];
            const int step = wing == KING_WING ? 1 : -1;
            bool outermost = true;
            for (int sq = rook + step; board[sq] != BORDER; sq += step)
                if (board[sq] == (ROOK | colour)) outermost = false;
            char letter = char('a' + file_of(rook));
            if (!protocol_report.king_takes_rook && outermost)
                letter = wing == KING_WING ? 'k' : 'q';
            *out++ = colour == WHITE ? char(letter - 'a' + 'A') : letter;
        }
    }
}

}  // namespace

const Move* find_castling_text(const char* text) {
    if (!chess960) return nullptr;
    const std::string word(text, std::strcspn(text, " \t"));
    const int type = word == "O-O" ? CASTLE_K : word == "O-O-O" ? CASTLE_Q : -1;
    for (const Move* m = list_start[1]; type >= 0 && m < list_start[2]; ++m)
        if (m->type == type) return m;
    return nullptr;
}

void square_text(int sq, char* out) {
    out[0] = char('a' + (sq & 7));
    out[1] = char('0' + 12 - (sq >> 4));
}

// Only the low three bits of the file character count, so upper case reads like lower case;
// a rank outside 1..8 lands off the board and matches no move.
int text_to_square(char file, char rank) {
    return 960 + (((unsigned char)file + 7) & 7) - 16 * (unsigned char)rank;
}

void printmvw(const Move& m) {
    if (move_word(m) == 0) {
        std::printf("NULL");
        return;
    }
    if (const char* castling = castling_text(m)) {
        std::printf("%s", castling);
        return;
    }
    char text[6];
    square_text(m.from, text);
    square_text(m.to, text + 2);
    int length = 4;
    if (m.type == PROMOTION) text[length++] = promotion_letters[m.piece & 15];
    text[length] = 0;
    std::printf("%s", text);
}

void printmv(const Move& m) {
    std::printf("%s", long_form(m, false).c_str());
}

void move_text(const Move& m, char* buf) {
    copy_out(long_form(m, false), buf);
}

void move2str(const Move& m, char* buf) {
    copy_out(long_form(m, true), buf);
}

namespace {

// Placement, side, castling and en passant: the fields the logs' EPD and the FEN share.
char* write_position_fields(char* buf) {
    char* out = buf;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int code = board[square_of(row, file)];
            if (code == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) *out++ = char('0' + empty);
            empty = 0;
            *out++ = fen_letters[code & 15];
        }
        if (empty) *out++ = char('0' + empty);
        if (row < 7) *out++ = '/';
    }
    *out++ = ' ';
    *out++ = side ? 'w' : 'b';
    *out++ = ' ';
    if (chess960 && castle) {
        write_castling_960(out);
    } else if (castle & 15) {
        if (castle & 4) *out++ = 'K';
        if (castle & 8) *out++ = 'Q';
        if (castle & 1) *out++ = 'k';
        if (castle & 2) *out++ = 'q';
    } else {
        *out++ = '-';
    }
    *out++ = ' ';
    if (ep_square) {
        square_text(ep_square, out);
        out += 2;
    } else {
        *out++ = '-';
    }
    *out = 0;
    return out;
}

}  // namespace

void buildepd(char* buf) {
    char* out = write_position_fields(buf);
    // Two digits as the logs expect; a counter past 99 (play after the fifty-move draw) in full.
    std::snprintf(out, 16, " %02d", fifty);
}

std::string position_fen() {
    char fen[128];
    char* out = write_position_fields(fen);
    // The move number counts on from the one the game's first position was given with.
    const int move_number = base_move_number + (plies_played() + black_first) / 2;
    std::snprintf(out, 32, " %d %d", fifty, move_number);
    return fen;
}
