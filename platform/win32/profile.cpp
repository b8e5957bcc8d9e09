// The private-profile functions with Win32's rules (case-insensitive names, ';' comments, quotes stripped from
// values, Win32's truncation answers), over a cache of parsed files keyed on the file's path and validated on
// every call by its identity, size and modification and change times. A file is trusted by these only once it has
// stood as it is for longer than a time stamp's step, measured on a steady clock (the wall clock, or a file server's,
// may run apart from the file system's): before that it is trusted while its folder is watched for writes and none
// came, and read again at every call when unwatched. Writes replace the file through a renamed temporary.
#include "win32/profile.h"
#include "win32/profile_text.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/fileapi.h"
#include "win32/layer.h"
#include "win32/path_internal.h"
#include "win32/profile_reads.h"

namespace {

struct Line {
    std::string text;  // without its line end
    std::string eol;
};

struct Entry {
    std::string key;
    std::string value;     // as read back: trimmed, one pair of enclosing quotes removed
    std::string rawValue;  // as written after '=', trimmed
    bool hasEquals = false;
    size_t line = 0;
};

struct Section {
    std::string name;
    size_t header = 0;  // the header's line
    size_t end = 0;     // one past the section's last line
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;  // folded key -> first entry
};

struct IniFile {
    std::string raw;
    std::vector<Line> lines;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex;  // folded name -> first section
    std::string eol = "\r\n";                              // for lines this layer adds

    const Section* FindSection(std::string_view name) const {
        auto it = sectionIndex.find(vxpath::FoldCase(name));
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }
};

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::shared_ptr<IniFile> Parse(std::string raw) {
    auto file = std::make_shared<IniFile>();
    file->raw = std::move(raw);
    std::string_view all(file->raw);
    size_t at = 0;
    bool eolSeen = false;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        Line line;
        std::string_view text = all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (nl != std::string_view::npos) {
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                line.eol = "\r\n";
            } else {
                line.eol = "\n";
            }
            if (!eolSeen) file->eol = line.eol;
            eolSeen = true;
        }
        line.text = std::string(text);
        file->lines.push_back(std::move(line));
        at = nl == std::string_view::npos ? all.size() : nl + 1;
    }
    Section* current = nullptr;
    for (size_t i = 0; i < file->lines.size(); ++i) {
        std::string_view t = file->lines[i].text;
        // An editor's UTF-8 byte-order mark is no part of the first line; it stays in the file as it came.
        if (i == 0 && t.substr(0, kUtf8Bom.size()) == kUtf8Bom) t.remove_prefix(kUtf8Bom.size());
        t = Trim(t);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            if (current) current->end = i;
            // A GBK character's trail byte may be ']', so the bracket is looked for character by character.
            size_t close = std::string_view::npos;
            for (size_t k = 1; k < t.size(); ++k) {
                if (vxpath::IsDoubleByteAt(t, k)) {
                    ++k;
                } else if (t[k] == ']') {
                    close = k;
                    break;
                }
            }
            Section s;
            s.name =
                std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            s.header = i;
            file->sections.push_back(std::move(s));
            current = &file->sections.back();
            file->sectionIndex.emplace(vxpath::FoldCase(current->name), file->sections.size() - 1);
            continue;
        }
        if (!current) continue;  // lines before the first section belong to none
        Entry e;
        size_t eq = t.find('=');
        e.hasEquals = eq != std::string_view::npos;
        e.key = std::string(Trim(t.substr(0, eq)));
        if (e.hasEquals) {
            e.rawValue = std::string(Trim(t.substr(eq + 1)));
            e.value = Unquote(e.rawValue);
        }
        e.line = i;
        current->index.emplace(vxpath::FoldCase(e.key), current->entries.size());
        current->entries.push_back(std::move(e));
    }
    if (current) current->end = file->lines.size();
    return file;
}

