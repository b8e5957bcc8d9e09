// The HTML view as the report, message and news windows use it: local pages with their images and style sheets in
// the charset they declare, and web pages from an nginx started on loopback: posts, redirects, the size and time
// limits, the cache flags, links offered to OnBeforeNavigate2, and the history.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "tests/shared/bmp_file.h"
#include "tests/shared/proxy_peers.h"
#include "vcl/form.h"
#include "vcl/webbrowser.h"

namespace {

namespace fs = std::filesystem;

// Widens byte by byte, which is right for ASCII only; the addresses and header lines passed here
// keep to that.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Gives the bytes of a u8 literal as a plain string, so that a page can hold UTF-8 while the
// ordinary literals of this source are GBK.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Creates missing folders first and replaces former content. Binary mode keeps the bytes as given,
// and the temporary stream closes at the end of the statement, so the file is complete before a
// page is loaded.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

using testbmp::SolidBmp;

// Counts exact matches only; blended edge pixels of text don't count.
int CountPixels(const vxtest::WindowImage& image, COLORREF color) {
    int n = 0;
    for (COLORREF c : image.pixels) n += c == color;
    return n;
}

// A borderless form filled by one browser, with a record of each finished page and each navigation
// offered. The handlers capture this object's address, so it must not be copied or moved while the
// browser lives.
struct Browser {
    TForm* form = new TForm(nullptr);
    TCppWebBrowser* browser = new TCppWebBrowser(form);
    std::vector<std::u16string> completed;
    std::vector<TWebNavigation> offered;
    bool cancel = false;

    Browser() {
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 500, 400);
        browser->SetBounds(0, 0, 500, 400);
        browser->Parent = form;
        browser->OnDocumentComplete = [this](TObject*, const std::u16string& url) { completed.push_back(url); };
        // The navigation is recorded whether or not it is then cancelled, so a test can look at a
        // link that was refused.
        browser->OnBeforeNavigate2 = [this](TObject*, const TWebNavigation& nav, bool& c) {
            offered.push_back(nav);
            c = cancel;
        };
        form->Show();
    }
    ~Browser() {
        // The limit is set by a free function, not on this browser, and would outlast the test.
        // Resetting it here also covers a test that an ASSERT leaves early.
        VxSetBrowserTimeLimit(0);
        delete form;
    }
    // Navigates and waits for the page (or its error page) to be complete.
    bool Go(const std::string& url, int flags = 0, const std::string* post = nullptr, const char* headers = nullptr) {
        // The count is taken before navigating, so a page that completes inside the call is
        // noticed too. An error page also completes: a true result means that loading ended, not
        // that it succeeded, and callers check the text.
        size_t before = completed.size();
        // Both strings are named locals so that the pointers from c_str() stay valid through the
        // call.
        std::u16string address = Wide(url), head = headers ? Wide(headers) : std::u16string();
        browser->Navigate2(address.c_str(), flags, nullptr, post, headers ? head.c_str() : nullptr);
        return vxtest::PumpUntil([&] { return completed.size() > before; }, 60000);
    }
    // Converts the wide document text to the ANSI charset, which lets the tests compare it with
    // their plain GBK literals.
    std::string Text() const { return AnsiString(browser->Document).c_str(); }
};

const std::string kCannotShow = "页面无法显示";

TEST(WebBrowserLocal, APageShowsInItsDeclaredCharsetWithItsImageAndStyleSheet) {
    vxtest::RuntimeTree tree;
    fs::path dir = fs::path(tree.Root()) / "report";
    Write(dir / "images" / "Report_05.bmp", SolidBmp(30, 20, 255, 0, 0));
    Write(dir / "style.css", "p.sum { background-color: #00ff00; }\n");
    struct Case {
        std::string bytes;
        std::string expect;  // GBK
    };
    const std::string body = "<link rel=\"stylesheet\" href=\"style.css\"></head><body><p class=\"sum\">";
    // One page declares gb2312 through http-equiv, one utf-8 through the charset attribute, and
    // one declares nothing and is read as GBK. The image paths also differ from the file on disk
    // in slashes and letter case, and must still find it.
    for (const Case& c : std::vector<Case>{
             {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + body +
                  "交易及账户报告</p><img src=\".\\images\\Report_05.bmp\"></body></html>",
              "交易及账户报告"},
             {"<html><head><meta charset=\"utf-8\">" + body + Utf8(u8"期末持仓") +
                  "</p><img src=\"images/report_05.BMP\"></body></html>",
              "期末持仓"},
             {"<html><head>" + body + "转让记录</p><img src=\".\\IMAGES\\Report_05.bmp\"></body></html>", "转让记录"},
         }) {
        // Each case overwrites the same file and opens a new browser, so nothing shown by the case
        // before can satisfy the checks.
        Write(dir / "toji.html", c.bytes);
        Browser b;
        // The path as the report window builds it: the current folder and a backslash.
        ASSERT_TRUE(b.Go(dir.string() + "\\toji.html"));
        EXPECT_NE(b.Text().find(c.expect), std::string::npos) << b.Text();
        vxtest::Drain(b.browser->Handle);
        auto image = vxtest::GrabWindow(b.browser->Handle);
        // The image alone supplies 30 * 20 = 600 red pixels. The green area depends on the layout
        // and the text over it, so a loose lower bound is used there.
        EXPECT_GE(CountPixels(image, RGB(255, 0, 0)), 30 * 20) << c.expect;  // the image
        EXPECT_GT(CountPixels(image, RGB(0, 255, 0)), 100) << c.expect;      // the style sheet's background
    }
}

