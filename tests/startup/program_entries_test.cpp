// The program's main-frame entries: after the program fills what its areas offer, the entries left empty are
// exactly those the frame lists as waiting for a later area, so no entry does nothing unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "startup/program_entries.h"

namespace {

TEST(ProgramEntries, TheEntriesLeftEmptyAreThoseWaitingForALaterArea) {
    FillProgramEntries();
    std::vector<std::string> empty = EmptyFrameEntries();
    std::vector<std::string> waiting(std::begin(kEntriesAwaitingAreas), std::end(kEntriesAwaitingAreas));
    std::sort(empty.begin(), empty.end());
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(empty, waiting);
    MainFrameEntries() = FrameEntries();
}

}  // namespace
