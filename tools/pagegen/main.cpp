// Writes the start page the first run opens (cfg/vavuri0.ppg) with the page writer.
#include <cstdio>
#include <vector>

#include "views/page_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: pagegen <output page file>\n");
        return 2;
    }
    const std::vector<uint8_t> image = StartPageImage();
    FILE* out = fopen(argv[1], "wb");
    if (!out) return 1;
    const bool whole = fwrite(image.data(), 1, image.size(), out) == image.size();
    return fclose(out) == 0 && whole ? 0 : 1;
}
