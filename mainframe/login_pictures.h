// The login form's pictures: its own background and the faces of its buttons, check boxes and edits, compiled in,
// and their replacements by the user's own bitmaps (.\logo.bmp, .\images\login).
#pragma once

#include <memory>
#include <vector>

#include "mainframe/login_images.h"
#include "vcl/graphic.h"

class LoginPictures {
  public:
    // Unpacks the form's own pictures.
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
