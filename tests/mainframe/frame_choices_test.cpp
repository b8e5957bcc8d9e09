// The main frame's choices over plain values: the saved placement, the web menus and the page a click opens.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mainframe/frame_choices.h"

namespace {

// Checks the frame's decisions as pure functions, with no window: reading a saved placement,
// choosing which web menus show, turning a click into a page number, and choosing what to do with
// that page. Each test walks a table of inputs and expected results, and the failure text names
// the row. The last two steps belong together, since the number from ClickedPageNumber is of the
// kind ChoosePageClick takes.
TEST(SavedPlacement, OnlyANormalStateWithFiveNumbersAndAUsableSizeRestores) {
    struct Case {
        std::string text;
        bool restored;
    };
    // The second row has the smallest size accepted, 250 by 275, and shows that negative positions
    // are allowed; 249 wide or 274 high is one too small. The first number must be 0, and both
    // fewer and more than five numbers are refused.
    for (const Case& c : std::vector<Case>{{"0,100,50,1024,768", true},
                                           {"0,-8,-8,250,275", true},
                                           {"0,100,50,249,768", false},
                                           {"0,100,50,1024,274", false},
                                           {"1,100,50,1024,768", false},
                                           {"2,100,50,1024,768", false},
                                           {"0,100,50", false},
                                           {"0,100,50,1024,768,9", false},
                                           {"x,100,50,1024,768", false},
                                           {"", false}}) {
        const auto placement = ParseSavedPlacement(c.text);
        EXPECT_EQ(placement.has_value(), c.restored) << c.text;
    }
    const auto placement = ParseSavedPlacement("0,100,50,1024,768");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->left, 100);
    EXPECT_EQ(placement->top, 50);
    EXPECT_EQ(placement->width, 1024);
    EXPECT_EQ(placement->height, 768);
}

TEST(WebMenus, NamedUntilTheDefaultNameWhichStillShowsAndEmptyNamesHide) {
    struct Case {
        std::array<std::string, kWebMenus> names;
        std::array<bool, kWebMenus> hasWap;
        std::array<bool, kWebMenus> shown;
        std::array<bool, kWebMenus> handheld;
    };
    const std::string web = kDefaultWebMenuName;
    // Arrays given fewer values are false for the rest. In the first row the default name at menu
    // 1 is shown and ends the list, so menu 2 stays hidden and gets no handheld item although its
    // flag is set. In the second an empty name hides only its own menu and the scan goes on. The
    // third never meets the default name, so all six show.
    for (const Case& c : std::vector<Case>{
             {{"资讯", web, "甲", "乙", "丙", "丁"}, {true, true, true}, {true, true}, {true, true}},
             {{"", "资讯", web, "乙", "", ""}, {true, false}, {false, true, true}, {}},
             {{"a", "b", "c", "d", "e", "f"},
              {false, false, false, false, false, true},
              {true, true, true, true, true, true},
              {false, false, false, false, false, true}},
             {{web, "b", "c", "d", "e", "f"}, {}, {true}, {}},
         }) {
        const auto menus = ChooseWebMenus(c.names, c.hasWap);
        for (int i = 0; i < kWebMenus; ++i) {
            EXPECT_EQ(menus[i].shown, c.shown[i]) << c.names[0] << " menu " << i;
            // A hidden menu must come back with an empty caption, even when a name was given for
            // it.
            EXPECT_EQ(menus[i].caption, c.shown[i] ? c.names[i] : "") << c.names[0] << " menu " << i;
            EXPECT_EQ(menus[i].handheldItem, c.handheld[i]) << c.names[0] << " menu " << i;
        }
    }
}

TEST(PageClick, TheNumberComesFromTheChooserOrTheTagAndAStaleOneOpensNothing) {
    struct Case {
        PageClickSource source;
        intptr_t tag;
        int chosen;
        int number;
    };
    // With 5 pages, a chooser index counts from 0 and becomes index + 1, so 2 gives 3 and the tag
    // of 7 is ignored; -1 means nothing chosen and gives 0, while 5 would be page 6 and gives -1.
    // A tag is already the number: 5 is the last valid one, and 6 or -1 gives -1. Other sources
    // give 0 whatever they carry.
    for (const Case& c : std::vector<Case>{{PageClickSource::Chooser, 7, 2, 3},
                                           {PageClickSource::Chooser, 0, -1, 0},
                                           {PageClickSource::Chooser, 0, 5, -1},
                                           {PageClickSource::TaggedItem, 4, 0, 4},
                                           {PageClickSource::TaggedItem, 5, 0, 5},
                                           {PageClickSource::TaggedItem, 6, 0, -1},
                                           {PageClickSource::TaggedItem, -1, 0, -1},
                                           {PageClickSource::Other, 3, 3, 0}})
        EXPECT_EQ(ClickedPageNumber(c.source, c.tag, c.chosen, 5), c.number) << int(c.source) << " " << c.tag;
}

TEST(PageClick, TheOpenPageIsShownAgainTheDefaultKeptAndAnyOtherOpened) {
    struct Case {
        int number;
        std::string open;
        std::string entry;
        PageClickAction action;
    };
    // Paths match without regard to case, as the first two rows show. Number 0 has no entry to
    // compare: it keeps the page only when the open one is "Default", and the last row opens even
    // though both texts are empty and so equal.
    for (const Case& c :
         std::vector<Case>{{2, "..\\user\\mine.ppg", "..\\USER\\Mine.ppg", PageClickAction::ReshowSame},
                           {1, "..\\cfg\\vxpage1.ppg", "..\\CFG\\VXPAGE1.ppg", PageClickAction::RereadSystemPage},
                           {1, "..\\cfg\\vxpage1.ppg", "..\\cfg\\vxpage2.ppg", PageClickAction::Open},
                           {0, "Default", "", PageClickAction::KeepDefault},
                           {0, "..\\user\\mine.ppg", "", PageClickAction::Open},
                           {0, "", "", PageClickAction::Open}})
        EXPECT_EQ(ChoosePageClick(c.number, c.open, c.entry), c.action) << c.number << " " << c.open;
}

}  // namespace
