// infosite --port PORT --cfg SHIPPED_CFG --site FOLDER [--conf NGINX_CONF --run FOLDER]: writes the local
// information site dated today (China's date) for 127.0.0.1:PORT, and with --conf the configuration of the nginx
// that serves it, whose pid, logs and temporary files go under the --run folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "tools/infosite/info_site.h"
#include "tools/marketgen/trading_day.h"

namespace {

// China's date and the simulator's trading day at this moment (an evening belongs to the next trading day).
void ChinaToday(int& date, int& tradingDate) {
    const time_t china = time(nullptr) + 8 * 3600;
    tm parts;
    gmtime_r(&china, &parts);
    date = (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
    tradingDate = marketgen::TradingDayOf(date, parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec);
}

// Debian's smaller nginx builds leave the scgi and uwsgi modules out; their temp paths are then unknown directives.
bool NginxHasScgiUwsgi() {
    FILE* pipe = popen("nginx -V 2>&1", "r");
    if (!pipe) return true;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text.find("--without-http_uwsgi_module") == std::string::npos &&
           text.find("--without-http_scgi_module") == std::string::npos;
}

int Usage() {
    fprintf(stderr, "usage: infosite --port PORT --cfg SHIPPED_CFG --site FOLDER [--conf NGINX_CONF --run FOLDER]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cfg, site, conf, run;
    long port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--port")
            port = strtol(argv[i + 1], nullptr, 10);
        else if (key == "--cfg")
            cfg = argv[i + 1];
        else if (key == "--site")
            site = argv[i + 1];
        else if (key == "--conf")
            conf = argv[i + 1];
        else if (key == "--run")
            run = argv[i + 1];
        else
            return Usage();
    }
    if (argc % 2 == 0 || port <= 0 || port > 65535 || cfg.empty() || site.empty() || conf.empty() != run.empty())
        return Usage();
    infosite::SiteOptions options;
    options.cfgFolder = cfg;
    options.siteFolder = site;
    options.address = "127.0.0.1:" + std::to_string(port);
    ChinaToday(options.date, options.tradingDate);
    std::string why;
    if (!infosite::WriteSite(options, why)) {
        fprintf(stderr, "infosite: %s\n", why.c_str());
        return 1;
    }
    if (!conf.empty()) {
        std::ofstream out(conf, std::ios::binary | std::ios::trunc);
        out << infosite::NginxConfig(site, run, uint16_t(port), NginxHasScgiUwsgi());
        if (!out.flush()) {
            fprintf(stderr, "infosite: cannot write %s\n", conf.c_str());
            return 1;
        }
    }
    return 0;
}
