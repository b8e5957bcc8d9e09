// The F10 cache files, their staleness, the web requests that refresh them and the XML read from them.
#include "info/f10_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analytics/xml_reader.h"
#include "core/dir_helpers.h"
#include "info/f10_option.h"
#include "info/http_get_file.h"
#include "info/utf8_converter.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "win32/fileapi.h"
#include "win32/systime.h"

namespace {

// Turns a contract into its F10 titles and section texts by way of cache files that count as fresh
// on the day they were written. PagesOf works out the folder and the F10 market, Refresh fetches a
// file that is stale, and one of the two readers takes the XML apart. Titles go into the caller's
// table, while a section's text stays in the shared converter for the caller to pick up before the
// next conversion. LoadF10Titles comes before LoadF10Content, which needs the id of the selected
// title.
struct ContractPages {
    std::string code;    // the full code, which the request sends
    std::string folder;  // ..\Data\<market>\base\<code key>\ .
    uint16_t f10Market = 0;
};

// The code key is the code cut to 4 characters in a domestic futures market, so the months of one product share
// their pages. Market folders and codes come from the server: only plain names become part of a path.
bool PagesOf(const STKPTR& contract, ContractPages& pages) {
    TMarketData* market = GetMarket(contract.market);
    NAMEITEM* item = GetNameItem(contract);
    if (!market || !item) return false;
    const MKTINFO& info = market->info;
    pages.code.assign(item->code, strnlen(item->code, sizeof item->code));
    std::string key = pages.code;
    // rb2405 and rb2410 both give the key rb24 and so the same folder, while the request still
    // carries the full code.
    if (info.kind == kMarketFutures && key.size() > 4) key.resize(4);
    if (!TheF10Option().F10MarketOf(static_cast<uint16_t>(info.id), pages.f10Market)) return false;
    const std::string marketFolder(info.folder, strnlen(info.folder, sizeof info.folder));
    if (!IsPlainFileName(marketFolder.c_str()) || !IsPlainFileName(key.c_str())) return false;
    pages.folder = "..\\Data\\" + marketFolder + "\\base\\" + key + "\\";
    return true;
}

std::string CacheFileOf(const ContractPages& pages, int titleId) {
    if (titleId < 0) return pages.folder + "F10_tit.ids";
    char name[32];
    snprintf(name, sizeof name, "F10_%d.ids", titleId);
    return pages.folder + name;
}

// Fetched when stale; a fetch that leaves the file stale (a refusal, a reply cut short) shows nothing.
bool Refresh(const ContractPages& pages, const std::string& file, int titleId, int timeoutMs) {
    // A file written today is used without a request, so a page is fetched again on its first use
    // on a new day.
    if (!IsF10FileStale(file.c_str())) return true;
    const std::string address = TheF10Option().Address();
    const std::string request = F10RequestPath(pages.f10Market, pages.code.c_str(), titleId);
    if (HttpGetFile(address.c_str(), request.c_str(), file.c_str(), timeoutMs, false) != 1) return false;
    return !IsF10FileStale(file.c_str());
}

// Indexes/Index(ID)/Title: the titles in document order, at most 16; an Index without a Title fills none.
class TitleReader : public UtilitySpace::BaseParser {
  public:
    explicit TitleReader(F10TitleTable& titles) : titles_(titles) {}
    bool failed = false;

    void OnStartElement(const std::string& name, const UtilitySpace::AttributeTable& attributes, unsigned,
                        unsigned) override {
        // Counts the open elements, the root being 1, so Index is matched at depth 2 and Title at
        // depth 3. Under any other root nothing is read.
        ++depth_;
        if (depth_ == 1) rootIsIndexes_ = name == "Indexes";
        if (!rootIsIndexes_) return;
        if (depth_ == 2 && name == "Index") {
            inIndex_ = true;
            titleSeen_ = false;
            // A missing or non-numeric ID becomes 0.
            auto it = attributes.find("ID");
            id_ = it == attributes.end() ? 0 : static_cast<int32_t>(strtol(it->second.c_str(), nullptr, 10));
        } else if (depth_ == 3 && inIndex_ && name == "Title" && !titleSeen_) {
            inTitle_ = true;
            text_.clear();
        }
    }
    void OnEndElement(const std::string&, unsigned, unsigned) override {
        if (depth_ == 3 && inTitle_) {
            inTitle_ = false;
            titleSeen_ = true;
            Fill();
        } else if (depth_ == 2) {
            inIndex_ = false;
        }
        --depth_;
    }
    void OnCharacterData(const std::string& text, unsigned, unsigned) override {
        // The text may arrive in several pieces, so they are joined until the Title ends. Text of
        // elements nested inside it is left out.
        if (inTitle_ && depth_ == 3) text_ += text;
    }

