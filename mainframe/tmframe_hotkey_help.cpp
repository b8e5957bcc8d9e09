// The main frame's hot-key and help handlers: "热键定义(&H)", "快捷键(&K)", "使用说明(&H)", "意见反馈(&S)", and the
// help menu and information texts set up once at creation, over the frame's Commands.
#include <iterator>

#include "commands/commands.h"
#include "commands/help_menu.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/listbox.h"

// Carries out the hot-key and help commands by passing each click to Command, which must exist
// before the first one. SetupHelpMenu is the set-up step: it settles which help items show and
// then fills the information labels through LoadInfoTexts. The block at the end pairs handler
// names with methods so that BindEvents can connect them.
void TMFrame::N35Click(TObject*) {
    Command->EditHotKeys();
}

void TMFrame::N47Click(TObject*) {
    Command->ToggleHotKeyHelp();
}

void TMFrame::MenuItem167Click(TObject*) {
    Command->OpenManual();
}

void TMFrame::F1Click(TObject*) {
    Command->WriteFeedback();
}

void TMFrame::SetupHelpMenu() {
    HelpMenuItems items;
    // The two arrays run in parallel: entry i of menu belongs to entry i of shown, so an item
    // added to or moved in one needs the same change in the other. The present visibility goes in
    // first, so an item ApplyHelpSettings leaves alone keeps its state.
    TMenuItem* const menu[] = {MenuItem167, N66, N47, N62, N63, MenuItem170, N68, N64, F1, N72};
    bool* const shown[] = {&items.manual,     &items.faq,      &items.hotKeys,         &items.firstSeparator,
                           &items.disclaimer, &items.userInfo, &items.secondSeparator, &items.onlineSupport,
                           &items.feedback,   &items.about};
    for (size_t i = 0; i < std::size(menu); ++i) *shown[i] = menu[i]->Visible;
    ApplyHelpSettings(items);
    for (size_t i = 0; i < std::size(menu); ++i) menu[i]->Visible = *shown[i];
    LoadInfoTexts();
}

void TMFrame::LoadInfoTexts() {
    // The leading :: reaches the free function; the bare name would find this member instead. The
    // captions of Label38 and Label41 are also what their click handlers open in the browser.
    const InfoTexts texts = ::LoadInfoTexts();
    Label32->Caption = texts.company.c_str();
    Label34->Caption = texts.copyright.c_str();
    Label35->Caption = texts.telephone.c_str();
    Label38->Caption = texts.webSite.c_str();
    Label41->Caption = texts.helpAddress.c_str();
    if (texts.onlySpeculation) {
        ComboBoxHedge->Visible = false;
        ComboBoxHedge2->Visible = false;
    }
}

const FrameHandlerBlock& HotKeyHelpHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N35Click", BindMemberClick<&TMFrame::N35Click>},
        {"N47Click", BindMemberClick<&TMFrame::N47Click>},
        {"MenuItem167Click", BindMemberClick<&TMFrame::MenuItem167Click>},
        {"F1Click", BindMemberClick<&TMFrame::F1Click>},
    };
    return block;
}
