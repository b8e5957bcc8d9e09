// The main frame's choices as functions of plain values: the saved window placement, the web menus and the page a
// click opens.
#include "mainframe/frame_choices.h"

#include <cstdio>

#include "core/text_case.h"

// Turns saved settings and the details of a click into decisions without touching any window, so
// the caller acts on the result. A page click takes two steps: ClickedPageNumber settles the
// number, and ChoosePageClick compares that page with the open one. The second step expects the
// caller to have stopped at -1.
const char* const kDefaultWebMenuName = "网站";

std::optional<SavedPlacement> ParseSavedPlacement(std::string text) {
    if (text.size() > 511) text.resize(511);
    if (text.empty() || text[0] == '2' || text[0] == '1') return std::nullopt;
    int state = 0, left = 0, top = 0, width = 0, height = 0;
    char tail = 0;
    // The %c catches anything after the fifth number: "0,10,20,800,600" converts five fields and
    // passes, while "0,10,20,800,600,1" converts six and is refused.
    if (sscanf(text.c_str(), "%d,%d,%d,%d,%d%c", &state, &left, &top, &width, &height, &tail) != 5) return std::nullopt;
    if (width < 250 || height < 275) return std::nullopt;
    return SavedPlacement{left, top, width, height};
}

std::array<WebMenuChoice, kWebMenus> ChooseWebMenus(const std::array<std::string, kWebMenus>& names,
                                                    const std::array<bool, kWebMenus>& hasWap) {
    std::array<WebMenuChoice, kWebMenus> menus;
    for (int i = 0; i < kWebMenus; ++i) {
        if (!names[i].empty()) menus[i] = WebMenuChoice{true, names[i], hasWap[i]};
        if (names[i] == kDefaultWebMenuName) break;
    }
    return menus;
}

int ClickedPageNumber(PageClickSource source, intptr_t tag, int chosen, int pageCount) {
    int number = 0;
    if (source == PageClickSource::Chooser)
        number = chosen + 1;
    else if (source == PageClickSource::TaggedItem)
        number = int(tag);
    // Numbers start at 1, so pageCount itself is valid: with 3 pages, choice 2 gives 3 and is
    // kept, while choice 3 gives 4 and returns -1. A chooser with nothing chosen (-1) gives 0.
    return number < 0 || number > pageCount ? -1 : number;
}

PageClickAction ChoosePageClick(int number, const std::string& openPageName, const std::string& entryPath) {
    if (number > 0 && EqualsNoCase(openPageName, entryPath))
        return StartsWithNoCase(entryPath, "..\\cfg\\vxpage") ? PageClickAction::RereadSystemPage
                                                              : PageClickAction::ReshowSame;
    if (number == 0 && openPageName == "Default") return PageClickAction::KeepDefault;
    return PageClickAction::Open;
}
