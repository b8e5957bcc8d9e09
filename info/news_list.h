// The lines of a news list, built from index records without a window: newest first, a day line between display
// days, a highlighted item marked with "★", items of a type the user has no right to left out, and a branch or a
// search text choosing titles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "info/news_index.h"
#include "info/news_types.h"

class CReferMgr;

constexpr int32_t kNewsDayLine = -3;
constexpr int32_t kNewsStatusLine = -2;
extern const char kNewsBusyLine[];
extern const char kNewsMoreLine[];
extern const char kNewsFetchFailedLine[];

struct NewsLine {
    std::string text;
    int32_t object;  // the news id, or a day or status line
};

// Whether the user may see a type: every type without an info client, else the login's right of that number.
bool NewsTypeAllowed(int type);

struct NewsListFilter {
    const NewsBranch* branch = nullptr;  // titles holding one of its keywords
    const char* search = nullptr;        // titles holding this text (at most 127 characters of it)
};

// The item and day lines of records[0..n) (oldest first) of the types the user may see, without the trailing line.
std::vector<NewsLine> BuildNewsLines(const NewsIndexRecord* records, int n, const NewsListFilter& filter,
                                     const CReferMgr& zones);

// The day's news index of the web news server the login's search chose ("news.ntl" beside its pages), fetched at
// most once a day into the data tree's news.ntl and read into the index. False when no index of today could be had.
bool RefreshNewsIndexFromServer(TNewsIndex& index);

// The status lines above a list whose day's index could not be fetched (fetchFailed): for an index that still holds
// the items of the kept news.ntl, the line saying they are the ones kept on this machine, with the day they were
// fetched; for an empty one, that no news could be had. None when the fetch did not fail.
std::vector<NewsLine> NewsFetchStatusLines(bool fetchFailed, int indexCount);

// The article of a news item, fetched from the same server as the day's index ("news/<id>.txt" beside its pages, GBK
// text) into the data tree's article.txt. False, text empty, when there is no server, no such article or no answer.
bool FetchNewsArticle(int32_t newsId, std::string& text);