std::string Serialize(const std::vector<Line>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.text.size() + l.eol.size();
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

// ---- the cache ----

int64_t Ns(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int64_t SteadyNs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Ns(ts);
}

// A file may change again within the file system's time stamp step without its times or size changing. Once it has
// been seen as it is this long, the file system's clock has passed that step (whatever the wall clock says), so a
// later change moves its change time.
constexpr int64_t kRacyWindowNs = 2000000000LL;

struct CacheEntry {
    std::mutex mutex;
    std::string key;  // the absolute path the cache knows it by
    // Set when the watch on the file's folder saw it written, moved or removed since it was last read.
    std::atomic<bool> changed{false};
    bool valid = false;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    off_t size = 0;
    // Until a read that began this long after the file was first seen as it is, the file may still change unseen.
    bool racy = false;
    int64_t seenSinceNs = 0;  // steady time the file was first seen as it stands
    // There but not a settings file (too large, UTF-16, binary): read as empty and never written over.
    bool foreign = false;
    std::shared_ptr<const IniFile> file;

    // What a read that began at readFrom (steady time) found.
    void Remember(const struct stat* st, std::shared_ptr<const IniFile> parsed, int64_t readFrom,
                  bool isForeign = false) {
        const bool same = st && Matches(st);
        valid = true;
        foreign = isForeign;
        exists = st != nullptr;
        dev = st ? st->st_dev : 0;
        ino = st ? st->st_ino : 0;
        mtimeNs = st ? Ns(st->st_mtim) : 0;
        ctimeNs = st ? Ns(st->st_ctim) : 0;
        size = st ? st->st_size : 0;
        if (!same) seenSinceNs = SteadyNs();
        racy = st && readFrom - seenSinceNs < kRacyWindowNs;
        file = std::move(parsed);
    }
    bool Matches(const struct stat* st) const {
        if (!valid) return false;
        if (!st) return !exists;
        return exists && st->st_dev == dev && st->st_ino == ino && Ns(st->st_mtim) == mtimeNs &&
               Ns(st->st_ctim) == ctimeNs && st->st_size == size;
    }
};

std::mutex gCacheMutex;
std::unordered_map<std::string, std::shared_ptr<CacheEntry>>& Cache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<CacheEntry>>;
    return *cache;
}

// ---- the folders watched for writes ----

// A folder on a network or user-space file system hears nothing of other machines' writes: it is not watched.
bool WatchableFolder(const std::string& folder) {
    struct statfs fs {};
    if (statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<uint32_t>(fs.f_type)) {
        case 0x6969u:      // NFS
        case 0x517Bu:      // SMB
        case 0xFF534D42u:  // CIFS
        case 0xFE534D42u:  // SMB2
        case 0x65735546u:  // FUSE
        case 0x01021997u:  // 9P
            return false;
        default:
            return true;
    }
}

constexpr size_t kMaxWatchedFolders = 64;
std::mutex gWatchMutex;
int gNotify = -1;
std::unordered_map<int, std::string> gWatchFolders;   // watch -> folder
std::unordered_map<std::string, int> gFolderWatches;  // folder -> watch

std::string FolderOf(const std::string& key) {
    const size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : key.substr(0, slash == 0 ? 1 : slash);
}

bool FolderWatchedLocked(const std::string& folder) {
    return gFolderWatches.count(folder) != 0;
}

// Starts watching the folder of the file (before the file is read, so no write between is missed); false when it
// cannot be watched.
bool EnsureWatched(const std::string& key) {
    const std::string folder = FolderOf(key);
    std::lock_guard lock(gWatchMutex);
    if (FolderWatchedLocked(folder)) return true;
    if (gFolderWatches.size() >= kMaxWatchedFolders || !WatchableFolder(folder)) return false;
    if (gNotify < 0) gNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (gNotify < 0) return false;
    const int watch = inotify_add_watch(gNotify, folder.c_str(),
                                        IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                            IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF);
    if (watch < 0) return false;
    gWatchFolders[watch] = folder;
    gFolderWatches[folder] = watch;
    return true;
}

