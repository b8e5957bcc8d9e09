// The local information site, written from the synthetic market and the shipped settings.
#include "tools/infosite/info_site.h"

#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/quote_sim.h"

namespace infosite {

namespace {

namespace fs = std::filesystem;
using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Turns two INI files and a generated market into a folder of static files, and produces the nginx
// configuration that serves them. WriteSite reads the settings first, then derives the news items
// and renders them three ways: HTML pages, plain text and a binary index. The F10 documents,
// message pages and help pages follow, each stored through Writer, which records the reason for a
// failure. News and F10 pages take their contracts from the same cached ServedMarket. File names
// under f10/ and msg/ must agree with the patterns in ServerDirectives.
bool ReadIni(const std::string& path, Ini& ini) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line, section;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[MktMap]" the bracket is found at 7, so six characters are taken from position
            // 1. Without a closing bracket the rest of the line becomes the name.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        // The split is at the first '=', so a value may contain more of them. A line without one
        // is skipped, and a repeated key keeps its last value.
        if (equals != std::string::npos) ini[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return true;
}

// A missing section or key gives an empty string, which callers treat as "not configured". Using
// find rather than [] leaves the map unchanged.
std::string Value(const Ini& ini, const std::string& section, const std::string& key) {
    auto s = ini.find(section);
    if (s == ini.end()) return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

std::string Utf8(const std::string& gbk) {
    // GB18030 extends GBK, so GBK text converts through it as well.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1)) return gbk;
    // A two-byte GBK character takes up to three bytes in UTF-8, so twice the input plus a margin
    // is enough room for one pass.
    std::string out(gbk.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    // Text that can't be converted is returned as it came, in its original encoding.
    if (done == size_t(-1)) return gbk;
    out.resize(out.size() - outLeft);
    return out;
}

// Working byte by byte is sound on GBK text: the second byte of a character is 0x40 or above, so
// it never matches one of the four escaped characters.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Splits yyyymmdd by division: 20240315 gives 2024, 3 and 15, printed as 2024-03-15.
std::string DateText(int date) {
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

// Prices are integers scaled up: value 12345 with scale 100 and two decimals prints 123.45. A
// scale of zero or less counts as 1, which avoids a division by zero.
std::string Price(int32_t value, int32_t scale, int decimals) {
    char text[40];
    snprintf(text, sizeof text, "%.*f", decimals, double(value) / (scale > 0 ? scale : 1));
    return text;
}

// The title is escaped here, so callers pass it raw. The body is inserted unchanged, so its text
// must already be escaped.
std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"><title>" + Escaped(title) +
           "</title></head><body><h2>" + Escaped(title) + "</h2>\n" + body + "</body></html>\n";
}

// Writes files below one root folder, creating subfolders as needed. It keeps a reference to the
// caller's error string, which must outlive it.
class Writer {
  public:
    Writer(const std::string& root, std::string& why) : root_(root), why_(why) {}
    bool Put(const std::string& name, const std::string& bytes) {
        const fs::path path = fs::path(root_) / name;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        // A failed open also ends up here, since the stream stays in its failed state. Flushing
        // before the test brings out write errors that buffering would otherwise hide.
        if (!out.flush()) {
            why_ = "cannot write " + path.string();
            return false;
        }
        return true;
    }

  private:
    std::string root_;
    std::string& why_;
};

// The futures contracts the news writes about: the first month of each futures variety.
std::vector<std::pair<const marketgen::MarketDef*, const marketgen::InstrumentDef*>> NewsContracts(
    const marketgen::SyntheticMarket& market) {
    // The pointers lead into the market passed in, so they are valid only while that market lives.
    // ServedMarket keeps its markets until the program ends.
    std::vector<std::pair<const marketgen::MarketDef*, const marketgen::InstrumentDef*>> picked;
    for (const auto& m : market.Markets()) {
        if (m.kind != marketgen::MarketKind::DomesticFutures) continue;
        // One flag per variety, started afresh for each market because variety numbers index that
        // market's own list.
        std::vector<bool> seen(m.varieties.size(), false);
        for (const auto& instrument : m.instruments) {
            // Options are passed over, so a variety is represented by its first listed futures
            // contract.
            if (!instrument.option.underlying.empty() || seen[instrument.variety]) continue;
            if (m.varieties[instrument.variety].kind != marketgen::kVarietyFutures) continue;
            seen[instrument.variety] = true;
            picked.emplace_back(&m, &instrument);
        }
    }
    return picked;
}

const marketgen::SyntheticMarket& ServedMarket(int tradingDate) {
    static const quotesim::Options served;
    static std::map<int, std::unique_ptr<marketgen::SyntheticMarket>> markets;
    // Replacing 0 before the lookup makes 0 and the explicit default day share one cache entry.
    if (tradingDate == 0) tradingDate = served.tradingDate;
    auto& market = markets[tradingDate];
    // The lookup above inserts an empty pointer for a new day, and the market is built just that
    // once. Later calls for the day return the same object, so pointers into it stay valid.
    if (!market) market = std::make_unique<marketgen::SyntheticMarket>(served.seed, tradingDate);
    return *market;
}

// IDs count from 1 and match the number at the end of the txt file names that WriteF10 writes.
// Titles are escaped while still GBK and converted afterwards.
std::string F10Index(const std::vector<std::string>& titles) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Indexes>\n";
    for (size_t i = 0; i < titles.size(); ++i)
        xml +=
            "  <Index ID=\"" + std::to_string(i + 1) + "\"><Title>" + Utf8(Escaped(titles[i])) + "</Title></Index>\n";
    return xml + "</Indexes>\n";
}

std::string F10Text(const std::string& gbk) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<News>\n  <Content>" + Utf8(Escaped(gbk)) +
           "</Content>\n</News>\n";
}

std::string SessionsText(const marketgen::VarietyDef& variety) {
    std::string text;
    for (const auto& [from, to] : variety.sessions) {
        char one[40];
        // Times are hhmm, and an end past midnight may be given with an hour of 24 or more: 2630
        // gives 26 % 24 = 2 and prints as 02:30. A separator goes in front of each session but the
        // first.
        snprintf(one, sizeof one, "%s%02d:%02d-%02d:%02d", text.empty() ? "" : "，", from / 100, from % 100,
                 to / 100 % 24, to % 100);
        text += one;
    }
    return text;
}

bool WriteF10(Writer& out, const Ini& f10, int date, int tradingDate) {
    const auto& market = ServedMarket(tradingDate);
    auto section = f10.find("MktMap");
    // Without the section no market is mapped, so there is nothing to write and that isn't an
    // error.
    if (section == f10.end()) return true;
    const std::vector<std::string> titles = {"合约概况", "交易规则", "行情回顾", "风险提示"};
    for (const auto& [key, value] : section->second) {
        const int marketId = atoi(key.c_str());
        const int f10Market = atoi(value.c_str());
        // The key is the market's own id and the value its F10 number. An F10 number that isn't
        // positive, or an id the market doesn't know, skips the entry.
        const marketgen::MarketDef* m = f10Market > 0 ? market.FindMarket(uint16_t(marketId)) : nullptr;
        if (!m) continue;
        for (const auto& instrument : m->instruments) {
            const auto& variety = m->varieties[instrument.variety];
            // The names mirror the query as ServerDirectives puts it together: type, market, code,
            // number. The index has no number, so its name ends in a bare hyphen, as in
            // "idx-8-CODE-.xml", and must keep it to be found.
            const std::string stem = "-" + std::to_string(f10Market) + "-" + instrument.code + "-";
            if (!out.Put("f10/idx" + stem + ".xml", F10Index(titles))) return false;
            const std::string base = Price(instrument.basePrice, variety.priceScale, variety.decimals);
            std::string overview = instrument.name + "（" + instrument.code + "）\n交易所：" + m->name + "\n品种：" +
                                   variety.name + "\n最小变动价位：" +
                                   Price(variety.tick, variety.priceScale, variety.decimals) + "\n";
            if (!instrument.option.underlying.empty())
                overview += std::string("标的：") + instrument.option.underlying + "\n类型：" +
                            (instrument.option.call ? "看涨期权" : "看跌期权") + "\n行权价：" +
                            Price(instrument.option.strike, variety.priceScale, variety.decimals) + "\n";
            const std::string rules =
                "交易时间：" + SessionsText(variety) + "\n涨跌停板幅度：上一交易日结算价的" +
                std::to_string(variety.limitPercent) + "%\n交易单位：" +
                std::to_string(variety.volumeUnit > 1 ? variety.volumeUnit : variety.contractUnit) + "\n";
            const std::string review =
                DateText(date) + " " + instrument.name + "参考价 " + base + "，以上行情为模拟行情，仅供演示。\n";
            const std::string risk = "本资料由模拟行情生成，不构成投资建议。投资有风险，入市需谨慎。\n";
            // The order must match titles, as the loop below pairs them by position and runs to
            // titles.size().
            const std::string texts[] = {overview, rules, review, risk};
            for (size_t i = 0; i < titles.size(); ++i) {
                const std::string name = "f10/txt-" + std::to_string(f10Market) + "-" + instrument.code + "-" +
                                         std::to_string(i + 1) + ".xml";
                if (!out.Put(name, F10Text(texts[i]))) return false;
            }
        }
    }
    return true;
}

// When an item was written: "yyyy-mm-dd hh:mm".
std::string Stamp(int date, int time) {
    // Time is hhmm as a plain number, so 830 prints as 08:30.
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%s %02d:%02d", DateText(date).c_str(), time / 100, time % 100);
    return stamp;
}

std::string ArticleBody(const std::string& text, int date, int time) {
    return "<p>" + Stamp(date, time) + "</p>\n<p>" + Escaped(text) + "</p>\n<p><a href=\"/index.html\">" +
           Escaped(std::string("返回新闻首页")) + "</a></p>\n";
}

}  // namespace

std::vector<NewsItem> NewsItems(const std::string& cfgFolder, int date, int tradingDate) {
    (void)date;
    Ini types;
    // The result isn't checked: an unreadable file leaves no type names and so gives an empty
    // list. WriteSite tests the same file before it calls this.
    ReadIni(cfgFolder + "/NewsType.INI", types);
    const auto contracts = NewsContracts(ServedMarket(tradingDate));
    std::vector<NewsItem> items;
    // The clock counts minutes from 08:30 and the id is raised before use, so the first item is
    // 1001.
    int id = 1000, minutes = 8 * 60 + 30;
    for (int type = 1; type <= 128; ++type) {
        const std::string name = Value(types, "NEWSTYPE", "ID" + std::to_string(type));
        if (name.empty()) continue;
        // The test for empty contracts also keeps the modulo below from dividing by zero.
        for (size_t k = 0; k < 3 && !contracts.empty(); ++k) {
            // Each type starts three contracts further on and wraps round: with four contracts,
            // type 1 takes 3, 0 and 1.
            const auto& [m, instrument] = contracts[(size_t(type) * 3 + k) % contracts.size()];
            const auto& variety = m->varieties[instrument->variety];
            NewsItem item;
            item.type = type;
            item.id = ++id;
            // Back from minutes to hhmm: 510 gives 8 * 100 + 30 = 830, and the next item, at 517,
            // gives 837.
            item.time = (minutes / 60) * 100 + minutes % 60;
            minutes += 7;
            item.title = "[" + name + "]" + m->name + variety.name + instrument->code + "合约" +
                         (k == 0   ? "早盘综述"
                          : k == 1 ? "持仓变化"
                                   : "交易提示");
            items.push_back(item);
        }
    }
    return items;
}

bool WriteSite(const SiteOptions& options, std::string& why) {
    Ini types, f10;
    // Both settings files are read before anything is written, so a missing one leaves the site
    // folder untouched.
    if (!ReadIni(options.cfgFolder + "/NewsType.INI", types)) {
        why = "cannot read " + options.cfgFolder + "/NewsType.INI";
        return false;
    }
    if (!ReadIni(options.cfgFolder + "/F10Info.ini", f10)) {
        why = "cannot read " + options.cfgFolder + "/F10Info.ini";
        return false;
    }
    Writer out(options.siteFolder, why);
    // One list feeds the index page, the articles and news.ntl, which keeps their ids and times in
    // agreement.
    const std::vector<NewsItem> items = NewsItems(options.cfgFolder, options.date, options.tradingDate);

    // The news index page, the web news face's first page: the newest first, by type.
    std::string index = "<p>" + DateText(options.date) + "</p>\n";
    // The range must match the one in NewsItems, or items of the types left out would have no link
    // on this page.
    for (int type = 1; type <= 128; ++type) {
        const std::string name = Value(types, "NEWSTYPE", "ID" + std::to_string(type));
        if (name.empty()) continue;
        index += "<h3>" + Escaped(name) + "</h3>\n<ul>\n";
        // Items are created in time order, so walking backwards puts the newest first within a
        // type.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->type != type) continue;
            char time[16];
            snprintf(time, sizeof time, "%02d:%02d ", it->time / 100, it->time % 100);
            index += "<li>" + std::string(time) + "<a href=\"/news/" + std::to_string(it->id) + ".html\">" +
                     Escaped(it->title) + "</a></li>\n";
        }
        index += "</ul>\n";
    }
    if (!out.Put("index.html", Page("衡舟资讯", index))) return false;
    for (const NewsItem& item : items) {
        const std::string text = item.title + "：本条资讯由模拟行情生成，内容仅供演示，不构成投资建议。";
        if (!out.Put("news/" + std::to_string(item.id) + ".html",
                     Page(item.title, ArticleBody(text, options.date, item.time))))
            return false;
        // The same article as text, for the list face's article pane.
        if (!out.Put("news/" + std::to_string(item.id) + ".txt",
                     item.title + "\r\n" + Stamp(options.date, item.time) + "\r\n\r\n" + text + "\r\n"))
            return false;
    }

