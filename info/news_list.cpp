// The lines of a news list.
#include "info/news_list.h"

#include <cstdio>
#include <cstring>

#include "core/packed_date_time.h"
#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/refer_mgr.h"
#include "core/text_case.h"
#include "core/whole_file.h"
#include "info/f10_pages.h"
#include "info/http_get_file.h"
#include "marketdata/info_client.h"
#include "net/real_clnt.h"
#include "win32/win32.h"

const char kNewsBusyLine[] = "◇ 正在补全新闻，请稍候...";
const char kNewsMoreLine[] = "◇ 查看更多新闻...";
const char kNewsFetchFailedLine[] = "◇ 无法获取新闻";
const char kNewsCachedLine[] = "◇ 无法连接新闻服务器，以下是%d/%d保存的新闻";

namespace {

bool TitleHolds(const char* title, const char* text) {
    return strstr(title, text) != nullptr;
}

bool BranchTakes(const NewsBranch& branch, const char* title) {
    for (int k = 0; k < kNewsKeywordCount; ++k) {
        const char* keyword = branch.keywords[k];
        if (!keyword[0]) break;
        // A keyword fills its 16 bytes only when the reader left the NUL; it never does past 15.
        char own[sizeof branch.keywords[k] + 1] = {};
        memcpy(own, keyword, sizeof branch.keywords[k]);
        if (TitleHolds(title, own)) return true;
    }
    return false;
}

}  // namespace

bool NewsTypeAllowed(int type) {
    return GetInfoClient() == nullptr || HasUserRight(type);
}

std::vector<NewsLine> BuildNewsLines(const NewsIndexRecord* records, int n, const NewsListFilter& filter,
                                     const CReferMgr& zones) {
    std::vector<NewsLine> lines;
    if (!records || n <= 0) return lines;
    char search[128] = {};
    if (filter.search) snprintf(search, sizeof search, "%s", filter.search);
    int previousDay = -1;
    for (int i = n - 1; i >= 0; --i) {
        const NewsIndexRecord& record = records[i];
        if (!NewsTypeAllowed(record.Type())) continue;
        char title[sizeof record.title + 1] = {};
        memcpy(title, record.title, strnlen(record.title, sizeof record.title));
        if (filter.search ? !TitleHolds(title, search) : filter.branch && !BranchTakes(*filter.branch, title)) continue;
        const PackedDateTime when =
            zones.LocalToDisplay(PackedDateTime::Make(0, record.Month(), record.Day(), record.Hour(), record.Minute()));
        if (previousDay >= 0 && int(when.day) != previousDay) {
            char day[64];
            snprintf(day, sizeof day, "               --- %d/%d ---", int(when.month), int(when.day));
            lines.push_back({day, kNewsDayLine});
        }
        previousDay = int(when.day);
        char text[160];
        snprintf(text, sizeof text, "  %2d/%02d %2d:%02d %s", int(when.month), int(when.day), int(when.hour),
                 int(when.minute), title);
        std::string line = text;
        if (record.Highlighted()) line.replace(0, 2, "★");
        lines.push_back({std::move(line), record.newsId});
    }
    return lines;
}

namespace {

// The host (with its port) of the web news server the login's search chose: the search keeps a bare host, a base
// set by hand may carry the scheme and a path. Empty when there is none.
std::string NewsServerHost() {
    std::string host = ConfigureMgr::Instance()->GetString(CFG_SETTING, "News", "URL", "");
    if (host.size() > 255) host.resize(255);
    if (host.size() >= 7 && EqualsNoCase(std::string_view(host).substr(0, 7), "http://")) host.erase(0, 7);
    const size_t slash = host.find('/');
    if (slash != std::string::npos) host.resize(slash);
    return host;
}

}  // namespace

bool RefreshNewsIndexFromServer(TNewsIndex& index) {
    const std::string path = NewsIndexPath();
    // Written today: the index read at start-up is the day's, whether a server answers now or not.
    if (!IsF10FileStale(path.c_str())) return true;
    const std::string host = NewsServerHost();
    if (host.empty()) return false;
    EMakeDirPath("..\\data\\info\\");
    if (HttpGetFile(host.c_str(), "news.ntl", path.c_str(), 1500, false) != 1 || IsF10FileStale(path.c_str()))
        return false;
    return index.Load();
}

std::vector<NewsLine> NewsFetchStatusLines(bool fetchFailed, int indexCount) {
    if (!fetchFailed) return {};
    if (indexCount <= 0) return {{kNewsFetchFailedLine, kNewsStatusLine}};
    // The day the kept index was fetched, by the local calendar as the once-a-day rule counts it; items that came
    // from no kept file are not called kept.
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME written;
    if (!GetFileAttributesExA(NewsIndexPath().c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &written))
        return {};
    char line[128];
    snprintf(line, sizeof line, kNewsCachedLine, int(written.wMonth), int(written.wDay));
    return {{line, kNewsStatusLine}};
}

bool FetchNewsArticle(int32_t newsId, std::string& text) {
    text.clear();
    const std::string host = NewsServerHost();
    if (host.empty() || newsId <= 0) return false;
    EMakeDirPath("..\\data\\info\\");
    const std::string path = "..\\data\\info\\article.txt";
    // The fetch replaces the file only when a whole body came: an older article must not stand in for this one.
    DeleteFileA(path.c_str());
    const std::string page = "news/" + std::to_string(newsId) + ".txt";
    if (HttpGetFile(host.c_str(), page.c_str(), path.c_str(), 3000, false) != 1) return false;
    return ReadFileWhole(path, text) && !text.empty();
}
