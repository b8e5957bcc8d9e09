// The rich edit as the statement page and the news views use it: a file loaded into Lines, selections counted
// in characters (a GBK character and a line break are one each), the clipboard, paragraph alignment and word
// wrap as painted, and links that paint as links and report the mouse to the parent through WM_NOTIFY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/richedit.h"
#include "win32/memoryapi.h"
#include "win32/richedit.h"

namespace {

struct LinkNote {
    UINT msg;
    CHARRANGE range;
};

WNDPROC gOldFormProc = nullptr;
std::vector<LinkNote>* gLinks = nullptr;
LRESULT gPressAnswer = 0;

// The parent's hook, as the statement page installs one: it sees EN_LINK and answers the press.
LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == EN_LINK) {
        auto* link = reinterpret_cast<ENLINK*>(lParam);
        if (gLinks) gLinks->push_back({link->msg, link->chrg});
        return link->msg == WM_LBUTTONDOWN ? gPressAnswer : 0;
    }
    return CallWindowProcA(gOldFormProc, hwnd, msg, wParam, lParam);
}

struct RichForm {
    TForm* form = new TForm(nullptr);
    TRichEdit* rich = new TRichEdit(form);
    std::vector<LinkNote> links;
    RichForm(int w = 300, int h = 120) {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, w + 20, h + 20);
        rich->SetBounds(10, 10, w, h);
        rich->BorderStyle = bsNone;
        rich->ScrollBars = ssNone;
        rich->Parent = form;
        form->Show();
        gLinks = &links;
        gOldFormProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(form->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
    }
    ~RichForm() {
        SetWindowLongPtrA(form->Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldFormProc));
        gLinks = nullptr;
        gPressAnswer = 0;
        delete form;
    }
    HWND H() const { return rich->Handle; }
    // Waits until what the last change invalidated is painted.
    void Painted() const {
        vxtest::Drain(H());
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !GetUpdateRect(H(), nullptr, FALSE); }));
    }
    int LineHeight() const {
        HDC dc = GetDC(H());
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(H(), WM_GETFONT, 0, 0)));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(H(), dc);
        return tm.tmHeight;
    }
    std::string Range(LONG from, LONG to) const {
        char buffer[256] = {};
        TEXTRANGEA tr{{from, to}, buffer};
        SendMessageA(H(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
        return buffer;
    }
};

bool Ink(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
}
bool Blue(COLORREF c) {
    return GetBValue(c) > 160 && GetRValue(c) < 100 && GetGValue(c) < 100;
}

// Leftmost and rightmost columns with ink in rows [top, bottom) of the grab; -1 when none.
std::pair<int, int> InkSpan(const vxtest::WindowImage& image, int top, int bottom) {
    int left = -1, right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        for (int x = 0; x < image.width; ++x)
            if (Ink(image.At(x, y))) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    return {left, right};
}

}  // namespace

TEST(RichEdit, AFileLoadsWholeAndSelectionsCountCharacters) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/note.txt", "价格 abc\r\n第二行\nend");
    RichForm f;
    ASSERT_TRUE(f.rich->Lines->LoadFromFile(".\\note.txt"));
    EXPECT_EQ(f.rich->Lines->Count, 3);
    EXPECT_EQ(f.rich->Lines->Strings[1], "第二行");
    EXPECT_EQ(f.rich->Text, "价格 abc\r\n第二行\r\nend");

    f.rich->SelStart = 1;
    f.rich->SelLength = 3;
    EXPECT_EQ(f.rich->SelText, "格 a");
    CHARRANGE r{};
    SendMessageA(f.H(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.cpMin, 1);
    EXPECT_EQ(r.cpMax, 4);
    f.rich->SelStart = 6;  // the line break is one position
    f.rich->SelLength = 2;
    EXPECT_EQ(f.rich->SelText, "\r\n第");
    EXPECT_EQ(f.Range(7, 10), "第二行");
    EXPECT_EQ(SendMessageA(f.H(), EM_LINEINDEX, 2, 0), 11);

    f.rich->SelectAll();
    EXPECT_EQ(f.rich->SelLength, 14);
    f.rich->CopyToClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "价格 abc\r\n第二行\r\nend");
    CloseClipboard();

    EXPECT_FALSE(f.rich->Lines->LoadFromFile(".\\missing.txt"));
    EXPECT_EQ(f.rich->Lines->Count, 3);  // a file that cannot be read leaves the text
}

