// The page handlers of the main frame: the menu "页面" and its commands, the page popup menu, the start page, the
// page bar's buttons and their painting.

#include <array>
#include <cstring>
#include <string>

#include "controls/dib_bitmap.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/text_case.h"
#include "core/util_globals.h"
#include "mainframe/frame_choices.h"
#include "mainframe/page_bar.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"
#include "views/page_file.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// PageOther bears this caption after a rebuild with -2, and SysPageClick compares against it to
// open the popup instead of looking for a page of that name.
constexpr const char* kMyPages = "我的页面";

bool SameText(const std::string& a, const std::string& b) {
    return EqualsNoCase(a, b);
}

// Every cell of the page must show something before it is saved.
bool CheckEmptyCells(TMFrame& frame) {
    // A missing page also counts as a failure, so N12Click and N19Click can use Page after this
    // check without testing it themselves.
    ShellPage* page = frame.Page;
    if (!page) return false;
    for (int i = 0; i < page->CellCount(); ++i) {
        if (page->CellViewKind(i) == ViewKind::Blank) {
            MessageBoxA(frame.GetHandle(), "请先指定空白窗口的内容。  ", "提示",
                        MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            return false;
        }
    }
    return true;
}

// Before an unnamed page is left, the user may save it; false when the save was refused and the command stops.
bool AskSaveUnnamedPage(TMFrame& frame) {
    ShellPage* page = frame.Page;
    // With no page, or a page that already has a name, there is nothing to ask and the command
    // goes on.
    if (!page || *page->PageName()) return true;
    if (MessageBoxA(frame.GetHandle(), "是否保存当前页面？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) !=
        IDYES)
        return true;
    // Answering No above goes on without saving. Answering Yes with a blank cell stops the command
    // and leaves the page open.
    if (!CheckEmptyCells(frame)) return false;
    page->SavePage(0);
    return true;
}

// The Tag holds the page's index in the list plus one, which OpenPageClick reads back; 0 is left
// for the default page. The handler keeps a plain pointer to the frame, so the frame must outlive
// the item.
void AddPageItem(TMFrame& frame, TMenuItem* parent, const std::string& caption, int number, bool checked) {
    auto* item = new TMenuItem(&frame);
    item->Caption = caption;
    item->Tag = number;
    item->Checked = checked;
    TMFrame* f = &frame;
    item->OnClick = [f](TObject* sender) { f->OpenPageClick(sender); };
    parent->Add(item);
}

void AddCommandItem(TMFrame& frame, TMenuItem* parent, const char* caption, void (TMFrame::*handler)(TObject*)) {
    auto* item = new TMenuItem(&frame);
    item->Caption = caption;
    TMFrame* f = &frame;
    // A null handler leaves the item without a click action, as the separator "-" needs.
    if (handler) item->OnClick = [f, handler](TObject* sender) { (f->*handler)(sender); };
    parent->Add(item);
}

void RepaintButton(TMFrame& frame, TToolButton* button) {
    if (!frame.PageBar->HandleAllocated()) return;
    RECT r{button->Left, button->Top, button->Left + button->Width, button->Top + button->Height};
    // The background need not be erased, because PageBarAdvancedCustomDraw covers the area with a
    // finished picture.
    InvalidateRect(frame.PageBar->GetHandle(), &r, FALSE);
}

// This is both the length of the array below and the limit on system pages shown as buttons;
// further ones go into the menus.
constexpr int kSystemPageButtons = 13;

std::array<TToolButton*, kSystemPageButtons> SystemPageButtons(TMFrame& f) {
    return {f.Page1, f.Page2, f.Page3,  f.Page4,  f.Page5,  f.Page6, f.Page7,
            f.Page8, f.Page9, f.Page10, f.Page11, f.Page12, f.Page13};
}

void UpdateBar(TMFrame& frame) {
    // UpdateWindow paints the pending area at once rather than when the message queue runs empty,
    // so a new button state shows before a page is loaded.
    if (frame.PageBar->HandleAllocated()) UpdateWindow(frame.PageBar->GetHandle());
}

}  // namespace

// Refills both menus and the page buttons from the page list. A positive selected is a page number
// counted from 1, 0 is the default page, -1 means look up the remembered page, and -2 stands for a
// new page not yet in the list.
void TMFrame::RebuildPageMenu(int selected) {
    PageSide* side = GetPageSide();
    N8->Clear();
    PopupMenu2->Items->Clear();
    if (selected == -1 && side) {
        const std::string last = ReadLastPageFile();
        // Short entries such as "Default", 7 characters, are not looked up; selected then stays -1
        // and matches no page.
        if (last.size() > 10) {
            for (int i = 0; i < side->PageCount(); ++i) {
                if (SameText(side->PageAt(i).path, last)) {
                    selected = i + 1;
                    break;
                }
            }
        }
    }
    AddCommandItem(*this, PopupMenu2->Items, "新建页面(&N)", &TMFrame::N10Click);
    AddCommandItem(*this, PopupMenu2->Items, "另存页面(&E)", &TMFrame::N19Click);
    AddCommandItem(*this, PopupMenu2->Items, "-", nullptr);

    const auto buttons = SystemPageButtons(*this);
    int used = 0;
    bool anyDown = false;
    const int count = side ? side->PageCount() : 0;
    for (int i = 0; i < count; ++i) {
        const PageEntry entry = side->PageAt(i);
        // Skipped entries still use up their number. If the second of three has no path, the
        // others get 1 and 3, so number - 1 remains the index for PageAt.
        if (entry.path.empty()) continue;
        const int number = i + 1;
        // Buttons are filled in list order through their own counter, not by page number. Once all
        // are taken, a system page falls through to the menu items below.
        if (IsSystemPagePath(entry.path) && used < kSystemPageButtons) {
            TToolButton* button = buttons[used++];
            button->Caption = entry.name;
            button->Tag = number;
            button->Down = number == selected;
            button->Visible = true;
            anyDown = anyDown || number == selected;
            RepaintButton(*this, button);
            continue;
        }
        AddPageItem(*this, N8, entry.name, number, number == selected);
        AddPageItem(*this, PopupMenu2->Items, entry.name, number, number == selected);
        if (number == selected) {
            // The remembered name is cut to 28 bytes. It serves as the caption of PageOther after
            // the loop and again in OpenPageClick.
            memset(CurrentUserPage, 0, sizeof CurrentUserPage);
            strncpy(CurrentUserPage, entry.name.c_str(), 28);
            Panel3->Invalidate();
        }
    }
    for (int b = used; b < kSystemPageButtons; ++b) {
        // Page numbers are never negative in OpenPageClick's comparison, so -1 keeps an unused
        // button from being pressed; a 0 here would match the default page.
        buttons[b]->Tag = -1;
        buttons[b]->Down = false;
        buttons[b]->Visible = false;
    }
    // While a system page is selected the old caption stays, so that a click on PageOther can
    // return to the user page it names.
    if (!anyDown) PageOther->Caption = selected == -2 ? kMyPages : CurrentUserPage;
    PageOther->Down = !anyDown;
    // Tag 1 means PageOther itself stands for the current page and a click opens the popup; 0
    // means a system button is down.
    PageOther->Tag = anyDown ? 0 : 1;
    RepaintButton(*this, PageOther);
    UpdateBar(*this);
}

void TMFrame::OpenPageClick(TObject* Sender) {
    PageSide* side = GetPageSide();
    if (!side || !Page) return;
    auto* button = dynamic_cast<TToolButton*>(Sender);
    // Buttons and menu items carry the page number in their Tag. A null Sender means the page was
    // set beforehand with SetChosenPage, as SysPageClick does.
    const PageClickSource source = !Sender                                      ? PageClickSource::Chooser
                                   : button || dynamic_cast<TMenuItem*>(Sender) ? PageClickSource::TaggedItem
                                                                                : PageClickSource::Other;
    const intptr_t tag = source == PageClickSource::TaggedItem ? dynamic_cast<TComponent*>(Sender)->Tag : 0;
    const int number =
        ClickedPageNumber(source, tag, source == PageClickSource::Chooser ? side->ChosenPage() : 0, side->PageCount());
    if (number < 0) return;
    // Number 3 reads index 2; number 0 has no list entry and gets an empty path.
    const PageEntry entry = number > 0 ? side->PageAt(number - 1) : PageEntry{};

    switch (ChoosePageClick(number, Page->PageName(), entry.path)) {
        case PageClickAction::RereadSystemPage:
            Page->OpenPage(entry.path.c_str(), 0);
            [[fallthrough]];
        case PageClickAction::ReshowSame:
            // The page stays the same, so only the pressed state is put right: a menu item belongs
            // to PageOther, a page button to itself. A null Sender changes no button.
            if (Sender) {
                if (!button)
                    PageOther->Down = true;
                else if (!button->Down)
                    button->Down = true;
            }
            return;
        case PageClickAction::KeepDefault:
            PageOther->Down = true;
            return;
        case PageClickAction::Open:
            break;
    }
    // The question comes before any button state or the page is changed, so a refusal leaves both
    // as they were.
    if (!AskSaveUnnamedPage(*this)) return;

    const auto buttons = SystemPageButtons(*this);
    bool anyDown = false;
    for (int b = 0; b < kSystemPageButtons; ++b) {
        // The buttons are set and painted before the page is opened, so the bar already shows the
        // choice during loading.
        buttons[b]->Down = buttons[b]->Tag == number;
        anyDown = anyDown || buttons[b]->Down;
    }
    PageOther->Down = !anyDown;
    PageOther->Tag = anyDown ? 0 : 1;
    UpdateBar(*this);

    if (number == 0) {
        Page->OpenPage("", 2);
        // No entry has number 0, so the rebuild checks no menu item and presses PageOther.
        RebuildPageMenu(0);
        WriteLastPageFile("Default");
    } else if (!side->CanReadPage(entry.path)) {
        // Counting down keeps the indexes still to be visited valid when an item is removed.
        // Delete only takes the item out of the menu, so it is freed separately.
        for (int i = N8->Count - 1; i >= 0; --i) {
            if (N8->Items[i]->Tag == number) {
                TMenuItem* gone = N8->Items[i];
                N8->Delete(i);
                delete gone;
            }
        }
        side->LoadPageList();
        MessageBoxA(GetHandle(), "指定的页面不存在。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
    } else {
        Page->OpenPage(entry.path.c_str(), 0);
        RebuildPageMenu(number);
        WriteLastPageFile(Page->PageName());
    }
    if (!anyDown) PageOther->Caption = CurrentUserPage;
    RepaintButton(*this, PageOther);
    UpdateBar(*this);
}

// 🏠 goes back to the shipped start page, whichever page is open, and starts on it next time.
void TMFrame::ToolButton4Click(TObject*) {
    if (!Page || !AskSaveUnnamedPage(*this)) return;
    const std::string start = StartPagePath();
    Page->OpenPage(start.c_str(), 1);
    // This must precede the rebuild, which with -1 reads the remembered path back to find the
    // selected page.
    WriteLastPageFile(start.c_str());
    RebuildPageMenu(-1);
}

void TMFrame::N10Click(TObject*) {
    PageSide* side = GetPageSide();
    if (!side || !AskSaveUnnamedPage(*this)) return;
    ShellPage* fresh = side->NewPage(GetHandle());
    // The new page is created before the old one is closed, so a failure here leaves the current
    // page in place.
    if (!fresh) return;
    ShellPage* old = Page;
    // Page is switched first, so it does not point to the old page while that is being closed.
    Page = fresh;
    if (old) side->ClosePage(old);
    RebuildPageMenu(-2);
}

void TMFrame::N12Click(TObject*) {
    if (!CheckEmptyCells(*this)) return;
    const std::string name = Page->PageName();
    // The default page, under either of its names, is saved with the same argument as N19Click
    // uses; other pages get 0.
    Page->SavePage(name == "Default" || SameText(name, "..\\Cfg\\Default.ppg") ? 1 : 0);
}

void TMFrame::N19Click(TObject*) {
    if (!CheckEmptyCells(*this)) return;
    Page->SavePage(1);
}

void TMFrame::N53Click(TObject*) {
    PageSide* side = GetPageSide();
    if (!side) return;
    char inUse[260] = {};
    // Copying one byte less than the zeroed buffer holds keeps the text terminated. Without a page
    // it stays empty.
    if (Page) strncpy(inUse, Page->PageName(), sizeof inUse - 1);
    bool changed;
    {
        // The inner block ends the hold as soon as the manager returns, before the list is saved
        // and the menus are rebuilt.
        DialogHold hold;
        changed = side->RunPageManager(GetHandle(), inUse);
    }
    if (!changed) return;
    side->SavePageList();
    // The manager may have changed the list, so the old number cannot be relied on; -1 finds the
    // page again by its path.
    RebuildPageMenu(-1);
}

void TMFrame::N17Click(TObject*) {
    N17->Checked = !N17->Checked;
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "AutoSavePage", N17->Checked ? 1 : 0);
}

// Page buttons pass straight on to OpenPageClick. PageOther has two uses: it opens the popup, or
// goes back to the user page named in its caption.
void TMFrame::SysPageClick(TObject* Sender) {
    if (Sender != PageOther) {
        OpenPageClick(Sender);
        return;
    }
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    ::ScreenToClient(PageBar->GetHandle(), &cursor);
    // The cursor is made relative to the button: at bar x 350 with Left 300, the test gets 50.
    const bool arrow =
        InPageArrowZone(PageOther->Width, PageOther->Height, cursor.x - PageOther->Left, cursor.y - PageOther->Top);
    if (arrow || PageOther->Tag == 1 || std::string(AnsiString(PageOther->Caption).c_str()) == kMyPages) {
        HMENU popup = CreatePopupMenu();
        CopyMenuToPopup(popup, PopupMenu2->Items, 1);
        POINT at{PageOther->Left, PageOther->Top + PageOther->Height};
        // The popup opens below the button, but when buttons are no wider than high it opens at
        // the bar's right edge, level with the button.
        if (PageBar->ButtonWidth <= PageBar->ButtonHeight) at = POINT{PageBar->Width, PageOther->Top};
        ::ClientToScreen(PageBar->GetHandle(), &at);
        const int command = int(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, GetHandle(), nullptr));
        DestroyMenu(popup);
        // TPM_RETURNCMD makes the call return the chosen id, or 0 when the popup is dismissed. In
        // that case the pressed state is restored from the Tag.
        if (command) {
            ClickMenuItemById(PopupMenu2->Items, command, 1);
        } else {
            PageOther->Down = PageOther->Tag == 1;
            PageBar->Invalidate();
        }
        return;
    }
    PageSide* side = GetPageSide();
    if (!side) return;
    const std::string caption = AnsiString(PageOther->Caption).c_str();
    for (int i = 0; i < side->PageCount(); ++i) {
        const PageEntry entry = side->PageAt(i);
        // System pages are passed over, so one with the same name cannot be opened by mistake. The
        // first match wins, and without a match nothing happens.
        if (!IsSystemPagePath(entry.path) && SameText(entry.name, caption)) {
            side->SetChosenPage(i);
            OpenPageClick(nullptr);
            return;
        }
    }
}