    // The same items as the news index file the list face reads ("vxni01", then 92-byte records oldest first: type
    // word, date-time word, id, title); each type's first item is highlighted.
    std::string ntl = "vxni01";
    std::map<int, bool> typeSeen;
    for (const NewsItem& item : items) {
        // The low bit marks the highlighted item and the type sits above it: the first item of
        // type 3 gets 7, later ones 6.
        const uint32_t typeWord = uint32_t(item.type * 2 + (typeSeen[item.type] ? 0 : 1));
        typeSeen[item.type] = true;
        // The date without its century takes the low 20 bits, since 991231 is below 1048576, and
        // hhmm sits above it. 20240315 at 08:30 gives 240315 | 830 << 20 = 870558395.
        const uint32_t timeWord = uint32_t(options.date % 1000000) | uint32_t(item.time) << 20;
        const int32_t id = item.id;
        char title[80] = {};
        // Cuts the title to 79 bytes and a terminator. The array starts zeroed and is appended
        // whole, so each record is 4 + 4 + 4 + 80 = 92 bytes whatever the title's length.
        snprintf(title, sizeof title, "%s", item.title.c_str());
        ntl.append(reinterpret_cast<const char*>(&typeWord), 4);
        ntl.append(reinterpret_cast<const char*>(&timeWord), 4);
        ntl.append(reinterpret_cast<const char*>(&id), 4);
        ntl.append(title, sizeof title);
    }
    if (!out.Put("news.ntl", ntl)) return false;