TEST(RichEdit, LinksPaintAsLinksAndReportTheMouseToTheParent) {
    RichForm f;
    f.rich->Text = "价格说明\r\nwww.example.cn/a, 其余";
    SendMessageA(f.H(), EM_AUTOURLDETECT, TRUE, 0);
    int lh = f.LineHeight();
    int linkY = 1 + lh + lh / 2;

    // Without ENM_LINK the parent hears nothing and the press moves the caret.
    vxtest::Click(f.H(), 4, linkY);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.rich->SelStart > 0; }));
    EXPECT_TRUE(f.links.empty());

    SendMessageA(f.H(), EM_SETEVENTMASK, 0, SendMessageA(f.H(), EM_GETEVENTMASK, 0, 0) | ENM_LINK);
    f.rich->SelStart = 0;
    gPressAnswer = 1;  // the parent takes the press: the caret stays
    vxtest::MouseMove(f.H(), 5, linkY);
    vxtest::MouseDown(f.H(), 5, linkY);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        for (auto& n : f.links)
            if (n.msg == WM_LBUTTONDOWN) return true;
        return false;
    }));
    vxtest::MouseUp(f.H(), 5, linkY);
    vxtest::Drain(f.H());
    EXPECT_EQ(f.rich->SelStart, 0);
    ASSERT_FALSE(f.links.empty());
    bool moved = false;
    for (auto& n : f.links) {
        moved = moved || n.msg == WM_MOUSEMOVE;
        EXPECT_EQ(n.range.cpMin, 5);  // four characters and the break before it; the comma is not part of it
        EXPECT_EQ(n.range.cpMax, 21);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(f.Range(5, 21), "www.example.cn/a");

    // A press beside the link is the edit's own.
    size_t before = f.links.size();
    vxtest::Click(f.H(), 4, 1 + lh / 2);
    vxtest::Drain(f.H());
    EXPECT_EQ(f.links.size(), before);

    auto image = vxtest::GrabWindow(f.H());
    ASSERT_TRUE(image.Valid());
    int blueFirst = 0, blueSecond = 0;
    for (int y = 1; y < 1 + 2 * lh; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Blue(image.At(x, y))) ++(y < 1 + lh ? blueFirst : blueSecond);
    EXPECT_EQ(blueFirst, 0);
    EXPECT_GT(blueSecond, 20);
}

TEST(RichEdit, ParagraphAlignmentAndWordWrapShowInThePaint) {
    RichForm f(300, 120);
    int lh = f.LineHeight();
    f.rich->Text = "IF2406";
    struct Case {
        TAlignment align;
        WORD pfa;
    };
    std::vector<std::pair<int, int>> spans;
    for (auto c : std::vector<Case>{{taLeftJustify, PFA_LEFT}, {taCenter, PFA_CENTER}, {taRightJustify, PFA_RIGHT}}) {
        f.rich->Paragraph->Alignment = c.align;
        PARAFORMAT pf{};
        pf.cbSize = sizeof pf;
        SendMessageA(f.H(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
        EXPECT_EQ(pf.wAlignment, c.pfa);
        f.Painted();
        spans.push_back(InkSpan(vxtest::GrabWindow(f.H()), 1, 1 + lh));
    }
    EXPECT_LT(spans[0].first, 12);
    EXPECT_GT(spans[1].first, 90);
    EXPECT_LT(spans[1].second, 210);
    EXPECT_GT(spans[2].second, 280);

    f.rich->Paragraph->Alignment = taLeftJustify;
    f.rich->Text = std::string(80, 'W').c_str();
    f.Painted();
    EXPECT_GE(InkSpan(vxtest::GrabWindow(f.H()), 1 + lh, 1 + 2 * lh).first, 0);  // wrapped onto line two
    f.rich->WordWrap = false;
    f.Painted();
    EXPECT_LT(InkSpan(vxtest::GrabWindow(f.H()), 1 + lh, 1 + 2 * lh).first, 0);
}

TEST(RichEdit, ARightIndentKeepsTheRightOfEveryLineFree) {
    RichForm f(300, 120);
    int lh = f.LineHeight();
    f.rich->Text = "IF2406";
    f.rich->Paragraph->Alignment = taRightJustify;
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_RIGHTINDENT;
    pf.dxRightIndent = 1500;  // twips: 100 pixels
    ASSERT_TRUE(SendMessageA(f.H(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
    f.Painted();
    auto span = InkSpan(vxtest::GrabWindow(f.H()), 1, 1 + lh);
    EXPECT_GT(span.second, 180);  // still right-aligned, against the indent
    EXPECT_LT(span.second, 201);
    PARAFORMAT back{};
    back.cbSize = sizeof back;
    SendMessageA(f.H(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(back.dwMask & PFM_RIGHTINDENT);
    EXPECT_EQ(back.dxRightIndent, 1500);
    EXPECT_EQ(back.wAlignment, PFA_RIGHT);  // the alignment was left as it was

    // Wrapped text breaks before the indent; taking the indent away gives the width back.
    f.rich->Paragraph->Alignment = taLeftJustify;
    f.rich->Text = "IF2406 IF2409 IF2412 IF2503 IF2506 IF2509";
    f.Painted();
    EXPECT_LT(InkSpan(vxtest::GrabWindow(f.H()), 1, 1 + 3 * lh).second, 201);
    pf.dxRightIndent = 0;
    SendMessageA(f.H(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    f.Painted();
    EXPECT_GT(InkSpan(vxtest::GrabWindow(f.H()), 1, 1 + lh).second, 201);
}
