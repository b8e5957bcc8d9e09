// The display-options dialog run for a view: held as a modal dialog with the hot keys off, and the main window told
// of confirmed options only.
#include "views/view_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/util_globals.h"
#include "tests/shared/page_fixture.h"

namespace {

// Runs the display options with a dialog that answers at once. RunDisplayOptions calls Run, which
// notes its arguments and the two global flags and returns the preset answer; the test then
// compares the host's change count and the flags.
class AnsweringDialog : public DisplayOptionsDialog {
  public:
    bool Run(TComponent*, const STKPTR&, int page, uint32_t viewKind) override {
        // Packs both arguments into one number: page 1 with kind 7 gives 107.
        pages.push_back(page * 100 + int(viewKind));
        // The flags must be read here, as they are restored before RunDisplayOptions returns.
        heldWhileUp = HotKeysBlocked == 1 && ModalDialogActive == 1;
        return answer;
    }
    bool answer = true;
    bool heldWhileUp = false;
    std::vector<int> pages;
};

}  // namespace

TEST(DisplayOptions, OnlyConfirmedOptionsReachTheMainWindowAndTheFlagsComeBackAsTheyWere) {
    vxtest::HostForm host;
    vxtest::RecordingViewServices services(&host);
    SetViewServices(&services);
    const uint8_t hotKeys = HotKeysBlocked, modal = ModalDialogActive;
    EXPECT_FALSE(RunDisplayOptions(&host, STKPTR(), 1, 7)) << "no dialog registered";
    AnsweringDialog dialog;
    SetDisplayOptionsDialog(&dialog);
    EXPECT_TRUE(RunDisplayOptions(&host, STKPTR(), 1, 7));
    EXPECT_TRUE(dialog.heldWhileUp);
    EXPECT_EQ(host.optionsChanged, 1);
    dialog.answer = false;
    EXPECT_FALSE(RunDisplayOptions(&host, STKPTR(), 2, 3));
    EXPECT_EQ(host.optionsChanged, 1) << "a cancelled dialog changes nothing";
    EXPECT_EQ(dialog.pages, (std::vector<int>{107, 203}));
    EXPECT_EQ(HotKeysBlocked, hotKeys);
    EXPECT_EQ(ModalDialogActive, modal);
    // Both registered pointers refer to locals of this test, so they are cleared before those go.
    SetDisplayOptionsDialog(nullptr);
    SetViewServices(nullptr);
}
