/*
 * Turns the compiled-in packed pictures into bitmaps and lets the user's files take their place.
 * The constructor fills the background and all six lists first, so LoadReplacements finds a slot
 * for each file it tries. LoginPictures owns the bitmaps, and a replacement destroys the one it
 * displaces, so pointers from Background or Entry should be fetched after LoadReplacements.
 */
#include "mainframe/login_pictures.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "win32/fileapi.h"
#include "win32/wingdi.h"

namespace {

// A picture from its packed rows; an empty bitmap of its size when they do not unpack (a broken build), so the
// form still shows.
std::unique_ptr<TBitmap> Unpack(const LoginImageData& data) {
    auto bitmap = std::make_unique<TBitmap>();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = data.width;
    // A positive height means bottom-up rows, the order in which the packed data holds them.
    info.bmiHeader.biHeight = data.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle || !bits) {
        bitmap->SetSize(data.width, data.height);
        return bitmap;
    }
    // Rows are padded to a multiple of 4 bytes: a width of 43 gives 129 bytes, rounded up to 132.
    const size_t rowBytes = (size_t(data.width) * 3 + 3) & ~size_t(3);
    uLongf size = uLongf(rowBytes * size_t(data.height));
    // size goes in as the room in the bitmap and comes back as the bytes written; a short result
    // counts as a failure too, and the picture turns white.
    if (uncompress(static_cast<Bytef*>(bits), &size, data.packed, uLong(data.packedSize)) != Z_OK ||
        size != rowBytes * size_t(data.height))
        memset(bits, 0xFF, rowBytes * size_t(data.height));
    bitmap->SetHandle(handle);
    return bitmap;
}

bool LoadNonEmpty(const char* path, std::unique_ptr<TBitmap>& into) {
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
    auto bitmap = std::make_unique<TBitmap>();
    // The file is loaded into a separate bitmap, so a failure here leaves the current picture
    // untouched.
    if (!bitmap->LoadFromFile(path) || bitmap->Empty() || bitmap->Width() <= 0 || bitmap->Height() <= 0) return false;
    into = std::move(bitmap);
    return true;
}

}  // namespace

LoginPictures::LoginPictures() {
    background_ = Unpack(kLoginImages[0]);
    // One running index crosses all lists, as kLoginImages stores them one after another behind
    // the background.
    int index = 1;
    for (int list = 0; list < 6; ++list)
        for (int k = 0; k < kLoginImageLists[list].count; ++k) lists_[list].push_back(Unpack(kLoginImages[index++]));
}

TBitmap* LoginPictures::Entry(int list, int index) {
    if (list < 1 || list > 6 || index < 0 || index >= int(lists_[list - 1].size())) return nullptr;
    return lists_[list - 1][size_t(index)].get();
}

int LoginPictures::LoadReplacements() {
    int replaced = 0;
    replaced += LoadNonEmpty(".\\logo.bmp", background_);
    const DWORD folder = GetFileAttributesA(".\\images\\login");
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) return replaced;
    // Tried after logo.bmp, so Img1.bmp wins when both load; the background then counts twice in
    // the result.
    replaced += LoadNonEmpty(".\\images\\login\\Img1.bmp", background_);
    for (int list = 1; list <= 6; ++list) {
        for (int k = 0; k < kLoginImageLists[list - 1].count; ++k) {
            char path[64];
            snprintf(path, sizeof path, ".\\images\\login\\ImgList%d_%d.bmp", list, k);
            replaced += LoadNonEmpty(path, lists_[list - 1][size_t(k)]);
        }
    }
    return replaced;
}
