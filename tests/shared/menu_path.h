// A path through an open popup menu clicked as a user clicks it: the root's item where the drop-down lays it out,
// then, once its sub-menu opens, the sub-menu's, and so on (places count the shown items, lines included).
#pragma once

#include <utility>
#include <vector>

#include "testing/harness.h"
#include "win32/vxgui.h"
#include "win32/winuser.h"

namespace vxtest {

class MenuPath {
  public:
    explicit MenuPath(std::vector<UINT> places) : places_(std::move(places)) {
        VxSetPopupMenuChooser([this](const VxPopupMenuRequest& r, UINT&) {
            HMENU menu = r.menu;
            for (size_t level = 0; level < step_ && menu; ++level) menu = GetSubMenu(menu, int(places_[level]));
            if (step_ >= places_.size() || !menu) return false;
            RECT at{};
            if (!GetMenuItemRect(nullptr, menu, places_[step_], &at) || at.right <= at.left) return false;
            POINT p{at.left + 20, (at.top + at.bottom) / 2};
            HWND window = WindowFromPoint(p);
            if (!window) return false;
            ScreenToClient(window, &p);
            MouseMove(window, p.x, p.y);
            Click(window, p.x, p.y);
            ++step_;
            return false;
        });
    }
    ~MenuPath() { VxSetPopupMenuChooser(nullptr); }
    MenuPath(const MenuPath&) = delete;
    MenuPath& operator=(const MenuPath&) = delete;
    bool Done() const { return step_ == places_.size(); }
    size_t Step() const { return step_; }

  private:
    std::vector<UINT> places_;
    size_t step_ = 0;
};

}  // namespace vxtest
