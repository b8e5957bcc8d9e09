// Random bytes as a user page file opened by a page frame whose views are stubs: the header, the body's tree and
// every leaf's records must be refused or read within the body, and a damaged file moved aside, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/shared/quiet_view.h"
#include "tools/fuzz/fuzz_tree.h"
#include "vcl/form.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/layer.h"

namespace {

class StubView : public vxtest::QuietView<TChildView> {
  public:
    StubView(TMultiViewMain* page, const VIEW_ATTR_15* a, MVCDATA_16* d, PageNode* n)
        : QuietView(page, a, d, nullptr, n) {
        if (a) attr = *a;
    }
};

TMultiViewChild* MakeStub(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d, EArray<VIEW_ATTR_15>*,
                          PageNode* n) {
    return new StubView(page, a, d, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TMultiViewMain* page = [] {
        static int argc = 1;
        static char name[] = "page_files_fuzz";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        VxInitApplication(argc, argv);
        fuzztree::Root();
        for (ViewKind k : {ViewKind::Trend, ViewKind::KLine, ViewKind::QuoteBoard, ViewKind::F10Text})
            RegisterViewClass(k, MakeStub);
        auto* host = new TForm(nullptr);
        host->SetBounds(0, 0, 800, 600);
        return new TMultiViewMain(host, 1, nullptr);
    }();
    const std::string path = std::string(UserPath) + "vxpage7.ppg";
    fuzztree::WriteBytes(fuzztree::Root() + "/VexaUser/vxpage7.ppg", data, size);
    page->OpenPage(path.c_str(), 1);
    VxProcessEvents();
    return 0;
}
