// Path resolution: the system's paths ('\' or '/', any case, GBK names) mapped onto what exists on disk.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "win32/layer.h"
#include "win32/path_internal.h"

namespace vxpath {

// Maps program-style paths onto a case-sensitive disk. VxResolvePath first unifies the separators
// and tries the path as spelled, then walks it part by part, looking up names that differ in case
// through FindEntry and NameEquals. The scans for separators, case and wildcards step over GBK
// double-byte characters whole, because a trail byte can look like a backslash or a letter.
// Absolute and SplitLast work on the text of paths already in native form.
std::string NativeSeparators(std::string_view path) {
    std::string out(path);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsDoubleByteAt(out, i)) {
            // Steps over the trail byte too: in the pair 0x81 0x5C the second byte is part of a
            // character and must not become '/'.
            ++i;
            continue;
        }
        if (out[i] == '\\') out[i] = '/';
    }
    return out;
}

std::string FoldCase(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsDoubleByteAt(out, i)) {
            ++i;
            continue;
        }
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

bool NameEquals(std::string_view a, std::string_view b) {
    // Folding ASCII case does not change a name's length, so different lengths cannot match; it
    // also keeps the b[i + 1] below in range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsDoubleByteAt(a, i)) {
            // Double-byte characters must agree byte for byte. Folding the trail byte would make
            // two different characters equal.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

// A name cut into characters: one byte, or two for a GBK double-byte character.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = IsDoubleByteAt(s, i) ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

// Matches greedily with one point of return. A star first stands for nothing; on a later mismatch
// the last star takes one more character and matching resumes behind it. For "*b" and "abb", the
// star grows to "a", the pattern runs out too early, it grows to "ab", and the final "b" matches.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    auto p = Characters(pattern);
    auto n = Characters(name);
    size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == "?" || NameEquals(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    // With the name used up, what is left of the pattern may be stars alone, since they can stand
    // for nothing.
    return pi == p.size();
}

// A relative path gets the working folder in front, or the root if that cannot be read. Then parts
// are added one by one: "/a/./b/../c/" grows to "/a/b", falls back to "/a" and ends as "/a/c/".
std::string Absolute(const std::string& nativePath) {
    std::string path;
    if (nativePath.empty() || nativePath[0] != '/') {
        char buf[4096];
        path = getcwd(buf, sizeof buf) ? buf : "/";
        path += '/';
    }
    path += nativePath;
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string_view part(path.data() + i, j - i);
        if (part == "..") {
            size_t cut = out.rfind('/');
            // Cuts off the last part. At the root there is nothing to cut, so ".." stays there.
            out.resize(cut == std::string::npos ? 0 : cut);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out.append(part);
        }
        i = j + 1;
    }
    if (out.empty()) out = "/";
    if (nativePath.size() > 1 && nativePath.back() == '/' && out != "/") out += '/';
    return out;
}

// A name directly under the root keeps "/" as its folder, and a trailing slash gives an empty
// name: "a/" becomes "a" and "".
void SplitLast(const std::string& nativePath, std::string& folder, std::string& name) {
    size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = nativePath;
    } else {
        folder = slash == 0 ? "/" : nativePath.substr(0, slash);
        name = nativePath.substr(slash + 1);
    }
}

}  // namespace vxpath

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entry of folder whose name equals name case-insensitively; the smallest such name when several differ
// only in case, so the answer does not depend on the directory's order.
bool FindEntry(const std::string& folder, const std::string& name, std::string& found) {
    // An empty folder is how a relative path starts out, and means the working folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (!vxpath::NameEquals(entry, name)) continue;
        // Compared by bytes: with both "Map" and "map" present, "Map" wins because 'M' sorts
        // before 'm'.
        if (!any || entry < found) found = std::string(entry);
        any = true;
    }
    closedir(dir);
    return any;
}

}  // namespace

// Returns the path as it is spelled on disk, or an empty string for null or empty input. With
// "data/map.txt" on disk, "Data\MAP.txt" turns into "Data/MAP.txt", then "Data" is found as "data"
// and "MAP.txt" inside it as "map.txt".
std::string VxResolvePath(const char* systemPath) {
    if (!systemPath || !*systemPath) return std::string();
    std::string native = vxpath::NativeSeparators(systemPath);
    struct stat st;
    // Most paths are spelled as they lie on disk: one call settles them.
    if (lstat(native.c_str(), &st) == 0) return native;

    bool absolute = native[0] == '/';
    bool trailing = native.size() > 1 && native.back() == '/';
    std::string resolved = absolute ? "/" : "";
    // Once a part is not found, the remaining parts are appended without searching the disk.
    bool missing = false;
    size_t i = 0;
    while (i < native.size()) {
        size_t j = native.find('/', i);
        if (j == std::string::npos) j = native.size();
        std::string part = native.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        std::string use = part;
        if (!missing && part != "." && part != "..") {
            // The exact spelling is tried first, so it wins over an entry that differs only in
            // case and saves reading the folder.
            std::string exact = Join(resolved, part);
            if (lstat(exact.c_str(), &st) != 0) {
                std::string found;
                if (FindEntry(resolved, part, found))
                    use = found;
                else
                    missing = true;  // it and what follows are created with the spelling given
            }
        }
        resolved = Join(resolved, use);
    }
    // The walk drops empty parts and with them a final slash, so it is put back here.
    if (trailing && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}
