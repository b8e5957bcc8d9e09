// The screen capture driven with the mouse and keys over a frozen screen that holds a pattern form: the rubber
// band, the frame and its edges, the information panel, and the saved file, written as a bitmap or, with a stand-in
// of the conversion library (in a process of its own, since the library is looked for once), converted.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/capture_form.h"
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/util_globals.h"
#include "testing/harness.h"
#include "tests/commands/form_frame.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/commdlg.h"
#include "win32/image_files.h"
#include "win32/winuser.h"

// Drives the capture dialog with mouse and key input over a form whose 10-pixel blocks have known
// colours, then compares what the dialog shows, reports and saves with a picture taken of that
// form beforehand. The fixture builds in a fixed order: a temporary program tree, the visible
// pattern, its reference picture, and only then the dialog that freezes the screen. A test drags a
// frame, reads it back, double-clicks to save, and checks the written file byte by byte. The last
// two tests work as a pair, one starting this same executable again to run the other.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The drags that get saved run from 130,120 to 250,230, inside the form's 200 by 150 pixels from
// here, so the reference picture holds a colour for each saved pixel.
constexpr int kPatternLeft = 100, kPatternTop = 100;

// A borderless form of 10-pixel blocks, each of its own colour, so an offset or a row order shows.
class PatternForm {
  public:
    // Shows the form and waits until it is visible before taking the reference picture. The
    // capture dialog has to be made after this, or the frozen screen would not hold the pattern.
    PatternForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(kPatternLeft, kPatternTop, 200, 150);
        form->OnPaint = [this](TObject*) {
            HDC dc = form->Canvas->Handle;
            for (int y = 0; y < 150; y += 10)
                for (int x = 0; x < 200; x += 10) {
                    const RECT r = {x, y, x + 10, y + 10};
                    // Red follows the column and green the row, so no two blocks match: the block
                    // at 50,30 is RGB(70, 90, 80). Red stays at or below 210 and green at or below
                    // 200; only blue wraps round.
                    HBRUSH brush = CreateSolidBrush(RGB(x + 20, y + 60, (x + y) % 256));
                    FillRect(dc, &r, brush);
                    // One paint makes 300 brushes, 20 across by 15 down, so each is given back at
                    // once instead of being left to pile up as GDI objects.
                    DeleteObject(brush);
                }
        };
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != 0; }));
        image = vxtest::GrabWindow(form->Handle);
    }
    // The form is made without an owner, so nothing else deletes it.
    ~PatternForm() { delete form; }
    // The pattern's colour at a point of the screen.
    COLORREF At(int x, int y) const { return image.At(x - kPatternLeft, y - kPatternTop); }
    TForm* form = new TForm(nullptr);
    vxtest::WindowImage image;
};

// Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string,
// which the callers' size and signature checks then report.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes with the lowest first, so 36 00 00 00 in hex gives 54. The step through uint8_t
// stops a char of 0x80 or more from being sign-extended over the higher bytes. The caller makes
// sure that at + 3 lies within the string.
uint32_t Le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Looks at the folder itself, not below it, and leaves directories out. The set makes the
// comparison independent of the order in which the file system lists the names.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

