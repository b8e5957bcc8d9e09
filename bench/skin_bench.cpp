// The skin's painting: the menu bar's background recomposed for a new width and its ordinary repaint, a skinned
// popup menu of 30 items from TrackPopupMenu to its first paint, and the status bar's background at full-HD width.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application_main.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/skin_menu.h"
#include "mainframe/main_skin.h"
#include "paint_fixtures.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "win32/vxgui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBarWidth = 1920, kBarHeight = 42;

// A skin image: rows shading from top to bottom, as the shipped bar images do.
HBITMAP ShadedBitmap(int w, int h, COLORREF top, COLORREF bottom) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    for (int y = 0; y < h; ++y) {
        auto mix = [&](int shift) {
            int a = (top >> shift) & 0xFF, z = (bottom >> shift) & 0xFF;
            return static_cast<COLORREF>(a + (z - a) * y / std::max(1, h - 1)) << shift;
        };
        RECT r{0, y, w, y + 1};
        HBRUSH brush = CreateSolidBrush(mix(0) | mix(8) | mix(16));
        FillRect(mem, &r, brush);
        DeleteObject(brush);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return b;
}

// The main window's menu bar with the sixteen top-level menus of the terminal and a caption, skinned like 1\1.
struct SkinnedBar {
    TMainMenu* menu = new TMainMenu(nullptr);
    EMenuBar bar{menu};
    std::vector<HBITMAP> images;
    SkinnedBar() {
        for (const char* caption :
             {"系统(&S)", "页面(&Y)", "分析(&A)", "特色功能", "新闻(&N)", "板块(&B)", "财经网站", "期货公司", "交易所",
              "行业资讯", "研究报告", "在线社区", "交易(&T)", "工具(&O)", "帮助(&H)"}) {
            auto* top = new TMenuItem(menu);
            top->Caption = caption;
            menu->GetItems()->Add(top);
        }
        bar.leftImage = Keep(ShadedBitmap(52, kBarHeight, RGB(30, 66, 116), RGB(9, 27, 56)));
        bar.rightImage = Keep(ShadedBitmap(252, kBarHeight, RGB(24, 78, 134), RGB(7, 33, 68)));
        bar.minImage = Keep(ShadedBitmap(28, kBarHeight, RGB(40, 90, 150), RGB(7, 33, 68)));
        bar.maxImage = Keep(ShadedBitmap(28, kBarHeight, RGB(40, 90, 150), RGB(7, 33, 68)));
        bar.restoreImage = Keep(ShadedBitmap(28, kBarHeight, RGB(40, 90, 150), RGB(7, 33, 68)));
        bar.closeImage = Keep(ShadedBitmap(28, kBarHeight, RGB(196, 54, 48), RGB(7, 33, 68)));
        bar.menuTextColour = RGB(226, 234, 246);
        bar.highlightTextColour = RGB(255, 204, 64);
        bar.captionTextColour = RGB(255, 214, 110);
        bar.captionFontHeight = 16;
        bar.LayoutItems();
        bar.Resize(kBarWidth, kBarHeight);
        bar.SetCaption("衡舟期货交易终端");
    }
    ~SkinnedBar() {
        delete menu;
        for (HBITMAP b : images) DeleteObject(b);
    }
    HBITMAP Keep(HBITMAP b) {
        images.push_back(b);
        return b;
    }
};

// The gradient between the bar's two images, composed for a new width into the cache that already holds it.
void BM_MenuBarBackgroundRecompose(benchmark::State& state) {
    SkinnedBar f;
    bench::MemDc m(kBarWidth, kBarHeight);
    f.bar.Paint(m.dc, kBarWidth, kBarHeight);
    for (auto _ : state) f.bar.ComposeBackground(m.dc, kBarWidth, kBarHeight);
}
BENCHMARK(BM_MenuBarBackgroundRecompose)->Unit(benchmark::kMillisecond);

// An ordinary repaint: the cached background, the window buttons, fifteen items and the caption.
void BM_MenuBarRepaint(benchmark::State& state) {
    SkinnedBar f;
    bench::MemDc m(kBarWidth, kBarHeight);
    f.bar.Paint(m.dc, kBarWidth, kBarHeight);
    int composed = f.bar.BackgroundCompositions();
    for (auto _ : state) f.bar.Paint(m.dc, kBarWidth, kBarHeight);
    if (f.bar.BackgroundCompositions() != composed) state.SkipWithError("the background was recomposed");
}
BENCHMARK(BM_MenuBarRepaint)->Unit(benchmark::kMicrosecond);