TEST(WebBrowserLocal, AMissingFileOrAnotherSchemeShowsTheCannotShowPage) {
    Browser b;
    // A missing file and two schemes the view does not open; all end in a completed page, so Go
    // returns true for each.
    for (const char* url : {"/nonexistent/folder\\toji.html", "javascript:alert(1)", "ftp://127.0.0.1/a.html"}) {
        ASSERT_TRUE(b.Go(url));
        EXPECT_NE(b.Text().find(kCannotShow), std::string::npos) << url;
    }
    ASSERT_TRUE(b.Go(""));  // an empty address is a blank page
    EXPECT_EQ(b.Text(), "");
}

class WebBrowserServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test runs at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("vxweb-" + std::to_string(getpid()));
        fs::create_directories(root_);
        Write(root_ / "table.html",
              "<html><head><meta charset=\"gbk\"></head><body><table border=\"1\"><tr><td>合约</td><td>IF2406</td>"
              "</tr><tr><td>最新</td><td>3550.2</td></tr></table></body></html>");
        Write(root_ / "links.html",
              "<html><body><p style=\"font-size:40px\"><a href=\"table.html\">GO GO GO GO GO</a></p></body></html>");
        // The filler alone is 1024 bytes over the limit, whatever the tags around it add.
        Write(root_ / "big.html",
              "<html><body>" + std::string(TCppWebBrowser::kSizeLimit + 1024, 'x') + "</body></html>");
        std::string why;
        // /echo answers with the method, the content type and the body in brackets, which lets a
        // test read back what was sent. /moved leads to a web page, /tofile to a local file, and
        // cached.html gets an hour's lifetime so that it may be cached.
        server_ = peers::StartNginx(root_.string(),
                                    "location = /echo { echo_read_request_body; default_type text/plain;"
                                    " echo \"$request_method $http_content_type [$request_body]\"; }\n"
                                    "location = /moved { return 302 /table.html; }\n"
                                    "location = /tofile { return 302 file:///etc/passwd; }\n"
                                    "location = /cached.html { expires 1h; }\n",
                                    why);
        ASSERT_NE(server_, nullptr) << why;
    }
    static void TearDownTestSuite() {
        // The server is stopped before the folder it serves is removed.
        server_.reset();
        fs::remove_all(root_);
    }
    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(server_->Port()) + "/" + path;
    }
    // Static because the server and its folder are set up once and shared by the suite's tests; a
    // file one test writes is seen by the next.
    static fs::path root_;
    static std::unique_ptr<peers::Peer> server_;
};
fs::path WebBrowserServer::root_;
std::unique_ptr<peers::Peer> WebBrowserServer::server_;

TEST_F(WebBrowserServer, AWebPageShowsInTheServersCharset) {
    Browser b;
    ASSERT_TRUE(b.Go(Url("table.html")));
    EXPECT_NE(b.Text().find("合约"), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find("3550.2"), std::string::npos);
    EXPECT_EQ(b.completed.back(), Wide(Url("table.html")));
    EXPECT_FALSE(b.browser->Busy);
}