std::unordered_map<std::string, std::shared_ptr<CacheEntry>>& Cache();

// Takes the watches' news: each file written, moved or removed is marked changed; a lost queue or a folder gone
// marks every file.
void TakeWatchEvents() {
    std::vector<std::string> touched;
    bool all = false;
    {
        std::lock_guard lock(gWatchMutex);
        if (gNotify < 0) return;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(gNotify, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    all = true;
                    continue;
                }
                auto folder = gWatchFolders.find(event->wd);
                if (folder == gWatchFolders.end()) continue;
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    if (event->mask & IN_IGNORED) {
                        gFolderWatches.erase(folder->second);
                        gWatchFolders.erase(folder);
                    } else {
                        inotify_rm_watch(gNotify, event->wd);
                    }
                    all = true;
                    continue;
                }
                if (event->len > 0) touched.push_back(folder->second + "/" + event->name);
            }
        }
    }
    if (touched.empty() && !all) return;
    std::lock_guard lock(gCacheMutex);
    if (all) {
        for (auto& [key, entry] : Cache()) entry->changed.store(true);
        return;
    }
    for (const std::string& key : touched) {
        auto it = Cache().find(key);
        if (it != Cache().end()) it->second->changed.store(true);
    }
}

const std::shared_ptr<const IniFile>& EmptyFile() {
    static const auto* empty = new std::shared_ptr<const IniFile>(Parse(std::string()));
    return *empty;
}

// The whole file; 0, or the errno that kept it from being read (EFBIG past the largest settings file).
std::atomic<uint64_t> fileReads{0};

int ReadWhole(const std::string& path, std::string& content, struct stat& st) {
    fileReads.fetch_add(1, std::memory_order_relaxed);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EISDIR;
    else if (static_cast<uint64_t>(st.st_size) > kMaxProfileBytes)
        error = EFBIG;
    if (!error) {
        content.assign(static_cast<size_t>(st.st_size), '\0');
        size_t got = 0;
        while (got < content.size()) {
            ssize_t n = read(fd, &content[got], content.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        content.resize(got);
        // Whatever grew while it was read is read too, so the parse never stops short of the file.
        char buf[4096];
        ssize_t n;
        while (!error && (n = read(fd, buf, sizeof buf)) > 0) content.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return error;
}

// One profile file as the calls name it: its path on disk, its cache entry and what stat said of it.
struct Target {
    std::string path;  // resolved native path
    std::shared_ptr<CacheEntry> entry;
    struct stat st;
    bool statOk = false;
};

// Where a spelling of a file name led, per current directory: settings are read under many spellings
// (..\CFG\Setting.INI), and resolving one that differs from the disk's scans folders on every call.
struct Spelling {
    std::string path;
    std::shared_ptr<CacheEntry> entry;
    // A file that was not there: the folder where the search for it ended and how that folder stood. A file (or a
    // folder on its way) can only appear there by changing the folder, so while it stands as it did the file is
    // still missing and nothing is scanned (a board reads its column titles from a missing file at every repaint).
    // Known only once a search found the folder as it stood a while before (steady time absentSinceNs): a file made
    // within the same step of the file system's clock as the folder's last change would leave its times as they were.
    std::string absentIn;
    struct stat absentFolder {};
    int64_t absentSinceNs = 0;
    bool absentSeen = false;
    bool absentKnown = false;
};

// The folder that holds the first missing part of a path (the nearest existing one above it), and its state.
bool AbsentFolder(const std::string& path, std::string& folder, struct stat& st) {
    folder = path;
    for (;;) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos) {
            folder = ".";
        } else {
            folder.resize(slash == 0 ? 1 : slash);
        }
        if (stat(folder.c_str(), &st) == 0) break;
        if (folder == "." || folder == "/") return false;
    }
    return S_ISDIR(st.st_mode);
}

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}
std::unordered_map<std::string, Spelling>& Spellings() {
    static auto* spellings = new std::unordered_map<std::string, Spelling>;
    return *spellings;
}
constexpr size_t kMaxSpellings = 4096;

