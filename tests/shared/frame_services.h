// The main window made for a test of what it serves the screens: a runtime tree with the shipped settings, the login
// form answered at once, and a page of cells that records the view commands they get.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/shell_page_fake.h"
#include "vcl/menus.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "views/shell_page.h"

namespace vxtest {

// Cells of the given kinds, each view command recorded as "cell:code:a".
class RecordingCellsPage : public vxtest::FakeShellPage {
  public:
    explicit RecordingCellsPage(std::vector<ViewKind> kinds) : kinds_(std::move(kinds)) {}
    std::vector<std::string> commands;
    int CellCount() const override { return int(kinds_.size()); }
    bool CellHasView(int) const override { return true; }
    ViewKind CellViewKind(int cell) const override { return kinds_[size_t(cell)]; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int cell, ::ViewCommand code, const STKPTR&, int32_t a, int32_t) override {
        commands.push_back(std::to_string(cell) + ":" + std::to_string(int(code)) + ":" + std::to_string(a));
    }

  private:
    std::vector<ViewKind> kinds_;
};

// The items of "自选板块", the block menu's last item while the user has blocks.
inline std::vector<std::string> UserBlockMenuItems(TMFrame& frame) {
    std::vector<std::string> names;
    const int count = frame.N2->Count;
    TMenuItem* last = count > 0 ? frame.N2->Items[count - 1] : nullptr;
    if (!last || AnsiString(last->Caption) != "自选板块") return names;
    for (int i = 0; i < last->Count; ++i) names.push_back(AnsiString(last->Items[i]->Caption).c_str());
    return names;
}

// The runtime tree and user folder are made with the fixture; the frame when the test asks, so that what must be
// registered before it can be.
class ShippedSettingsFrame {
  public:
    ShippedSettingsFrame() : user_(tree_.User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", tree_.Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    }
    ~ShippedSettingsFrame() { Close(); }
    ShippedSettingsFrame(const ShippedSettingsFrame&) = delete;
    ShippedSettingsFrame& operator=(const ShippedSettingsFrame&) = delete;

    // Shown, the frame makes its page, which installs the services the views reach.
    TMFrame* Make(bool show) {
        vxtest::AnswerLoginForm();
        frame = new TMFrame(nullptr);
        if (show) {
            frame->WindowState = wsNormal;
            frame->SetBounds(40, 30, 1000, 700);
            frame->Show();
            // The page is made when the window is first shown; what the show posts runs after it.
            EXPECT_TRUE(PumpUntil([&] { return frame->Page != nullptr; }));
            Drain(frame->GetHandle());
        }
        return frame;
    }
    // The frame closed past its confirmation and the entries it replaced put back; forgetPage leaves a page the
    // test owns alone.
    void Close(bool forgetPage = true) {
        if (!frame) return;
        CloseTestFrame(frame, forgetPage);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    const RuntimeTree& Tree() const { return tree_; }

    TMFrame* frame = nullptr;

  private:
    RuntimeTree tree_;
    nettest::ScopedUserPath user_;
};

}  // namespace vxtest
