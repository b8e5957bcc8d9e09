// The main frame's choices as functions of plain values: the saved window placement, which web menus show, and the
// page a page-bar or page-menu click opens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A placement the frame restores: "state,left,top,width,height" with a normal state and a usable size. A
// maximised or full-screen state, a short or long list and a small window give none (the frame stays maximised).
struct SavedPlacement {
    int left;
    int top;
    int width;
    int height;
};
std::optional<SavedPlacement> ParseSavedPlacement(std::string text);

// The web menus: each is named by its setting until a name is the default "网站" (that menu still takes it); the
// menus past it, and a menu with an empty name, stay hidden. A shown menu gets the handheld item when its wap
// setting holds an address.
constexpr int kWebMenus = 6;
extern const char* const kDefaultWebMenuName;
struct WebMenuChoice {
    bool shown = false;
    std::string caption;
    bool handheldItem = false;
};
std::array<WebMenuChoice, kWebMenus> ChooseWebMenus(const std::array<std::string, kWebMenus>& names,
                                                    const std::array<bool, kWebMenus>& hasWap);

// Where a page click came from: the page chooser (its zero-based choice), a page button or menu item (its tag), or
// anything else (the default page).
enum class PageClickSource { Chooser, TaggedItem, Other };
// The page number a click names, 0 for the default page; -1 when the list no longer holds it (a stale item or
// choice), which opens nothing.
int ClickedPageNumber(PageClickSource source, intptr_t tag, int chosen, int pageCount);

enum class PageClickAction {
    ReshowSame,        // the page is open already: its button shows down
    RereadSystemPage,  // a shipped page open already is read again, then shown as above
    KeepDefault,       // the default page is open already
    Open,              // another page opens, after the unnamed page is offered for saving
};
// number as ClickedPageNumber gives it (not -1); entryPath the page list's path of that number (empty for 0).
PageClickAction ChoosePageClick(int number, const std::string& openPageName, const std::string& entryPath);
