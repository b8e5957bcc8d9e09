// The message records the info client stores (.\SYSMSG.TMP, .\RTMSG.TMP) and the addresses of their pages on the
// web news server, for the system message dialog and the pop-up message window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct MessageRecord {
    uint32_t number;
    uint8_t unused[102];
    char page[128];  // path of the message's page on the web news server, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(MessageRecord) == 234);

// All records of the file; none unless its size is a non-zero multiple of the record.
std::vector<MessageRecord> ReadMessageRecords(const char* path);

// The record's page path when it can only name a page of the server: NUL-terminated within its field, printable
// ASCII without a blank, "\" or a ".." segment. Empty otherwise.
std::string MessagePagePath(const MessageRecord& record);

// The web news server of [News] URL in Setting.ini (at most 255 characters) as an address: "http://" put in front
// unless it begins with "http:" in any case. Empty when none is set.
std::string MessageServerBase();

// base + "/" + page, so the page always lands after the base's scheme and host; empty when the base names no host.
std::string MessagePageAddress(const std::string& base, const std::string& page);