bool Locate(LPCSTR fileName, Target& target) {
    if (!fileName || !*fileName) return false;
    char cwd[4096];
    std::string spelling = getcwd(cwd, sizeof cwd) ? cwd : "";
    spelling += '\0';
    spelling += fileName;
    std::string absentIn;
    struct stat absentFolder {};
    int64_t absentSince = 0;
    bool absentSeen = false, absentKnown = false;
    {
        std::lock_guard lock(gCacheMutex);
        auto it = Spellings().find(spelling);
        if (it != Spellings().end()) {
            target.path = it->second.path;
            target.entry = it->second.entry;
            absentKnown = it->second.absentKnown;
            absentSeen = it->second.absentSeen;
            if (absentSeen) {
                absentIn = it->second.absentIn;
                absentFolder = it->second.absentFolder;
                absentSince = it->second.absentSinceNs;
            }
        }
    }
    // A spelling seen before holds while its file is there; a missing file is resolved afresh, since it may
    // have appeared under another case meanwhile, unless the folder it would appear in has not changed.
    if (target.entry) {
        target.statOk = stat(target.path.c_str(), &target.st) == 0;
        if (target.statOk) return true;
    }
    std::string native = vxpath::NativeSeparators(fileName);
    if (target.entry && absentKnown) {
        // Spelled exactly as given, the file might stand elsewhere than where the folders' cases led.
        struct stat now {};
        if (stat(absentIn.c_str(), &now) == 0 && SameFolder(now, absentFolder) && stat(native.c_str(), &now) != 0)
            return true;
    }
    const int64_t searchFrom = SteadyNs();
    // A name spelled as it lies on disk needs one call; others are resolved component by component.
    if (stat(native.c_str(), &target.st) == 0) {
        target.path = std::move(native);
        target.statOk = true;
    } else {
        target.path = VxResolvePath(fileName);
        target.statOk = stat(target.path.c_str(), &target.st) == 0;
    }
    std::string key = vxpath::Absolute(target.path);
    Spelling seen;
    seen.path = target.path;
    if (!target.statOk && AbsentFolder(target.path, seen.absentIn, seen.absentFolder)) {
        seen.absentSeen = true;
        const bool standing = absentSeen && seen.absentIn == absentIn && SameFolder(seen.absentFolder, absentFolder);
        seen.absentSinceNs = standing ? absentSince : SteadyNs();
        seen.absentKnown = standing && searchFrom - absentSince >= kRacyWindowNs;
    }
    std::lock_guard lock(gCacheMutex);
    auto& slot = Cache()[key];
    if (!slot) {
        slot = std::make_shared<CacheEntry>();
        slot->key = key;
    }
    target.entry = slot;
    seen.entry = slot;
    if (Spellings().size() >= kMaxSpellings) Spellings().clear();
    Spellings()[spelling] = std::move(seen);
    return true;
}