TEST_F(WebBrowserServer, APostCarriesItsBodyAndHeaderLine) {
    Browser b;
    std::string body = "CompanyID=0001&UserID=880001&KeyID=5";
    ASSERT_TRUE(b.Go(Url("echo"), navNoReadFromCache | navNoWriteToCache, &body,
                     "Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_NE(b.Text().find("POST application/x-www-form-urlencoded [" + body + "]"), std::string::npos) << b.Text();
    // A single entry so far: the post itself was offered, with its body and flags.
    ASSERT_EQ(b.offered.size(), 1u);
    EXPECT_EQ(b.offered[0].PostData, body);
    // navNoReadFromCache is 4 and navNoWriteToCache is 8, together 12.
    EXPECT_EQ(b.offered[0].Flags, 12);
    ASSERT_TRUE(b.Go(Url("echo")));  // without a body it is a GET
    EXPECT_NE(b.Text().find("GET "), std::string::npos) << b.Text();
}

TEST_F(WebBrowserServer, RedirectsAreFollowedOnlyToWebPages) {
    Browser b;
    ASSERT_TRUE(b.Go(Url("moved")));
    EXPECT_NE(b.Text().find("IF2406"), std::string::npos);
    // The location is the redirect's target, not the address asked for.
    EXPECT_EQ(b.browser->GetLocationURL(), Wide(Url("table.html")));
    ASSERT_TRUE(b.Go(Url("tofile")));
    EXPECT_NE(b.Text().find(kCannotShow), std::string::npos);
    // Lines of the passwd file begin with names such as root:, so this shows that none of the
    // local file reached the document.
    EXPECT_EQ(b.Text().find("root:"), std::string::npos);
}

TEST_F(WebBrowserServer, APageTooLargeOrTooSlowEndsAsTheCannotShowPage) {
    Browser b;
    ASSERT_TRUE(b.Go(Url("big.html")));
    EXPECT_NE(b.Text().find(kCannotShow), std::string::npos);
    // The page is over the limit by far more than this, so a short text shows that no truncated
    // part of it was kept.
    EXPECT_LT(b.Text().size(), 1000u);

    peers::SilentPeer stalled;  // takes the connection and never answers
    // Half a second, well below the 60 seconds Go waits, so it is the browser's limit that ends
    // the load.
    VxSetBrowserTimeLimit(500);
    ASSERT_TRUE(b.Go("http://127.0.0.1:" + std::to_string(stalled.Port()) + "/news/index.html"));
    EXPECT_NE(b.Text().find(kCannotShow), std::string::npos);
    EXPECT_FALSE(b.browser->Busy);
}

TEST_F(WebBrowserServer, TheCacheFlagsSkipReadingAndWritingTheCache) {
    Browser b;
    auto page = [&](const char* text) { Write(root_ / "cached.html", std::string("<p>") + text + "</p>"); };
    struct Step {
        const char* onDisk;
        int flags;
        const char* shown;
    };
    // The steps share one browser and one address, so their order matters. In the last, the disk
    // holds C, but the step before did not store it, so the cache still gives the B kept by the
    // third.
    for (const Step& s : std::vector<Step>{
             {"A", 0, "A"},
             {"B", 0, "A"},                                       // kept from the first load
             {"B", navNoReadFromCache, "B"},                      // read anew, and kept
             {"C", navNoReadFromCache | navNoWriteToCache, "C"},  // read anew, not kept
             {"C", 0, "B"},
         }) {
        page(s.onDisk);
        ASSERT_TRUE(b.Go(Url("cached.html"), s.flags));
        EXPECT_EQ(b.Text(), s.shown) << s.onDisk << " " << s.flags;
    }
}

TEST_F(WebBrowserServer, AClickedLinkIsOfferedFirstAndMayBeCancelled) {
    Browser b;
    ASSERT_TRUE(b.Go(Url("links.html")));
    b.cancel = true;
    vxtest::Click(b.browser->Handle, 60, 40);
    // The first offer came from Go, the second comes from the click.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return b.offered.size() == 2; }));
    EXPECT_EQ(b.offered[1].URL, Wide(Url("table.html")));
    // Gives a navigation that started in spite of the cancel time to show itself before the old
    // page is checked.
    vxtest::PumpFor(50);
    EXPECT_NE(b.Text().find("GO GO"), std::string::npos);
    EXPECT_EQ(b.completed.size(), 1u);

    b.cancel = false;
    vxtest::Click(b.browser->Handle, 60, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return b.completed.size() == 2; }));
    EXPECT_NE(b.Text().find("IF2406"), std::string::npos);
}

TEST_F(WebBrowserServer, GoBackRefreshAndStop) {
    Browser b;
    EXPECT_FALSE(b.browser->GoBack());
    ASSERT_TRUE(b.Go(Url("links.html")));
    ASSERT_TRUE(b.Go(Url("table.html")));
    // The count is taken anew before each wait, since every Go adds to it; an old value would end
    // the wait at once.
    size_t done = b.completed.size();
    ASSERT_TRUE(b.browser->GoBack());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return b.completed.size() > done; }));
    EXPECT_NE(b.Text().find("GO GO"), std::string::npos);

    Write(root_ / "fresh.html", "<p>first</p>");
    ASSERT_TRUE(b.Go(Url("fresh.html")));
    // The file changes after it was shown, so only a fresh read by Refresh can give the second
    // text.
    Write(root_ / "fresh.html", "<p>second</p>");
    done = b.completed.size();
    b.browser->Refresh();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return b.completed.size() > done; }));
    EXPECT_EQ(b.Text(), "second");

    peers::SilentPeer stalled;
    std::u16string slow = Wide("http://127.0.0.1:" + std::to_string(stalled.Port()) + "/");
    done = b.completed.size();
    // Navigate is called directly because Go would wait for a completion that must not come. The
    // silent peer keeps the load open, so Busy can be seen before Stop.
    b.browser->Navigate(slow.c_str());
    EXPECT_TRUE(b.browser->Busy);
    b.browser->Stop();
    EXPECT_FALSE(b.browser->Busy);
    vxtest::PumpFor(50);
    EXPECT_EQ(b.completed.size(), done);
    EXPECT_EQ(b.Text(), "second");  // what was shown stays
}

}  // namespace