  private:
    void Fill() {
        // Slots are filled without gaps; titles beyond the last slot or after a failed conversion
        // are dropped.
        if (filled_ >= kF10TitleCount || failed) return;
        ConVertUtf8ToChar& converter = TheUtf8Converter();
        if (!converter.Convert(text_.c_str())) {
            failed = true;
            return;
        }
        F10Title& entry = titles_.entries[filled_++];
        const char* result = converter.Result();
        // Cut on a character boundary: a GBK character's two bytes stay together.
        size_t n = 0;
        // One byte is kept for the terminator. When a single byte of room is left, a two-byte
        // character ends the loop.
        const size_t limit = sizeof entry.text - 1;
        while (result[n]) {
            const size_t width = static_cast<unsigned char>(result[n]) >= 0x81 && result[n + 1] ? 2 : 1;
            if (n + width > limit) break;
            n += width;
        }
        memcpy(entry.text, result, n);
        entry.text[n] = '\0';
        entry.id = id_;
    }

    F10TitleTable& titles_;
    int depth_ = 0;
    bool rootIsIndexes_ = false;
    bool inIndex_ = false;
    bool inTitle_ = false;
    bool titleSeen_ = false;
    int32_t id_ = 0;
    int filled_ = 0;
    std::string text_;
};

// News/Content: the section's text.
class ContentReader : public UtilitySpace::BaseParser {
  public:
    bool found = false;
    std::string text;

    void OnStartElement(const std::string& name, const UtilitySpace::AttributeTable&, unsigned, unsigned) override {
        ++depth_;
        if (depth_ == 1) rootIsNews_ = name == "News";
        // The first Content is the one that counts; later ones are passed over.
        if (rootIsNews_ && depth_ == 2 && name == "Content" && !found) {
            inContent_ = true;
            found = true;
        }
    }
    void OnEndElement(const std::string&, unsigned, unsigned) override {
        if (depth_ == 2) inContent_ = false;
        --depth_;
    }
    void OnCharacterData(const std::string& data, unsigned, unsigned) override {
        if (inContent_ && depth_ == 2) text += data;
    }

  private:
    int depth_ = 0;
    bool rootIsNews_ = false;
    bool inContent_ = false;
};

void AppendEncoded(std::string& out, const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    // Read as unsigned, or bytes from 0x80 on could give a negative index into kHex. An ampersand,
    // 0x26, becomes %26 and so cannot split the query.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

}  // namespace

bool IsF10FileStale(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing file counts as stale, which is what starts the first fetch.
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return true;
    FILETIME local;
    SYSTEMTIME written, today;
    // The write time is in UTC and is converted because today's date is local. A file written at
    // 23:50 is stale at 00:05.
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &written)) return true;
    GetLocalTime(&today);
    return written.wYear != today.wYear || written.wMonth != today.wMonth || written.wDay != today.wDay;
}

std::string F10RequestPath(uint16_t f10Market, const char* code, int titleId) {
    const F10Option& option = TheF10Option();
    std::string path = "MsgClient//MsgWebClient.aspx?user=";
    AppendEncoded(path, option.User());
    path += "&license=";
    AppendEncoded(path, option.License());
    // A negative titleId asks for the title list. For title 3 the path has type=txt and ends in
    // &no=3.
    path += titleId < 0 ? "&type=idx" : "&type=txt";
    path += "&subtype=0&market=" + std::to_string(f10Market) + "&code=";
    AppendEncoded(path, code ? code : "");
    if (titleId >= 0) path += "&no=" + std::to_string(titleId);
    return path;
}

std::string F10CacheFile(const STKPTR& contract, int titleId) {
    ContractPages pages;
    if (!PagesOf(contract, pages)) return {};
    return CacheFileOf(pages, titleId);
}

bool LoadF10Titles(const STKPTR& contract, F10TitleTable& titles) {
    ContractPages pages;
    if (!PagesOf(contract, pages)) return false;
    EMakeDirPath(pages.folder.c_str());
    const std::string file = CacheFileOf(pages, -1);
    // A list from today needs neither a server address nor the info client, so it can be shown
    // without a connection.
    if (IsF10FileStale(file.c_str())) {
        if (TheF10Option().Address().empty() || !GetInfoClient()) return false;
        if (!Refresh(pages, file, -1, 3000)) return false;
    }
    // Earlier returns leave the caller's table as it was. From here on a failed parse can leave it
    // partly filled, so callers must check the result.
    memset(&titles, 0, sizeof titles);
    TitleReader reader(titles);
    if (!reader.ParseFile(file) || reader.failed) return false;
    titles.selected = 0;
    return true;
}

bool LoadF10Content(const STKPTR& contract, const F10TitleTable& titles) {
    ContractPages pages;
    if (!PagesOf(contract, pages)) return false;
    // A negative id is refused because CacheFileOf would take it for the title list.
    if (titles.selected < 0 || titles.selected >= kF10TitleCount || titles.entries[titles.selected].id < 0)
        return false;
    EMakeDirPath(pages.folder.c_str());
    const std::string file = CacheFileOf(pages, titles.entries[titles.selected].id);
    if (!Refresh(pages, file, titles.entries[titles.selected].id, 1500)) return false;
    ContentReader reader;
    if (!reader.ParseFile(file)) return false;
    ConVertUtf8ToChar& converter = TheUtf8Converter();
    // News without Content counts as a success with no text, so the view does not show its failure
    // message. The converter is cleared because it may still hold an earlier conversion, such as a
    // title.
    if (!reader.found) {
        converter.Clear();
        return true;
    }
    return converter.Convert(reader.text.c_str());
}