// The parsed file, re-read when it changed; the caller holds the entry's mutex. A file that is there but cannot
// be read reads as empty and is marked unreadable, so no write replaces what it could not see.
std::shared_ptr<const IniFile> CurrentLocked(Target& t, DWORD* unreadable = nullptr) {
    CacheEntry& e = *t.entry;
    const struct stat* st = t.statOk && S_ISREG(t.st.st_mode) ? &t.st : nullptr;
    bool watched = false;
    if (e.racy) {
        TakeWatchEvents();
        std::lock_guard lock(gWatchMutex);
        watched = FolderWatchedLocked(FolderOf(e.key));
    }
    if (e.Matches(st) && (!e.racy || (watched && !e.changed.load()))) {
        // Watched and unchanged since it was read, and standing long enough: its stat alone tells from now on.
        if (e.racy && SteadyNs() - e.seenSinceNs >= kRacyWindowNs) e.racy = false;
        if (e.foreign && unreadable) *unreadable = ERROR_FILE_INVALID;
        return e.file;
    }
    // What is read from here on is all a later write can change: the mark goes, and the file's folder is watched
    // before the read.
    e.changed.store(false);
    const int64_t readFrom = SteadyNs();
    if (st) EnsureWatched(e.key);
    if (!st) {
        e.Remember(nullptr, EmptyFile(), readFrom);
        return e.file;
    }
    std::string content;
    struct stat now;
    if (int error = ReadWhole(t.path, content, now)) {
        if (error == ENOENT) {  // gone since the stat: missing, as for a reader that came a moment later
            e.Remember(nullptr, EmptyFile(), readFrom);
            return e.file;
        }
        if (error == EFBIG) {
            e.Remember(&now, EmptyFile(), readFrom, true);
            if (unreadable) *unreadable = ERROR_FILE_INVALID;
            return e.file;
        }
        if (unreadable) *unreadable = vxpath::ErrorFromErrno(error, t.path);
        e.valid = false;
        return EmptyFile();
    }
    if (!VxProfileTextProblem(content.data(), content.size()).empty()) {
        e.Remember(&now, EmptyFile(), readFrom, true);
        if (unreadable) *unreadable = ERROR_FILE_INVALID;
        return e.file;
    }
    if (e.valid && e.exists && e.file && e.file->raw == content) {
        e.Remember(&now, e.file, readFrom);  // the same bytes: the parse stands, only the stamp moves
        return e.file;
    }
    e.Remember(&now, Parse(std::move(content)), readFrom);
    return e.file;
}

std::atomic<uint64_t> profileReads{0};

std::shared_ptr<const IniFile> Snapshot(LPCSTR fileName) {
    profileReads.fetch_add(1, std::memory_order_relaxed);
    Target t;
    if (!Locate(fileName, t)) return nullptr;
    std::lock_guard lock(t.entry->mutex);
    return CurrentLocked(t);
}

// ---- answers into the caller's buffer ----

DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
    size_t n = std::min<size_t>(value.size(), size - 1);
    memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// NUL-separated names ending with an extra NUL; a list that does not fit is cut and answered with size - 2.