// A drop-down of 30 items in the skin, from TrackPopupMenu until its frame and items are painted; it is then
// cancelled, so the time includes closing it.
void BM_SkinnedPopupFirstPaint(benchmark::State& state) {
    CSkinMenu::InstallHook();
    EWnd owner;
    owner.Create(0, WS_POPUP, 0, 0, 200, 100, nullptr);
    HMENU popup = CreatePopupMenu();
    for (int i = 0; i < 30; ++i) {
        std::string text = "合约 IF240" + std::to_string(i % 10) + " 买入开仓(&" + std::to_string(i % 10) + ")\tCtrl+" +
                           std::to_string(i % 10);
        AppendMenuA(popup, (i % 7 == 3 ? MF_CHECKED : 0) | MF_STRING, static_cast<UINT_PTR>(i + 1), text.c_str());
        if (i % 10 == 9) AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    }
    int painted = 0;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        UpdateWindow(r.menuWindow);
        ++painted;
        command = 0;
        return true;
    });
    for (auto _ : state) TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner.hwnd, nullptr);
    VxSetPopupMenuChooser(nullptr);
    VxSetMenuSkin(nullptr);
    DestroyMenu(popup);
    if (painted != static_cast<int>(state.iterations())) state.SkipWithError("a menu was not shown");
}
BENCHMARK(BM_SkinnedPopupFirstPaint)->Unit(benchmark::kMillisecond);

// A 24-bit bitmap file shading from top to bottom.
void WriteBmp(const fs::path& file, int w, int h, COLORREF top, COLORREF bottom) {
    int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> out(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int row = h - 1 - y;  // bottom-up
            uint8_t* p = &out[54 + static_cast<size_t>(y) * stride + x * 3];
            for (int c = 0; c < 3; ++c) {
                int a = (top >> (8 * (2 - c))) & 0xFF, z = (bottom >> (8 * (2 - c))) & 0xFF;
                p[c] = static_cast<uint8_t>(a + (z - a) * row / std::max(1, h - 1));
            }
        }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

// The status bar alone: no page window, no view tools.
class NoPage : public MainSkinSide {
  public:
    bool PageWindowExists() override { return false; }
    void SetPageBorders(COLORREF, COLORREF, COLORREF) override {}
    void InvalidatePageWindow() override {}
    ViewKind ActiveViewKind() override { return ViewKind::Blank; }
    void ShowViewTools(bool, int) override {}
};

// The status bar's background for a full-HD width: both end images read from the skin folder, the gradient
// between them composed, Panel2 sized.
void BM_StatusBackground(benchmark::State& state) {
    fs::path previous = fs::current_path();
    fs::path root = fs::temp_directory_path() / ("vx_skin_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "skin" / "1" / "1");
    WriteBmp(root / "skin/1/1/leftbottom.bmp", 120, 22, RGB(30, 60, 102), RGB(12, 28, 54));
    WriteBmp(root / "skin/1/1/rightbottom.bmp", 160, 22, RGB(30, 70, 120), RGB(12, 28, 54));
    fs::current_path(root);
    SkinLayout = SkinNumber = 1;
    TForm* form = bench::DialogForm(kBarWidth + 2, 200);
    TPanel* status = new TPanel(form);
    status->Parent = form;
    status->SetBounds(0, 170, kBarWidth, 22);
    MainSkinParts parts;
    parts.StatusBar = status;
    parts.Panel2 = new TOwnerDrawPanel(form);
    parts.Panel2->Parent = status;
    NoPage side;
    MainSkin skin(side);
    int width = kBarWidth;
    for (auto _ : state) {
        width = width == kBarWidth ? kBarWidth - 1 : kBarWidth;  // a new width each time: rebuilt
        status->Width = width;
        skin.StatusBarResize(parts);
    }
    if (skin.StatusBackgroundBuilds() < static_cast<int>(state.iterations())) state.SkipWithError("not rebuilt");
    delete form;
    fs::current_path(previous);
    fs::remove_all(root);
}
BENCHMARK(BM_StatusBackground)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
