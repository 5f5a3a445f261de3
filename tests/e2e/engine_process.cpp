// Child-process plumbing for the end-to-end tests.
#include "e2e/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as "wait for ever". Whole milliseconds are
// cut off, so 0.9 ms left counts as 0.
int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Gives a non-negative code for both ways a child can end, so a negative status_ can mean "not
// reaped yet". A child killed by SIGKILL (9) gives 137.
int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string without_crs_before_breaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
    return out;
}

// A Windows engine, run through TAVIK_ENGINE_COMMAND or the one TAVIK_WINDOWS_ENGINE names,
// writes its output and its logs in text mode, with CR LF.
bool engine_writes_crlf() {
    for (const char* name : {"TAVIK_ENGINE_COMMAND", "TAVIK_WINDOWS_ENGINE"}) {
        const char* value = getenv(name);
        if (value && value[0]) return true;
    }
    return false;
}

}  // namespace

RunDir::RunDir(bool with_defaults) {
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // string; it then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (with_defaults) {
        const std::filesystem::path run = std::filesystem::path(TAVIK_SOURCE_DIR) / "run";
        for (const char* name : {"settings.ini", "obook.txt"})
            std::filesystem::copy_file(run / name, std::filesystem::path(path_) / name);
    }
}

RunDir::~RunDir() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    // A test may have taken away write permission; give it back so the folder can go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void RunDir::write_file(const std::string& name, const std::string& text) const {
    write_to(file(name), text);
}

std::string RunDir::read_file(const std::string& name) const {
    const std::string text = read_from(file(name));
    return engine_writes_crlf() ? without_crs_before_breaks(text) : text;
}

void RunDir::write_to(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string RunDir::read_from(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // A variable set to "" differs from one that is unset, hence the separate flag. The old value
    // is copied before setenv or unsetenv can invalidate the pointer.
    const char* old = getenv(name);
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_old_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

EngineProcess::EngineProcess(const std::string& dir, const std::vector<std::string>& args,
                             int memory_limit_mb, const std::string& binary) {
    // A write to an engine that has already exited must fail, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> words{binary};
    // The engine of this build may be run through a command (TAVIK_ENGINE_COMMAND, e.g.
    // "wine /path/tavik.exe"), which the shell splits; the arguments follow it.
    const char* command = getenv("TAVIK_ENGINE_COMMAND");
    if (command && command[0] && binary == TAVIK_BINARY)
        words = {"/bin/sh", "-c", std::string("exec ") + command + " \"$@\"", "tavik"};
    crlf_lines_ = engine_writes_crlf();
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t test_pid = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The child leads a process group of
        // its own, so that whatever it starts ends with it, and dies with a test that is killed.
        setpgid(0, 0);
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test_pid) _exit(126);
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (memory_limit_mb > 0) {
            rlimit limit{rlim_t(memory_limit_mb) << 20, rlim_t(memory_limit_mb) << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Set from both sides, so that the group stands before either goes on.
    setpgid(pid_, pid_);
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_engine_ = in_pipe[1];
    from_engine_ = out_pipe[0];
}

// The child's group goes at once, whatever ignores TERM in it. Killed while the child is not yet
// reaped, the group's number cannot have passed to another process.
EngineProcess::~EngineProcess() {
    close_stdin();
    if (from_engine_ >= 0) close(from_engine_);
    if (pid_ > 0 && status_ < 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool EngineProcess::send_raw(const std::string& bytes) {
    size_t done = 0;
    while (to_engine_ >= 0 && done < bytes.size()) {
        // A pipe may take only part of the bytes, so the loop goes on from what was written.
        ssize_t n = write(to_engine_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return done == bytes.size();
}

bool EngineProcess::send(const std::string& line) {
    return send_raw(line + "\n");
}

void EngineProcess::close_stdin() {
    if (to_engine_ >= 0) close(to_engine_);
    to_engine_ = -1;
}

// Reads what is there within the timeout; false on timeout or end of output.
bool EngineProcess::fill(int timeout_ms) {
    if (from_engine_ < 0) return false;
    pollfd p{from_engine_, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    // An interrupted call counts as progress with nothing added; callers loop and work out the
    // time left again.
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buf[4096];
    ssize_t n = read(from_engine_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
        close(from_engine_);
        // The -1 lets read_line tell end of output from a timeout, since fill returns false for
        // both.
        from_engine_ = -1;
        return false;
    }
    pending_.append(buf, size_t(n));
    return true;
}

bool EngineProcess::read_line(std::string& line, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (crlf_lines_ && !line.empty() && line.back() == '\r') line.pop_back();
            transcript_ += line + "\n";
            return true;
        }
        if (!fill(ms_left(deadline))) {
            if (from_engine_ >= 0 || pending_.empty()) return false;
            line = pending_;
            pending_.clear();
            transcript_ += line + "\n";
            return true;
        }
    }
}

std::string EngineProcess::expect_line_starting(const std::string& prefix, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    // Lines that don't match are consumed, but remain in the transcript. One deadline covers them
    // all.
    while (read_line(line, ms_left(deadline)))
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return "";
}

std::string EngineProcess::read_rest(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (fill(ms_left(deadline))) {
    }
    std::string rest = pending_;
    if (crlf_lines_) rest = without_crs_before_breaks(rest);
    transcript_ += rest;
    pending_.clear();
    return rest;
}

bool EngineProcess::signal_child(int sig) {
    return status_ < 0 && kill(pid_, sig) == 0;
}

int EngineProcess::wait_exit(int timeout_ms) {
    if (status_ >= 0) return status_;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Looked at without reaping, so that what the child left running in its group can still
        // be ended by the group's number.
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_) {
            kill(-pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status_code(status);
            return status_;
        }
        if (ms_left(deadline) == 0) return -1;
        usleep(5000);
    }
}

bool lines_until_pong(EngineProcess& engine, int n, int timeout_ms, std::string& said) {
    engine.send("ping " + std::to_string(n));
    const std::string pong = "pong " + std::to_string(n);
    said.clear();
    // The timeout applies to each line separately, so a steadily talking engine can take longer in
    // total.
    for (std::string line; engine.read_line(line, timeout_ms);) {
        if (line == pong) return true;
        said += line + "\n";
    }
    return false;
}

RunOutcome start_and_close(const std::string& dir, const std::vector<std::string>& args,
                           const std::string& binary) {
    constexpr int RUN_MS = 20000;
    EngineProcess engine(dir, args, 0, binary);
    engine.close_stdin();
    RunOutcome run;
    // Output is drained before waiting for the exit, because an engine blocked on a full pipe
    // could not finish. Each step has its own RUN_MS.
    run.output = engine.read_rest(RUN_MS);
    run.status = engine.wait_exit(RUN_MS);
    return run;
}
