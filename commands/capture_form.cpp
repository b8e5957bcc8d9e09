// The screen capture dialog: the frozen screen, the rubber band and the frame drawn in NOT-XOR over it, the edges
// dragged, and the framed region saved as a bitmap or, through the picture conversion library, a PNG, JPG or GIF.
#include "commands/capture_form.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "controls/antialiased.h"
#include "vcl/button.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/commdlg.h"
#include "win32/fileapi.h"
#include "win32/win32.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Pixels to either side of a frame line that still count as on it: with startY_ at 100, y from 96
// to 104 picks the top edge.
constexpr int kHitBand = 4;

// The order of rows matters: SaveRegion builds the dialog's filter list from them and turns the
// chosen filter number back into a row.
struct FileType {
    const char* text;
    const char* pattern;
    const char* extension;
};
const FileType kConvertedTypes[] = {{"PNG(*.PNG) 推荐选用的格式", "*.png", ".png"},
                                    {"JPG(*.JPG)", "*.jpg", ".jpg"},
                                    {"位图(*.BMP)", "*.bmp", ".bmp"},
                                    {"GIF(*.GIF)", "*.gif", ".gif"}};
// Offered while the conversion library is not bound, since a bitmap is the one type SaveRegion
// writes without ConvertBitmapFile.
const FileType kBitmapOnly[] = {{"位图(*.BMP)", "*.bmp", ".bmp"}};

// The casts keep bytes above 127, as in Chinese file names, from reaching tolower as negative
// values, which it does not allow.
bool EndsWithNoCase(const std::string& text, const char* ending) {
    const size_t n = strlen(ending);
    // Keeps the unsigned subtraction below from wrapping when the text is shorter than the ending.
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            tolower(static_cast<unsigned char>(ending[i])))
            return false;
    return true;
}

// A folder of that name counts too, and a query that fails for whatever reason reads as absent.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder part of a path, with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new file of a name no other file has, in the folder, ending in the extension, holding the bytes (none: empty).
// The user's own files beside the target are never taken for it.
bool CreateUniqueFile(const std::string& folder, const char* extension, const std::vector<uint8_t>& bytes,
                      std::string& path) {
    // Counts on for the life of the process, so the two files of one save get different names; the
    // process id separates programs running at once.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        snprintf(name, sizeof name, ".vxshot-%lu-%u%s", static_cast<unsigned long>(GetCurrentProcessId()), ++serial,
                 extension);
        path = folder + name;
        // CREATE_NEW tests and creates in one step, so no other program can take the name in
        // between. A taken name leads to the next serial, while other errors end the search.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        DWORD written = 0;
        // With no bytes the file stays empty and just holds its name for the converter; a short
        // write counts as a failure.
        const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                          written == bytes.size());
        // Closed before the delete, which would fail on a handle opened without delete sharing.
        CloseHandle(file);
        if (!ok) DeleteFileA(path.c_str());
        return ok;
    }
    return false;
}