class ScreenCapture : public testing::Test {
  protected:
    // By the time this body runs the members are built, so the pattern is on the screen and the
    // dialog exists but is still hidden.
    ScreenCapture() {
        dialog_->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog_->Handle) != 0; }));
    }
    ~ScreenCapture() override { delete dialog_; }
    HWND Window() const { return dialog_->Handle; }
    // A drag with the left button, in steps, as the hand moves it.
    void Drag(int x0, int y0, int x1, int y1) {
        // The pointer first moves without a button, because hovering is what picks the edge that a
        // following press will drag.
        vxtest::MouseMove(Window(), x0, y0);
        vxtest::MouseDown(Window(), x0, y0);
        // Multiplying before dividing makes the last step land exactly on the end point: from 130
        // to 250 the steps are 160, 190, 220 and 250, and a backward drag works the same way.
        for (int i = 1; i <= 4; ++i)
            vxtest::MouseMove(Window(), x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, MK_LBUTTON);
        vxtest::MouseUp(Window(), x1, y1);
        vxtest::Drain(Window());
    }
    // The saved file's pixels against the pattern, the region lying inside the frame line.
    void ExpectRegionSaved(const std::string& path, RECT frame) {
        const std::string file = ReadAll(path);
        // The frame's own lines are not saved. A frame from 130 to 250 and 120 to 230 leaves 119
        // by 109 pixels.
        const int width = frame.right - frame.left - 1, height = frame.bottom - frame.top - 1;
        // Bitmap rows are padded to a multiple of four bytes: 119 pixels take 357 bytes, which
        // become 360.
        const uint32_t row = (uint32_t(width) * 24 + 31) / 32 * 4;
        // The two bitmap headers take 14 and 40 bytes. The checks below index into them, so a
        // shorter file has to stop here.
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(file.substr(0, 2), "BM");
        // For the 119 by 109 region this is 109 * 360 + 54 = 39294, both in the header and as the
        // real length.
        EXPECT_EQ(Le32(file, 2), height * row + 54);
        EXPECT_EQ(file.size(), height * row + 54);
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le32(file, 18), uint32_t(width));
        // A positive height means that the rows are stored from the bottom up, which the pixel
        // loop relies on.
        EXPECT_EQ(Le32(file, 22), uint32_t(height));
        EXPECT_EQ(uint8_t(file[28]), 24);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The top row is the last in the file: with 109 rows of 360 bytes, y = 0 starts at
                // 54 + 108 * 360 = 38934.
                const size_t at = 54 + size_t(height - 1 - y) * row + size_t(x) * 3;
                // A 24-bit pixel is stored as blue, green, red, so the bytes are taken in reverse
                // for RGB.
                const COLORREF saved = RGB(uint8_t(file[at + 2]), uint8_t(file[at + 1]), uint8_t(file[at]));
                if (saved != pattern_.At(frame.left + 1 + x, frame.top + 1 + y)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels differing from the frozen screen";
    }

    // The order of these members matters: the user path needs the tree, and the pattern must be
    // visible before the dialog takes its picture of the screen.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_{tree_.User()};
    PatternForm pattern_;
    TCaptureDlg* dialog_ = new TCaptureDlg(nullptr);
};

TEST_F(ScreenCapture, CoversTheScreenBorderlessWithThePanelAtTheTopLeft) {
    EXPECT_TRUE(dialog_->HasScreen());
    EXPECT_EQ(dialog_->BorderStyle, bsNone);
    EXPECT_EQ(dialog_->Left, 0);
    EXPECT_EQ(dialog_->Top, 0);
    EXPECT_EQ(dialog_->Width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(dialog_->Height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(dialog_->Cursor, crCross);
    // The pattern begins at y = 100, just below a panel 99 pixels high at the top, so the panel
    // does not cover it.
    EXPECT_EQ(dialog_->statPanel->Left, 0);
    EXPECT_EQ(dialog_->statPanel->Width, 247);
    EXPECT_EQ(dialog_->statPanel->Height, 99);
    const vxtest::WindowImage shown = vxtest::GrabWindow(Window());
    packgrab::SavePng("capture_dialog", shown.pixels, shown.width, shown.height);
    // The frozen screen is what the dialog shows, the pattern form included.
    EXPECT_EQ(shown.At(kPatternLeft + 55, kPatternTop + 35), pattern_.At(kPatternLeft + 55, kPatternTop + 35));
}

// A press and release on one spot must not count as a frame. The drag that follows runs from
// bottom right to top left, and its corners must come back in order.
TEST_F(ScreenCapture, ABackwardDragIsNormalisedAndAClickLeavesNoFrame) {
    vxtest::Click(Window(), 400, 400);
    vxtest::Drain(Window());
    EXPECT_FALSE(dialog_->FrameShown());
    Drag(250, 230, 130, 120);
    ASSERT_TRUE(dialog_->FrameShown());
    const RECT frame = dialog_->Frame();
    EXPECT_EQ(frame.left, 130);
    EXPECT_EQ(frame.top, 120);
    EXPECT_EQ(frame.right, 250);
    EXPECT_EQ(frame.bottom, 230);
    // The labels follow the pointer. The drag ended at 130,120, which here is also the frame's top
    // left corner.
    EXPECT_EQ(AnsiString(dialog_->pX->Caption), "130");
    EXPECT_EQ(AnsiString(dialog_->pY->Caption), "120");
}

TEST_F(ScreenCapture, ThePanelGoesBottomRightInTheTopLeftQuarterAndBack) {
    const int w = dialog_->Width, h = dialog_->Height;
    // One pixel short of the middle both ways is inside the top left quarter, so the panel moves
    // out of the pointer's way. On a screen of 1000 by 800 it would go to 753,701.
    vxtest::MouseMove(Window(), w / 2 - 1, h / 2 - 1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->PanelCorner() == 1; }));
    EXPECT_EQ(dialog_->statPanel->Left, w - 247);
    EXPECT_EQ(dialog_->statPanel->Top, h - 99);
    vxtest::MouseMove(Window(), w / 2, h / 2);  // on the halves: neither quarter
    // No change is expected here, so there is nothing to wait for: the queue is emptied and the
    // corner must still be the last one chosen.
    vxtest::Drain(Window());
    EXPECT_EQ(dialog_->PanelCorner(), 1);
    vxtest::MouseMove(Window(), w / 2 + 1, h / 2 + 1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->PanelCorner() == 0; }));
    EXPECT_EQ(dialog_->statPanel->Left, 0);
    EXPECT_EQ(dialog_->statPanel->Top, 0);
}

