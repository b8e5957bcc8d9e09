// The settlement cache: a statement's round trip, the empty statement, and damaged files moved aside so their day
// is asked again.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "testing/harness.h"
#include "tests/trading/settle_fixtures.h"
#include "trading/settle_cache.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace {

// Checks the cached form of a statement, four length bytes and then a zlib stream, first in memory
// and then through files. Le32 and Deflate build the expected bytes independently of the code
// under test, so PackStatement is compared with them and UnpackStatement is fed sound and broken
// variants of them. The last test runs the same rules through ExpandStatementFile and
// CompressStatementFile in a temporary tree, where a damaged, an empty and an absent file must
// give three different outcomes.
std::string Le32(uint32_t n) {
    // Lowest byte first: 258 becomes 02 01 00 00. The brace list keeps zero bytes, which a C
    // string would end at.
    return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

std::string Deflate(const std::string& s) {
    uLongf size = compressBound(uLong(s.size()));
    std::string out(size, '\0');
    // size goes in as the room available and comes back as the bytes written, which the resize
    // below trims to. Level 1 has to match PackStatement's, since the test compares the compressed
    // bytes themselves.
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()),
              1);
    out.resize(size);
    return out;
}

TEST(SettleCache, FileIsLengthThenLevelOneStream) {
    const std::string statement = settlefix::Customer();
    const std::string file = PackStatement(statement);
    EXPECT_EQ(file.substr(0, 4), Le32(uint32_t(statement.size())));
    EXPECT_EQ(file.substr(4), Deflate(statement));
    std::string back;
    EXPECT_EQ(UnpackStatement(file, back), CacheRead::Statement);
    EXPECT_EQ(back, statement);
    EXPECT_EQ(PackStatement(""), "");
}

TEST(SettleCache, DamagedFilesAreToldApart) {
    const std::string stream = Deflate("abc");
    struct Case {
        const char* what;
        std::string file;
        CacheRead read;
    };
    // Around the three-byte text "abc" the claimed length is moved one off each way, 2 and 4, and
    // then past each limit by one: 64 MiB plus 1, and 1033 where deflate can expand at most 1032
    // times.
    const std::vector<Case> cases = {
        {"empty: an empty statement", "", CacheRead::Statement},
        {"one byte", "\x01", CacheRead::Damaged},
        {"three bytes", "\x01\x02\x03", CacheRead::Damaged},
        {"length 0 alone", Le32(0), CacheRead::Statement},
        {"length 0 with a stream", Le32(0) + stream, CacheRead::Damaged},
        {"longer than the stream inflates to", Le32(4) + stream, CacheRead::Damaged},
        {"shorter than the stream inflates to", Le32(2) + stream, CacheRead::Damaged},
        {"over 64 MiB", Le32((64u << 20) + 1) + stream, CacheRead::Damaged},
        {"over 1032 times the stream", Le32(uint32_t(1033 * stream.size())) + stream, CacheRead::Damaged},
        {"no stream at all", Le32(3) + "garbage", CacheRead::Damaged},
        {"whole", Le32(3) + stream, CacheRead::Statement},
    };
    for (const Case& c : cases) {
        std::string back;
        EXPECT_EQ(UnpackStatement(c.file, back), c.read) << c.what;
        if (c.read == CacheRead::Damaged) {
            EXPECT_TRUE(back.empty()) << c.what;
        }
    }
}

TEST(SettleCache, ADamagedFileIsMovedAsideAndAnEmptyOneStays) {
    vxtest::RuntimeTree tree;
    int boxes = 0;
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest&) { return ++boxes, IDOK; });
    tree.WriteFile("VexaUser/8001/settle/20261214", "\x05\x00");
    tree.WriteFile("VexaUser/8001/settle/20261215", "");
    // Starts non-empty so that the check below proves a damaged read clears the caller's string.
    std::string statement = "x";
    EXPECT_EQ(ExpandStatementFile("..\\..\\VexaUser\\8001\\settle\\20261214", statement), CacheRead::Damaged);
    EXPECT_TRUE(statement.empty());
    EXPECT_FALSE(tree.Exists("VexaUser/8001/settle/20261214"));
    EXPECT_TRUE(tree.Exists("VexaUser/8001/settle/20261214.old"));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ExpandStatementFile("..\\..\\VexaUser\\8001\\settle\\20261215", statement), CacheRead::Statement);
    EXPECT_TRUE(tree.Exists("VexaUser/8001/settle/20261215"));
    EXPECT_EQ(ExpandStatementFile("..\\..\\VexaUser\\8001\\settle\\20261216", statement), CacheRead::Missing);
    // The responder refers to the local counter, so it is removed here, before an ASSERT can leave
    // the test early.
    VxSetMessageBoxResponder(nullptr);

    ASSERT_TRUE(CompressStatementFile(settlefix::Spaced(), "..\\..\\VexaUser\\8001\\settle\\20261216"));
    EXPECT_EQ(ExpandStatementFile("..\\..\\VexaUser\\8001\\settle\\20261216", statement), CacheRead::Statement);
    EXPECT_EQ(statement, settlefix::Spaced());
    ASSERT_TRUE(CompressStatementFile("", "..\\..\\VexaUser\\8001\\settle\\20261217"));
    EXPECT_EQ(tree.ReadFile("VexaUser/8001/settle/20261217"), "");
}

}  // namespace
