// Page file checks, shared by the page reader and the page list, and the small files around pages.
#include "views/page_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/damaged_file.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "views/view_records_old.h"
#include "win32/win32.h"

// Builds, checks and reads page files and works out where they live. ReadPageFile takes the
// header, turns its magic into a version and passes the body to CheckPageBody, whose recursive
// CheckNode walks the tree from offset 0 before the page is reported valid. StartPageImage fills a
// leaf's two records, and OneViewPageImage and AppendLeafRecords put them into bytes of the same
// layout. The path helpers compare folded text or build on the global UserPath, which must be set
// before the user's files are looked for.
const char kDefaultPagePath[] = "..\\CFG\\Default.ppg";

namespace {

// The root is depth 0, so a node at depth 64 still passes and its child at 65 is refused; this
// bounds the recursion.
constexpr int kMaxDepth = 64;

struct MagicVersion {
    const char* magic;
    int version;
};
constexpr MagicVersion kMagics[] = {{"vxpage16", 16}, {"vxpage15", 15}, {"vxpage14", 14}, {"vxpage13", 13},
                                    {"vxpage12", 12}, {"vxpage11", 11}, {"vxpage10", 10}, {"vavuri09", 9},
                                    {"vavuri08", 8},  {"vavuri07", 7},  {"vavuri05", 5}};

// Always returns false, so a check can record its text and fail in one return; a null error drops
// the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The path in one spelling: backslashes and lower-case Latin letters.
std::string Folded(const char* path) {
    std::string s(path ? path : "");
    for (char& c : s) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Checks the node at offset and everything below it, depth first; offsets count from the start of
// the body. seen and leaves are shared by the whole walk, so one node under two parents is refused
// just as a cycle is.
bool CheckNode(const uint8_t* body, size_t length, int version, uint32_t offset, int depth, std::set<uint32_t>& seen,
               int& leaves, std::string* error) {
    if (depth > kMaxDepth) return Fail(error, "page tree deeper than " + std::to_string(kMaxDepth));
    // offset is compared with length first, since length - offset is unsigned and would wrap to a
    // huge value for an offset past the end.
    if (offset > length || length - offset < kPageNodeSize)
        return Fail(error, "node record at " + std::to_string(offset) + " outside the body");
    if (!seen.insert(offset).second) return Fail(error, "node at " + std::to_string(offset) + " reached twice");
    PageNodeRecord node;
    // Copied out because a record may start at any byte offset, where a direct cast could be
    // misaligned.
    memcpy(&node, body + offset, sizeof node);
    if (node.side < 1 || node.side > 4) return Fail(error, "node side " + std::to_string(node.side));
    // NaN compares false with both bounds, so only the isfinite test catches it.
    if (!std::isfinite(node.share) || node.share < 0.0f || node.share > 1.0f)
        return Fail(error, "node share out of range at " + std::to_string(offset));
    // A leaf's node record is followed directly by its attribute and cell data records, whose
    // sizes depend on the version; its child offsets are ignored.
    if (node.hasView) {
        // A version-11 cell data record may be the shorter layout; the reader defaults what it lacks.
        const size_t data = version == 11 ? sizeof(MVCDATA_11) : CellDataRecordSize(version);
        const size_t need = kPageNodeSize + AttrRecordSize(version) + data;
        if (length - offset < need) return Fail(error, "leaf at " + std::to_string(offset) + " without its records");
        ++leaves;
        return true;
    }
    for (int32_t child : {node.first, node.second}) {
        // Offset 0 is the root, which can be no node's child, so 0 marks an absent child.
        if (child == 0) continue;
        if (child < 0) return Fail(error, "negative child offset");
        if (!CheckNode(body, length, version, static_cast<uint32_t>(child), depth + 1, seen, leaves, error))
            return false;
    }
    return true;
}

}  // namespace

void AppendLeafRecords(std::vector<uint8_t>& out, const VIEW_ATTR_FILE_VERSION_15& record, const MVCDATA_16& data) {
    const auto* a = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), a, a + sizeof record);
    const auto* d = reinterpret_cast<const uint8_t*>(&data);
    out.insert(out.end(), d, d + sizeof data);
}