TEST_F(ScreenCapture, EdgesDragWithinFourPixelsUnderTheirCursors) {
    Drag(130, 120, 250, 230);
    struct Case {
        int x, y;
        TCursor cursor;
        int edge;  // -1: unchanged
    };
    // The frame's top is at 120, so 116 is just close enough and 115 is one pixel too far. Edges
    // count 0 top, 1 bottom, 2 left, 3 right; the inside shows the move cursor but picks no edge.
    for (const Case& c : std::vector<Case>{{190, 116, crSizeNS, 0},
                                           {190, 234, crSizeNS, 1},
                                           {126, 175, crSizeWE, 2},
                                           {254, 175, crSizeWE, 3},
                                           {190, 175, crSizeAll, -1},
                                           {190, 115, crCross, -1},
                                           {130, 120, crCross, -1}}) {  // a corner belongs to no edge
        // The dialog remembers the last edge picked, so the rows with -1 are compared with the
        // value from before the move.
        const int before = dialog_->DraggedEdge();
        vxtest::MouseMove(Window(), c.x, c.y);
        // The position labels show that this move has been handled. The rows that leave the edge
        // alone give no other sign to wait for.
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            return AnsiString(dialog_->pX->Caption) == std::to_string(c.x).c_str() &&
                   AnsiString(dialog_->pY->Caption) == std::to_string(c.y).c_str();
        }));
        EXPECT_EQ(dialog_->Cursor, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(dialog_->DraggedEdge(), c.edge < 0 ? before : c.edge) << c.x << "," << c.y;
    }
    // The press is two pixels outside the right edge at 250, yet the edge ends at 280, not 278: it
    // goes to the pointer itself and does not keep the offset.
    Drag(252, 175, 280, 180);
    RECT frame = dialog_->Frame();
    EXPECT_EQ(frame.right, 280);
    EXPECT_EQ(frame.left, 130);
    Drag(190, 118, 190, 100);
    frame = dialog_->Frame();
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.bottom, 230);
    EXPECT_EQ(dialog_->Cursor, crCross) << "the mouse-up puts the cross back";
}

TEST_F(ScreenCapture, EscapeAndTheRightButtonCancel) {
    vxtest::PressKey(Window(), VK_ESCAPE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrCancel; }));
    // The result is cleared, or the second wait would succeed at once on the Escape from before.
    dialog_->ModalResult = mrNone;
    Drag(130, 120, 250, 230);
    vxtest::Click(Window(), 190, 175, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrCancel; }));
}

TEST_F(ScreenCapture, ADoubleClickWithoutAFrameOnlyHidesThePanel) {
    vxtest::DoubleClick(Window(), 400, 400);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !dialog_->statPanel->Visible; }));
    // The hidden panel shows that the double click arrived. Emptying the queue afterwards gives a
    // wrongly set result time to appear before it is checked.
    vxtest::Drain(Window());
    EXPECT_EQ(dialog_->ModalResult, mrNone);
    EXPECT_FALSE(dialog_->FrameShown());
}

