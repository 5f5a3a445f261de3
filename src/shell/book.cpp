// The opening book: obook.txt is played through line by line and every position it reaches is
// marked in the transposition table, which is the whole book; the choice draws among the marks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr const char* BOOK_FILE = "obook.txt";
constexpr int BOOK_LINE_BYTES = 1790;  // a longer line is read as several lines
constexpr int MOVE_CHARS = 5;          // four characters and one separator
constexpr int PICK_THRESHOLD = 3276;   // out of 32768: just under one in ten per pass

// A marked position: the entry's check matches and every bit of info is clear.
bool entry_is_book(const HashEntry* e) {
    return e != nullptr && e->info == 0;
}

// The first move of the current ply's list with the squares named by text.
const Move* move_with_squares(const char* text) {
    const int from = text_to_square(text[0], text[1]);
    const int to = text_to_square(text[2], text[3]);
    for (const Move* m = list_start[ply]; m < list_start[ply + 1]; ++m)
        if (m->from == from && m->to == to) return m;
    return nullptr;
}

// Plays one line from the current position, leaving its moves on the undo stack.
void play_book_line(const char* line, int length) {
    for (int at = 0; ply < BOOK_PLIES; at += MOVE_CHARS) {
        if (at >= length || line[at] < 'a' || line[at] > 'h') return;
        // A move cut short by the end of the text names no squares of the board.
        const Move* m = at + 4 <= length ? move_with_squares(line + at) : nullptr;
        if (m == nullptr) {
            protocol_report.book_fault(line + at);
            return;
        }
        domove(m);
        undo_top->node_flags = (undo_top->node_flags & 14) | uint32_t(inCheck(side));
        if (ply < BOOK_PLIES) gen();
    }
}

// Takes the line back, marking each position it reached; the starting position stays unmarked.
void mark_and_unwind(const UndoRecord* start) {
    while (undo_top > start) {
        HashEntry* e = entry_for_current();
        e->check = hash_hi;
        e->info = 0;
        unmove();
    }
}

// The standard generator's range differs between libraries; the threshold assumes 0..32767.
int book_random() {
    return std::rand() & 32767;
}

// The legal moves of ply 1's list whose positions the book marked, in list order.
std::vector<BookCandidate> book_candidates() {
    std::vector<BookCandidate> candidates;
    for (const Move* m = list_start[1]; m < list_start[2]; ++m) {
        domove(m);
        const HashEntry* e = inCheck(side ^ 1) ? nullptr : find_entry();
        const bool is_book = entry_is_book(e);
        const int score = is_book ? e->score : 0;
        unmove();
        if (is_book) candidates.push_back({move_word(*m), score});
    }
    return candidates;
}

}  // namespace

int book_found = 0;

// The book holds standard openings; Chess960 games start without it.
void readbook() {
    if (chess960) return;
    FILE* book = open_data_file(BOOK_FILE, BOOK_FILE);
    book_found = book != nullptr;
    if (book == nullptr) {
        protocol_report.book_missing(BOOK_FILE);
        return;
    }
    char line[BOOK_LINE_BYTES];
    const UndoRecord* start = undo_top;
    while (std::fgets(line, sizeof line, book) != nullptr) {
        if (line[0] == '#' || line[0] < 'a') continue;
        play_book_line(line, int(std::strlen(line)));
        mark_and_unwind(start);
    }
    std::fclose(book);
}

uint32_t book_choice() {
    if (chess960 || plies_played() >= BOOK_PLIES) return 0;
    sort_moves_by_score(1);
    const std::vector<BookCandidate> candidates = book_candidates();
    protocol_report.book_candidates(candidates);
    if (candidates.empty()) return 0;
    for (;;)
        for (const BookCandidate& c : candidates)
            if (book_random() < PICK_THRESHOLD) return c.move;
}

void show_book_moves() {
    const std::vector<BookCandidate> candidates =
        !chess960 && plies_played() < BOOK_PLIES ? book_candidates() : std::vector<BookCandidate>{};
    for (const BookCandidate& c : candidates) {
        std::printf("\t");
        printmvw(word_move(c.move));
        std::printf(" %d\n", c.score);
    }
    if (candidates.empty()) std::printf("\tno book move\n");
    std::printf("\n");
    std::fflush(stdout);
}
