// The main frame over a runtime tree with the shipped settings, a login that answers at once, a page of cells
// whose kinds and name the test sets, and a page side over a page list the test writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mainframe/page_bar.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/shell_page_fake.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/watched_subscription.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "views/contract_step_list.h"
#include "views/view_attr.h"

namespace paneltest {

// A page that records what the frame asks of it.
class FakePage : public vxtest::FakeShellPage {
  public:
    std::string name;
    std::vector<ViewKind> kinds{ViewKind::QuoteBoard};
    int active = -1;                        // the active cell
    TMultiViewChild* activeView = nullptr;  // what the active cell holds
    std::vector<std::string> opened;        // "name|mode"
    int saves = 0, lastSaveMode = -1;
    int CellCount() const override { return int(kinds.size()); }
    bool CellHasView(int cell) const override { return kinds[cell] != ViewKind::Blank; }
    ViewKind CellViewKind(int cell) const override { return kinds[cell]; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    int ActiveCell() const override { return active < CellCount() ? active : -1; }
    TMultiViewChild* CellView(int cell) const override { return cell == active ? activeView : nullptr; }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    const char* PageName() const override { return name.c_str(); }
    void SavePage(int mode) override {
        ++saves;
        lastSaveMode = mode;
    }
    void OpenPage(const char* page, int mode) override {
        opened.push_back(std::string(page) + "|" + std::to_string(mode));
        name = mode == 2 ? "Default" : page;
    }
    // Page records offered to the active cell: the view kind, the contract and the step list the view was given
    // (a view holds it when holdStepLists is set).
    struct Record {
        ViewKind kind;
        STKPTR contract;
        uint32_t stepList;
        int32_t stepAt;
        std::vector<STKPTR> steps;
    };
    std::vector<Record> records;
    bool holdStepLists = false;
    int CreateViewInActiveCell(LPARAM record) override {
        const auto& attr = *reinterpret_cast<const VIEW_ATTR_15*>(record);
        Record r{attr.kind, attr.contract.Get(), attr.StepListId(), attr.StepIndex(), {}};
        if (const ContractStepList* list = FindContractStepList(r.stepList))
            r.steps.assign(list->Items, list->Items + list->Count);
        if (holdStepLists) AddStepListRef(r.stepList);
        records.push_back(r);
        return 0;
    }
};

class FakePageSide : public PageSide {
  public:
    std::vector<PageEntry> pages;
    std::vector<std::string> unreadable;
    int loads = 0, saves = 0, managerRuns = 0, chosen = -1;
    bool managerChanges = false;
    std::vector<FakePage*> made, closed;

    ~FakePageSide() override {
        for (FakePage* p : made) delete p;
    }
    int PageCount() const override { return int(pages.size()); }
    PageEntry PageAt(int index) const override { return pages[size_t(index)]; }
    void LoadPageList() override { ++loads; }
    void SavePageList() override { ++saves; }
    bool CanReadPage(const std::string& path) const override {
        for (const std::string& u : unreadable)
            if (u == path) return false;
        return true;
    }
    ShellPage* NewPage(HWND) override {
        made.push_back(new FakePage);
        return made.back();
    }
    void ClosePage(ShellPage* page) override { closed.push_back(static_cast<FakePage*>(page)); }
    bool RunPageManager(HWND, const char*) override {
        ++managerRuns;
        return managerChanges;
    }
    int ChosenPage() const override { return chosen; }
    void SetChosenPage(int index) override { chosen = index; }
};

inline std::string SystemPath(int n) {
    char path[64];
    snprintf(path, sizeof path, "..\\cfg\\vxpage%02d.ppg", n);
    return path;
}

// The shipped settings show the strip at start: tests begin from a hidden strip of one column and no block.
inline void HideStrip(TMFrame& frame) {
    frame.Q1->Checked = false;
    frame.DrawGrid1->Visible = false;
    frame.Splitter1->Visible = false;
    frame.DrawGrid1->ColCount = 1;
    frame.StripBlock = nullptr;
    frame.StripBlockId = -1;
}

class FrameWithPanels : public testing::Test {
  protected:
    FrameWithPanels() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        SetPageSide(&side_);
    }
    ~FrameWithPanels() override {
        CloseTestFrame(frame_, true);
        SetPageSide(nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    TMFrame* Make() {
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Page = &page_;
        HideStrip(*frame_);
        return frame_;
    }
    void WriteLastPage(const std::string& text) {
        std::string record(260, '\0');
        record.replace(0, text.size(), text);
        tree_.WriteFile("VexaUser/LP3.DAT", record);
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    FakePage page_;
    FakePageSide side_;
    TMFrame* frame_ = nullptr;
};

}  // namespace paneltest
