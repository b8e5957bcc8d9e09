// The trading area in the real main window at the paper broker, where its parts meet the frame: the trader's
// order-action keys come with the login and survive the options dialog's 确定, the broker's server index selects
// the login page's server, the grouping setting chooses 按品种 at login, and a box of the area hands the focus back
// without moving the area to another page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/xp_list_box.h"
#include "controls/xp_radio_button.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "trading/option_dlg.h"
#include "trading/trade_shortcuts.h"
#include "vcl/imagelist.h"
#include "win32/profile.h"
#include "win32/wingdi.h"

using namespace vxtest;

namespace {

class TradeAreaAtThePaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void TearDown() override {
        SetModalFormResponder(nullptr);
        FeatureRightBytes[0] = savedRights_;
        TradeLoginFlowOnScreen::TearDown();
    }
    std::string AccountFile(const char* name) const { return markets_.Tree().User() + "/8001/" + name; }
    void LogIn() {
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->Panel7->Handle) && !IsWindowVisible(frame_->Panel11->Handle); }));
    }
    // The keyboard focus inside the control (or on it).
    static bool FocusWithin(TWinControl* control) {
        const HWND focus = GetFocus();
        return focus && (focus == control->Handle || IsChild(control->Handle, focus));
    }

    uint8_t savedRights_ = FeatureRightBytes[0];
};

TEST_F(TradeAreaAtThePaperBroker, TheTradersOrderActionKeysComeWithTheLoginAndTheOptionsDialogKeepsThem) {
    // Keys the trader set in an earlier session: 超价买 on Q with 3 ticks, 卖 on W.
    const OptionShortcut stored[] = {{5, 'Q', {}, 3}, {6, 'W', {}, 0}};
    std::filesystem::create_directories(markets_.Tree().User() + "/8001");
    {
        std::ofstream out(AccountFile("OptionShortcut.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(stored), sizeof stored);
    }
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    char key = 0;
    int32_t ticks = 0;
    FindOptionShortcut(f.Trade->Stores().optionShortcuts, 5, key, &ticks);
    EXPECT_EQ(key, 'Q');
    EXPECT_EQ(ticks, 3);

    // 参数设置's keys show them, and 确定 writes them back unchanged.
    bool shown = false;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* d = dynamic_cast<TOptionDlg*>(form);
        if (!d) return mrCancel;
        shown = true;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPButton1->Handle); }));
        EXPECT_EQ(AnsiString(d->OrderKeyEdits[5]->Text), "Q");
        EXPECT_EQ(AnsiString(d->OrderKeyEdits[6]->Text), "W");
        Click(d->XPButton1->Handle, d->XPButton1->Width / 2, d->XPButton1->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult != mrNone; }));
        return mrNone;
    });
    {
        MessageBoxes boxes;
        ClickNode("参数设置", [&] { return shown && !ModalDialogActive; });
    }
    SetModalFormResponder(nullptr);
    EArray<OptionShortcut> file;
    LoadOptionShortcuts(file);
    for (auto [slot, expected] : {std::pair{5, 'Q'}, std::pair{6, 'W'}}) {
        FindOptionShortcut(file, slot, key, nullptr);
        EXPECT_EQ(key, expected) << "slot " << slot << " lost its key";
    }
}

TEST_F(TradeAreaAtThePaperBroker, TheBrokersServerIndexSelectsThatServerOfTheLoginPage) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    ASSERT_EQ(f.XPListBox1->Items->Count, 1);
    f.XPListBox1->ItemIndex = -1;
    // The library's event, as it posts it; an index past the list selects nothing.
    SendMessageA(f.GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(3, 4), 0);
    EXPECT_EQ(f.XPListBox1->ItemIndex, -1);
    SendMessageA(f.GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(3, 0), 0);
    EXPECT_EQ(f.XPListBox1->ItemIndex, 0);
}

// The broker's setting that positions are grouped per contract.
class GroupedPositionsAtThePaperBroker : public TradeAreaAtThePaperBroker {
  protected:
    void SetUp() override {
        WritePrivateProfileStringA("Option", "Queryclassification", "1",
                                   (markets_.Tree().Cfg() + "/Trading.ini").c_str());
        TradeAreaAtThePaperBroker::SetUp();
    }
};

TEST_F(GroupedPositionsAtThePaperBroker, TheLoginChoosesThePerContractView) {
    const JournalSince journal;
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    EXPECT_TRUE(f.XPRadioButton1->Visible);
    EXPECT_TRUE(f.XPRadioButton1->Checked);
    EXPECT_EQ(f.Trade->Events().Session().PositionViewByProduct, 1);
    EXPECT_NE(journal().find("QueryInvestorPosition|"), std::string::npos) << journal();
}

