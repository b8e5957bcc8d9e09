// The page's files: opening a page (the page file, the last page or the default page), reading its tree of cells,
// and saving it in place or under a new name.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/string_helpers.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/whole_file.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/page_file.h"
#include "views/page_list.h"
#include "views/page_manager.h"
#include "views/view_factory.h"
#include "views/view_records_old.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Overwrites four bytes that must already be in the buffer. The place is given as an index and not
// a pointer, because a vector that grows may move its storage.
void PutInt(std::vector<uint8_t>& out, size_t at, int32_t value) {
    memcpy(out.data() + at, &value, sizeof value);
}

// Compares two paths with A to Z folded to lower case and both slashes taken as one, so
// "Pages/A.x" equals "pages\a.x". Other bytes must match exactly. b must not be null, since strlen
// reads it first.
bool SameText(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

void TMultiViewMain::FormCreate(TObject*) {
    // Modes 1 and 2 return before PagePath is looked at; only the other modes open a named or
    // remembered page.
    if (Mode == 1) {
        VIEW_ATTR_15 blank;
        blank.kind = ViewKind::Blank;
        TMultiViewChild* cell = SplitCell(Root, blank, 1.0f, 1);
        if (cell) cell->Activate();
        return;
    }
    if (Mode == 2) {
        LoadPageFile(kDefaultPagePath);
        return;
    }
    std::string path = PagePath;
    // Cut to leave room for a terminator in a buffer of kPagePathSize.
    if (path.size() > kPagePathSize - 1) path.resize(kPagePathSize - 1);
    if (path.empty()) path = ReadLastPageFile();
    // Access mode 4 asks for read permission, so a page that was deleted or cannot be read gives
    // way to the default page here, before loading starts.
    if (path.empty() || _access(path.c_str(), 4) != 0) path = kDefaultPagePath;
    LoadPageFile(path.c_str());
}

// Tries the file PageFileToRead picks, then the path itself if that was a different file, and ends
// with a single quote board if neither yields a cell. PagePath keeps the requested path even when
// a copy was read, and SavePage later decides from it where to write. A null path counts as empty.
void TMultiViewMain::LoadPageFile(const char* path) {
    PagePath = path ? path : "";
    PageFileImage image;
    std::string error;
    std::string file = PageFileToRead(PagePath.c_str());
    PageFileState state = ReadPageFile(file.c_str(), image, &error);
    if (state == PageFileState::Invalid) SetPageAside(file.c_str(), error);
    // A damaged copy of the start page is set aside; the shipped page opens in its place.
    if (state != PageFileState::Valid && file != PagePath) state = ReadPageFile(PagePath.c_str(), image, &error);
    if (state == PageFileState::Valid && Root) {
        Root->First = ReadPageNode(Root, image.body.data(), static_cast<uint32_t>(image.body.size()), image.version, 0);
        // A valid file can still give a tree without cells, for instance when a child offset is
        // out of range and reads as null. Such a tree is torn down so that the board below starts
        // from an empty Root.
        if (CellCount() > 0) {
            Cells->GetAt(0)->Activate();
            return;
        }
        DestroyTree(Root->First);
        Root->First = nullptr;
    }
    PagePath = "Default";
    VIEW_ATTR_15 board;
    InitViewAttr(ViewKind::QuoteBoard, board);
    if (TMultiViewChild* cell = SplitCell(Root, board, 1.0f, 1)) cell->Activate();
}

// Reads one node and then its children, parent first. Offsets count from the start of the body,
// where the top node sits at 0, so a child offset of 0 or less means no child. The offset is
// compared with length before the subtraction, which would otherwise wrap around in unsigned
// arithmetic. The depth limit ends the recursion when offsets form a loop.
PageNode* TMultiViewMain::ReadPageNode(PageNode* parent, const uint8_t* body, uint32_t length, int version,
                                       uint32_t offset, int depth) {
    // The body passed its check before; these bounds keep a reader given anything else inside it too.
    if (depth > 64 || offset > length || length - offset < kPageNodeSize) return nullptr;
    PageNodeRecord record;
    memcpy(&record, body + offset, sizeof record);
    auto* node = new PageNode;
    node->Parent = parent;
    node->Side = record.side >= 1 && record.side <= 4 ? record.side : NodeSide::Left;
    // Written as a range test that must succeed, so a NaN share fails it too and becomes 1.0.
    node->Share = record.share >= 0.0f && record.share <= 1.0f ? record.share : 1.0f;
    // Needs the parent, side and share set above, and must run before the children are read, since
    // their rectangles derive from this one.
    ComputeNodeRect(node);
    if (record.hasView) {
        // A leaf is stored as node record, attribute record, cell data. The attribute size depends
        // on the file version, so the data offset does too. Testing dataAt first keeps length -
        // dataAt from wrapping.
        const size_t attrAt = offset + kPageNodeSize;
        const size_t dataAt = attrAt + AttrRecordSize(version);
        VIEW_ATTR_15 attrs;
        auto* data = new MVCDATA_16;
        if (dataAt > length || !LiftViewAttr(body + attrAt, length - attrAt, version, attrs) ||
            !LiftCellData(body + dataAt, length - dataAt, version, *data)) {
            delete data;
            // A failed lift may have filled attrs partly, so it is reset. The leaf still gets a
            // blank cell, and the rest of the page keeps its layout.
            attrs = VIEW_ATTR_15();
            attrs.kind = ViewKind::Blank;
            data = nullptr;
        }
        // A board whose named contract the markets no longer list keeps none (see ReadAttrFileRecord15).
        const bool gone = attrs.kind == ViewKind::QuoteBoard && attrs.contract.market == 255 &&
                          attrs.contract.variety == 255 && attrs.contract.index == 0xFFFF;
        // A contract that no longer resolves is zeroed, except on a board carrying the
        // 255/255/0xFFFF mark, which must stay recognisable.
        if (!gone && !GetNameItem(attrs.contract.Get())) memset(&attrs.contract, 0, sizeof attrs.contract);
        if (data) {
            if (KindSteps(attrs.kind)) {
                memset(attrs.blockIds, 0, sizeof attrs.blockIds);
            } else if (attrs.kind == ViewKind::QuoteBoard) {
                // For a board the block list in the attributes wins over the one in the cell data.
                data->blockCount = attrs.blockCount;
                memcpy(data->blockIds, attrs.blockIds, sizeof data->blockIds);
            }
        }
        // A saved web page opens its address again: the news-list flag is 0.
        MakeCell(node, attrs, data, 0);
        return node;
    }
    if (record.first > 0)
        node->First = ReadPageNode(node, body, length, version, static_cast<uint32_t>(record.first), depth + 1);
    if (record.second > 0)
        node->Second = ReadPageNode(node, body, length, version, static_cast<uint32_t>(record.second), depth + 1);
    return node;
}

namespace {

// One leaf's two records as the current version stores them: block names and contract texts filled in, and no
// step list (its id means nothing outside this run).
void AppendCellRecords(std::vector<uint8_t>& out, TMultiViewChild* cell) {
    VIEW_ATTR_FILE_VERSION_15 record;
    VIEW_ATTR_FILE_VERSION_15::FromAttr(record, cell->attr);
    if (KindSteps(record.attr.kind)) record.attr.SetStepList(0, 0);
    // A cell without data still writes a default record, because the reader expects both records
    // behind every leaf.
    MVCDATA_16 data;
    if (cell->data) data = *cell->data;
    data.StoreBlockNames();
    data.StoreOverlayTexts();
    AppendLeafRecords(out, record, data);
}

// The child offsets stay 0, meaning no child, until WritePageNode fills them in.
PageNodeRecord RecordOf(const PageNode* node) {
    PageNodeRecord record{};
    record.hasView = node->Cell ? 1 : 0;
    record.side = node->Side;
    record.share = node->Share;
    return record;
}

}  // namespace

// The node's own record must already be in out at recordAt, an index that includes the header.
// Each child is appended at the end and its offset patched back into the parent. The top node's
// first child directly follows the top record, so the stored offset is the size of one node
// record.
void TMultiViewMain::WritePageNode(std::vector<uint8_t>& out, PageNode* node, size_t recordAt) {
    const PageNode* children[2] = {node->First, node->Second};
    for (int i = 0; i < 2; ++i) {
        PageNode* child = const_cast<PageNode*>(children[i]);
        if (!child) continue;
        const size_t childAt = out.size();
        // Slot 0 is the first child and slot 4 the second, which relies on the record beginning
        // with those two 32-bit offsets.
        PutInt(out, recordAt + 4 * static_cast<size_t>(i), static_cast<int32_t>(childAt - kPageHeaderSize));
        PageNodeRecord record = RecordOf(child);
        Append(out, &record, sizeof record);
        if (child->Cell) {
            // Must precede the append, which copies the cell's attr and data as they stand.
            CaptureCellData(child->Cell);
            AppendCellRecords(out, child->Cell);
        } else {
            WritePageNode(out, child, childAt);
        }
    }
}

bool TMultiViewMain::BuildPageImage(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    PageNode* top = Root ? Root->First : nullptr;
    if (!top) return false;
    PageFileHeader header{};
    memcpy(header.magic, "vxpage16", 8);
    if (name) CopyTextToBuffer(name, header.name);
    Append(out, &header, sizeof header);
    PageNodeRecord record = RecordOf(top);
    // The top node is written as Left with share 1.0 whatever it holds in memory.
    record.side = NodeSide::Left;
    record.share = 1.0f;
    Append(out, &record, sizeof record);
    if (top->Cell) {
        CaptureCellData(top->Cell);
        AppendCellRecords(out, top->Cell);
    } else {
        WritePageNode(out, top, kPageHeaderSize);
    }
    // Counts the body without the header and is known only once the whole tree is appended, so it
    // is patched in last.
    const uint32_t length = static_cast<uint32_t>(out.size() - kPageHeaderSize);
    memcpy(out.data() + offsetof(PageFileHeader, length), &length, sizeof length);
    return true;
}

bool TMultiViewMain::SavePage(int mode) {
    if (mode == 1 || (mode == 0 && PagePath.empty())) return SavePageAs();
    const bool start = IsStartPagePath(PagePath.c_str());
    // Mode 2 with an empty path ends here without asking for a name. Shared pages are refused
    // except the start page, which has a user copy to go to.
    if (PagePath.empty() || PagePath == "Default" || SameText(PagePath, kDefaultPagePath) ||
        (IsSharedPagePath(PagePath.c_str()) && !start))
        return false;
    // The name stays as the file holds it.
    char name[kPageNameSize] = {};
    std::string old;
    // The last byte of the zeroed buffer is left alone as terminator. If the file is unreadable or
    // too short, the name is saved empty.
    if (ReadFileWhole(PageFileToRead(PagePath.c_str()), old) && old.size() >= offsetof(PageFileHeader, length))
        memcpy(name, old.data() + offsetof(PageFileHeader, name), sizeof name - 1);
    std::vector<uint8_t> image;
    if (!BuildPageImage(name, image)) return false;
    // Written beside and renamed over, so the file is the new page whole or the old one; the start page into the
    // user's copy, the shipped file staying as it came.
    return ReplaceFileWhole(start ? StartPageCopyPath() : PagePath, image.data(), image.size());
}

bool TMultiViewMain::SavePageAs() {
    auto* dialog = new TPageMngr(this);
    dialog->XPButton1->Visible = false;
    dialog->XPButton2->Visible = false;
    int result;
    {
        DialogHold hold;
        result = dialog->ShowModal();
    }
    char name[kPageNameSize];
    // Copied out before the dialog that owns it is deleted.
    memcpy(name, dialog->Chosen.name, sizeof name);
    delete dialog;
    if (result != mrOk) return false;
    return SavePageAsNamed(name);
}

bool TMultiViewMain::SavePageAsNamed(const char* name) {
    if (!PageList) LoadPageList();
    std::string path;
    if (PageList && PageCount < kMaxPages) {
        // The number is claimed by creating its file, so two savers never take the same one.
        for (int i = 0; i < kPageNumbers && path.empty(); ++i) {
            const std::string candidate = UserPagePath(i);
            HANDLE file =
                CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            // Any failure to create moves on to the next number: with pages 0 and 1 present,
            // number 2 is taken.
            if (file == INVALID_HANDLE_VALUE) continue;
            CloseHandle(file);
            path = candidate;
        }
    }
    // Reached when the list could not be loaded, when it is full, or when no number could be
    // claimed.
    if (path.empty()) {
        MessageBoxA(GetHandle(), "页面文件的数目已经达到上限，无法创建新页面。  ", "提示", MB_TOPMOST | MB_ICONERROR);
        return false;
    }
    AppendPage(name, path.c_str());
    SavePageList();
    WriteLastPageFile(path.c_str());
    PagePath = path;
    char named[kPageNameSize] = {};
    if (name) strncpy(named, name, kPageNameSize - 1);
    std::vector<uint8_t> image;
    const bool written = BuildPageImage(named, image) && ReplaceFileWhole(path, image.data(), image.size());
    // Removes the file claimed above, so its number can be used again.
    if (!written) DeleteFileA(path.c_str());
    LoadPageList();
    // The menu position counts from 1, with 0 for no match: a page at index 2 gives 3.
    int selected = 0;
    for (int i = 0; i < PageCount; ++i)
        if (SameText(path, PageList[i].path)) selected = i + 1;
    if (ViewServices* services = GetViewServices()) services->RebuildPageMenu(selected);
    return written;
}
