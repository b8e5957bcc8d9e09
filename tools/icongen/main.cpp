// Writes the DRAWICON icons into a folder: icongen <folder>
#include <cstdio>
#include <filesystem>

#include "tools/icongen/icon_set.h"

// Creates the folder if needed and writes the icons into it, returning 2 for wrong usage and 1 for
// a failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen <folder>\n");
        return 2;
    }
    // The error isn't examined here; a folder that couldn't be created shows up as a failed write.
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (!WriteStatementIcons(argv[1])) {
        std::fprintf(stderr, "icongen: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