// Lowest byte first: 54 in four bytes becomes 54, 0, 0, 0. The vector must already reach at +
// bytes, as nothing here grows it.
void PutLE(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Leaves the pen at (x1, y1), from where the LineTo calls in FormMouseUp carry on.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

std::vector<uint8_t> BitmapFileOfRegion(HBITMAP bitmap, int left, int top, int width, int height) {
    if (!bitmap || width < 1 || height < 1) return {};
    // The region is stored at 24 bits whatever the display's depth, so a file never needs a colour table.
    constexpr uint32_t kDepth = 24;
    // Rounds the row up to whole 32-bit words: 5 pixels are 120 bits, (120 + 31) / 32 gives 4
    // words, so 16 bytes with one of padding.
    const uint32_t rowSize = (uint32_t(width) * kDepth + 31) / 32 * 4;
    const uint32_t imageSize = uint32_t(height) * rowSize;
    std::vector<uint8_t> file;
    try {
        // Reserved before any GDI object exists, so the early return has nothing to free. The zero
        // fill also supplies the header fields not written below.
        file.assign(size_t(imageSize) + 54, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP region = CreateCompatibleBitmap(source, width, height);
    bool ok = source && target && region;
    if (ok) {
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldTarget = SelectObject(target, region);
        ok = BitBlt(target, 0, 0, width, height, source, left, top, SRCCOPY) != 0;
        // Both bitmaps leave their contexts here because GetDIBits requires a bitmap that is not
        // selected into one.
        SelectObject(target, oldTarget);
        SelectObject(source, oldSource);
    }
    if (ok) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // positive: rows bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = kDepth;
        info.bmiHeader.biCompression = BI_RGB;
        // The call returns the number of rows it copied, so anything short of the full height is a
        // failure.
        ok = GetDIBits(target, region, 0, UINT(height), file.data() + 54, &info, DIB_RGB_COLORS) == height;
    }
    if (region) DeleteObject(region);
    if (target) DeleteDC(target);
    if (source) DeleteDC(source);
    if (!ok) return {};
    // Fields go in by byte offset, which avoids struct padding. A region of 5 by 2 has 32 bytes of
    // rows, so the size field holds 86 and the rows start at 54.
    file[0] = 'B';
    file[1] = 'M';
    PutLE(file, 2, imageSize + 54, 4);
    PutLE(file, 10, 54, 4);
    PutLE(file, 14, 40, 4);
    PutLE(file, 18, uint32_t(width), 4);
    PutLE(file, 22, uint32_t(height), 4);
    PutLE(file, 26, 1, 2);
    PutLE(file, 28, kDepth, 2);
    return file;
}

TCaptureDlg::TCaptureDlg(TComponent* owner) : TForm(owner) {
    Name = "CaptureDlg";
    // Without a border the client area begins at the form's corner, so mouse positions are also
    // pixel positions in screen_.
    BorderStyle = bsNone;
    BorderIcons = 0;
    Font->Name = "宋体";
    Font->Height = -12;
    // clang-format off
    BuildComponents(this, {
        ComponentRow{btnOK, "btnOK", 0, 0, 75, 25, "OK"}.Hidden().Click([this](TObject* s) { btnOKClick(s); }),
        ComponentRow{btnCancel, "btnCancel", 0, 0, 75, 25, "Cancel"}.Hidden().Click([this](TObject* s) {
            btnCancelClick(s);
        }),
        {statPanel, "statPanel", 0, 0, 247, 99},
        {Label1, "Label1", 6, 6, 235, 14, "按下鼠标左键并移动，可选择截图范围。", "statPanel"},
        {Label4, "Label4", 6, 24, 235, 50,
         "截图框出现后，拖动边框可调整其大小。双击鼠标左键保存图片，按下 “ESC”键或鼠标右键放弃。", "statPanel"},
        {Label3, "Label3", 6, 80, -1, -1, "当前鼠标位置：X=", "statPanel"},
        {pX, "pX", 108, 80, 40, 14, "0", "statPanel"},
        {Label5, "Label5", 156, 80, -1, -1, "Y=", "statPanel"},
        {pY, "pY", 172, 80, 40, 14, "0", "statPanel"},
    });
    // clang-format on
    statPanel->BevelOuter = bvNone;
    statPanel->Color = clHighlight;
    statPanel->Font->Color = clWhite;
    Label4->WordWrap = true;
    Label1->WordWrap = true;
    for (TLabel* label : {Label1, Label4, Label3, pX, Label5, pY}) {
        label->Transparent = true;
        label->Font->Color = clWhite;
    }
    // The form sees keys before the focused control does, so Escape reaches FormKeyDown wherever
    // the focus is.
    KeyPreview = true;
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        FormMouseDown(s, b, shift, x, y);
    };
    OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { FormMouseMove(s, shift, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) { FormMouseUp(s, b, shift, x, y); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    // Comes last because FormCreate, hung on OnCreate above, needs statPanel to exist.
    DoCreate();
}

TCaptureDlg::~TCaptureDlg() {
    if (screen_) DeleteObject(screen_);
}

// Sets screen_ only when every step succeeds; otherwise it stays null, and HasScreen reports that.
void TCaptureDlg::CaptureScreen() {
    HDC display = GetDC(nullptr);
    if (!display) return;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HBITMAP copy = width > 0 && height > 0 ? CreateCompatibleBitmap(display, width, height) : nullptr;
    HDC memory = copy ? CreateCompatibleDC(display) : nullptr;
    bool ok = false;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, copy);
        ok = BitBlt(memory, 0, 0, width, height, display, 0, 0, SRCCOPY) != 0;
        // Selected out before the context goes, because FormPaint and BitmapFileOfRegion later
        // select the same bitmap into contexts of their own.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, display);
    if (ok) {
        // The form owns the bitmap from here on and frees it in the destructor.
        screen_ = copy;
    } else if (copy) {
        DeleteObject(copy);
    }
}

void TCaptureDlg::FormCreate(TObject*) {
    // Copied before the form is stretched over the screen, with the same metrics as the bounds
    // below, so the picture is painted back pixel for pixel.
    CaptureScreen();
    SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    Cursor = crCross;
    statPanel->SetBounds(0, 0, statPanel->Width, statPanel->Height);
    panelCorner_ = 0;
}

void TCaptureDlg::WndProc(TMessage& message) {
    // The frozen screen covers every pixel; an erase first would flash.
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return;
    }
    TForm::WndProc(message);
}

void TCaptureDlg::FormPaint(TObject*) {
    HDC dc = Canvas->Handle;
    if (screen_) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, screen_);
        BitBlt(dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // The copy above wiped the lines, so they are drawn once again; the next erasing stroke in
    // FormMouseMove relies on their being there.
    if (leftDown_ || frameShown_) DrawRubberBand(dc);
}

// A black pen under NOT-XOR inverts each pixel it touches, so a second call with the same corners
// restores the picture. Calls must therefore come in pairs around a change of corner.
void TCaptureDlg::DrawRubberBand(HDC dc) {
    // Once the frame is fixed its lines lie between the two corners, where the band left them.
    const int x = frameShown_ ? endX_ : movingX_, y = frameShown_ ? endY_ : movingY_;
    const int mode = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, startX_, startY_, nullptr);
    LineTo(dc, x, startY_);
    LineTo(dc, x, y);
    MoveToEx(dc, startX_, startY_, nullptr);
    LineTo(dc, startX_, y);
    // LineTo leaves out its end pixel; for a corner to the right of the start, x + 1 takes in the
    // pixel at (x, y) that the first path skipped.
    LineTo(dc, x + 1, y);
    SelectObject(dc, pen);
    SetROP2(dc, mode);
}

