// Helpers for tests of the console tools: a throw-away copy of the engine's folders, where
// DIR/run is the working directory (book, logs) and DIR/tests holds suites, and a capture of
// what a call prints on standard output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchDir {
public:
    ScratchDir() : old_cwd_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "tests");
        std::filesystem::current_path(root_ / "run");
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_cwd_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes a file relative to DIR/run (so a suite is "../tests/NAME.epd").
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(root_ / "run" / relative, std::ios::binary) << text;
    }
    std::filesystem::path run() const { return root_ / "run"; }

private:
    std::filesystem::path old_cwd_;
    std::filesystem::path root_;
};

// Standard input replaced by a pipe that stays open and empty, so the input poll sees nothing
// waiting (a closed or missing input would count as input and stop a suite run) until the
// test sends something.
class QuietInput {
public:
    QuietInput() : saved_(dup(0)) {
        int ends[2];
        if (pipe(ends) != 0) return;
        dup2(ends[0], 0);
        close(ends[0]);
        writer_ = ends[1];
    }
    ~QuietInput() {
        dup2(saved_, 0);
        close(saved_);
        if (writer_ >= 0) close(writer_);
    }
    // Puts bytes in the pipe, as a front end typing during the run.
    void send(const std::string& bytes) const {
        if (write(writer_, bytes.data(), bytes.size()) < 0) return;
    }
    QuietInput(const QuietInput&) = delete;
    QuietInput& operator=(const QuietInput&) = delete;

private:
    int saved_;
    int writer_ = -1;
};

// Everything fn prints on standard output.
template <class Fn>
std::string capture_stdout(Fn fn) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