TEST_F(ScreenCapture, WithoutTheLibraryTheRegionIsSavedAsABitmapOfTheFrozenScreen) {
    Drag(250, 230, 130, 120);
    // The frame is copied now, since saving removes it from the dialog.
    const RECT frame = dialog_->Frame();
    vxtest::CommonDialogs files;
    // The name is chosen without an extension, and the file is expected as shot.bmp.
    files.Choose(tree_.Program() + "/shot");
    vxtest::DoubleClick(Window(), 190, 175);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrOk; }));
    ASSERT_EQ(files.Asked().size(), 1u);
    const VxCommonDialogRequest asked = files.Asked()[0];
    EXPECT_EQ(asked.filter, "位图(*.BMP)|*.bmp");
    EXPECT_EQ(asked.titleUtf8, VxGbkToUtf8("保存图片"));
    EXPECT_EQ(asked.bufferSize, 260u);
    // OFN_OVERWRITEPROMPT is not among the flags: the question about an existing file comes from
    // the capture dialog, as the next test shows.
    EXPECT_EQ(asked.flags,
              DWORD(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_ENABLESIZING));
    EXPECT_FALSE(dialog_->FrameShown());
    EXPECT_FALSE(dialog_->statPanel->Visible);
    ExpectRegionSaved(tree_.Program() + "/shot.bmp", frame);
    EXPECT_EQ(FilesIn(tree_.Program()), (std::set<std::string>{"shot.bmp"})) << "nothing else is left";
}

TEST_F(ScreenCapture, AnExistingFileIsAskedForNoChoosesAgainAndYesReplacesIt) {
    tree_.WriteFile("vexa/program/old.bmp", "the user's own");
    Drag(130, 120, 250, 230);
    const RECT frame = dialog_->Frame();
    vxtest::CommonDialogs files;
    // The first name gets its extension added. The second brings its own in capitals and must
    // still be recognised as the existing old.bmp.
    files.Choose(tree_.Program() + "/old").Choose(tree_.Program() + "/OLD.BMP");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDNO).Answer(IDYES);
    vxtest::DoubleClick(Window(), 190, 175);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog_->ModalResult == mrOk; }));
    EXPECT_EQ(files.Asked().size(), 2u);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "文件 " + tree_.Program() + "/old.bmp 已存在，覆盖吗？  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "确认");
    // Masking compares just these bits, so other flags in the box's type do not matter here.
    EXPECT_EQ(boxes.Asked()[0].type & (MB_YESNO | MB_ICONQUESTION | MB_TOPMOST),
              UINT(MB_YESNO | MB_ICONQUESTION | MB_TOPMOST));
    EXPECT_EQ(boxes.Asked()[1].textGbk, "文件 " + tree_.Program() + "/OLD.BMP 已存在，覆盖吗？  ");
    ExpectRegionSaved(tree_.Program() + "/old.bmp", frame);
    // The replaced file keeps its old spelling; no second file named OLD.BMP appears beside it.
    EXPECT_EQ(FilesIn(tree_.Program()), (std::set<std::string>{"old.bmp"}));
}

TEST_F(ScreenCapture, AFrameWithoutAnInsideSavesNothingAndTheDialogStays) {
    // From 130 to 131 the inside is 131 - 130 - 1 = 0 pixels wide, though the frame itself is
    // shown.
    Drag(130, 120, 131, 200);
    ASSERT_TRUE(dialog_->FrameShown());
    vxtest::DoubleClick(Window(), 300, 300);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !dialog_->statPanel->Visible; }));
    vxtest::Drain(Window());
    EXPECT_EQ(dialog_->ModalResult, mrNone);
    EXPECT_TRUE(FilesIn(tree_.Program()).empty());
}

// The frame's window for the command.
using PlainFrame = commandtest::FormFrame;

