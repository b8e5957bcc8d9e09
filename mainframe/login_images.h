// The login form's own pictures as the program carries them: the background and the entries of its six image
// lists, drawn at build time and compiled in as packed rows.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

constexpr int kLoginFormWidth = 730;
constexpr int kLoginFormHeight = 410;
// The window frame's colour (0xBBGGRR).
constexpr unsigned kLoginFrameColour = 0x8A6626;

// The form's six image lists: the login button, the two small caption buttons (server settings 0..2, offline
// 3..5), minimize, quit, the check box (unchecked, unchecked hover, checked, checked hover) and the edits (name
// 0..1, password 2..3; normal, then hover and editing).
struct LoginImageListShape {
    int width, height, count;
};
constexpr LoginImageListShape kLoginImageLists[6] = {{166, 44, 3}, {65, 19, 6}, {31, 19, 3},
                                                     {43, 19, 3},  {14, 14, 4}, {167, 26, 4}};

// Picture 0 is the background; then list 1's entries, list 2's, and so on.
constexpr int LoginImageCountOf() {
    int count = 1;
    for (const LoginImageListShape& list : kLoginImageLists) count += list.count;
    return count;
}
constexpr int kLoginImageCount = LoginImageCountOf();

// One picture: its size and its 24-bit bottom-up rows (each padded to 4 bytes), zlib-packed.
struct LoginImageData {
    int width, height;
    const unsigned char* packed;
    size_t packedSize;
};
extern const LoginImageData kLoginImages[kLoginImageCount];

// The size of picture index.
inline std::pair<int, int> LoginImageSize(int index) {
    if (index == 0) return {kLoginFormWidth, kLoginFormHeight};
    --index;
    for (const LoginImageListShape& list : kLoginImageLists) {
        if (index < list.count) return {list.width, list.height};
        index -= list.count;
    }
    return {0, 0};
}

// The name a user's replacement of picture index has in .\images\login, without ".bmp": Img1 for the background,
// ImgList<n>_<k> for entry k of list n.
inline std::string LoginImageFileName(int index) {
    if (index == 0) return "Img1";
    --index;
    for (int list = 0; list < 6; ++list) {
        if (index < kLoginImageLists[list].count)
            return "ImgList" + std::to_string(list + 1) + "_" + std::to_string(index);
        index -= kLoginImageLists[list].count;
    }
    return "";
}