void TCaptureDlg::FormKeyDown(TObject*, WORD& key, TShiftState) {
    if (key == VK_ESCAPE) ModalResult = mrCancel;
}

void TCaptureDlg::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbRight) {
        ModalResult = mrCancel;
        return;
    }
    if (button != mbLeft) return;
    leftDown_ = true;
    // With a frame in place the press starts an edge drag, and the edge is the one HitTestFrame
    // last noted, so the corners stay as they are.
    if (frameShown_) return;
    // Both corners start at the press, so the first move does not try to erase the band of an
    // earlier one.
    startX_ = movingX_ = x;
    startY_ = movingY_ = y;
}

void TCaptureDlg::FormMouseMove(TObject*, TShiftState shift, int x, int y) {
    const int w = Width, h = Height;
    // The panel leaves for the opposite corner when the mouse enters its own quarter: at 1920 by
    // 1080 it goes to the lower right for x below 960 and y below 540. In the other two quarters
    // it stays put, and panelCorner_ stops repeated moves.
    if (x < w / 2 && y < h / 2 && panelCorner_ == 0) {
        statPanel->SetBounds(w - statPanel->Width, h - statPanel->Height, statPanel->Width, statPanel->Height);
        panelCorner_ = 1;
    } else if (x > w / 2 && y > h / 2 && panelCorner_ == 1) {
        statPanel->SetBounds(0, 0, statPanel->Width, statPanel->Height);
        panelCorner_ = 0;
    }
    pX->Caption = std::to_string(x).c_str();
    pY->Caption = std::to_string(y).c_str();
    if (frameShown_) HitTestFrame(x, y);
    // The button must be held now and must also have been pressed on this form; a press begun
    // elsewhere draws nothing.
    if (!(shift & ssLeft) || !leftDown_) return;
    HDC dc = GetDC(Handle);
    if (!frameShown_) {
        // Erases the band at the old corner, so it has to run before movingX_ and movingY_ change.
        DrawRubberBand(dc);
        movingX_ = x;
        movingY_ = y;
        DrawRubberBand(dc);
        ReleaseDC(Handle, dc);
        return;
    }
    NormalizeFrame();
    // The three sides that touch the dragged edge, once where they are (erasing them) and once with the edge at the
    // mouse.
    auto sides = [&](int sx, int sy, int ex, int ey) {
        POINT p[4];
        // Edges are numbered as in HitTestFrame: 0 top, 1 bottom, 2 left, 3 right. Each path
        // starts and ends on the side opposite the dragged one, which does not move and so is not
        // redrawn.
        switch (draggedEdge_) {
            case 0:
                p[0] = {sx, ey}, p[1] = {sx, sy}, p[2] = {ex, sy}, p[3] = {ex, ey};
                break;
            case 1:
                p[0] = {sx, sy}, p[1] = {sx, ey}, p[2] = {ex, ey}, p[3] = {ex, sy};
                break;
            case 2:
                p[0] = {ex, sy}, p[1] = {sx, sy}, p[2] = {sx, ey}, p[3] = {ex, ey};
                break;
            default:
                p[0] = {sx, sy}, p[1] = {ex, sy}, p[2] = {ex, ey}, p[3] = {sx, ey};
                break;
        }
        Polyline(dc, p, 4);
    };
    const int mode = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Only the dragged coordinate may change between the two calls, or the first would not erase
    // what is on the screen. With the top at 100 and the mouse at y 80, the sides from 100 are
    // erased and redrawn from 80.
    sides(startX_, startY_, endX_, endY_);
    switch (draggedEdge_) {
        case 0:
            startY_ = y;
            break;
        case 1:
            endY_ = y;
            break;
        case 2:
            startX_ = x;
            break;
        default:
            endX_ = x;
            break;
    }
    sides(startX_, startY_, endX_, endY_);
    SelectObject(dc, pen);
    SetROP2(dc, mode);
    ReleaseDC(Handle, dc);
}