DWORD CopyList(const std::vector<std::string_view>& names, LPSTR buffer, DWORD size) {
    std::string all;
    for (auto n : names) {
        all.append(n);
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        if (all.empty() && size > 1) buffer[1] = '\0';
        return static_cast<DWORD>(all.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// ---- writing ----

enum class Edit { SetValue, DeleteKey, DeleteSection, ReplaceSection };

void EnsureEol(std::vector<Line>& lines, size_t i, const std::string& eol) {
    if (i < lines.size() && lines[i].eol.empty()) lines[i].eol = eol;
}

// Applies one change to the lines of a parsed file, keeping every other line (comments, order) as it was.
std::vector<Line> Apply(const IniFile& file, Edit edit, std::string_view section, std::string_view key,
                        std::string_view value, const std::vector<std::string>& sectionLines) {
    std::vector<Line> lines = file.lines;
    const std::string& eol = file.eol;
    std::string folded = vxpath::FoldCase(section);
    auto matching = [&](const Section& s) { return vxpath::FoldCase(s.name) == folded; };
    const Section* first = file.FindSection(section);

    if (edit == Edit::DeleteSection || edit == Edit::DeleteKey) {
        std::vector<bool> drop(lines.size(), false);
        for (const auto& s : file.sections) {
            if (!matching(s)) continue;
            if (edit == Edit::DeleteSection) {
                for (size_t i = s.header; i < s.end; ++i) drop[i] = true;
            } else if (&s == first) {
                // Every line of the key goes, so no later duplicate surfaces as its value.
                std::string foldedKey = vxpath::FoldCase(key);
                for (const auto& e : s.entries)
                    if (vxpath::FoldCase(e.key) == foldedKey) drop[e.line] = true;
            }
        }
        std::vector<Line> kept;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!drop[i]) kept.push_back(std::move(lines[i]));
        return kept;
    }

    auto newLine = [&](std::string text) { return Line{std::move(text), eol}; };
    if (!first) {
        if (!lines.empty()) EnsureEol(lines, lines.size() - 1, eol);
        lines.push_back(newLine("[" + std::string(section) + "]"));
        if (edit == Edit::SetValue) {
            lines.push_back(newLine(std::string(key) + "=" + std::string(value)));
        } else {
            for (const auto& l : sectionLines) lines.push_back(newLine(l));
        }
        return lines;
    }

    if (edit == Edit::SetValue) {
        auto it = first->index.find(vxpath::FoldCase(key));
        if (it != first->index.end()) {
            const Entry& e = first->entries[it->second];
            lines[e.line].text = e.key + "=" + std::string(value);
            return lines;
        }
        size_t after = first->entries.empty() ? first->header : first->entries.back().line;
        EnsureEol(lines, after, eol);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1),
                     newLine(std::string(key) + "=" + std::string(value)));
        return lines;
    }

    // ReplaceSection: the body gives way to the new lines; blank lines that end the section stay for layout.
    size_t bodyEnd = first->end;
    while (bodyEnd > first->header + 1 && Trim(lines[bodyEnd - 1].text).empty()) --bodyEnd;
    EnsureEol(lines, first->header, eol);
    std::vector<Line> body;
    for (const auto& l : sectionLines) body.push_back(newLine(l));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first->header + 1),
                lines.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first->header + 1), body.begin(), body.end());
    return lines;
}

// Writes content to a temporary file beside path and renames it over path; without a forced sync, since settings
// are written key by key.
bool ReplaceFile(const std::string& path, const std::string& content) {
    uint32_t error = vxpath::ReplaceResolved(path, content.data(), content.size(), false, false);
    if (error) SetLastError(error);
    return error == 0;
}

BOOL Write(LPCSTR fileName, Edit edit, std::string_view section, std::string_view key, std::string_view value,
           const std::vector<std::string>& sectionLines) {
    Target t;
    if (!Locate(fileName, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(t.entry->mutex);
    DWORD unreadable = 0;
    auto current = CurrentLocked(t, &unreadable);
    if (unreadable) {
        SetLastError(unreadable);
        return FALSE;
    }
    bool exists = t.entry->exists;
    // Removing from a file that is not there leaves it not there.
    if (!exists && (edit == Edit::DeleteKey || edit == Edit::DeleteSection)) return TRUE;
    std::vector<Line> lines = Apply(*current, edit, section, key, value, sectionLines);
    std::string content = Serialize(lines);
    if (exists && content == current->raw) return TRUE;
    // The rename's own news marks the entry, so the first read after it reads the file once more.
    EnsureWatched(t.entry->key);
    const int64_t writtenFrom = SteadyNs();
    if (!ReplaceFile(t.path, content)) return FALSE;
    struct stat now;
    if (stat(t.path.c_str(), &now) == 0)
        t.entry->Remember(&now, Parse(std::move(content)), writtenFrom);
    else
        t.entry->valid = false;
    return TRUE;
}

}  // namespace

std::string VxProfileTextProblem(const char* bytes, size_t length) {
    if (length >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return "UTF-16";
    // Text has no NUL and, but for a stray one, no control characters other than blanks, line ends, form feeds
    // and an old editor's end mark.
    size_t controls = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return "binary";
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) ++controls;
    }
    return controls > length / 16 ? "binary" : std::string();
}

