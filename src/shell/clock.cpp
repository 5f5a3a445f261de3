// The search clock and standard input: one read buffer shared by the line reader and the
// non-consuming input test, so a line read ahead is never lost to the poll.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "shell/shell.h"

namespace {

int64_t monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

const int64_t program_start_ms = monotonic_ms();

constexpr size_t READ_CHUNK = 65536;
constexpr size_t COMPACT_AT = 65536;  // consumed bytes kept before the buffer is shifted

std::string input_buffer;
size_t input_head = 0;  // start of the unread part of input_buffer

size_t bytes_waiting() {
    return input_buffer.size() - input_head;
}

// Blocks for more input; false at the end of input. Replies must reach the front end before
// we wait on it.
bool fill_input() {
    std::fflush(stdout);
    if (input_head >= COMPACT_AT || input_head == input_buffer.size()) {
        input_buffer.erase(0, input_head);
        input_head = 0;
    }
    char chunk[READ_CHUNK];
    for (;;) {
        ssize_t n = read(0, chunk, sizeof chunk);
        if (n > 0) {
            input_buffer.append(chunk, size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// Takes what has arrived without blocking; false when nothing more can come.
bool fill_if_ready() {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return true;
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return true;
    if (input_head >= COMPACT_AT) {
        input_buffer.erase(0, input_head);
        input_head = 0;
    }
    char chunk[READ_CHUNK];
    ssize_t n = read(0, chunk, sizeof chunk);
    if (n > 0) input_buffer.append(chunk, size_t(n));
    return n > 0 || (n < 0 && errno == EINTR);
}

}  // namespace

SearchLineHandler search_line_handler = nullptr;

int input_stops_search() {
    if (!search_line_handler) return 1;
    bool open = fill_if_ready();
    for (;;) {
        size_t end = input_buffer.find('\n', input_head);
        // A line still arriving waits for its break; a closed input stops the search.
        if (end == std::string::npos) return open ? 0 : 1;
        std::string line(input_buffer, input_head, end - input_head);
        if (!search_line_handler(line)) return 1;
        input_head = end + 1;
    }
}

int64_t _tick() {
    return monotonic_ms() - program_start_ms;
}

// A terminal in line mode reports input once a line is typed, so the console test and the
// pipe test are the same poll here; a closed or broken input counts as input.
int Bioskey() {
    if (bytes_waiting() > 0) return int(std::min<size_t>(bytes_waiting(), INT_MAX));
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    return (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}

void wait_for_input(int ms) {
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, std::max(ms, 0));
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
    out.assign(input_buffer, input_head, end - input_head);
    input_head = std::min(end + 1, input_buffer.size());
    return true;
}

bool peek_line(std::string& out) {
    size_t end = next_line_end();
    if (end == std::string::npos) return false;
    out.assign(input_buffer, input_head, end - input_head);
    return true;
}

void console_pause() {
    if (!isatty(0)) return;
    if (bytes_waiting() > 0 || fill_input()) ++input_head;
}