TEST_F(TradeAreaAtThePaperBroker, AfterABoxOfTheAreaTheFocusIsBackInTheOrderPanel) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    FeatureRightBytes[0] &= uint8_t(~0x08);
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"close declined", [&] { Click(f.XPButtonCmdClose->Handle, 4, 4); }, "关闭交易系统？  "},
        {"条件单 without the right",
         [&] {
             for (TTreeNode* n : f.XPTreeView1->Items->Roots())
                 if (std::string(AnsiString(n->Text).c_str()) == "条件单") {
                     const TRect r = n->DisplayRect(true);
                     Click(f.XPTreeView1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                 }
         },
         "您没有使用条件单的权限。  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The focus elsewhere in the area, where the click leaves it.
        ::SetFocus(f.XPListView1->Handle);
        ASSERT_TRUE(PumpUntil([&] { return FocusWithin(f.XPListView1); }));
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDNO);
        c.act();
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.box);
        EXPECT_TRUE(PumpUntil([&] { return FocusWithin(f.Panel1012); })) << "the focus stayed away";
        EXPECT_EQ(f.Trade->Events().Session().TradingPage, TradingPage::Trade);
    }
}

TEST_F(TradeAreaAtThePaperBroker, ABoxOnThePasswordPageLeavesTheAreaOnThatPage) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ClickNode("查询", [&] { return session.TradingPage == TradingPage::Query; });
    int tab = -1;
    for (int i = 0; i < f.XPTabControl2->Tabs->Count; ++i)
        if (AnsiString(f.XPTabControl2->Tabs->Strings[i]) == "修改密码") tab = i;
    ASSERT_GE(tab, 0);
    ClickTab(f.XPTabControl2, tab, [&] { return IsWindowVisible(f.XPButton25->Handle) != 0; });
    // 修改 with nothing typed: a box says what is missing.
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    ClickOn(f.XPButton25, [&] { return boxes.Count() == 1; });
    ASSERT_TRUE(PumpUntil([&] { return FocusWithin(f.XPEdit8); })) << "the focus is not back in the form";
    EXPECT_EQ(session.TradingPage, TradingPage::Query) << "the box moved the area to another page";
    EXPECT_TRUE(IsWindowVisible(f.XPButton25->Handle));
}

}  // namespace

// The lists' contract and time columns hold their whole texts: cu2601 and cu2602 read apart, and a time is not cut.
TEST_F(TradeAreaAtThePaperBroker, TheListsColumnsHoldTheirWholeTexts) {
    TestClock clock(2026, 1, 5, 10, 3, 4);
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    // 全部, so the filled orders stay listed.
    ClickOn(f.XPPushRadioButton4, [&] { return f.XPPushRadioButton4->Checked; });
    int ask = 0;
    ASSERT_NO_FATAL_FAILURE(BuyShfe("cu2601", 1, ask));
    ASSERT_NO_FATAL_FAILURE(BuyShfe("cu2602", 1, ask));
    ASSERT_TRUE(PumpUntil([&] { return f.XPListView3->Items->Count >= 2 && f.XPListView1->Items->Count >= 2; }));
    // Each shown cell's text against its column as the list draws it: 6 pixels in from either edge, the first
    // column's after the row's small image.
    auto cut = [](TXPListView* list) {
        std::string found;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, list->Font->GetHandle());
        for (int i = 0; i < list->Items->Count; ++i) {
            TListItem* item = list->Items->Item[i];
            for (int c = 0; c < list->Columns->Count; ++c) {
                const int width = list->Columns->Items[c]->Width;
                if (width <= 0) continue;
                const std::string text = AnsiString(c == 0 ? item->Caption : item->SubItems->Get(c - 1)).c_str();
                SIZE size{};
                GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
                const int image = c == 0 && list->SmallImages ? list->SmallImages->GetWidth() : 0;
                if (size.cx > width - 12 - image) found += text + " ";
            }
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        return found;
    };
    EXPECT_EQ(cut(f.XPListView3), "") << "positions";
    EXPECT_EQ(cut(f.XPListView1), "") << "orders";
    ASSERT_TRUE(PumpUntil([&] { return f.XPListView2->Items->Count >= 2; }));
    EXPECT_EQ(cut(f.XPListView2), "") << "trades";
    Save(f.Panel7, "trade_lists_columns");
}

