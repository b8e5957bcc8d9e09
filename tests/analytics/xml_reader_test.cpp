// The XML reader over Expat: element paths, events, errors, chunked feeding and the UTF-8 conversions.
#include "analytics/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"

namespace {

using UtilitySpace::AttributeTable;
using UtilitySpace::CommonParser;

// Records what the reader hands over, with the element path each start tag saw.
class Recorder : public CommonParser {
  public:
    void OnStartElement(const std::string& name, const AttributeTable& attributes, unsigned line,
                        unsigned column) override {
        pathsSeen.push_back(ElementPath());
        starts.push_back(name);
        lastAttributes = attributes;
        CommonParser::OnStartElement(name, attributes, line, column);
    }
    void OnEndElement(const std::string& name, unsigned line, unsigned column) override {
        ends.push_back(name);
        CommonParser::OnEndElement(name, line, column);
    }
    void OnCharacterData(const std::string& text, unsigned, unsigned) override { pieces.push_back(text); }
    void OnError(unsigned line, unsigned column) override {
        errorLine = line;
        errorColumn = column;
        CommonParser::OnError(line, column);
    }
    std::vector<std::string> pathsSeen, starts, ends, pieces;
    AttributeTable lastAttributes;
    unsigned errorLine = 0, errorColumn = 0;
};

class XmlReader : public ::testing::Test {
  protected:
    bool Parse(const std::string& content) {
        tree.WriteFile("vexa/data/x/t.xml", content);
        return reader.ParseFile("..\\data\\x\\t.xml");
    }
    vxtest::RuntimeTree tree;
    Recorder reader;
};

TEST_F(XmlReader, ElementPathFollowsTheOpenElements) {
    ASSERT_TRUE(Parse("<Root><List><Item a=\"1\" b=\"x\"/></List></Root>"));
    EXPECT_EQ(reader.pathsSeen, (std::vector<std::string>{"", "/Root", "/Root/List"}));
    EXPECT_EQ(reader.starts, (std::vector<std::string>{"Root", "List", "Item"}));
    EXPECT_EQ(reader.ends, (std::vector<std::string>{"Item", "List", "Root"}));
    EXPECT_EQ(reader.ElementPath(), "");
    EXPECT_EQ(reader.lastAttributes, (AttributeTable{{"a", "1"}, {"b", "x"}}));
    EXPECT_FALSE(reader.HasError());
}

TEST_F(XmlReader, FailuresCallOnErrorWithThePositionAndReturnFalse) {
    struct Case {
        const char* content;
        unsigned line;
    };
    for (const auto& c : std::vector<Case>{{"<Root>\n<List></Item>\n</Root>", 2},  // mismatched end tag
                                           {"", 1},                                // empty file
                                           {"<?xml version=\"1.0\"?>\n", 2},       // declaration only
                                           {"<Root><List>", 1}}) {                 // unterminated
        Recorder fresh;
        tree.WriteFile("vexa/data/x/bad.xml", c.content);
        EXPECT_FALSE(fresh.ParseFile("..\\data\\x\\bad.xml")) << c.content;
        EXPECT_TRUE(fresh.HasError()) << c.content;
        EXPECT_EQ(fresh.errorLine, c.line) << c.content;
    }
    // The events before the fault were delivered.
    EXPECT_FALSE(Parse("<Root><List></Item></Root>"));
    EXPECT_EQ(reader.starts, (std::vector<std::string>{"Root", "List"}));
    EXPECT_EQ(reader.errorColumn, 14u);
}

TEST_F(XmlReader, MissingFileFailsWithoutAnyEvent) {
    EXPECT_FALSE(reader.ParseFile("..\\data\\x\\absent.xml"));
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.starts.empty());
}

TEST_F(XmlReader, FileIsFedInPiecesAndAFullLastPieceStillEndsTheDocument) {
    // 1024 bytes exactly: the end of the document is only known from the empty final piece.
    std::string head = "<Root>", tail = "</Root>";
    std::string exact = head + std::string(1024 - head.size() - tail.size(), 'a') + tail;
    ASSERT_EQ(exact.size(), 1024u);
    ASSERT_TRUE(Parse(exact));
    EXPECT_EQ(reader.ends, std::vector<std::string>{"Root"});
    std::string text;
    for (const std::string& piece : reader.pieces) text += piece;
    EXPECT_EQ(text, std::string(1024 - head.size() - tail.size(), 'a'));

    // The same length cut short of its end tag is refused once the empty final piece arrives.
    Recorder cut;
    tree.WriteFile("vexa/data/x/cut.xml", head + std::string(1024 - head.size(), 'b'));
    EXPECT_FALSE(cut.ParseFile("..\\data\\x\\cut.xml"));

    // A run of text longer than one piece arrives in more than one call, nothing lost.
    Recorder longText;
    std::string body(3000, 'z');
    tree.WriteFile("vexa/data/x/long.xml", "<R>" + body + "</R>");
    ASSERT_TRUE(longText.ParseFile("..\\data\\x\\long.xml"));
    EXPECT_GE(longText.pieces.size(), 3u);
    std::string joined;
    for (const std::string& piece : longText.pieces) joined += piece;
    EXPECT_EQ(joined, body);
}

// The list comes from a server: a document that multiplies its entities is stopped, not expanded.
TEST_F(XmlReader, EntityExpansionStaysLimited) {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    std::string previous = "a";
    for (char e = 'b'; e <= 'j'; ++e) {
        doc += std::string("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) doc += "&" + previous + ";";
        doc += "\">\n";
        previous = std::string(1, e);
    }
    doc += "]>\n<R>&j;</R>";
    EXPECT_FALSE(Parse(doc));
    EXPECT_TRUE(reader.HasError());
}

TEST_F(XmlReader, AttributesConvertToGbkWhole) {
    ASSERT_TRUE(Parse(reinterpret_cast<const char*>(u8"<R a=\"abc\" b=\"沪深é\" c=\"\U0001F600x\"/>")));
    EXPECT_EQ(reader.GetAttribute(reader.lastAttributes, "a"), "abc");
    EXPECT_EQ(reader.GetAttribute(reader.lastAttributes, "b"), "沪深é");  // the literal is GBK here
    EXPECT_EQ(reader.GetAttribute(reader.lastAttributes, "c"), "?x");     // a character GBK lacks
    EXPECT_EQ(reader.GetAttribute(reader.lastAttributes, "absent"), "");
}

TEST(Utf8Conversion, WideAndAnsiKeepEveryCharacter) {
    using UtilitySpace::Utf8ToAnsi;
    using UtilitySpace::Utf8ToWide;
    EXPECT_EQ(Utf8ToWide("\xE6\xB2\xAA"), u"\u6CAA");
    EXPECT_EQ(Utf8ToWide("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(Utf8ToWide("A\xE6\xB2"), u"A");                  // a cut sequence is dropped
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");  // a surrogate pair
    EXPECT_EQ(Utf8ToWide("\x80"
                         "B\xFF"),
              u"B");
    EXPECT_EQ(Utf8ToAnsi("\xE6\xB2\xAA"), "沪");
    EXPECT_EQ(Utf8ToAnsi("\xC3\xA9"), "é");
    EXPECT_EQ(Utf8ToAnsi("plain"), "plain");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

}  // namespace
