// The login form's own pictures as the build draws them.
#pragma once

#include <memory>
#include <vector>

#include "vcl/graphic.h"

// The background, then the entries of the image lists 1 to 6, each list in its order.
std::vector<std::unique_ptr<TBitmap>> DrawLoginPictures();
