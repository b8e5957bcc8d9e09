// The local information site the terminal's web requests reach: a news index page and news items of each type the
// shipped NewsType.INI names, dated on the given day and written about the synthetic market's contracts; F10 pages
// for each market F10Info.ini maps; the system and pop-up message pages; help pages; the web news server list; and
// the notice text. Pages are GBK, as the terminal's own texts; the F10 documents are UTF-8 XML.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace infosite {

struct SiteOptions {
    std::string cfgFolder;  // the shipped settings: NewsType.INI and F10Info.ini
    std::string siteFolder;
    std::string address;  // "host:port" the site is served at, named in its web news server list
    int date = 0;         // yyyymmdd
    // The simulator's trading day whose contracts the news and F10 pages are about (0: the simulator's default
    // day): the contract months roll with it, so the site must follow the feed it is served beside.
    int tradingDate = 0;
};

// False with the reason in why when a settings file cannot be read or a page cannot be written.
bool WriteSite(const SiteOptions& options, std::string& why);

// The server block's directives that answer from the site: F10 requests by their query (type-market-code-no.xml),
// the numbered real-time message pages beyond those written from one page.
std::string ServerDirectives();

// A whole nginx configuration: one process, no user switch, every file it writes under runFolder, listening on
// 127.0.0.1 only. withScgiUwsgi: the installed nginx has those modules (their temp paths are named only then).
std::string NginxConfig(const std::string& siteFolder, const std::string& runFolder, uint16_t port, bool withScgiUwsgi);

// The news items written, newest last: type, id, title (GBK), hhmm.
struct NewsItem {
    int type = 0;
    int id = 0;
    std::string title;
    int time = 0;
};
std::vector<NewsItem> NewsItems(const std::string& cfgFolder, int date, int tradingDate = 0);

}  // namespace infosite
