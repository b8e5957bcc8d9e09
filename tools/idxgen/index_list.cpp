// Reading the system indicator list.
//
// The list is line-oriented UTF-8: "group NAME", then per indicator "index NAME PLACEMENT DESCRIPTION", any number
// of "param NAME MIN MAX DEFAULT", and "formula TEXT" and "notes TEXT" lines that join into one text each. Blank
// lines and lines starting with '#' are ignored.
#include "tools/idxgen/index_list.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "formula/des_enc.h"
#include "formula/formula_compiler.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "win32/layer.h"

namespace {

// Parses the list line by line, keeping the indicator under construction in a Pending until its
// end is known. An indicator has no closing line, so the next "index" or "group" line, or the end
// of the list, triggers Finish, which compiles the joined formula and passes the indicator to its
// group. Once the whole list has been read without error, the chain of groups is turned into a
// store image and enciphered. The first error stops the loop, and its text carries the line
// number.
struct Pending {
    CVxIndex* index = nullptr;
    std::string formula;
    std::string notes;
    int line = 0;
};

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string Where(int line) {
    return "line " + std::to_string(line) + ": ";
}

// Compiles the indicator being read and hands it to its group.
bool Finish(Pending& pending, CVxIndexGroup* group, std::string& error) {
    // Nothing is pending before a group's first indicator, which counts as success.
    if (!pending.index) return true;
    CVxIndex* index = pending.index;
    // Pending gives up the pointer before anything can fail, so the final delete in
    // BuildSystemIndexStore can't free the same indicator twice.
    pending.index = nullptr;
    // The system mark and placement are kept aside and merged back after compiling, so they hold
    // whatever the compiler does to the flags.
    uint32_t flags = index->flags;
    if (!CompileFormulaText(index, pending.formula.c_str(), true)) {
        char text[64];
        int32_t position = 0, length = 0;
        index->GetError(text, &position, &length);
        // The line reported is that of the "index" line, while the byte position refers to the
        // formula text, not to the list.
        error = Where(pending.line) + "the formula does not compile: " + VxGbkToUtf8(text) + " at byte " +
                std::to_string(position);
        delete index;
        return false;
    }
    index->flags |= flags;
    index->SetNotes(pending.notes.c_str());
    group->AddIndex(index);
    return true;
}

bool ParseNumber(const std::string& word, double* value) {
    char* end = nullptr;
    *value = strtod(word.c_str(), &end);
    // The whole word must be consumed: "5x" leaves end on the x and is refused, as is an empty
    // word.
    return !word.empty() && end && *end == 0;
}

}  // namespace

bool BuildSystemIndexStore(const std::string& listUtf8, const std::string& storeKey, std::string& envelope,
                           std::string& error) {
    CVxIndexGroup* first = nullptr;
    CVxIndexGroup* group = nullptr;
    Pending pending;
    std::istringstream in(listUtf8);
    std::string raw;
    int line = 0;
    bool ok = true;
    while (ok && std::getline(in, raw)) {
        // Blank and comment lines are counted too, so error messages match what an editor shows.
        ++line;
        std::string text = Trim(raw);
        if (text.empty() || text[0] == '#') continue;
        size_t space = text.find(' ');
        std::string keyword = text.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(text.substr(space + 1));
        // Converted before the length checks, so the limits count GBK bytes: a name of 31 bytes
        // has room for 15 two-byte characters.
        std::string gbk = VxUtf8ToGbk(rest);
        if (keyword == "group") {
            // The last indicator of the previous group must be finished while group still points
            // to that group.
            if (group) ok = Finish(pending, group, error);
            if (!ok) break;
            if (gbk.empty() || gbk.size() > 31) {
                error = Where(line) + "a group name of 1 to 31 bytes";
                ok = false;
                break;
            }
            auto* next = new CVxIndexGroup;
            next->SetName(gbk.c_str());
            if (group)
                group->next = next;
            else
                first = next;
            group = next;
        } else if (keyword == "index") {
            if (!group || !Finish(pending, group, error)) {
                // With a group present, Finish has already set the error, so it isn't overwritten.
                if (!group) error = Where(line) + "an indicator before its group";
                ok = false;
                break;
            }
            std::istringstream words(gbk);
            std::string name;
            // If the line holds just a name, the stream is already at its end and -1 stays, which
            // the range test below refuses.
            int placement = -1;
            words >> name >> placement;
            std::string description;
            std::getline(words, description);
            description = Trim(description);
            // The strcpy calls below don't check lengths, so these limits must not exceed what the
            // index's fields can hold.
            if (name.empty() || name.size() > 15 || placement < 0 || placement > 2 || description.size() > 511) {
                error = Where(line) + "index NAME(1-15 bytes) PLACEMENT(0-2) DESCRIPTION";
                ok = false;
                break;
            }
            pending.index = new CVxIndex;
            pending.line = line;
            pending.formula.clear();
            pending.notes.clear();
            strcpy(pending.index->name, name.c_str());
            strcpy(pending.index->description, description.c_str());
            // The placement, 0 to 2, sits in the low two bits beside the system flag.
            pending.index->flags = kIndexSystem | static_cast<uint32_t>(placement);
        } else if (keyword == "param" || keyword == "formula" || keyword == "notes") {
            if (!pending.index) {
                error = Where(line) + keyword + " outside an indicator";
                ok = false;
                break;
            }
            if (keyword == "formula") {
                // Lines are joined with a line break between them: "formula A" and "formula B"
                // give "A\r\nB".
                pending.formula += (pending.formula.empty() ? "" : "\r\n") + gbk;
            } else if (keyword == "notes") {
                pending.notes += (pending.notes.empty() ? "" : "\r\n") + gbk;
            } else {
                std::istringstream words(gbk);
                std::string name, low, high, value;
                words >> name >> low >> high >> value;
                CVxIndexParam param;
                memset(&param, 0, sizeof param);
                // The numbers are parsed straight into param, left to right, so the range
                // comparison sees filled fields. A missing number is an empty word and fails in
                // ParseNumber.
                if (name.empty() || name.size() > 31 || !ParseNumber(low, &param.minimum) ||
                    !ParseNumber(high, &param.maximum) || !ParseNumber(value, &param.defaultValue) ||
                    param.defaultValue < param.minimum || param.defaultValue > param.maximum) {
                    error = Where(line) + "param NAME MIN MAX DEFAULT, the default within the range";
                    ok = false;
                    break;
                }
                strcpy(param.name, name.c_str());
                param.spare = 1.0;
                param.value = param.defaultValue;
                if (!pending.index->AddParam(param)) {
                    error = Where(line) + "a repeated parameter or more than 16";
                    ok = false;
                    break;
                }
            }
        } else {
            error = Where(line) + "unknown keyword " + keyword;
            ok = false;
        }
    }
    // No keyword follows the last indicator, so it is finished here.
    if (ok && group) ok = Finish(pending, group, error);
    // Null after a Finish; after an error in the middle of an indicator it still owns that
    // indicator.
    delete pending.index;
    if (ok && !first) {
        error = "the list holds no group";
        ok = false;
    }
    if (ok) {
        std::string plain = BuildIndexStoreImage(first, true);
        CDesEnc cipher(storeKey.c_str());
        // The cipher is asked whether the key is usable before it encrypts, and either failure
        // reports the same message.
        ok = cipher.IsUsable() && cipher.EncryptBuffer(plain.data(), plain.size(), envelope);
        if (!ok) error = "the store key is missing or not 1 to 16 characters";
    }
    delete first;
    return ok;
}