    if (!WriteF10(out, f10, options.date, options.tradingDate)) return false;

    // The pages the simulator's messages name: the system message and the real-time ones.
    const std::string sys =
        "<p>" + DateText(options.date) + " 模拟行情服务器于每日收盘后进行例行维护，维护期间行情与模拟交易暂停。</p>\n";
    if (!out.Put("msg/sys1.html", Page("系统维护通知", sys))) return false;
    const std::string rt = "<p>" + DateText(options.date) + " 模拟行情服务器推送的即时消息。</p>\n";
    // ServerDirectives falls back to this page for numbered msg/rt pages that don't exist, so its
    // name must match there.
    if (!out.Put("msg/rt.html", Page("即时消息", rt))) return false;

    // Help pages the shipped settings name.
    const std::string manual =
        "<p>F9 打开新闻，F10 查看所选合约的F10资料，F12 打开交易。</p>\n"
        "<p>行情由本机的模拟行情服务器提供，新闻、F10与消息页面由本机的网页服务器提供。</p>\n";
    if (!out.Put("help/manual.htm", Page("衡舟使用说明", manual))) return false;
    const std::string trade = "<p>登录模拟交易后，在下单面板输入合约、价格与手数，按回车下单。</p>\n";
    if (!out.Put("help/trade.htm", Page("交易帮助", trade))) return false;
    const std::string formula =
        "<p>公式由参数、中间变量与输出线组成，语句以分号结束；在公式管理器中新建、修改与测试。</p>\n";
    if (!out.Put("formula/help.htm", Page("公式帮助", formula))) return false;
    if (!out.Put("faq.htm", Page("常见问题", "<p>行情不动：请确认模拟行情服务器正在运行。</p>\n"))) return false;

