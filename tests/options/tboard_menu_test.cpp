// The T-board's popup menu opened by a right click: the hot-key captions, the user blocks offered and what adding
// the current contract to one of them does, the link item, the print and the display property re-read on the options
// broadcast.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/hot_keys.h"
#include "marketdata/blocks.h"
#include "tboard_view_fixture.h"
#include "tests/shared/board_services_fake.h"
#include "views/board_services.h"

namespace {

using namespace vxtest;

std::string Caption(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

class TBoardMenu : public TBoardView {
  protected:
    TBoardMenu() {
        savedKeys = std::vector<HotKeyEntry>(HotKeyTable, HotKeyTable + kHotKeySlots);
        BlockClearAll(true);
        SetQuoteBoardServices(&recorded);
    }
    ~TBoardMenu() override {
        SetQuoteBoardServices(nullptr);
        std::copy(savedKeys.begin(), savedKeys.end(), HotKeyTable);
        BlockClearAll(true);
    }
    // Opens the popup by a right click on the calls grid; choose picks the command from the menu shown (0 none).
    void RightClick(std::function<UINT(HMENU)> choose) {
        bool shown = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
            shown = true;
            command = choose(r.menu);
            return true;
        });
        Click(view->DrawGrid1->GetHandle(), 30, 60, 2);
        EXPECT_TRUE(PumpUntil([&] { return shown; }));
        Drain(view->DrawGrid1->GetHandle());
        InstallDefaultPopupMenuChooser();
    }
    // The command of the item whose caption starts with the text, 0 when there is none.
    static UINT Command(HMENU menu, const std::string& starts) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (Caption(menu, i).rfind(starts, 0) == 0) return GetMenuItemID(menu, i);
        return 0;
    }
    // The submenu at the position whose caption starts with the text.
    static HMENU Sub(HMENU menu, const std::string& starts) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (Caption(menu, i).rfind(starts, 0) == 0) return GetSubMenu(menu, i);
        return nullptr;
    }
    int UserBlock(const char* name, int members) {
        BlockRecord* block = BlockAllocate();
        EXPECT_NE(block, nullptr);
        if (!block) return -1;
        CopyBlockName(block->name, name);
        const STKPTR filler = Ref(1, "m1707");
        for (int i = 0; i < members; ++i) {
            BLKSTKPTR m{};
            m.market = filler.market;
            m.variety = filler.variety;
            m.index = int16_t(filler.index);
            m.position = int16_t(i);
            block->members[i] = m;
        }
        block->memberCount = uint16_t(members);
        return block->blockId;
    }

    std::vector<HotKeyEntry> savedKeys;
    RecordingBoardServices recorded;
};

TEST_F(TBoardMenu, TheCaptionsCarryTheHotKeysOrTheirPlainText) {
    struct Case {
        const char* news;
        const char* alarm;
        const char* newsCaption;
        const char* alarmCaption;
    };
    for (const Case& c :
         {Case{"F9", "A", "新闻资讯      F9", "加入预警      A"}, Case{"", "", "新闻资讯      ", "加入预警(&A)"}}) {
        strcpy(HotKeyTable[43].keys, c.news);
        strcpy(HotKeyTable[80].keys, c.alarm);
        HotKeyTable[43].flags = HotKeyTable[80].flags = 0;
        Make(Ref(1, "m1707"));
        std::string news, alarm;
        RightClick([&](HMENU menu) {
            news = Caption(Sub(menu, "变换画面"), 5);
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (Caption(menu, i).rfind("加入预警", 0) == 0) alarm = Caption(menu, i);
            return 0u;
        });
        EXPECT_EQ(news, c.newsCaption);
        EXPECT_EQ(alarm, c.alarmCaption);
        delete view;
        view = nullptr;
    }
}

// Every opening lists the user blocks anew; adding tells every view of the block, whether or not it took the
// contract.
TEST_F(TBoardMenu, AddingTheContractToAUserBlockAppendsItOnceAndTellsTheViews) {
    Make(Ref(1, "m1707-C-3000"));
    const STKPTR current = Ref(1, "m1707-C-3000");
    RightClick([&](HMENU menu) {
        HMENU blocks = Sub(menu, "加入自选");
        EXPECT_TRUE(!blocks || GetMenuItemCount(blocks) == 0) << "no user block yet";
        return 0u;
    });
    const int fresh = UserBlock("自选一", 3), full = UserBlock("满", kMaxBlockMembers);
    struct Case {
        int block;
        int count;  // members after
    };
    for (const Case& c : {Case{fresh, 4}, Case{fresh, 4}, Case{full, kMaxBlockMembers}}) {
        RightClick([&](HMENU menu) {
            HMENU blocks = Sub(menu, "加入自选");
            EXPECT_EQ(GetMenuItemCount(blocks), 2);
            return GetMenuItemID(blocks, c.block == fresh ? 0 : 1);
        });
        const BlockRecord* block = BlockFindById(int16_t(c.block));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->memberCount, c.count);
        ASSERT_FALSE(recorded.notices.empty());
        EXPECT_EQ(recorded.notices.back().code, int(ViewCommand::BlocksChanged));
        EXPECT_EQ(recorded.notices.back().contract, current.ToInt());
        EXPECT_EQ(recorded.notices.back().a, c.block);
    }
    const BLKSTKPTR& added = BlockFindById(int16_t(fresh))->members[3];
    EXPECT_EQ(added.index, int16_t(current.index));
    EXPECT_EQ(added.position, 3);
    EXPECT_EQ(recorded.notices.size(), 3u);
}

// 打印 asks the print dialog first: cancelled, nothing is printed; to a file, the page comes out; a page that cannot
// be started is told, not passed over.
TEST_F(TBoardMenu, PrintingAsksTheDialogThenPrintsOrTellsTheFailure) {
    Make(Ref(1, "m1707-C-3000"));
    const std::string pdf = tree.Tree().Root() + "/tboard.pdf";
    struct Case {
        bool cancel;
        std::string path;
        bool printed;
        bool told;
    };
    for (const Case& c : {Case{true, pdf, false, false}, Case{false, pdf, true, false},
                          Case{false, tree.Tree().Root() + "/no/such/folder/tboard.pdf", false, true}}) {
        CommonDialogs dialogs;
        if (c.cancel) {
            dialogs.Cancel();
        } else {
            dialogs.Choose(c.path);
        }
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        RightClick([&](HMENU menu) { return Command(menu, "打印(&P)"); });
        EXPECT_EQ(dialogs.Asked().size(), 1u) << c.path;
        EXPECT_EQ(std::filesystem::exists(c.path), c.printed) << c.path;
        std::filesystem::remove(c.path);
        EXPECT_EQ(boxes.Count(), c.told ? 1u : 0u) << c.path;
        if (c.told) {
            EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("资源不足，无法打印。  "));
        }
    }
}

TEST_F(TBoardMenu, TheOptionsBroadcastReReadsTheDisplayProperty) {
    Make(Ref(1, "m1707"));
    const uint32_t property = view->attr.property;
    view->attr.property = ~property;
    SendMessageA(view->GetHandle(), WM_OPTIONS_CHANGED, 0, 0);
    EXPECT_EQ(view->attr.property, property);
}

}  // namespace
