// The engine's use of a POSIX system: standard input, the program's path, the state folder, file
// names and the restart for OpenMP's wait policy.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/shell.h"

const char* const STATE_FOLDER_VARIABLE = "HOME";

long read_input(char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(0, buffer, size);
        if (n > 0) return long(n);
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

// A terminal in line mode reports input once a line is typed, so the console test and the
// pipe test are the same poll here; a closed or broken input counts as input.
int input_waiting() {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    return (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}

int input_is_console() {
    return isatty(0);
}

// From the program's own file, not argv[0], which a front end may give as a bare name.
std::string program_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = 0;
    return path;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The XDG base-directory rule: a relative XDG_STATE_HOME is ignored.
std::string log_state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tavik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/state/tavik";
    return "";
}

FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

void make_folders(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}

int process_id() {
    return int(getpid());
}

int open_pipe(int fds[2]) {
    return pipe(fds);
}

int open_null_output() {
    return open("/dev/null", O_WRONLY);
}

// Idle OpenMP workers spin by default, which makes every short parallel loop cost tens of
// milliseconds on a busy machine (a front end and an opponent share it). The runtime reads its
// wait policy only when it loads, so the engine starts itself again once with passive waiting,
// unless the user chose a policy. If the restart fails the engine simply goes on.
void prefer_passive_thread_wait(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY")) return;
    setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
    // The process takes its name from the file run, so the program's own path keeps it "tavik"
    // for ps and pgrep; /proc/self/exe itself would name it "exe".
    const std::string program = program_path();
    if (!program.empty()) execv(program.c_str(), argv);
}
