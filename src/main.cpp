// Program entry: start-up, the command loop the first command chooses, and release of
// everything on return.
#include "shell/shell.h"

int main(int argc, char** argv) {
    prefer_passive_thread_wait(argv);
    if (int status = startup(argc, argv); status != 0) return status;
    if (first_command_is_uci())
        uci();
    else
        xboard();
    shutdown_engine();
    return 0;
}
