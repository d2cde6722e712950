/*
 * Answers --help and --version itself and leaves every other command line to runLoader. Neither
 * answer starts the loader, so both work without a window system.
 */
#include <cstdio>
#include <cstring>

#include "loader/loader.h"
#include "telvo/version.h"

namespace {

constexpr char kUsage[] =
    "Usage: telvo [-u UIN] [-cKEY VALUE] [-s [SERVER]] [-i ADDRESS] [-o 0|1] [-r] [-d] [-p PATH]\n"
    "\n"
    "  -u UIN        log on as UIN; later options apply to it\n"
    "  -cKEY VALUE   store VALUE under KEY for the UIN\n"
    "  -s [SERVER]   the login server for the UIN\n"
    "  -i ADDRESS    the own address told to peers\n"
    "  -o 0|1        whether the launcher entries are made again\n"
    "  -r            ask for UIN and password at the next start\n"
    "  -d            standard error to Telvo.dbg, standard output to Telvo.out\n"
    "  -p PATH       portable mode: program and data in PATH's folder\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 after the main window closed, 255 without a window system.\n";

}  // namespace

int main(int argc, char** argv) {
    // only as the sole argument: the short options keep their meaning
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("telvo %s\n", TELVO_VERSION);
        return 0;
    }
    // The system keeps only the low 8 bits of this value, so -1 would be seen as 255.
    return telvo::loader::runLoader(argc, argv);
}
