// Message records and their page addresses.
#include "info/message_pages.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "win32/fileapi.h"

std::vector<MessageRecord> ReadMessageRecords(const char* path) {
    std::vector<MessageRecord> records;
    FILE* file = VxFopen(path, "rb");
    if (!file) return records;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, n);
        // No message file is anywhere near this; a larger one is not a message file.
        if (bytes.size() > 4u << 20) {
            bytes.clear();
            break;
        }
    }
    fclose(file);
    if (bytes.empty() || bytes.size() % sizeof(MessageRecord) != 0) return records;
    records.resize(bytes.size() / sizeof(MessageRecord));
    memcpy(records.data(), bytes.data(), bytes.size());
    return records;
}

std::string MessagePagePath(const MessageRecord& record) {
    const size_t length = strnlen(record.page, sizeof record.page);
    if (length == 0 || length == sizeof record.page) return "";
    const std::string page(record.page, length);
    for (unsigned char c : page)
        if (c <= 0x20 || c >= 0x7F || c == '\\') return "";
    // A ".." segment would climb out of the server's message folder.
    size_t start = 0;
    while (start <= page.size()) {
        size_t end = page.find_first_of("/?#", start);
        if (end == std::string::npos) end = page.size();
        if (page.compare(start, end - start, "..") == 0) return "";
        if (end < page.size() && page[end] != '/') break;
        start = end + 1;
    }
    return page;
}

std::string MessageServerBase() {
    std::string base = ConfigureMgr::Instance()->GetString(CFG_SETTING, "News", "URL", "");
    if (base.size() > 255) base.resize(255);
    if (base.empty()) return base;
    std::string scheme = base.substr(0, 5);
    for (char& c : scheme) c = char(tolower(static_cast<unsigned char>(c)));
    if (scheme != "http:") base = "http://" + base;
    return base;
}

std::string MessagePageAddress(const std::string& base, const std::string& page) {
    // Without a host of its own the base would let the page's first segment become the host.
    size_t host = base.find(':');
    if (host == std::string::npos) return "";
    ++host;
    for (int i = 0; i < 2 && host < base.size() && base[host] == '/'; ++i) ++host;
    if (host >= base.size() || base[host] == '/' || page.empty()) return "";
    return base + "/" + page;
}