std::string VxProfileFileProblem(LPCSTR fileName) {
    Target t;
    if (!Locate(fileName, t) || !t.statOk || !S_ISREG(t.st.st_mode)) return {};
    if (static_cast<uint64_t>(t.st.st_size) > kMaxProfileBytes) return "too large";
    std::string content;
    struct stat st;
    if (ReadWhole(t.path, content, st) != 0) return {};
    return VxProfileTextProblem(content.data(), content.size());
}

uint64_t VxProfileReadCount() {
    return profileReads.load(std::memory_order_relaxed);
}

uint64_t VxProfileFileReadCount() {
    return fileReads.load(std::memory_order_relaxed);
}

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    auto file = Snapshot(lpFileName);
    if (!file) file = EmptyFile();
    if (!lpAppName) {
        std::vector<std::string_view> names;
        for (const auto& s : file->sections) names.push_back(s.name);
        return CopyList(names, lpReturnedString, nSize);
    }
    const Section* section = file->FindSection(lpAppName);
    if (!lpKeyName) {
        std::vector<std::string_view> names;
        if (section)
            for (const auto& e : section->entries) names.push_back(e.key);
        return CopyList(names, lpReturnedString, nSize);
    }
    if (section) {
        auto it = section->index.find(vxpath::FoldCase(lpKeyName));
        if (it != section->index.end()) return CopyValue(section->entries[it->second].value, lpReturnedString, nSize);
    }
    // The default loses its trailing blanks, as Win32's does.
    std::string_view def = lpDefault ? lpDefault : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
    return CopyValue(def, lpReturnedString, nSize);
}

DWORD VxProfileTextString(const char* text, size_t length, LPCSTR lpAppName, LPCSTR lpKeyName, LPSTR lpReturnedString,
                          DWORD nSize) {
    if (!lpReturnedString || nSize == 0) return 0;
    lpReturnedString[0] = '\0';
    if (!text || !lpAppName || !lpKeyName) return 0;
    auto file = Parse(std::string(text, length));
    const Section* section = file->FindSection(lpAppName);
    if (!section) return 0;
    auto it = section->index.find(vxpath::FoldCase(lpKeyName));
    if (it == section->index.end()) return 0;
    return CopyValue(section->entries[it->second].value, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    auto file = Snapshot(lpFileName);
    if (!file) return static_cast<UINT>(nDefault);
    const Section* section = file->FindSection(lpAppName);
    if (!section) return static_cast<UINT>(nDefault);
    auto it = section->index.find(vxpath::FoldCase(lpKeyName));
    if (it == section->index.end()) return static_cast<UINT>(nDefault);
    const std::string& v = section->entries[it->second].value;
    if (v.empty()) return static_cast<UINT>(nDefault);
    // The leading decimal number; text that does not start with one reads as 0.
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    uint32_t n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') n = n * 10u + static_cast<uint32_t>(v[i++] - '0');
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    auto file = Snapshot(lpFileName);
    if (!file) file = EmptyFile();
    std::vector<std::string> lines;
    if (const Section* section = lpAppName ? file->FindSection(lpAppName) : nullptr)
        for (const auto& e : section->entries) lines.push_back(e.hasEquals ? e.key + "=" + e.rawValue : e.key);
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return CopyList(views, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    if (!lpAppName) {
        // All null asks Win32 to flush its cache; every write here is already in the file.
        if (!lpKeyName && !lpString) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpKeyName) return Write(lpFileName, Edit::DeleteSection, lpAppName, {}, {}, {});
    if (!lpString) return Write(lpFileName, Edit::DeleteKey, lpAppName, lpKeyName, {}, {});
    return Write(lpFileName, Edit::SetValue, lpAppName, lpKeyName, lpString, {});
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpString) return Write(lpFileName, Edit::DeleteSection, lpAppName, {}, {}, {});
    std::vector<std::string> lines;
    for (const char* p = lpString; *p; p += strlen(p) + 1) lines.emplace_back(p);
    return Write(lpFileName, Edit::ReplaceSection, lpAppName, {}, {}, lines);
}