TEST(ScreenCaptureCommand, ADisplayThatRefusesTheGrabEndsTheCommandWithoutADialog) {
    vxtest::RuntimeTree tree;
    PlainFrame frame;
    TradeArea trade{frame, ProgramStopDialog()};
    Commands commands{frame, trade};
    {
        // The fault lasts for this block only, so the dialog is made while the allocation is
        // refused and later steps work again.
        vxtest::ScopedFault refused(VxFault::Allocation, 1);
        TCaptureDlg dialog(nullptr);
        EXPECT_FALSE(dialog.HasScreen());
    }
    int shown = 0;
    // The responder answers in place of a user when a modal form is shown, so its counter tells
    // whether a dialog came up at all.
    SetModalFormResponder([&](TCustomForm*) {
        ++shown;
        return mrCancel;
    });
    {
        vxtest::ScopedFault refused(VxFault::Allocation, 1);
        commands.CaptureScreen();
    }
    EXPECT_EQ(shown, 0);
    uint8_t heldWhileShown = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        ++shown;
        EXPECT_NE(dynamic_cast<TCaptureDlg*>(form), nullptr);
        // The two flags are read while the dialog is up, because the hold is over once the command
        // returns.
        heldWhileShown = HotKeysBlocked && ModalDialogActive;
        return mrCancel;
    });
    commands.CaptureScreen();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(heldWhileShown, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    // The responder outlives the test unless it is removed, and it refers to local variables.
    SetModalFormResponder(nullptr);
}

// With the conversion library bound (stand-ins of it and of GDI+ in the program folder). Runs only in the child
// process the next test starts.
TEST(ScreenCaptureConverted, DISABLED_FourTypesPngAndJpgThroughATemporaryBitmapAndGifRefused) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    fs::copy_file(VX_AAWRAP_SO, tree.Program() + "/aawrap.so");
    fs::copy_file(VX_GDIPLUS_SO, tree.Program() + "/gdiplus.so");
    tree.WriteFile("vexa/program/aawrap.dll", "");
    // A user's file with the name that adding .bmp to shot.png would give. The conversion's
    // temporary bitmap must not overwrite or delete it.
    tree.WriteFile("vexa/program/shot.png.bmp", "the user's own");
    PatternForm pattern;
    // PNG (the first type), GIF (refused by the library), JPG.
    for (int round = 0; round < 3; ++round) {
        TCaptureDlg dialog(nullptr);
        dialog.Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog.Handle) != 0; }));
        vxtest::MouseDown(dialog.Handle, 130, 120);
        vxtest::MouseMove(dialog.Handle, 250, 230, MK_LBUTTON);
        vxtest::MouseUp(dialog.Handle, 250, 230);
        vxtest::Drain(dialog.Handle);
        vxtest::CommonDialogs files;
        vxtest::MessageBoxes boxes;
        files.Choose(tree.Program() + "/shot");
        if (round == 1) {
            // Types count from 1 in the order of the filter, so 4 is GIF and 2 is JPG. The first
            // round sets nothing and gets PNG.
            VxAnswerFileDialogType(4);
            boxes.Answer(IDOK);
        } else if (round == 2) {
            VxAnswerFileDialogType(2);
        }
        vxtest::DoubleClick(dialog.Handle, 190, 175);
        // The dialog ends with mrOk even in the GIF round, where the library refuses and a message
        // says so.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog.ModalResult == mrOk; }));
        ASSERT_EQ(files.Asked().size(), 1u);
        EXPECT_EQ(files.Asked()[0].filter,
                  "PNG(*.PNG) 推荐选用的格式|*.png|JPG(*.JPG)|*.jpg|位图(*.BMP)|*.bmp|GIF(*.GIF)|*.gif");
        if (round == 1) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Asked()[0].textGbk, "保存图片失败。  ");
            EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        }
    }
    // The first bytes tell the real format, so a bitmap that was merely renamed would fail here.
    EXPECT_EQ(ReadAll(tree.Program() + "/shot.png").substr(0, 4), "\x89PNG");
    EXPECT_EQ(ReadAll(tree.Program() + "/shot.jpg").substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(ReadAll(tree.Program() + "/shot.png.bmp"), "the user's own");
    EXPECT_EQ(FilesIn(tree.Program()),
              (std::set<std::string>{"aawrap.so", "gdiplus.so", "aawrap.dll", "shot.png", "shot.jpg", "shot.png.bmp"}))
        << "no temporary file, and no GIF";
}

TEST(ScreenCaptureConverted, RunsInAProcessThatHasNotLookedForTheLibrary) {
    // The link is resolved to the executable's own path, which lets the child be started from any
    // working directory.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // The filter matches the disabled test alone. If it matched this one too, each child would
    // start another.
    std::string filter = "--gtest_filter=ScreenCaptureConverted.DISABLED_*";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno, so 0 means success. The child
    // gets this process's environment, including the display it has to use.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; a crash by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's test failed: its output is above";
}

}  // namespace
