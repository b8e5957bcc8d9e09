// The main frame's page side: the views' page list, page files and page manager as the page menu, the page bar
// and the page commands reach them.
#include "mainframe/frame_page_side.h"

#include <cstring>
#include <string>

#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "views/page_file.h"
#include "views/page_list.h"
#include "views/page_manager.h"
#include "win32/winuser.h"

namespace {

// A field of a page-list entry up to its first zero, never past its end.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

class FramePageSide : public PageSide {
  public:
    explicit FramePageSide(TMFrame& frame) : f_(frame) {}

    int PageCount() const override { return PageList ? ::PageCount : 0; }
    PageEntry PageAt(int index) const override {
        if (!PageList || index < 0 || index >= ::PageCount) return {};
        const CPageData& entry = PageList[index];
        return {Field(entry.name, sizeof entry.name), Field(entry.path, sizeof entry.path)};
    }
    void LoadPageList() override { ::LoadPageList(); }
    void SavePageList() override { ::SavePageList(); }
    bool CanReadPage(const std::string& path) const override {
        PageFileImage image;
        return ReadPageFile(path.c_str(), image) == PageFileState::Valid;
    }
    // The new page waits here until the page it replaces is closed, then becomes the frame's own.
    ShellPage* NewPage(HWND) override {
        fresh_ = MakeFramePage(f_, 1);
        return fresh_.get();
    }
    void ClosePage(ShellPage* page) override {
        if (!page) return;
        // The page's own close saves it when automatic saving is on; the page is freed here, not by its form.
        if (HWND window = page->Window()) SendMessageA(window, WM_CLOSE, 0, 0);
        if (f_.OwnPage.get() == page) {
            f_.OwnPage = std::move(fresh_);
        } else if (fresh_ && f_.Page == fresh_.get()) {
            f_.OwnPage = std::move(fresh_);
        }
    }
    bool RunPageManager(HWND, const char* pageInUse) override {
        auto* dialog = new TPageMngr(&f_);
        dialog->SetManageMode(pageInUse);
        dialog->ShowModal();
        const bool changed = dialog->Modified != 0;
        delete dialog;
        return changed;
    }
    int ChosenPage() const override { return chosen_; }
    void SetChosenPage(int index) override { chosen_ = index; }

  private:
    TMFrame& f_;
    std::unique_ptr<ShellPage> fresh_;
    int chosen_ = -1;
};

}  // namespace

std::unique_ptr<PageSide> MakeFramePageSide(TMFrame& frame) {
    return std::make_unique<FramePageSide>(frame);
}
