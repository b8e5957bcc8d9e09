// Random bytes as a market's option list (option.xml), read by the option-list parser as the option index reads it.
// A broken document must end in a parse error, never a crash.
#include <cstddef>
#include <cstdint>

#include "analytics/options_xml_parser.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzztree::Root() + "/vexa/data/f/option.xml";
    fuzztree::WriteBytes(path, data, size);
    UtilitySpace::OptionsXMLParser list;
    list.ParseFile("..\\data\\f\\option.xml");
    list.GetItemAttribute("SR707", "T3003");
    list.GetMarketName();
    return 0;
}