// The docked area grows as the splitter above it is dragged up, until the page above it keeps the splitter's
// minimum; the lists take the height, and nothing else below the page changes.
TEST_F(TradeAreaAtThePaperBroker, TheSplitterAboveTheDockedAreaMakesItTaller) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    ASSERT_EQ(f.Splitter2->Top + f.Splitter2->Height, f.Panel7->Top) << "the splitter lies above the area";
    const int height = f.Panel7->Height, lists = f.Panel4->Height, status = f.StatusBar->Height;
    const HWND host = f.Splitter2->Parent->Handle;
    auto drag = [&](int by) {
        const int x = 200, y = f.Splitter2->Top + f.Splitter2->Height / 2;
        MouseDown(host, x, y);
        MouseMove(host, x, y - by / 2, MK_LBUTTON);
        MouseMove(host, x, y - by, MK_LBUTTON);
        MouseUp(host, x, y - by);
    };
    drag(100);
    ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Height == height + 100; })) << f.Panel7->Height;
    EXPECT_TRUE(PumpUntil([&] { return f.Panel4->Height == lists + 100; })) << f.Panel4->Height;
    EXPECT_EQ(f.StatusBar->Height, status);
    EXPECT_EQ(f.Splitter2->Top + f.Splitter2->Height, f.Panel7->Top);
    // Up to the frame's top: the page above keeps the minimum.
    drag(f.Splitter2->Top - 10);
    ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Height > height + 100; })) << f.Panel7->Height;
    EXPECT_EQ(f.Splitter2->Top - (f.ToolBar1->Top + f.ToolBar1->Height), f.Splitter2->MinSize);
    EXPECT_EQ(f.StatusBar->Height, status);
}

// The two lists of 交易 share every height the docked area is given by the share the trader dragged them to: the
// position list above takes its part, the order list below the rest, and each list view fills its panel under its
// buttons. Made taller by the splitter above the area, by the main window made small and large again, and docked
// after floating.
TEST_F(TradeAreaAtThePaperBroker, TheListsOfATallerDockedAreaKeepTheShareTheyWereDraggedTo) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TMFrame& f = *frame_;
    // The splitter between the lists dragged down: the position list takes about two thirds.
    const HWND lists = f.Splitter3->Parent->Handle;
    const int x3 = f.Splitter3->Width / 2, y3 = f.Splitter3->Top + 1;
    const int down = f.Panel4->Height * 2 / 3 - f.OwnerDrawPanel3->Height;
    ASSERT_GT(down, 20);
    MouseDown(lists, x3, y3);
    MouseMove(lists, x3, y3 + down / 2, MK_LBUTTON);
    MouseMove(lists, x3, y3 + down, MK_LBUTTON);
    MouseUp(lists, x3, y3 + down);
    ASSERT_TRUE(PumpUntil([&] { return f.OwnerDrawPanel3->Height > f.Panel4->Height / 2 + 20; }))
        << f.OwnerDrawPanel3->Height << " of " << f.Panel4->Height;
    const int64_t share = int64_t{f.OwnerDrawPanel3->Height} * 1000000 / f.Panel4->Height;
    auto shared = [&](std::string& why) {
        const int h = f.Panel4->Height;
        const int orders = h - int(share * h / 1000000) - 3;
        why = "area " + std::to_string(h) + ": positions " + std::to_string(f.OwnerDrawPanel3->Top) + "+" +
              std::to_string(f.OwnerDrawPanel3->Height) + " (list " + std::to_string(f.XPListView3->Height) +
              "), orders " + std::to_string(f.OwnerDrawPanel2->Top) + "+" + std::to_string(f.OwnerDrawPanel2->Height) +
              " (list " + std::to_string(f.XPListView1->Height) + ")";
        return f.OwnerDrawPanel2->Height == orders && f.OwnerDrawPanel2->Top + orders == h &&
               f.OwnerDrawPanel3->Top == 0 && f.OwnerDrawPanel3->Height == h - orders - 3 &&
               f.XPListView3->Height == f.OwnerDrawPanel3->Height - 24 &&
               f.XPListView1->Height == f.OwnerDrawPanel2->Height - 26;
    };
    std::string why;

    const HWND host = f.Splitter2->Parent->Handle;
    const int height = f.Panel7->Height;
    const int x = 200, y = f.Splitter2->Top + f.Splitter2->Height / 2;
    MouseDown(host, x, y);
    MouseMove(host, x, y - 100, MK_LBUTTON);
    MouseMove(host, x, y - 250, MK_LBUTTON);
    MouseUp(host, x, y - 250);
    ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Height == height + 250; })) << f.Panel7->Height;
    EXPECT_TRUE(PumpUntil([&] { return shared(why); })) << "dragged taller: " << why;

    RECT window{};
    GetWindowRect(f.Handle, &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    SetWindowPos(f.Handle, nullptr, window.left, window.top, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return f.Width == 500; }));
    SetWindowPos(f.Handle, nullptr, window.left, window.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return f.Width == w; }));
    EXPECT_TRUE(PumpUntil([&] { return shared(why); })) << "the window small, then large again: " << why;

    ClickOn(f.XPButtonCmdFloat, [&] { return f.Panel7->Align != alBottom; });
    ClickOn(f.XPButtonCmdFloat, [&] { return f.Panel7->Align == alBottom; });
    EXPECT_EQ(f.Panel7->Height, height + 250);
    EXPECT_TRUE(PumpUntil([&] { return shared(why); })) << "docked again: " << why;
}
