// The login picture generator: draws the login form's own pictures, keeps each as a .bmp file for a look, and
// writes them as a source file of zlib-packed 24-bit rows that the form is built with.
//   loginart <source file to write> <folder for the .bmp files>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mainframe/login_images.h"
#include "tools/loginart/login_art.h"
#include "win32/layer.h"

namespace {

// The 14-byte file header and the 40-byte info header; a 24-bit BMP needs no palette, so its rows
// can follow directly.
constexpr size_t kBmpHeaderBytes = 54;

// Fails only when the file cannot be opened. An empty file still returns true, and PackedRows
// turns it away by its size.
bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The rows of a picture saved as a 24-bit bottom-up BMP, packed; empty when it cannot be done.
std::vector<unsigned char> PackedRows(TBitmap* picture, const std::string& bmpPath) {
    std::vector<unsigned char> file;
    if (!picture->SaveToFile(bmpPath.c_str()) || !ReadFile(bmpPath, file) || file.size() <= kBmpHeaderBytes) return {};
    // BMP rows are padded to a multiple of four bytes: a width of 14 gives 42 + 3 = 45, rounded
    // down to 44.
    const size_t rowBytes = size_t(picture->Width() * 3 + 3) & ~size_t(3);
    // Guards the assumed header size and depth. A 14 by 14 picture must have 616 bytes of rows; at
    // 32 bits it would have 784 and be refused.
    if (file.size() - kBmpHeaderBytes != rowBytes * size_t(picture->Height())) return {};
    // compressBound gives room for the worst case. compress2 then sets size to the bytes really
    // used, and packed is cut to that.
    uLongf size = compressBound(uLong(file.size() - kBmpHeaderBytes));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, file.data() + kBmpHeaderBytes, uLong(file.size() - kBmpHeaderBytes), 9) != Z_OK)
        return {};
    packed.resize(size);
    return packed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: loginart <source file> <bitmap folder>\n");
        return 2;
    }
    const std::string source = argv[1], folder = argv[2];
    VxInitApplication(argc, argv);
    int code = 0;
    {
        // The pictures live in this inner block so that they are destroyed before
        // VxShutdownApplication runs.
        const auto pictures = DrawLoginPictures();
        std::ostringstream out;
        out << "// Written by the login picture generator: the login form's own pictures, zlib-packed 24-bit "
               "bottom-up rows.\n#include \"mainframe/login_images.h\"\n\nnamespace {\n";
        // The table's rows are gathered apart from the arrays because they name them and must come
        // after the last one in the written source.
        std::ostringstream table;
        // A wrong count sets code, which keeps the loop and the writing below from running.
        if (int(pictures.size()) != kLoginImageCount) {
            fprintf(stderr, "loginart: %zu pictures drawn, %d expected\n", pictures.size(), kLoginImageCount);
            code = 1;
        }
        for (size_t i = 0; code == 0 && i < pictures.size(); ++i) {
            TBitmap* picture = pictures[i].get();
            // The table records these expected sizes, so a picture drawn at another size would be
            // unpacked with the wrong row length.
            const auto [width, height] = LoginImageSize(int(i));
            if (picture->Width() != width || picture->Height() != height) {
                fprintf(stderr, "loginart: picture %zu is %dx%d, %dx%d expected\n", i, picture->Width(),
                        picture->Height(), width, height);
                code = 1;
                break;
            }
            const std::vector<unsigned char> packed =
                PackedRows(picture, folder + "/" + LoginImageFileName(int(i)) + ".bmp");
            if (packed.empty()) {
                fprintf(stderr, "loginart: picture %zu could not be written to %s\n", i, folder.c_str());
                code = 1;
                break;
            }
            out << "const unsigned char kPicture" << i << "[] = {";
            // Starts a new line before every 24th byte, the first included.
            for (size_t b = 0; b < packed.size(); ++b) out << (b % 24 ? "" : "\n    ") << unsigned(packed[b]) << ",";
            out << "\n};\n";
            table << "    {" << width << ", " << height << ", kPicture" << i << ", sizeof kPicture" << i << "},\n";
        }
        if (code == 0) {
            out << "\n}  // namespace\n\nconst LoginImageData kLoginImages[kLoginImageCount] = {\n"
                << table.str() << "};\n";
            // Written beside the target and renamed over it only when complete, so a failed write
            // leaves an existing source as it was.
            const std::string temporary = source + ".part";
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << out.str();
            // Closing flushes the stream, so a late write error shows in the test of file before
            // the rename.
            file.close();
            if (!file || std::rename(temporary.c_str(), source.c_str()) != 0) {
                fprintf(stderr, "loginart: %s could not be written\n", source.c_str());
                code = 1;
            }
        }
    }
    VxShutdownApplication();
    return code;
}
