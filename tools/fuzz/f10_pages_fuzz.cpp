// Random bytes as a cached F10 title index and as a section text of today, read by the F10 loaders through the XML
// reader (Expat's limits on). A broken document must end in false or in titles and a text within their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "info/f10_option.h"
#include "info/f10_pages.h"
#include "info/utf8_converter.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!fuzztree::BuildMarkets()) abort();
        fuzztree::WriteBytes(fuzztree::Root() + "/vexa/cfg/F10Info.ini", std::string("[MktMap]\r\n2100=1\r\n"));
        LoadF10Config(1);
        std::filesystem::create_directories(fuzztree::Root() + "/vexa/data/f/base/c0");
        return true;
    }();
    (void)ready;
    const std::string folder = fuzztree::Root() + "/vexa/data/f/base/c0/";
    fuzztree::WriteBytes(folder + "F10_tit.ids", data, size);
    fuzztree::WriteBytes(folder + "F10_1.ids", data, size);
    const STKPTR contract(0, 0, 0);
    F10TitleTable titles;
    if (LoadF10Titles(contract, titles))
        for (const F10Title& title : titles.entries)
            if (strnlen(title.text, sizeof title.text) == sizeof title.text) abort();
    memset(&titles, 0, sizeof titles);
    titles.entries[0].id = 1;
    if (LoadF10Content(contract, titles) &&
        strlen(TheUtf8Converter().Result()) + 1 > size_t(TheUtf8Converter().ResultCapacity()))
        abort();
    return 0;
}