std::vector<uint8_t> OneViewPageImage(const char* name, const VIEW_ATTR_FILE_VERSION_15& record,
                                      const MVCDATA_16& data) {
    PageFileHeader header{};
    memcpy(header.magic, "vxpage16", 8);
    // The header starts zeroed and at most 63 bytes are copied, so the name stays terminated.
    if (name) strncpy(header.name, name, kPageNameSize - 1);
    header.length = static_cast<uint32_t>(kPageNodeSize + sizeof record + sizeof data);
    const PageNodeRecord top{0, 0, 1, 1, 1.0f};
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(&header),
                             reinterpret_cast<const uint8_t*>(&header) + sizeof header);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&top), reinterpret_cast<const uint8_t*>(&top) + sizeof top);
    AppendLeafRecords(out, record, data);
    return out;
}

std::vector<uint8_t> StartPageImage(const char* contractText) {
    const char* blocks[] = {"上海期货交易所", "大连商品期交所", "郑州商品期交所", "中国金融期交所"};
    const int count = static_cast<int>(sizeof blocks / sizeof blocks[0]);
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::QuoteBoard, attr);
    attr.blockCount = count;
    attr.blockShown = -1;
    memset(attr.blockIds, 0, sizeof attr.blockIds);
    attr.contract.SetNone();
    VIEW_ATTR_FILE_VERSION_15 record;
    // Ids and contract are emptied before FromAttr makes the record from attr; block names and
    // contract text are written into the record afterwards.
    VIEW_ATTR_FILE_VERSION_15::FromAttr(record, attr);
    MVCDATA_16 data;
    data.blockCount = count;
    data.blockShown = -1;
    data.columnCount = attr.columnCount;
    data.fixedColumns = attr.fixedColumns;
    memcpy(data.columnIds, attr.columnIds, sizeof data.columnIds);
    // The chart layout a cell the program makes carries on the shipped settings, so a chart opened in the board's
    // cell shows its sub panes and the moving averages; the side panel stays hidden there, as it always was.
    data.trendPanes = 2;
    const char* graphs[] = {"K", "VOL", "MACD"};
    data.graphCount = static_cast<int32_t>(sizeof graphs / sizeof graphs[0]);
    for (int i = 0; i < data.graphCount; ++i) strncpy(data.graphNames[i], graphs[i], kNameSize - 1);
    strncpy(data.overlayNames[0], "MA", kNameSize - 1);
    for (int i = 0; i < count; ++i) {
        strncpy(record.blockNames[i], blocks[i], kNameSize - 1);
        strncpy(data.blockNames[i], blocks[i], kNameSize - 1);
    }
    // The contract by its text, as the blocks by their names: a page read finds it in whatever the markets hold.
    // The board must open on a contract of its first block; any other would bring in that contract's own block.
    if (contractText) strncpy(record.contractText, contractText, kContractTextSize - 1);
    return OneViewPageImage("起始页", record, data);
}

int PageMagicVersion(const char (&magic)[8]) {
    for (const MagicVersion& m : kMagics)
        if (memcmp(magic, m.magic, 8) == 0) return m.version;
    return 0;
}

bool CheckPageBody(const uint8_t* body, size_t length, int version, std::string* error) {
    if (!IsPageFileVersion(version)) return Fail(error, "unknown version");
    std::set<uint32_t> seen;
    int leaves = 0;
    if (!CheckNode(body, length, version, 0, 0, seen, leaves, error)) return false;
    // Nodes without a view and without children pass CheckNode, so a tree of them alone is refused
    // here.
    if (leaves == 0) return Fail(error, "page without any view");
    return true;
}

