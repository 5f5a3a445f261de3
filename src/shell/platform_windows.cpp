// The engine's use of Windows: standard input from a front end's pipe or a console, the
// program's path, the per-user log folder and UTF-8 file names over the wide-character calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "shell/shell.h"

const char* const STATE_FOLDER_VARIABLE = "LOCALAPPDATA";

namespace {

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length);
    return out;
}

std::string utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

// How standard input is tested without reading. A front end gives a pipe, a person a console.
// Wine hands a Unix pipe through as a pipe that cannot be peeked; a reader thread then takes
// everything that arrives, and the tests look at what it holds.
enum InputKind { INPUT_PIPE, INPUT_CONSOLE, INPUT_FILE, INPUT_THREAD };

HANDLE input_handle = nullptr;
InputKind input_kind = INPUT_FILE;

std::mutex arrived_lock;
std::condition_variable arrival;
std::string arrived;  // what the reader thread has read and read_input not yet taken
bool input_ended = false;

constexpr DWORD READ_CHUNK = 4096;

// Follows descriptor 0 rather than the process's first handle, so that moving it (as the
// bench does) moves the tests too.
void find_input_kind() {
    const HANDLE h = HANDLE(_get_osfhandle(0));
    if (h == input_handle || input_kind == INPUT_THREAD) return;
    input_handle = h;
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) {
        // Window and mouse events would count as pending input; nothing is flushed, since what
        // is pending is the start of a line the command loop will read.
        SetConsoleMode(h, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        input_kind = INPUT_CONSOLE;
    } else {
        input_kind = GetFileType(h) == FILE_TYPE_PIPE ? INPUT_PIPE : INPUT_FILE;
    }
}

void read_into_arrived(HANDLE h) {
    char chunk[READ_CHUNK];
    for (;;) {
        DWORD n = 0;
        const BOOL ok = ReadFile(h, chunk, sizeof chunk, &n, nullptr);
        std::lock_guard<std::mutex> hold(arrived_lock);
        if (!ok || n == 0) {
            input_ended = true;
            arrival.notify_all();
            return;
        }
        arrived.append(chunk, n);
        arrival.notify_all();
    }
}

// The reader blocks in ReadFile for the rest of the run; the process ends it on exit.
void start_reader_thread() {
    input_kind = INPUT_THREAD;
    std::thread(read_into_arrived, input_handle).detach();
}

// Under Wine a peek is a round trip to its server, tens of microseconds: every 2048 nodes that
// costs a tenth of the search. No front end notices a line taken up to this much later.
constexpr int64_t PIPE_PEEK_INTERVAL_MS = 5;

int64_t last_peek_ms = INT64_MIN / 2;
bool pipe_holds_input = false;  // the last peek saw bytes that no read has taken yet

int pipe_has_input() {
    if (pipe_holds_input) return 1;
    const int64_t now = _tick();
    if (now - last_peek_ms < PIPE_PEEK_INTERVAL_MS) return 0;
    last_peek_ms = now;
    DWORD available = 0;
    if (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr)) {
        pipe_holds_input = available > 0;
        return pipe_holds_input;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
        start_reader_thread();
        return 0;
    }
    return 1;  // broken or closed: the read will tell the end of input
}

// In line mode the console gives nothing until Enter, so only a typed Enter among the pending
// events makes a read that will not block.
int console_has_line() {
    INPUT_RECORD events[128];
    DWORD count = 0;
    if (!PeekConsoleInputW(input_handle, events, 128, &count)) return 1;
    for (DWORD i = 0; i < count; ++i) {
        const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
        if (events[i].EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar == L'\r')
            return 1;
    }
    return 0;
}

}  // namespace

long read_input(char* buffer, size_t size) {
    find_input_kind();
    if (input_kind == INPUT_THREAD) {
        std::unique_lock<std::mutex> hold(arrived_lock);
        arrival.wait(hold, [] { return !arrived.empty() || input_ended; });
        const size_t n = std::min(size, arrived.size());
        arrived.copy(buffer, n);
        arrived.erase(0, n);
        return long(n);
    }
    pipe_holds_input = false;
    DWORD n = 0;
    const DWORD want = DWORD(std::min<size_t>(size, READ_CHUNK * 16));
    if (!ReadFile(input_handle, buffer, want, &n, nullptr)) return 0;
    return long(n);
}

int input_waiting() {
    find_input_kind();
    switch (input_kind) {
        case INPUT_PIPE:
            return pipe_has_input();
        case INPUT_CONSOLE:
            return console_has_line();
        case INPUT_THREAD: {
            std::lock_guard<std::mutex> hold(arrived_lock);
            return !arrived.empty() || input_ended;
        }
        default:
            return 1;  // a file or a device: a read returns at once
    }
}

int input_is_console() {
    find_input_kind();
    return input_kind == INPUT_CONSOLE;
}

std::string program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            return utf8(path);
        }
        path.resize(path.size() * 2);  // cut short: a long path
    }
}

std::string folder_of(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator);
}

std::string log_state_folder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == 0) return "";
    return utf8(local) + "\\Tavik";
}

FILE* open_file(const std::string& path, const char* mode) {
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

void make_folders(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(wide(path)), ignored);
}

int process_id() {
    return int(GetCurrentProcessId());
}

int open_pipe(int fds[2]) {
    return _pipe(fds, READ_CHUNK, _O_BINARY);
}

int open_null_output() {
    return _open("NUL", _O_WRONLY);
}

// MinGW's OpenMP runtime puts idle workers to sleep at once, so there is no wait policy to
// choose and no restart.
void prefer_passive_thread_wait(char**) {}