    // The web news server list: this site, for both quote networks.
    const std::string list = "[Group1]\r\ns1=" + options.address + "\r\n\r\n[Group2]\r\ns1=" + options.address + "\r\n";
    if (!out.Put("webnews.html", list)) return false;

    // The terminal's notice (免责公告), shown from the program folder.
    const std::string notice =
        "免责条款\r\n\r\n"
        "本终端显示的行情、新闻、F10资料与消息均由本机的模拟服务器生成，仅供演示与测试，不构成任何投资建议。\r\n"
        "模拟交易不产生真实委托与成交，其资金、持仓与盈亏均为模拟。\r\n";
    return out.Put("notice.txt", notice);
}

// A query of type=txt, market=8, code=CODE and no=1 is answered from /f10/txt-8-CODE-1.xml. The
// code must be one or more letters, digits or hyphens, otherwise the answer is 404, and a file
// that doesn't exist gives 404 too. A request for /msg/rt7.html gets its own file if there is one,
// and rt.html if not.
std::string ServerDirectives() {
    return "    location = /MsgClient/MsgWebClient.aspx {\n"
           "      if ($arg_code !~ \"^[A-Za-z0-9-]+$\") { return 404; }\n"
           "      try_files /f10/$arg_type-$arg_market-$arg_code-$arg_no.xml =404;\n"
           "    }\n"
           "    location ~ ^/msg/rt[0-9]+\\.html$ {\n"
           "      try_files $uri /msg/rt.html;\n"
           "    }\n";
}

// The folder names go into the configuration unquoted, so they must not contain spaces, semicolons
// or other characters that nginx treats as syntax.
std::string NginxConfig(const std::string& siteFolder, const std::string& runFolder, uint16_t port,
                        bool withScgiUwsgi) {
    std::ostringstream conf;
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << runFolder << "/nginx.pid;\n"
         << "error_log " << runFolder << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
         << "  access_log " << runFolder << "/access.log;\n"
         << "  client_body_temp_path " << runFolder << "/body;\n  proxy_temp_path " << runFolder << "/proxy;\n"
         << "  fastcgi_temp_path " << runFolder << "/fastcgi;\n";
    // nginx refuses to start on a directive it doesn't know, so these two lines may appear only
    // when the modules are built in.
    if (withScgiUwsgi)
        conf << "  uwsgi_temp_path " << runFolder << "/uwsgi;\n  scgi_temp_path " << runFolder << "/scgi;\n";
    // Files with other extensions, such as news.ntl, are sent with the default binary type.
    conf << "  types { text/html html htm; text/plain txt; text/xml xml; }\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << siteFolder << ";\n"
         << ServerDirectives() << "  }\n}\n";
    return conf.str();
}

}  // namespace infosite