// Needs start above and left of end, since otherwise the range tests fail. Near a corner the order
// of tests decides: with the upper left corner at (100, 100), the point (102, 102) picks the top
// edge and (98, 102) the left.
void TCaptureDlg::HitTestFrame(int x, int y) {
    const bool acrossFrame = startX_ < x && x < endX_, downFrame = startY_ < y && y < endY_;
    if (acrossFrame && startY_ - kHitBand <= y && y <= startY_ + kHitBand) {
        draggedEdge_ = 0;
        Cursor = crSizeNS;
    } else if (acrossFrame && endY_ - kHitBand <= y && y <= endY_ + kHitBand) {
        draggedEdge_ = 1;
        Cursor = crSizeNS;
    } else if (startX_ - kHitBand <= x && x <= startX_ + kHitBand && downFrame) {
        draggedEdge_ = 2;
        Cursor = crSizeWE;
    } else if (endX_ - kHitBand <= x && x <= endX_ + kHitBand && downFrame) {
        draggedEdge_ = 3;
        Cursor = crSizeWE;
    } else {
        // draggedEdge_ keeps its value here, so a quick drag that outruns the band goes on moving
        // the same edge.
        Cursor = acrossFrame && downFrame ? crSizeAll : crCross;
    }
}

// Each axis is swapped on its own: a drag from (300, 200) to (100, 250) becomes the frame (100,
// 200) to (300, 250).
void TCaptureDlg::NormalizeFrame() {
    if (startX_ > endX_) std::swap(startX_, endX_);
    if (startY_ > endY_) std::swap(startY_, endY_);
}

void TCaptureDlg::FormMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
    Cursor = crCross;
    if (button != mbLeft) return;
    const bool wasDown = leftDown_;
    leftDown_ = false;
    // A release without a press on this form, or one at the start corner such as a plain click,
    // makes no frame.
    if (!wasDown || (x == startX_ && y == startY_)) return;
    HDC dc = GetDC(Handle);
    const int mode = SetROP2(dc, R2_NOTXORPEN);
    // NOT-XOR with white returns the pixel it finds, so the black lines left by the last move stay
    // visible as the frame.
    HPEN dashed = CreatePen(PS_DASH, 2, RGB(255, 255, 255));
    HGDIOBJ pen = SelectObject(dc, dashed);
    if (!frameShown_) {
        endX_ = x;
        endY_ = y;
        Line(dc, startX_, startY_, movingX_, startY_);
        LineTo(dc, movingX_, movingY_);
        Line(dc, startX_, startY_, startX_, movingY_);
        LineTo(dc, movingX_, movingY_);
        // From here DrawRubberBand reads the end corner instead of the moving one, and mouse moves
        // start hit-testing the edges.
        frameShown_ = 1;
        NormalizeFrame();
    } else if (draggedEdge_ == 0) {
        Line(dc, startX_, endY_, startX_, y);
        LineTo(dc, endX_, y);
        LineTo(dc, endX_, endY_);
    } else {
        Line(dc, startX_, startY_, endX_, startY_);
        LineTo(dc, endX_, endY_);
        LineTo(dc, startX_, endY_);
        LineTo(dc, startX_, startY_);
    }
    SelectObject(dc, pen);
    // Deleted only after the old pen is back, since GDI does not delete a pen still selected.
    DeleteObject(dashed);
    SetROP2(dc, mode);
    ReleaseDC(Handle, dc);
}

