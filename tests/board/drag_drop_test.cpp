// Dragging contracts between boards: a drag run through the real drag loop and input hands the text to the board
// under the pointer through a numbered file and WM_DROP_STOCK; Escape cancels; texts the hand-over cannot carry
// leave no file; the data object and drop source answer only what they serve.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "board/drag_drop.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// A timer callback carries no user data, so the running test's steps and source window reach
// NextStep through these globals. SetUp points them at the fixture and TearDown clears them, so a
// timer that outlives its test finds no steps and just kills itself.
std::deque<std::function<void()>>* gSteps = nullptr;
HWND gSource = nullptr;
// Feeds the drag from inside its own modal loop, one step a tick. Once the steps run out it kills
// the timer and presses Escape on the source, so a drag that no step ended is cancelled instead of
// blocking the test.
void CALLBACK NextStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (!gSteps || gSteps->empty()) {
        KillTimer(nullptr, id);
        if (gSource) vxtest::PressKey(gSource, VK_ESCAPE);
        return;
    }
    // Taken off the queue before it runs, so a tick dispatched during the step gets the next one,
    // not this one again.
    auto step = std::move(gSteps->front());
    gSteps->pop_front();
    step();
}

class BoardDrag : public ::testing::Test {
  protected:
    void SetUp() override {
        // SUCCEEDED also accepts S_FALSE, the answer when OLE is already initialized on this
        // thread; both answers need the OleUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxBoardDragWindow";
        // The result is not checked: the class outlives the first test, so later registrations
        // fail because it exists already, and CreateWindowExA still finds it.
        RegisterClassExA(&wc);
        auto make = [](int x) {
            return CreateWindowExA(0, "VxBoardDragWindow", "", WS_POPUP | WS_VISIBLE, x, 100, 200, 120, nullptr,
                                   nullptr, nullptr, nullptr);
        };
        source = make(0);
        // The windows are 200 wide, at x 0 and 300, so they do not overlap and a pointer position
        // belongs to one of them at most.
        grid = make(300);
        // The fixture holds the reference from new until TearDown; RegisterDragDrop takes one of
        // its own, which RevokeDragDrop gives back while the window still exists.
        target = new CReportViewDropTarget(grid);
        ASSERT_EQ(RegisterDragDrop(grid, target), S_OK);
        gSteps = &steps;
        gSource = source;
    }
    void TearDown() override {
        gSteps = nullptr;
        gSource = nullptr;
        RevokeDragDrop(grid);
        target->Release();
        ReleaseReportDropSource();
        DestroyWindow(source);
        DestroyWindow(grid);
        OleUninitialize();
    }
    // The board's drag: the button goes down on the source row, then the steps move and end it.
    void Drag(const char* text) {
        vxtest::MouseDown(source, 20, 20);
        // Started before the drag, because DragContractText does not return until the drag has
        // ended; its loop dispatches the timer that supplies the input.
        SetTimer(nullptr, 0, 10, NextStep);
        DragContractText(text);
        // Steps left over by a drag that ended early must not run on a later tick.
        steps.clear();
        vxtest::MouseUp(source, 20, 20);
    }
    // The hand-over posted to the board's window, if any.
    bool Posted(MSG& message) { return PeekMessageA(&message, grid, WM_DROP_STOCK, WM_DROP_STOCK, PM_REMOVE); }
    std::string File(uint32_t n) { return "AppData/" + std::to_string(n) + ".txt"; }
    // Calls the target directly, without a drag loop, so a test can offer a data object that a
    // drag of the board's own text would not produce.
    HRESULT DropOn(IDataObject* data) {
        DWORD effect = DROPEFFECT_COPY;
        return target->Drop(data, 0, POINTL{5, 6}, &effect);
    }

    vxtest::RuntimeTree tree;
    HWND source = nullptr, grid = nullptr;
    CReportViewDropTarget* target = nullptr;
    std::deque<std::function<void()>> steps;
};

TEST_F(BoardDrag, ReleasingOverABoardHandsItTheFolderAndCodeThroughAFile) {
    steps = {[&] { vxtest::MouseMove(source, 150, 30); }, [&] { vxtest::MouseMove(grid, 40, 50); },
             [&] { vxtest::MouseMove(grid, 60, 70); }, [&] { vxtest::MouseUp(grid, 60, 70); }};
    Drag("ABC,XY2401");
    MSG message{};
    ASSERT_TRUE(Posted(message));
    // The length is given because the text holds zeros: 3 + 1 + 6 + 1 = 11 bytes, with the comma
    // turned into a zero and another zero at the end.
    EXPECT_EQ(tree.ReadFile(File(uint32_t(message.wParam))), std::string("ABC\0XY2401\0", 11));
    // The message carries screen coordinates: with the borderless grid at (300, 100), client point
    // (60, 70) becomes (360, 170).
    POINT screen{60, 70};
    ClientToScreen(grid, &screen);
    EXPECT_EQ(LOWORD(message.lParam), screen.x);
    EXPECT_EQ(HIWORD(message.lParam), screen.y);
}

