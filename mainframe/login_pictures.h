// The login form's pictures: its background and the faces of its buttons, check boxes and edits, drawn by the
// program itself, and their replacements by the user's own bitmaps (.\logo.bmp, .\images\login).
#pragma once

#include <memory>
#include <vector>

#include "vcl/graphic.h"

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

class LoginPictures {
  public:
    // Draws every picture.
    LoginPictures();

    TBitmap* Background() { return background_.get(); }
    // Entry index of list 1..6; null outside the list.
    TBitmap* Entry(int list, int index);

    // .\logo.bmp becomes the background; when the folder .\images\login exists, its Img1.bmp replaces the
    // background and each ImgList<n>_<k>.bmp entry k of list n. A file that is missing or does not load as a
    // non-empty bitmap leaves the picture as it was. Returns how many pictures were replaced.
    int LoadReplacements();

  private:
    std::unique_ptr<TBitmap> background_;
    std::vector<std::unique_ptr<TBitmap>> lists_[6];
};
