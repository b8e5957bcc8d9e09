// The server list files through the profile functions at each use, so every reader sees the latest write.
#include "mainframe/server_list.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "net/stored_password.h"
#include "win32/profile.h"

namespace {

// Keeps the server rows in section RIGHT of the program's ini file, one key per field with the row
// number at its end, such as svraddr0 and company0. It also moves the personal login and proxy
// keys from that file to the user's own. ReadServerList finds the count that the speed functions
// need. WriteServerList empties the section, speeds included, so WriteServerSpeeds has to come
// after it.
void Key(char* out, size_t size, const char* name, int i) {
    snprintf(out, size, "%s%d", name, i);
}

// The fallback stands for a missing key; a value that is not a number reads as 0.
int ReadInt(const char* section, const char* name, int i, int fallback) {
    char key[32];
    Key(key, sizeof key, name, i);
    return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, kProgramServerIni));
}

// A value longer than the field is cut to size - 1 characters and still ends in a null.
void ReadText(const char* name, int i, char* out, int size) {
    char key[32];
    Key(key, sizeof key, name, i);
    GetPrivateProfileStringA("RIGHT", key, "", out, static_cast<DWORD>(size), kProgramServerIni);
}

void WriteText(const char* name, int i, const char* value) {
    char key[32];
    Key(key, sizeof key, name, i);
    WritePrivateProfileStringA("RIGHT", key, value, kProgramServerIni);
}

void WriteInt(const char* name, int i, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    WriteText(name, i, text);
}

// Copies one key (read into 256 bytes) from the program copy to the user copy.
void MoveKey(const char* section, const char* key, const char* fallback, const char* userIni) {
    char value[256];
    GetPrivateProfileStringA(section, key, fallback, value, sizeof value, kProgramServerIni);
    WritePrivateProfileStringA(section, key, value, userIni);
}

// The user copy takes the program copy's version (at least 1), so a move happens once per shipped version and a
// later start cannot empty the keys the user has since.
bool NeedsMigration(const char* section, const char* userIni, char* version, size_t size) {
    UINT program = GetPrivateProfileIntA(section, "Version", 0, kProgramServerIni);
    UINT user = GetPrivateProfileIntA(section, "Version", 0, userIni);
    // With no version in either file this gives "1" and a move, since user is 0; at the next start
    // 0 > 1 fails and nothing moves. A program version of 3 against a user version of 1 moves
    // again and records 3.
    snprintf(version, size, "%u", program > 1 ? program : 1u);
    return program > user || user == 0;
}

}  // namespace

void MigratePersonalKeys() {
    char userIni[300];
    UserServerIniPath(userIni, sizeof userIni);
    char password[256];
    char version[16];

    if (NeedsMigration("Server", userIni, version, sizeof version)) {
        WritePrivateProfileStringA("Server", "Version", version, userIni);
        MoveKey("Server", "UserName", "", userIni);
        MoveKey("Server", "SavePass", "1", userIni);
        // The password moves only sealed, and only when the user had asked to keep it.
        GetPrivateProfileStringA("Server", "Password", "", password, sizeof password, kProgramServerIni);
        // Read from the user copy, so SavePass must have been moved first. If the program copy had
        // no such key, the move wrote "1" and the password is kept.
        bool remember = GetPrivateProfileIntA("Server", "SavePass", 1, userIni) != 0;
        WriteProtectedValue(userIni, "Server", "Password", remember ? password : "");
        for (const char* key : {"UserName", "Password", "SavePass"})
            WritePrivateProfileStringA("Server", key, "", kProgramServerIni);
    }

    if (NeedsMigration("ProxyServer", userIni, version, sizeof version)) {
        WritePrivateProfileStringA("ProxyServer", "Version", version, userIni);
        MoveKey("ProxyServer", "UseProxy", "0", userIni);
        MoveKey("ProxyServer", "Address", "", userIni);
        MoveKey("ProxyServer", "Port", "0", userIni);
        MoveKey("ProxyServer", "CertUser", "0", userIni);
        MoveKey("ProxyServer", "UserName", "", userIni);
        GetPrivateProfileStringA("ProxyServer", "Password", "0", password, sizeof password, kProgramServerIni);
        // Unlike the login password, this one moves whatever the authentication key says.
        WriteProtectedValue(userIni, "ProxyServer", "Password", password);
        MoveKey("ProxyServer", "DivezEva", "0", userIni);
        for (const char* key : {"UseProxy", "Address", "Port", "CertUser", "UserName", "Password", "DivezEva"})
            WritePrivateProfileStringA("ProxyServer", key, "", kProgramServerIni);
    }
    memset(password, 0, sizeof password);
}

// The array must hold kMaxServerRows entries: the row after the last server is cleared too, while
// those beyond it are left as they were.
int ReadServerList(SpeedServerRow* rows) {
    int count = 0;
    for (int i = 0; i < kMaxServerRows; ++i) {
        SpeedServerRow& row = rows[i];
        memset(&row, 0, sizeof row);
        ReadText("svraddr", i, row.quoteAddress, sizeof row.quoteAddress);
        ReadText("company", i, row.name, sizeof row.name);
        // The first row without an address or a name ends the list, so numbering must have no gap:
        // with rows 0 and 2 filled, only row 0 is read.
        if (!row.quoteAddress[0] || !row.name[0]) {
            // Removes the half that was read, so no partial server stays behind the count.
            memset(&row, 0, sizeof row);
            break;
        }
        row.network = static_cast<uint8_t>(ReadInt("RIGHT", "Network", i, 1));
        // A row lacking its port key gets 13792, while the login and relay ports fall back to 0.
        row.quotePort = static_cast<uint16_t>(ReadInt("RIGHT", "svrport", i, 13792));
        ReadText("login", i, row.loginAddress, sizeof row.loginAddress);
        row.loginPort = static_cast<uint16_t>(ReadInt("RIGHT", "loginport", i, 0));
        ReadText("GC", i, row.relayAddress, sizeof row.relayAddress);
        row.relayPort = static_cast<uint16_t>(ReadInt("RIGHT", "GCPort", i, 0));
        count = i + 1;
    }
    return count;
}

void ReadServerSpeeds(SpeedServerRow* rows, int count) {
    for (int i = 0; i < count && i < kMaxServerRows; ++i) rows[i].speed = ReadInt("RIGHT", "Speed", i, 0);
}

bool WriteServerList(const SpeedServerRow* rows, int count) {
    // The literal's two nulls are an empty section, which removes all its keys. Without this,
    // shortening the list from 5 rows to 3 would leave rows 3 and 4 to be read back.
    bool ok = WritePrivateProfileSectionA("RIGHT", "\0", kProgramServerIni) != FALSE;
    for (int i = 0; i < count && i < kMaxServerRows; ++i) {
        const SpeedServerRow& row = rows[i];
        WriteText("svraddr", i, row.quoteAddress);
        WriteText("company", i, row.name);
        WriteInt("Network", i, row.network);
        WriteInt("svrport", i, row.quotePort);
        WriteText("login", i, row.loginAddress);
        WriteInt("loginport", i, row.loginPort);
        WriteText("GC", i, row.relayAddress);
        WriteInt("GCPort", i, row.relayPort);
    }
    return ok;
}

void WriteServerSpeeds(const SpeedServerRow* rows, int count) {
    // A negative speed is not written, so that row's key stays as the file has it: absent after
    // WriteServerList, else the earlier figure.
    for (int i = 0; i < count && i < kMaxServerRows; ++i)
        if (rows[i].speed >= 0) WriteInt("Speed", i, rows[i].speed);
}
