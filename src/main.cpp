// Program entry: start-up, the command loop, and release of everything on return.
#include "shell/shell.h"

int main(int argc, char** argv) {
    prefer_passive_thread_wait(argv);
    if (int status = startup(argc, argv); status != 0) return status;
    xboard();
    shutdown_engine();
    return 0;
}
