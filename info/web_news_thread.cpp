// The web news server search and the one thread that runs it.
#include "info/web_news_thread.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>

#include "core/chosen_settings.h"
#include "core/user_path.h"
#include "info/http_get_file.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/synch.h"
#include "win32/systime.h"
#include "win32/winsock.h"

namespace {

// Held while the picker runs, so a picker must not call SetWebNewsStartPicker.
std::mutex gPickerMutex;
std::function<int(int)> gPicker;

// Guards the handle and the stop object below, which are set and cleared together. It stays held
// while an ending search is waited for, so the search thread must never take it.
std::mutex gRunningMutex;
HANDLE gRunning = nullptr;
HttpFetchStop* gRunningStop = nullptr;

// The downloaded list in the user folder is read first; the shipped one until a list was downloaded.
std::string ListPath() {
    const std::string user = std::string(UserPath) + "webnews.ini";
    if (GetFileAttributesA(user.c_str()) != INVALID_FILE_ATTRIBUTES) return user;
    return "..\\CFG\\webnews.ini";
}

// number counts from 1, and a missing key reads as the empty string, which CountEntries takes as
// the end.
std::string Entry(const std::string& list, int group, int number) {
    char section[16], key[16], value[256];
    snprintf(section, sizeof section, "Group%d", group);
    snprintf(key, sizeof key, "s%d", number);
    GetPrivateProfileStringA(section, key, "", value, sizeof value, list.c_str());
    return value;
}

// Entries must be numbered without gaps: with s1, s2 and s4 the count is 2 and s4 is not tried.
int CountEntries(const std::string& list, int group) {
    int n = 0;
    while (!Entry(list, group, n + 1).empty()) ++n;
    return n;
}

// "HTTP://News.Example.COM/x" is tried as "news.example.com".
std::string HostOf(std::string entry) {
    for (char& c : entry) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // Lowercasing comes first so that the prefix matches in whatever case it was written.
    if (entry.compare(0, 7, "http://") == 0) entry.erase(0, 7);
    const size_t slash = entry.find('/');
    if (slash != std::string::npos) entry.resize(slash);
    return entry;
}

class Search {
  public:
    explicit Search(HttpFetchStop* stop) : stop_(stop), random_(GetTickCount()) {}

    // True when a server of the group answered and became the base address.
    bool TryGroup(const std::string& list, int group, bool& ended) {
        const int n = CountEntries(list, group);
        // An empty group ends the whole search: with ended set, WebNewsThread does not go on to
        // the other group.
        if (n == 0) {
            ended = true;
            return false;
        }
        const int start = Start(n);
        const std::string destination = std::string(UserPath) + "webnews.ini";
        for (int step = 0; step < n; ++step) {
            if (stop_ && stop_->Stopped()) {
                ended = true;
                return false;
            }
            // Visits each entry at most once, wrapping at the end: n = 3 and start = 2 try s3, s1,
            // s2.
            const int k = (start + step) % n;
            const std::string host = HostOf(Entry(list, group, k + 1));
            // One fetch does two jobs: it shows that the server answers, and its file becomes the
            // user's list, which ListPath prefers at the next search.
            if (HttpGetFile(host.c_str(), "webnews.html", destination.c_str(), 10000, true, stop_) == 1) {
                if (stop_ && stop_->Stopped()) return false;
                WriteChosenSetting(CFG_SETTING, "News", "URL", host);
                return true;
            }
        }
        return false;
    }

  private:
    // n must be above 0, which TryGroup has checked; a picked number outside 0 to n - 1 becomes 0.
    int Start(int n) {
        {
            std::lock_guard lock(gPickerMutex);
            if (gPicker) {
                const int k = gPicker(n);
                return k >= 0 && k < n ? k : 0;
            }
        }
        return static_cast<int>(random_() % static_cast<unsigned>(n));
    }

    HttpFetchStop* stop_;
    std::minstd_rand random_;
};

// The search may run before the login has started Winsock for itself; it holds its own start for its run.
unsigned ThreadEntry(void* stop) {
    WSADATA data;
    // Winsock counts successful starts, so only a successful one is paired with a cleanup.
    const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    const unsigned result = WebNewsThread(stop);
    if (started) WSACleanup();
    return result;
}

// The caller holds gRunningMutex. The stop object is deleted only after the wait, because the
// thread may use it until it returns. A search that finished by itself is also released here, its
// handle being kept until then.
void EndRunningLocked() {
    if (!gRunning) return;
    gRunningStop->Stop();
    WaitForSingleObject(gRunning, INFINITE);
    CloseHandle(gRunning);
    delete gRunningStop;
    gRunning = nullptr;
    gRunningStop = nullptr;
}

}  // namespace

unsigned WebNewsThread(void* stopObject) {
    auto* stop = static_cast<HttpFetchStop*>(stopObject);
    // Only the choice of an earlier search is cleared; a base address the user set stays.
    WriteChosenSetting(CFG_SETTING, "News", "URL", "");
    const int row = static_cast<int>(GetPrivateProfileIntA("RIGHT", "lastindex", 0, ".\\server.ini"));
    char key[32];
    snprintf(key, sizeof key, "Network%d", row);
    int group = static_cast<int>(GetPrivateProfileIntA("RIGHT", key, 1, ".\\server.ini"));
    const std::string list = ListPath();
    Search search(stop);
    bool ended = false;
    if (search.TryGroup(list, group, ended) || ended) return 0;
    // Group 1 falls back to 2, and any other number to 1.
    group = group == 1 ? 2 : 1;
    search.TryGroup(list, group, ended);
    return 0;
}

bool StartWebNewsThread() {
    std::lock_guard lock(gRunningMutex);
    EndRunningLocked();
    auto* stop = new HttpFetchStop;
    const uintptr_t handle = _beginthreadex(nullptr, 0, ThreadEntry, stop, 0, nullptr);
    // Without a thread the stop object has no further use and is deleted here; otherwise
    // gRunningStop keeps it for EndRunningLocked.
    if (!handle) {
        delete stop;
        return false;
    }
    gRunning = reinterpret_cast<HANDLE>(handle);
    gRunningStop = stop;
    return true;
}

void StopWebNewsThread() {
    std::lock_guard lock(gRunningMutex);
    EndRunningLocked();
}

void SetWebNewsStartPicker(std::function<int(int n)> picker) {
    std::lock_guard lock(gPickerMutex);
    gPicker = std::move(picker);
}
