// The main frame's side of the skin, as the skin's tests stand it in: the page window's answers come from fields,
// its border colours and repaints and the view tools the skin shows are recorded.
#pragma once

#include <utility>
#include <vector>

#include "mainframe/main_skin.h"

namespace vxtest {

class RecordingSkinSide : public MainSkinSide {
  public:
    struct Borders {
        COLORREF active, border, inner;
    };
    bool PageWindowExists() override { return pageExists; }
    void SetPageBorders(COLORREF active, COLORREF border, COLORREF inner) override {
        borders.push_back({active, border, inner});
    }
    void InvalidatePageWindow() override { ++pageRepaints; }
    ViewKind ActiveViewKind() override { return activeKind; }
    void ShowViewTools(bool show, int group) override { viewTools.push_back({show, group}); }

    bool pageExists = false;
    ViewKind activeKind = ViewKind::Blank;
    std::vector<Borders> borders;
    int pageRepaints = 0;
    std::vector<std::pair<bool, int>> viewTools;
};

}  // namespace vxtest