void TMFrame::PageBarAdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage,
                                        bool& DefaultDraw) {
    DefaultDraw = false;
    if (Stage != cdPrePaint || !Sender) return;
    HDC target = Sender->Canvas->Handle;
    HDC dc = CreateCompatibleDC(target);
    EDibBitmap image;
    // Sizing by right and bottom rather than width and height lets the drawing use the bar's own
    // coordinates unchanged.
    image.Create(dc, ARect.right, ARect.bottom);
    HGDIOBJ oldImage = image.Select(dc);
    {
        // The inner block lets the font go before the device context is deleted.
        const ScopedFont font(dc, CreateFontA(Sender->Font->Height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                              FF_SWISS, AnsiString(Sender->Font->Name).c_str()));
        PaintVerticalGradient(dc, ARect, Skin.PageBarTop, Skin.PageBarBottom);
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        if (Sender->HandleAllocated()) ::ScreenToClient(Sender->GetHandle(), &cursor);
        for (int i = 0; i < Sender->ButtonCount; ++i) {
            TToolButton* button = Sender->Buttons[i];
            if (!button->Visible) continue;
            const RECT r{button->Left, button->Top, button->Left + button->Width, button->Top + button->Height};
            // A button is drawn hot when it is pressed or the cursor is over it; PtInRect leaves
            // out the right and bottom edges, so adjoining buttons are not both hit.
            DrawPageButton(dc, button, button->Down || PtInRect(&r, cursor));
        }
        BitBlt(target, ARect.left, ARect.top, ARect.right - ARect.left, ARect.bottom - ARect.top, dc, ARect.left,
               ARect.top, SRCCOPY);
    }
    // GDI does not delete a bitmap that is still selected, so the old one goes back before the
    // image is freed.
    image.Deselect(oldImage);
    image.Free();
    DeleteDC(dc);
}

void TMFrame::DrawPageButton(HDC dc, TToolButton* button, bool hot) {
    // The look is filled anew on each call, so a changed skin or button size takes effect at the
    // next painting.
    PageBarLook look;
    look.selectedTop = Skin.PageBarSelectedTop;
    look.selectedBottom = Skin.PageBarSelectedBottom;
    look.normalTop = Skin.PageBarNormalTop;
    look.text = Skin.PageBarText;
    look.hotText = Skin.PageBarHotText;
    look.border = Skin.CtrlBorder;
    look.buttonWidth = PageBar->ButtonWidth;
    look.buttonHeight = PageBar->ButtonHeight;
    const RECT r{button->Left, button->Top, button->Left + button->Width, button->Top + button->Height};
    PaintPageButton(dc, r, AnsiString(button->Caption).c_str(), button == PageOther, hot, look);
}