void TCaptureDlg::FormDblClick(TObject*) {
    if (statPanel->Visible) {
        statPanel->Visible = false;
        Update();
    }
    if (!frameShown_) return;
    // A frame whose last drag crossed an edge over its opposite one is set right before it is read.
    NormalizeFrame();
    // The frame's own lines are left out: a frame from (100, 100) to (300, 200) gives left and top
    // 101, width 199 and height 99.
    const int left = startX_ + 1, top = startY_ + 1, width = endX_ - left, height = endY_ - top;
    if (width < 1 || height < 1) return;
    const std::vector<uint8_t> file = BitmapFileOfRegion(screen_, left, top, width, height);
    if (file.empty()) {
        MessageBoxA(Handle, "内存不足，无法保存图片。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    // A cancelled file dialog leaves the form open with its frame, so the user can adjust it and
    // try again.
    if (!SaveRegion(file)) return;
    frameShown_ = 0;
    ModalResult = mrOk;
}

bool TCaptureDlg::SaveRegion(const std::vector<uint8_t>& file) {
    BindAntialiasing();
    const bool converting = IsAntialiasingBound();
    const FileType* types = converting ? kConvertedTypes : kBitmapOnly;
    const size_t typeCount = converting ? std::size(kConvertedTypes) : std::size(kBitmapOnly);
    // The dialog expects pairs of text and pattern, each ended by a zero, and one more zero after
    // the last. The zeros are appended as characters because a C string would stop at them.
    std::string filter;
    for (size_t i = 0; i < typeCount; ++i) {
        filter += types[i].text;
        filter += '\0';
        filter += types[i].pattern;
        filter += '\0';
    }
    filter += '\0';
    // Lives outside the loop, so refusing to overwrite reopens the dialog with the name already
    // entered.
    char name[260] = {};
    std::string target;
    const FileType* chosen = nullptr;
    for (;;) {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = Handle;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrInitialDir = ".\\";
        ofn.lpstrTitle = "保存图片";
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_ENABLESIZING;
        if (!GetSaveFileNameA(&ofn)) return false;
        // Filter numbers start at 1; a value outside the list falls back to the first type.
        chosen = &types[ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= typeCount ? ofn.nFilterIndex - 1 : 0];
        target = name;
        // The chosen type decides the ending: with PNG chosen, a.PNG stays as it is and a.jpg
        // becomes a.jpg.png.
        if (!EndsWithNoCase(target, chosen->extension)) target += chosen->extension;
        // Asked here and not by the dialog, because the name may only now have got its extension:
        // shot has to be checked as shot.png.
        if (!Exists(target)) break;
        char question[400];
        snprintf(question, sizeof question, "文件 %s 已存在，覆盖吗？  ", target.c_str());
        if (MessageBoxA(Handle, question, "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) break;
    }
    // Returns true because false is kept for a cancelled dialog; the user has been told, and
    // FormDblClick then closes the form.
    auto cannotWrite = [this] {
        MessageBoxA(Handle, "无法写入文件，保存图片失败。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return true;
    };
    // A file replaced is written aside and renamed over the old one, so a failure never costs the user's file.
    if (strcmp(chosen->extension, ".bmp") == 0)
        return VxReplaceFileWhole(target.c_str(), file.data(), file.size()) ? true : cannotWrite();
    // Both helper files go beside the target so that the final move is a rename within one volume;
    // without the copy flag MoveFileExA fails across volumes.
    const std::string folder = FolderOf(target);
    std::string bitmap, converted;
    if (!CreateUniqueFile(folder, ".bmp", file, bitmap)) return cannotWrite();
    // Each step needs the one before: the empty file holds a free name, the converter fills it,
    // and only a finished picture takes the target's place.
    const bool saved = CreateUniqueFile(folder, chosen->extension, {}, converted) &&
                       ConvertBitmapFile(bitmap.c_str(), converted.c_str()) &&
                       MoveFileExA(converted.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!saved) {
        if (!converted.empty()) DeleteFileA(converted.c_str());
        MessageBoxA(Handle, "保存图片失败。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
    // The intermediate bitmap goes whether or not the conversion worked.
    DeleteFileA(bitmap.c_str());
    return true;
}

void TCaptureDlg::btnOKClick(TObject*) {
    ModalResult = mrOk;
}

void TCaptureDlg::btnCancelClick(TObject*) {
    ModalResult = mrCancel;
}
