// The option list reader: the header, the items and their attributes.
#include "analytics/options_xml_parser.h"

#include <gtest/gtest.h>

#include "testing/harness.h"

namespace {

using UtilitySpace::OptionsXMLParser;

class OptionList : public ::testing::Test {
  protected:
    // Writes the text and reads it back through the relative Windows path that leads to the same
    // file in the test tree. Calling it twice in one test reuses the same list object.
    bool Parse(const std::string& content) {
        tree.WriteFile("vexa/data/czce/option.xml", content);
        return list.ParseFile("..\\data\\czce\\option.xml");
    }
    // The file is UTF-8: its text is written as u8 literals, while plain literals here are GBK.
    static std::string Doc(const char8_t* body) {
        // A u8 literal has the type char8_t in C++20, so the bytes are cast, not converted. The
        // declaration in front says UTF-8, which makes the parser decode them that way.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(reinterpret_cast<const char*>(body));
    }
    // Meant for bodies in plain ASCII, whose bytes are the same in GBK and UTF-8.
    static std::string Doc(const std::string& body) { return Doc(reinterpret_cast<const char8_t*>(body.c_str())); }
    // Declared before the list, so the tree is set up first and torn down last.
    vxtest::RuntimeTree tree;
    OptionsXMLParser list;
};

TEST_F(OptionList, ItemsAreKeptByCodeWithEveryAttribute) {
    ASSERT_TRUE(
        Parse(Doc(u8"<Root><Class Market=\"郑州商品\" DateTime=\"2017-03-01 15:30:00\"/>"
                  "<List><Item Code=\"SR707\" T3003=\"1\" T3006=\"1\" Other=\"x\"/>"
                  "<Item Code=\"CF709\" T3003=\"0\"/></List></Root>")));
    // Matches a GBK literal although the file holds UTF-8, so the name has been converted on
    // reading.
    EXPECT_EQ(list.GetMarketName(), "郑州商品");
    EXPECT_EQ(list.GetListTime(), DateTimeParts(2017, 3, 1, 15, 30, 0));
    EXPECT_EQ(list.GetItemAttribute("SR707", "T3003"), "1");
    EXPECT_EQ(list.GetItemAttribute("SR707", "Other"), "x");
    // A missing attribute, a missing item and an empty value all give an empty string; a caller
    // cannot tell them apart.
    EXPECT_EQ(list.GetItemAttribute("SR707", "T9999"), "");
    EXPECT_EQ(list.GetItemAttribute("sr707", "T3003"), "");  // codes compare exactly
    EXPECT_EQ(list.GetItemAttribute("CF709", "T3006"), "");
    EXPECT_EQ(list.GetItemAttribute("XX", "T3003"), "");
}

TEST_F(OptionList, SameCodeTwiceKeepsTheSecondWhole) {
    ASSERT_TRUE(
        Parse(Doc("<Root><List><Item Code=\"SR707\" T3003=\"2\" T3006=\"10\"/>"
                  "<Item Code=\"SR707\" T3003=\"0\"/><Item T3003=\"5\"/></List></Root>")));
    // The second item replaces the first and is not merged into it, so the ratio of 10 is lost.
    EXPECT_EQ(list.GetItemAttribute("SR707", "T3003"), "0");
    EXPECT_EQ(list.GetItemAttribute("SR707", "T3006"), "");  // only the first had it
    EXPECT_EQ(list.GetItemAttribute("", "T3003"), "5");      // an item without a code
    // One entry for SR707 and one for the empty code.
    EXPECT_EQ(list.ItemCount(), 2u);
}

TEST_F(OptionList, ElementsCountOnlyAtTheirPlace) {
    ASSERT_TRUE(
        Parse(Doc(u8"<Root><Item Code=\"A\"/><List><Class Market=\"内\"/><List><Item Code=\"B\"/></List>"
                  "</List><Other><List><Item Code=\"C\"/></List></Other></Root>")));
    EXPECT_EQ(list.ItemCount(), 0u);
    EXPECT_EQ(list.GetMarketName(), "");
}

TEST_F(OptionList, ListTimeNeedsDateAndTimeInTheirForm) {
    struct Case {
        const char* dateTime;
        DateTimeParts expected;
    };
    for (const auto& c : std::vector<Case>{{"2017-03-01 15:30:00", DateTimeParts(2017, 3, 1, 15, 30, 0)},
                                           {"2017-03-01", DateTimeParts()},
                                           {"2017/03/01 15:30:00", DateTimeParts()},
                                           {"2017-03-01 15:30", DateTimeParts()},
                                           {"x-y-z a:b:c", DateTimeParts()}}) {
        // A new parser for each case, since a time read earlier would stay when the next one is
        // malformed.
        OptionsXMLParser fresh;
        tree.WriteFile("vexa/data/czce/t.xml",
                       Doc(std::string("<Root><Class Market=\"M\" DateTime=\"") + c.dateTime + "\"/></Root>"));
        ASSERT_TRUE(fresh.ParseFile("..\\data\\czce\\t.xml"));
        EXPECT_EQ(fresh.GetListTime(), c.expected) << c.dateTime;
        // A bad time does not cost the name, which is taken from the same element.
        EXPECT_EQ(fresh.GetMarketName(), "M");
    }
    // A second header overwrites the name, and the time only when well-formed.
    ASSERT_TRUE(
        Parse(Doc("<Root><Class Market=\"A\" DateTime=\"2017-03-01 15:30:00\"/>"
                  "<Class Market=\"B\" DateTime=\"bad\"/></Root>")));
    EXPECT_EQ(list.GetMarketName(), "B");
    EXPECT_EQ(list.GetListTime(), DateTimeParts(2017, 3, 1, 15, 30, 0));
}

TEST_F(OptionList, MalformedListFails) {
    // The closing tag Lst does not match List, so parsing fails even though the item before it was
    // complete.
    EXPECT_FALSE(Parse(Doc("<Root><List><Item Code=\"SR707\" T3003=\"1\"/></Lst></Root>")));
    EXPECT_TRUE(list.HasError());
    // Uses its own parser, as the first already carries an error. An empty file has no root
    // element and fails as well.
    OptionsXMLParser empty;
    tree.WriteFile("vexa/data/czce/empty.xml", "");
    EXPECT_FALSE(empty.ParseFile("..\\data\\czce\\empty.xml"));
}

}  // namespace
