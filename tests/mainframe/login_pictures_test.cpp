// The login form's drawn pictures and their replacement by the user's bitmaps.
#include "mainframe/login_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "tests/shared/bmp_file.h"
#include "vcl/canvas.h"
#include "win32/fileapi.h"

namespace {

void WriteBmp(const std::string& path, int width, int height, uint32_t colour) {
    testbmp::WriteSolidBmp(path, width, height, colour);
}

// Reads through the bitmap's canvas, so a check sees the picture as it would be drawn from.
TColor Pixel(TBitmap* bitmap, int x, int y) {
    return bitmap->GetCanvas()->GetPixel(x, y);
}

TEST(LoginPictures, EveryPictureHasItsListsSizeAndTheStatesDiffer) {
    // Declared before the pictures so that the runtime tree is in place when they are built and
    // outlives them.
    vxtest::RuntimeTree tree;
    LoginPictures pictures;
    ASSERT_NE(pictures.Background(), nullptr);
    EXPECT_EQ(pictures.Background()->Width(), kLoginFormWidth);
    EXPECT_EQ(pictures.Background()->Height(), kLoginFormHeight);
    for (int list = 1; list <= 6; ++list) {
        // Lists are numbered from 1, as in the bitmap file names, while the shape table starts at
        // 0.
        const LoginImageListShape& shape = kLoginImageLists[list - 1];
        for (int k = 0; k < shape.count; ++k) {
            TBitmap* entry = pictures.Entry(list, k);
            ASSERT_NE(entry, nullptr) << list << "_" << k;
            EXPECT_EQ(entry->Width(), shape.width) << list << "_" << k;
            EXPECT_EQ(entry->Height(), shape.height) << list << "_" << k;
        }
        // The index equal to the count is the first one past the end and must give null, not a
        // neighbouring picture.
        EXPECT_EQ(pictures.Entry(list, shape.count), nullptr);
    }
    // The caption strip carries the frame's colour; an edit's border lights up under the pointer.
    EXPECT_EQ(Pixel(pictures.Background(), 300, 10), TColor(kLoginFrameColour));
    EXPECT_NE(Pixel(pictures.Entry(6, 0), 60, 0), Pixel(pictures.Entry(6, 1), 60, 0));
    EXPECT_NE(Pixel(pictures.Entry(5, 0), 4, 7), Pixel(pictures.Entry(5, 2), 4, 7));  // the check mark
    // The fresh tree holds no replacement bitmaps, so nothing loads and the drawn pictures stay.
    EXPECT_EQ(pictures.LoadReplacements(), 0);
}

TEST(LoginPictures, TheUsersBitmapsReplaceOnlyWhatLoads) {
    vxtest::RuntimeTree tree;
    const std::string program = tree.Program();
    WriteBmp(program + "/logo.bmp", 730, 410, 0x0000FF);
    {
        // The inner scope drops this set, so the second half starts again from drawn pictures.
        LoginPictures pictures;
        EXPECT_EQ(pictures.LoadReplacements(), 1);
        EXPECT_EQ(Pixel(pictures.Background(), 300, 10), TColor(0x0000FF));
    }
    // CreateDirectoryA makes one level at a time, so the parent has to come first.
    ASSERT_TRUE(CreateDirectoryA((program + "/images").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((program + "/images/login").c_str(), nullptr));
    WriteBmp(program + "/images/login/Img1.bmp", 730, 410, 0x00FF00);
    WriteBmp(program + "/images/login/ImgList6_3.bmp", 167, 26, 0xFF0000);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything tries to load them.
    std::ofstream(program + "/images/login/ImgList1_0.bmp", std::ios::binary) << "not a bitmap";
    WriteBmp(program + "/images/login/ImgList2_9.bmp", 65, 19, 0xFF0000);  // beyond the list: not read
    LoginPictures pictures;
    // Taken before loading, as the reference for a picture whose replacement file is unreadable.
    const TColor loginButton = Pixel(pictures.Entry(1, 0), 83, 22);
    // Counts files loaded, not pictures changed: logo.bmp from the first half, Img1.bmp and
    // ImgList6_3.bmp. The first two both target the background, and the next check shows that
    // Img1.bmp wins.
    EXPECT_EQ(pictures.LoadReplacements(), 3);
    EXPECT_EQ(Pixel(pictures.Background(), 300, 10), TColor(0x00FF00));
    EXPECT_EQ(Pixel(pictures.Entry(6, 3), 60, 13), TColor(0xFF0000));
    EXPECT_EQ(Pixel(pictures.Entry(1, 0), 83, 22), loginButton);
}

}  // namespace
