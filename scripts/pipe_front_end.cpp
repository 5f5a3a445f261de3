// Runs a Windows program as a Windows front end does: on anonymous pipes of this process, which
// copies its own standard input into the one and the program's output out of the other. Under
// Wine a program started from Linux gets Unix pipes instead, which PeekNamedPipe cannot peek;
// through this it gets the pipes WinBoard, Arena or Cute Chess would give it.
// Usage: pipe_front_end PROGRAM [ARGUMENTS...]; exits with the program's status, and closes its
// input when its own input ends.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr DWORD CHUNK = 4096;

// Windows hands a program one command line; quotes keep each word whole.
std::wstring command_line(int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

void copy(HANDLE from, HANDLE to) {
    char chunk[CHUNK];
    DWORD n = 0, written = 0;
    while (ReadFile(from, chunk, CHUNK, &n, nullptr) && n > 0)
        if (!WriteFile(to, chunk, n, &written, nullptr)) break;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: pipe_front_end PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &inherited, 0) ||
        !CreatePipe(&out_read, &out_write, &inherited, 0)) {
        std::fprintf(stderr, "pipe_front_end: cannot make the pipes\n");
        return 2;
    }
    // The program inherits only its own ends, so that its input ends when ours is closed.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in_read;
    start.hStdOutput = out_write;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    std::wstring line = command_line(argc, argv);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &child)) {
        std::fprintf(stderr, "pipe_front_end: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    CloseHandle(in_read);
    CloseHandle(out_write);
    // Blocks on our input for the rest of the run; the process ends it on exit.
    std::thread([in_write] {
        copy(GetStdHandle(STD_INPUT_HANDLE), in_write);
        CloseHandle(in_write);
    }).detach();
    copy(out_read, GetStdHandle(STD_OUTPUT_HANDLE));
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    return int(status);
}
