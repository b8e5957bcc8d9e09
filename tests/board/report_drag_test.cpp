// A board's row dragged out: a press on a data row and a move with the button held run a drag of the row's
// contract, "market folder,code", which a drop target under the release takes; a press elsewhere or a move without
// the button drags nothing.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "board/drag_drop.h"
#include "report_fixture.h"

namespace {

using namespace vxtest;

std::deque<std::function<void()>>* gSteps = nullptr;
HWND gGrid = nullptr;
std::vector<uint32_t> gDrops;  // the file numbers handed to the other window

LRESULT CALLBACK RecordDrop(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DROP_STOCK) gDrops.push_back(uint32_t(wParam));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
// One step of input per tick, so the steps arrive while the drag loop runs; out of steps, Escape ends a drag.
void CALLBACK NextStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (!gSteps || gSteps->empty()) {
        KillTimer(nullptr, id);
        if (gGrid) PressKey(gGrid, VK_ESCAPE);
        return;
    }
    auto step = std::move(gSteps->front());
    gSteps->pop_front();
    step();
}

class BoardRowDrag : public ReportTest {
  protected:
    BoardRowDrag() {
        OleInitialize(nullptr);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordDrop;
        wc.lpszClassName = "VxRowDropWindow";
        RegisterClassExA(&wc);
        other = CreateWindowExA(0, "VxRowDropWindow", "", WS_POPUP | WS_VISIBLE, 820, 100, 150, 120, nullptr, nullptr,
                                nullptr, nullptr);
        target = new CReportViewDropTarget(other);
        EXPECT_EQ(RegisterDragDrop(other, target), S_OK);
        copper = ListBlock("铜", 0, {0, 1, 2, 3});
        gSteps = &steps;
        gDrops.clear();
    }
    ~BoardRowDrag() override {
        gSteps = nullptr;
        gGrid = nullptr;
        RevokeDragDrop(other);
        target->Release();
        DestroyWindow(other);
        ReleaseReportDropSource();
        OleUninitialize();
    }
    // Presses at the point of the grid (and lets go there when asked), moves a little and lets the steps carry the
    // pointer over the other window and release it there; the file number handed to that window, 0 when none.
    uint32_t DragFrom(int x, int y, bool letGoFirst) {
        const HWND grid = board->DrawGrid1->GetHandle();
        gGrid = grid;
        steps = {[] {}, [&] { MouseMove(other, 20, 20, MK_LBUTTON); }, [&] { MouseMove(other, 40, 30, MK_LBUTTON); },
                 [&] { MouseUp(other, 40, 30); }};
        MouseDown(grid, x, y);
        if (letGoFirst) MouseUp(grid, x, y);
        MouseMove(grid, x + 12, y, letGoFirst ? 0 : MK_LBUTTON);
        SetTimer(nullptr, 0, 10, NextStep);
        PumpUntil([&] { return steps.empty(); });
        // A drop posts its file number on the way out of the drag loop: through the queue once it is drained.
        vxtest::Drain(other);
        MouseUp(grid, x + 12, y);
        vxtest::Drain(grid);
        return gDrops.empty() ? 0 : gDrops.front();
    }

    HWND other = nullptr;
    CReportViewDropTarget* target = nullptr;
    std::deque<std::function<void()>> steps;
    int copper = -1;
};

TEST_F(BoardRowDrag, APressedRowMovedWithTheButtonHeldIsDraggedAsFolderAndCode) {
    Make({copper}, copper, Contract(0, 0));
    const TRect third = board->DrawGrid1->CellRect(0, 3);
    const uint32_t file = DragFrom(third.left + 5, (third.top + third.bottom) / 2, false);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(CurrentCode(), "cu2407") << "the press made the row current";
    EXPECT_EQ(tree.Tree().ReadFile("AppData/" + std::to_string(file) + ".txt"), std::string("shfe\0cu2407\0", 12));
    EXPECT_EQ(board->DrawGrid1->Tag, 0);
}

TEST_F(BoardRowDrag, APressOnTheTitlesOrAMoveAfterTheReleaseDragsNothing) {
    Make({copper}, copper, Contract(0, 0));
    const TRect title = board->DrawGrid1->CellRect(1, 0), row = board->DrawGrid1->CellRect(1, 2);
    struct Case {
        const char* what;
        TRect at;
        bool letGoFirst;
    };
    for (const Case& c : {Case{"title row", title, false}, Case{"button released", row, true}}) {
        EXPECT_EQ(DragFrom(c.at.left + 5, (c.at.top + c.at.bottom) / 2, c.letGoFirst), 0u) << c.what;
    }
}

}  // namespace
