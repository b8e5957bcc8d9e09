// The main window's status bar on the display server: the frame shown with the built skin over a loaded market,
// grabbed from the screen (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/window_messages.h"
#include "mainframe/page_bar.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/real_records.h"
#include "testing/harness.h"
#include "tests/controls_xvfb/png_grab.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "vcl/screen_grab.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
    int x, y, width, height;
    std::vector<COLORREF> pixels;
    Shot(int sx, int sy, int w, int h) : x(sx), y(sy), width(w), height(h) {}
    bool Grab() { return VclGrabScreen(x, y, width, height, pixels); }
    COLORREF At(int sx, int sy) const { return pixels[static_cast<size_t>(sy - y) * width + (sx - x)]; }
    void Save(const char* name) const { packgrab::SavePng(name, pixels, width, height); }
};

Shot ShotOf(TWinControl* control) {
    POINT at{0, 0};
    ClientToScreen(control->Handle, &at);
    return Shot(at.x, at.y, control->Width, control->Height);
}

constexpr int kStripContracts = 12;

std::vector<vxtest::InstrumentSetup> Contracts() {
    std::vector<vxtest::InstrumentSetup> list = {{"000001", "上证指数", 0}, {"399001", "深证成指", 0}};
    const char* codes[] = {"IF", "IC", "IH", "TF", "T", "AU", "AG", "CU", "AL", "ZN", "RB", "SC"};
    for (int i = 0; i < kStripContracts; ++i)
        list.push_back({std::string(codes[i]) + "2406", std::string(codes[i]) + "主力", 0});
    return list;
}

class PanelsOnScreen : public testing::Test {
  protected:
    PanelsOnScreen() : markets_({vxtest::MarketSetup{}}), user_(markets_.Tree().User()) {
        fs::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(VX_GENERATED_SKINS, fs::path(markets_.Tree().Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        markets_.NameTable("mkt", Contracts());
    }
    ~PanelsOnScreen() override {
        if (frame_) {
            frame_->Shell->SkipCloseConfirm = true;
            frame_->Page = nullptr;
            frame_->StripBlock = nullptr;
            frame_->Close();
            delete frame_;
        }
        SetPageSide(nullptr);
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        ESockWnd::DeleteShared();
        DataCenter::FreeInstance();
        SkinLayout = savedLayout_;
    }
    void SetUp() override {
        ASSERT_TRUE(markets_.Init());
        savedLayout_ = SkinLayout;
        for (int i = 0; i < 2 + kStripContracts; ++i) Price(i, 3000000 + i * 12340, 3000000);
    }
    void Price(int index, int32_t last, int32_t base) {
        QuoteRecord& q = GetMarket(0)->quotes[index];
        q.prevClose = base;
        q.prevSettlement = base;
        q.last = last;
        q.low = base - 50000;
        q.high = base + 80000;
        q.totalVolume = 1234567.0 * (index + 1);
        q.amount = 98765432100.0 * (index + 1);
        q.openInterest = 45678u * uint32_t(index + 1);
        q.time = (14u << 12) | (25u << 6) | uint32_t(index);
    }
    void Make(int layout) {
        SkinLayout = layout;
        SetLoginFormEntry([](HWND, bool) { return 1; });
        SetPageSide(&side_);
        frame_ = new TMFrame(nullptr);
        frame_->Page = &page_;
        paneltest::HideStrip(*frame_);
        frame_->WindowState = wsNormal;
        frame_->SetBounds(0, 0, 1280, 800);
        frame_->Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->Handle) != FALSE; }));
    }

    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    paneltest::FakePage page_;
    paneltest::FakePageSide side_;
    TMFrame* frame_ = nullptr;
    int32_t savedLayout_ = 1;
};

}  // namespace

TEST_F(PanelsOnScreen, StatusBarWithQuoteRowsIndicatorAndClock) {
    auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    rows->Init(nullptr);
    rows->SetRow(0, "沪,1000,000001,2");
    rows->SetRow(1, "深,1000,399001,2");
    rows->SetRow(2, "期,1000,IF2406,0");
    Price(1, 2990000, 3000000);  // below its base: green
    Make(1);
    frame_->Panel5->Tag = 2;
    frame_->StatusBar->Invalidate();
    TWinControl* bar = frame_->StatusBar;
    Shot shot = ShotOf(bar);
    POINT panel2{0, 0};
    ClientToScreen(frame_->Panel2->Handle, &panel2);
    const int middle = panel2.y + frame_->Panel2->Height / 2;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() && shot.At(panel2.x + 227, middle) == frame_->Skin.StatusCol &&
               shot.At(panel2.x + 455, middle) == frame_->Skin.StatusCol;
    })) << "the rows' separators in StatusCol";
    shot.Save("status_bar");
    int red = 0, green = 0, yellow = 0;
    for (COLORREF c : shot.pixels) {
        red += c == frame_->Skin.StatusTextRed;
        green += c == frame_->Skin.StatusTextGreen;
        yellow += c == frame_->Skin.StatusTextYellow;
    }
    EXPECT_GT(red, 0) << "the rising rows and the indicator's red letter";
    EXPECT_GT(green, 0) << "the falling row";
    EXPECT_GT(yellow, 0) << "the third figures";
}
