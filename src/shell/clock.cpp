// The search clock and standard input: one read buffer shared by the line reader and the
// non-consuming input test, so a line read ahead is never lost to the poll.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "shell/shell.h"

namespace {

int64_t monotonic_ms() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

const int64_t program_start_ms = monotonic_ms();

constexpr size_t READ_CHUNK = 65536;
constexpr size_t COMPACT_AT = 65536;  // consumed bytes kept before the buffer is shifted

std::string input_buffer;
size_t input_head = 0;  // start of the unread part of input_buffer

size_t bytes_waiting() {
    return input_buffer.size() - input_head;
}

// Appends what one read gives; false at the end of input.
bool append_input() {
    char chunk[READ_CHUNK];
    const long n = read_input(chunk, sizeof chunk);
    if (n > 0) input_buffer.append(chunk, size_t(n));
    return n > 0;
}

// Blocks for more input; false at the end of input. Replies must reach the front end before
// we wait on it.
bool fill_input() {
    std::fflush(stdout);
    if (input_head >= COMPACT_AT || input_head == input_buffer.size()) {
        input_buffer.erase(0, input_head);
        input_head = 0;
    }
    return append_input();
}

// Takes what has arrived without blocking; false when nothing more can come.
bool fill_if_ready() {
    if (!input_waiting()) return true;
    if (input_head >= COMPACT_AT) {
        input_buffer.erase(0, input_head);
        input_head = 0;
    }
    return append_input();
}

// The unread line that ends at end. A front end on Windows ends its lines with CR LF: the CR
// goes with the break, so every word reads the same either way.
std::string line_before(size_t end) {
    size_t length = end - input_head;
    if (length > 0 && input_buffer[input_head + length - 1] == '\r') --length;
    return std::string(input_buffer, input_head, length);
}

}  // namespace

SearchLineHandler search_line_handler = nullptr;
int input_waits = 0;

int input_stops_search() {
    if (input_waits) return 0;
    if (!search_line_handler) return 1;
    bool open = fill_if_ready();
    for (;;) {
        size_t end = input_buffer.find('\n', input_head);
        // A line still arriving waits for its break; a closed input stops the search.
        if (end == std::string::npos) return open ? 0 : 1;
        if (!search_line_handler(line_before(end))) return 1;
        input_head = end + 1;
    }
}

int64_t _tick() {
    return monotonic_ms() - program_start_ms;
}

// A closed or broken input counts as input.
int Bioskey() {
    if (bytes_waiting() > 0) return int(std::min<size_t>(bytes_waiting(), INT_MAX));
    return input_waiting();
}

// Naps of a millisecond: the same on every system, and a wake-up costs next to nothing.
void wait_for_input(int ms) {
    const int64_t until = _tick() + std::max(ms, 0);
    while (Bioskey() == 0 && _tick() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

// Waits for the next whole line and returns where it ends (its line break, or the end of the
// last text when the input ended without one); npos at the end of input.
size_t next_line_end() {
    size_t scanned = 0;  // bytes past input_head known to hold no line break
    for (;;) {
        size_t end = input_buffer.find('\n', input_head + scanned);
        if (end != std::string::npos) return end;
        scanned = bytes_waiting();
        if (!fill_input()) return bytes_waiting() == 0 ? std::string::npos : input_buffer.size();
    }
}

}  // namespace

bool read_line(std::string& out) {
    size_t end = next_line_end();
    if (end == std::string::npos) return false;
    out = line_before(end);
    input_head = std::min(end + 1, input_buffer.size());
    return true;
}

bool peek_line(std::string& out) {
    size_t end = next_line_end();
    if (end == std::string::npos) return false;
    out = line_before(end);
    return true;
}

void console_pause() {
    if (!input_is_console()) return;
    if (bytes_waiting() > 0 || fill_input()) ++input_head;
}
