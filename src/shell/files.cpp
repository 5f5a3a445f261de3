// Where the engine finds its data files and opens its logs. A front end may start the engine in
// any folder, so the shipped files are also looked for beside the program and in its install.
#include <cstdio>
#include <string>

#include "shell/shell.h"

#ifndef TAVIK_SHARE_FROM_BIN
#define TAVIK_SHARE_FROM_BIN "../share/tavik"
#endif

FILE* open_data_file(const char* working_path, const char* installed_name) {
    if (FILE* f = open_file(working_path, "r")) return f;
    static const std::string program_folder = folder_of(program_path());
    if (program_folder.empty()) return nullptr;
    for (const std::string& folder :
         {program_folder, program_folder + "/" + TAVIK_SHARE_FROM_BIN}) {
        if (FILE* f = open_file(folder + "/" + installed_name, "r")) return f;
    }
    return nullptr;
}

FILE* open_log_file(const char* name) {
    if (FILE* f = open_file(name, "a")) return f;
    const std::string folder = log_state_folder();
    if (folder.empty()) return nullptr;
    make_folders(folder);
    return open_file(folder + "/" + name, "a");
}
