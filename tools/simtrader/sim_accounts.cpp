// The paper broker's accounts file.
#include "tools/simtrader/sim_accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace simtrader {

namespace {

// Looks up accounts in the tab-separated accounts file and rewrites one account's part of it.
// AccountBook strips the "@id" marks from the book lines and WriteAccount puts them back, so
// callers see the plain book text. WriteAccount reads the whole file, builds the new text in
// memory and swaps it in by rename. A file that cannot be opened reads as empty text, which
// WriteAccount reports as a missing account.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The tab right after the id keeps account "10" from matching a line of account "100".
bool IsAccountLine(const std::string& line, const std::string& id) {
    return line.size() > id.size() && line.compare(0, id.size(), id) == 0 && line[id.size()] == '\t';
}

}  // namespace

bool FindAccount(const std::string& path, const std::string& id, AccountLine& out) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        AccountLine a;
        std::string funds;
        // Id, hash and funds must be there; a missing name is accepted. Book lines start with "@",
        // so their first field differs from the plain id. On false, out keeps its old content.
        if (!std::getline(fields, a.id, '\t') || !std::getline(fields, a.hash, '\t') ||
            !std::getline(fields, funds, '\t'))
            continue;
        std::getline(fields, a.name, '\t');
        if (a.id != id) continue;
        a.funds = atof(funds.c_str());
        out = a;
        return true;
    }
    return false;
}

std::string AccountBook(const std::string& path, const std::string& id) {
    std::istringstream in(ReadAll(path));
    std::string book;
    const std::string mark = "@" + id;
    for (std::string line; std::getline(in, line);)
        if (IsAccountLine(line, mark)) book += line.substr(mark.size() + 1) + "\n";
    return book;
}

bool WriteAccount(const std::string& path, const std::string& id, const std::string& hash, const std::string& book,
                  std::string& error) {
    std::istringstream in(ReadAll(path));
    std::string out;
    const std::string mark = "@" + id;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        // Old book lines are dropped wherever they stand; the new ones follow the account's own
        // line.
        if (IsAccountLine(line, mark)) continue;
        if (IsAccountLine(line, id)) {
            found = true;
            if (!hash.empty()) {
                // Only the text between the first two tabs changes: "7, old, 100, Ann" with hash
                // "new" becomes "7, new, 100, Ann", funds and name untouched.
                const size_t first = line.find('\t'), second = line.find('\t', first + 1);
                line = line.substr(0, first + 1) + hash + (second == std::string::npos ? "" : line.substr(second));
            }
            out += line + "\n";
            std::istringstream lines(book);
            for (std::string b; std::getline(lines, b);) out += mark + "\t" + b + "\n";
            continue;
        }
        out += line + "\n";
    }
    if (!found) {
        error = "no account " + id + " in " + path;
        return false;
    }
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + strerror(errno);
        return false;
    }
    // The mode given to open applies when the file is created; a leftover temporary file would
    // keep its own.
    fchmod(fd, 0600);
    size_t written = 0;
    // write may take part of the data or be interrupted by a signal, so it is repeated from where
    // it stopped.
    while (written < out.size()) {
        const ssize_t n = write(fd, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    const bool ok = written == out.size() && fsync(fd) == 0;
    const int closed = close(fd);
    if (!ok || closed != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        // The reason is taken before unlink, which may change errno.
        error = "cannot write " + path + ": " + strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end stays as it is. After a backslash, a character other than n,
        // r or t stands for itself, which also turns a doubled backslash into one.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

}  // namespace simtrader
