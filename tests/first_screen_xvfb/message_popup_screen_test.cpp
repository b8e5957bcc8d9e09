// The server's instant messages end to end: each new message brings its pop-up up at the main window's bottom right
// corner over the main window, the first after the login and every later one, also after the user's work has
// brought the main window up (a window of its own closed, giving it the keyboard back).
#ifdef VX_FIRST_SCREEN_TESTS

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "screen_session.h"
#include "tools/quotesim/info_downloads.h"

namespace {

using namespace screen;

constexpr int kPopupWidth = 393, kPopupHeight = 283;
// 帮助's 快捷键(&K) in the menu bar and its drop-down; the help window's 确定 from its bottom right corner.
constexpr int kHelpX = 428, kMenuBorder = 3, kMenuItem = 23, kKeyHelpItem = 1;
constexpr int kHelpOkFromRight = 45, kHelpOkFromBottom = 20;

class MessagePopupScreen : public ScreenSession {
  protected:
    // Three messages at the start; each second the test lets pass, one more.
    void ChangeFeed(quotesim::FeedOptions& feed) override { feed.messages = schedule_; }

    void SetUp() override {
        ScreenSession::SetUp();
        if (HasFatalFailure()) return;
        quotesim::ServeMessages(sim_, schedule_);
        // The session switches the server's messages off; this test is about them.
        const std::string settings = tree_.Cfg() + "/Setting.ini";
        std::ifstream in(settings, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("EnableWebMsg=0");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 14, "EnableWebMsg=1");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    }

    // The pop-up's artwork shows on the screen where the window is: its top strip (no page is drawn over it)
    // matches the picture in most of a row of sample points.
    bool PopupShown(const Window& popup, const std::string& name, Grab& g) {
        const std::string art = tree_.Program() + "/images/qqmsg.bmp";
        return GrabUntil(
            name, g,
            [&](const Grab& s) {
                int same = 0, samples = 0;
                for (int x = 20; x < 360; x += 17)
                    for (int y : {4, 12}) {
                        uint32_t colour = 0;
                        if (!BitmapPixel(art, x, y, colour)) return false;
                        ++samples;
                        same += s.At(popup.x + x, popup.y + y) == colour;
                    }
                return same * 10 >= samples * 9;
            },
            20);
    }

    std::atomic<uint64_t> elapsed_{0};
    std::shared_ptr<quotesim::MessageSchedule> schedule_ =
        std::make_shared<quotesim::MessageSchedule>(1, [this] { return elapsed_.load(); });
};

TEST_F(MessagePopupScreen, EveryNewMessageBringsItsPopupOverTheMainWindow) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    Window first;
    ASSERT_TRUE(WaitForPopup(frame, kPopupWidth, kPopupHeight, first, 60, kPopupWidth, kPopupHeight))
        << "no pop-up for the messages held at the login";
    Grab g;
    ASSERT_TRUE(PopupShown(first, "popup_first", g)) << "the first pop-up is not over the main window";

    // The user's work: 帮助 > 快捷键(&K) and its 确定, which gives the main window the keyboard back.
    std::vector<std::string> shown;
    for (const Window& w : VisibleWindows(program_)) shown.push_back(w.id);
    Window help, keys;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    const int itemY = help.y + kMenuBorder + kKeyHelpItem * kMenuItem + kMenuItem / 2;
    MoveTo(help.x + 40, itemY);
    Click(help.x + 40, itemY);
    shown.push_back(help.id);
    ASSERT_TRUE(WaitForOther(shown, 200, 200, keys)) << "no 快捷键说明 window";
    GrabScreen("popup_key_help");
    Click(keys.x + keys.width - kHelpOkFromRight, keys.y + keys.height - kHelpOkFromBottom);
    ASSERT_TRUE(WindowGone(keys.id));
    EXPECT_TRUE(PopupShown(first, "popup_after_work", g)) << "the main window brought up covers the pop-up";

    // A new message: a new pop-up in the same place, over the main window.
    elapsed_ = 1000;
    Window second;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (second.id.empty() && std::chrono::steady_clock::now() < until) {
        for (const Window& w : VisibleWindows(program_))
            if (w.id != first.id && w.width == kPopupWidth && w.height == kPopupHeight) second = w;
        if (second.id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(second.id.empty()) << "no pop-up for message 4";
    EXPECT_TRUE(PopupShown(second, "popup_second", g)) << "the second pop-up opened under the main window";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