// The page list moves a user page aside on Invalid but leaves it on Unreadable, so a failed open
// or read must not be reported as Invalid.
PageFileState ReadPageFile(const char* path, PageFileImage& image, std::string* error) {
    image = PageFileImage();
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        Fail(error, "no such file");
        return PageFileState::Missing;
    }
    FILE* file = VxFopen(path, "rb");
    if (!file) {
        Fail(error, "cannot be opened");
        return PageFileState::Unreadable;
    }
    PageFileState state = PageFileState::Invalid;
    PageFileHeader header;
    uint64_t size = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    rewind(file);
    if (size <= kPageHeaderSize) {
        Fail(error, "file of " + std::to_string(size) + " bytes");
    } else if (fread(&header, sizeof header, 1, file) != 1) {
        Fail(error, "header cannot be read");
        state = PageFileState::Unreadable;
    } else if (!(image.version = PageMagicVersion(header.magic))) {
        Fail(error, "unknown magic");
    } else if (size != kPageHeaderSize + static_cast<uint64_t>(header.length)) {
        Fail(error, "length field " + std::to_string(header.length) + " against a size of " + std::to_string(size));
    } else {
        // The length now equals the bytes behind the header, so a false length cannot drive this
        // allocation. The sum above is 64-bit: 4294967295 + 76 would wrap to 75 in 32 bits.
        image.body.resize(header.length);
        if (fread(image.body.data(), 1, header.length, file) != header.length) {
            Fail(error, "body cannot be read");
            state = PageFileState::Unreadable;
        } else if (CheckPageBody(image.body.data(), image.body.size(), image.version, error)) {
            memcpy(image.name, header.name, sizeof image.name);
            image.name[kPageNameSize - 1] = 0;
            state = PageFileState::Valid;
        }
    }
    fclose(file);
    // A rejected body is emptied, while version keeps what the magic gave.
    if (state != PageFileState::Valid) image.body.clear();
    return state;
}

bool IsSharedPagePath(const char* path) {
    // A prefix test on the relative spelling: ../CFG/Default.ppg folds to ..\cfg\default.ppg and
    // passes, an absolute path to the same folder does not.
    return Folded(path).rfind("..\\cfg\\", 0) == 0;
}

bool IsUserPagePath(const char* path) {
    const std::string user = Folded(UserPath);
    // An empty prefix would match every path, so an empty UserPath makes nothing a user page.
    return !user.empty() && Folded(path).rfind(user, 0) == 0;
}

std::string UserPagePath(int number) {
    // No separator is added here: UserPath must end with its own.
    return std::string(UserPath) + "vxpage" + std::to_string(number) + ".ppg";
}

std::string SystemPagePath(int number) {
    return "..\\cfg\\vxpage" + std::to_string(number) + ".ppg";
}

std::string StartPagePath() {
    return "..\\cfg\\vavuri0.ppg";
}

bool IsStartPagePath(const char* path) {
    return path && Folded(path) == Folded(StartPagePath().c_str());
}

std::string StartPageCopyPath() {
    return std::string(UserPath) + "vavuri0.ppg";
}

std::string PageFileToRead(const char* path) {
    if (!path) return {};
    if (IsStartPagePath(path)) {
        const std::string copy = StartPageCopyPath();
        if (GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES) return copy;
    }
    return path;
}

void SetPageAside(const char* path, const std::string& reason) {
    if (!path || !IsUserPagePath(path)) return;
    if (MoveDamagedFileAside(path)) fprintf(stderr, "page file %s is damaged (%s)\n", path, reason.c_str());
}

bool WriteLastPageFile(const char* path) {
    // The zero fill pads the record to 260 bytes, and a null path writes an empty one, which reads
    // back as an empty string.
    char record[kPagePathSize] = {};
    if (path) strncpy(record, path, kPagePathSize - 1);
    return ReplaceFileWhole(std::string(UserPath) + "LP3.DAT", record, sizeof record);
}

std::string ReadLastPageFile() {
    char record[kPagePathSize] = {};
    const std::string file = std::string(UserPath) + "LP3.DAT";
    FILE* in = VxFopen(file.c_str(), "rb");
    if (!in) return "";
    const size_t got = fread(record, 1, sizeof record, in);
    fclose(in);
    // A short record counts as no last page, the same empty answer as a missing file.
    if (got < sizeof record) return "";
    record[kPagePathSize - 1] = 0;
    return record;
}
