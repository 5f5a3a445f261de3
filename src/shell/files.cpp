// Where the engine finds its data files and opens its logs. A front end may start the engine in
// any folder, so the shipped files are also looked for beside the program and in its install.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/shell.h"

#ifndef TAVIK_SHARE_FROM_BIN
#define TAVIK_SHARE_FROM_BIN "../share/tavik"
#endif

namespace {

std::string executable_folder() {
    const std::string folder = program_path();
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : folder.substr(0, slash);
}

}  // namespace

// From the program's own file, not argv[0], which a front end may give as a bare name.
std::string program_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = 0;
    return path;
}

// The XDG base-directory rule: a relative XDG_STATE_HOME is ignored.
std::string log_state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tavik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/state/tavik";
    return "";
}

FILE* open_data_file(const char* working_path, const char* installed_name) {
    if (FILE* f = std::fopen(working_path, "r")) return f;
    static const std::string program_folder = executable_folder();
    if (program_folder.empty()) return nullptr;
    for (const std::string& folder :
         {program_folder, program_folder + "/" + TAVIK_SHARE_FROM_BIN}) {
        if (FILE* f = std::fopen((folder + "/" + installed_name).c_str(), "r")) return f;
    }
    return nullptr;
}

FILE* open_log_file(const char* name) {
    if (FILE* f = std::fopen(name, "a")) return f;
    const std::string folder = log_state_folder();
    if (folder.empty()) return nullptr;
    std::error_code ignored;  // a folder that cannot be made shows up as a failed open below
    std::filesystem::create_directories(folder, ignored);
    return std::fopen((folder + "/" + name).c_str(), "a");
}
