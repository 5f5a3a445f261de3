// Drives the real engine binary over pipes, as a front end does: a fresh run folder, lines in,
// lines out with timeouts, and the exit status. The child leads a process group of its own:
// the group is killed when the object goes, and the child dies with a test that is killed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A temporary run folder, removed with everything in it when the object goes.
class RunDir {
public:
    // with_defaults: copy run/settings.ini and run/obook.txt from the source tree.
    explicit RunDir(bool with_defaults = true);
    ~RunDir();
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write_file(const std::string& name, const std::string& text) const;
    std::string read_file(const std::string& name) const;  // "" when missing; CR LF as LF
    // The same for any path.
    static void write_to(const std::string& path, const std::string& text);
    static std::string read_from(const std::string& path);

private:
    std::string path_;
};

// Sets (or with nullptr unsets) an environment variable for the engines started meanwhile, and
// puts the old value back when the object goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_old_;
};

class EngineProcess {
public:
    // Starts binary (the engine of this build by default, or the command in
    // TAVIK_ENGINE_COMMAND that runs it) in dir with the given arguments; stderr is shared with
    // the test. memory_limit_mb > 0 caps the engine's address space, so
    // that large tables cannot be had.
    explicit EngineProcess(const std::string& dir, const std::vector<std::string>& args = {},
                           int memory_limit_mb = 0, const std::string& binary = TAVIK_BINARY);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes text and a line break; false when the engine no longer reads its input.
    bool send(const std::string& line);
    // Writes raw bytes (no line break added).
    bool send_raw(const std::string& bytes);
    void close_stdin();

    // Next output line without its line break; false on timeout or end of output.
    bool read_line(std::string& line, int timeout_ms);
    // Reads lines until one starts with prefix and returns it; "" on timeout or end of output.
    std::string expect_line_starting(const std::string& prefix, int timeout_ms);
    // Everything the engine writes until it closes its output (or the timeout passes).
    std::string read_rest(int timeout_ms);
    // Every line read so far, for failure messages.
    const std::string& transcript() const { return transcript_; }

    // Sends a signal to the engine; false when it has already gone.
    bool signal_child(int sig);
    pid_t pid() const { return pid_; }

    // Exit status (0..255), 128 + signal when killed by one, -1 on timeout. Whatever the child
    // left running in its group is killed when it exits.
    int wait_exit(int timeout_ms);

private:
    bool fill(int timeout_ms);

    pid_t pid_ = -1;
    int to_engine_ = -1;
    int from_engine_ = -1;
    int status_ = -1;
    std::string pending_;
    std::string transcript_;
    // A Windows engine ends its lines with CR LF; they are read as a front end reads them, and
    // RunDir::read_file reads its logs so.
    bool crlf_lines_ = false;
};

// Sends "ping n" and collects every line the engine writes before its pong into said; false
// when the pong does not come in time.
bool lines_until_pong(EngineProcess& engine, int n, int timeout_ms, std::string& said);

// What an engine wrote and its exit status, for a run whose input is closed at once.
struct RunOutcome {
    std::string output;
    int status;
};
RunOutcome start_and_close(const std::string& dir, const std::vector<std::string>& args = {},
                           const std::string& binary = TAVIK_BINARY);
