// 系统 › 打印 on a real display, on the terminal logged in to the quote simulator: whatever view the active cell
// shows (board, ranking, T-board, trend, candlestick, news, F10), the command reaches it and asks for the printer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "board/report_form.h"
#include "board/smart_kb.h"
#include "controls/msg_draw_grid.h"
#include "core/hot_keys.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "vcl/application.h"
#include "vcl/edit.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

class PrintOnEveryView : public FrameOnSimulator {
  protected:
    void SetUp() override {
        memcpy(savedKeys_, HotKeyTable, sizeof savedKeys_);
        LoadHotKeys();  // the built-in keys, as the program's start loads them
        ASSERT_NO_FATAL_FAILURE(Connect());
        Application->ProcessMessages();
        main_ = frame_->GetHandle();
        ASSERT_NO_FATAL_FAILURE(BackOnTheBoard("start"));
        TReport* board = dynamic_cast<TReport*>(ActiveCell());
        const TRect r = board->DrawGrid1->CellRect(1, 2);
        Click(board->DrawGrid1->Handle, r.left + 4, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == 2 && FocusInActiveCell(); }));
    }
    void TearDown() override {
        InstallDefaultModalFormResponder();
        memcpy(HotKeyTable, savedKeys_, sizeof savedKeys_);
    }
    TMultiViewChild* ActiveCell() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? page->ActiveCell : nullptr;
    }
    ViewKind ActiveKind() const {
        TMultiViewChild* cell = ActiveCell();
        return cell ? cell->Kind() : ViewKind::Blank;
    }
    bool FocusInActiveCell() const {
        TMultiViewChild* cell = ActiveCell();
        const HWND focus = GetFocus();
        return cell && cell->HandleAllocated() && focus &&
               (focus == cell->GetHandle() || IsChild(cell->GetHandle(), focus));
    }
    void Press(int key) { PressKey(GetActiveWindow() ? GetActiveWindow() : main_, key); }
    void BackOnTheBoard(const std::string& from) {
        ASSERT_TRUE(PumpUntil([&] {
            auto* board = dynamic_cast<TReport*>(ActiveCell());
            return board && board->rowCount > 3 && board->HandleAllocated() && IsWindowVisible(board->GetHandle()) &&
                   GetActiveWindow() == main_ && FocusInActiveCell();
        })) << from;
    }
    // A command's key text typed over the page: the first key opens the keyboard wizard, which takes the rest and
    // Enter.
    void TypeCommand(const std::string& text) {
        int openings = 0;
        SetModalFormResponder([&](TCustomForm* form) {
            auto* wizard = dynamic_cast<TSmartKB*>(form);
            if (!wizard) return mrCancel;
            ++openings;
            EXPECT_TRUE(PumpUntil([&] { return AnsiString(wizard->Edit1->Text) == AnsiString(text.substr(0, 1)); }));
            for (char c : text.substr(1)) PressKey(wizard->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
            PressKey(wizard->Edit1->Handle, VK_RETURN, "\r");
            EXPECT_TRUE(PumpUntil([&] { return wizard->ModalResult != mrNone; }));
            return mrNone;
        });
        Press(toupper(uint8_t(text[0])));
        EXPECT_TRUE(PumpUntil([&] { return openings > 0; })) << text;
        InstallDefaultModalFormResponder();
    }

    HWND main_ = nullptr;
    HotKeyEntry savedKeys_[kHotKeySlots] = {};
};

// Each view shown in the active cell as a trader shows it, then 系统 › 打印: the print dialog comes (answered with
// 取消), and Esc takes the cell back to the board for the next.
TEST_F(PrintOnEveryView, SystemPrintAsksForThePrinterOnEachViewKind) {
    struct Step {
        const char* name;
        ViewKind kind;
        std::function<void()> show;
    };
    const Step steps[] = {
        {"board", ViewKind::QuoteBoard, [] {}},
        {"ranking", ViewKind::RankBoard, [this] { TypeCommand("81"); }},
        {"T-board", ViewKind::OptionTBoard, [this] { ClickMenuItem(frame_->T5); }},
        {"trend", ViewKind::Trend, [this] { Press(VK_RETURN); }},
        {"candlestick", ViewKind::KLine, [this] { ClickMenuItem(frame_->N16); }},
        {"news", ViewKind::News, [this] { Press(VK_F9); }},
        {"F10", ViewKind::F10Text, [this] { Press(VK_F10); }},
    };
    for (const Step& step : steps) {
        ASSERT_NO_FATAL_FAILURE(step.show()) << step.name;
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == step.kind; })) << step.name;
        {
            CommonDialogs print;
            print.Cancel();
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->MenuItem90)) << step.name;
            EXPECT_TRUE(PumpUntil([&] { return print.Asked().size() == 1; })) << step.name << " printed nothing";
        }
        EXPECT_EQ(ActiveKind(), step.kind) << step.name;
        if (step.kind == ViewKind::QuoteBoard) continue;
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main_ && FocusInActiveCell(); }))
            << step.name << ": the focus went to " << GetFocus();
        Press(VK_ESCAPE);
        ASSERT_NO_FATAL_FAILURE(BackOnTheBoard(step.name));
    }
}

}  // namespace