TEST_F(BoardDrag, EscapeCancelsWithoutAFileOrMessage) {
    // The release after Escape counts only if the drag is still running: it would then drop on the
    // grid, and the checks below would notice.
    steps = {[&] { vxtest::MouseMove(grid, 40, 50); }, [&] { vxtest::PressKey(grid, VK_ESCAPE); },
             [&] { vxtest::MouseUp(grid, 40, 50); }};
    Drag("ABC,XY2401");
    MSG message{};
    EXPECT_FALSE(Posted(message));
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*.txt").c_str(), &found);
    // found is printed only when the check fails, which means the search succeeded and filled it
    // in.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(BoardDrag, TextsTheHandOverCannotCarryLeaveNoFile) {
    struct Case {
        const char* what;
        std::string text;
        bool handed;
    };
    const Case cases[] = {
        {"63 characters", "ABC," + std::string(59, 'x'), true},
        {"no comma", "ABCXY2401", false},
        {"64 characters of another program, no zero", "ABC," + std::string(60, 'x'), false},
    };
    for (const Case& c : cases) {
        CDragDropStringObject* data = new CDragDropStringObject("");
        memcpy(data->text, c.text.data(), c.text.size());  // a full block may lack its zero
        EXPECT_EQ(DropOn(data), c.handed ? S_OK : E_INVALIDARG) << c.what;
        MSG message{};
        ASSERT_EQ(Posted(message), c.handed) << c.what;
        if (c.handed) {
            // Folder, zero, 59 characters and zero: 3 + 1 + 59 + 1 = 64 bytes, the longest text
            // here that is handed over.
            EXPECT_EQ(tree.ReadFile(File(uint32_t(message.wParam))).size(), 64u) << c.what;
        }
        data->Release();
    }
}

TEST_F(BoardDrag, ATakenFileNumberGivesTheNextFreeOne) {
    CDragDropStringObject* data = new CDragDropStringObject("ABC,XY2401");
    MSG first{}, second{};
    ASSERT_EQ(DropOn(data), S_OK);
    ASSERT_TRUE(Posted(first));
    const uint32_t n = uint32_t(first.wParam);
    tree.WriteFile(File(n + 1), "someone else's");
    ASSERT_EQ(DropOn(data), S_OK);
    ASSERT_TRUE(Posted(second));
    // With n used by the first drop and n + 1 occupied, the second drop must skip to n + 2 and
    // leave the foreign file's content as it was.
    EXPECT_EQ(uint32_t(second.wParam), n + 2);
    EXPECT_EQ(tree.ReadFile(File(n + 1)), "someone else's");
    data->Release();
}

TEST(BoardDragObjects, AnswerOnlyForTheirOwnInterfaceAndTheTextFormat) {
    CReportViewDropSource* source = new CReportViewDropSource;
    // Starts out non-null so that the next check proves a refused query clears the pointer.
    void* out = source;
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(source->QueryInterface(IID_IDropSource, &out), S_OK);
    EXPECT_EQ(out, source);
    // Gives back the reference QueryInterface added; the remaining one is from new and goes at the
    // end of this block.
    EXPECT_EQ(source->Release(), 1u);
    // Escape wins even with the button still down; without Escape, the button alone decides
    // between dropping and going on.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    source->Release();

    CDragDropStringObject* data = new CDragDropStringObject("ABC,XY2401");
    struct Case {
        const char* what;
        FORMATETC format;
        HRESULT result;
    };
    const Case cases[] = {
        {"text", DragTextFormat(), S_OK},
        {"another format", FORMATETC{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"another aspect", FORMATETC{CF_TEXT, nullptr, 4, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"another medium", FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, 2}, DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        FORMATETC format = c.format;
        STGMEDIUM medium{};
        // A value no medium uses, so a refusal has to write TYMED_NULL itself to pass the check
        // below.
        medium.tymed = 77;
        EXPECT_EQ(data->QueryGetData(&format), c.result) << c.what;
        EXPECT_EQ(data->GetData(&format, &medium), c.result) << c.what;
        if (c.result != S_OK) {
            EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL)) << c.what;
            continue;
        }
        ASSERT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
        ASSERT_EQ(GlobalSize(medium.hGlobal), kDragTextSize);
        // The whole block is compared: ten characters, then zeros up to kDragTextSize, so no stray
        // bytes go to the receiver.
        std::string expected(kDragTextSize, '\0');
        memcpy(expected.data(), "ABC,XY2401", 10);
        EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(medium.hGlobal)), kDragTextSize), expected);
        GlobalUnlock(medium.hGlobal);
        // The receiver owns the memory GetData returned and must free it.
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(data->GetData(nullptr, nullptr), E_INVALIDARG);
    FORMATETC format = DragTextFormat();
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&format, &medium, FALSE), E_NOTIMPL);
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    data->Release();
}

}  // namespace
