// A runtime tree with the indicator files' keys, and plain store and export images written by hand from the file
// layout, for the store, parameter-file and export tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/user_path.h"
#include "formula/des_enc.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "platform/testing/harness.h"

namespace storefixture {

// The two keys differ, so a file written with one of them also serves as a file with the wrong key
// for the other reader.
constexpr const char* kStoreKey = "TestStoreKey0001";
constexpr const char* kExportKey = "TestExportKey002";

// Everything after the formula has a default, so a test can write an entry as a short braced list
// and name only the fields it is about.
struct Entry {
    Entry(std::string name_, std::string formula_, uint32_t flags_ = 0, std::string password_ = {},
          std::string description_ = {}, std::string notes_ = {}, std::vector<CVxIndexParam> params_ = {})
        : name(std::move(name_)),
          formula(std::move(formula_)),
          flags(flags_),
          password(std::move(password_)),
          description(std::move(description_)),
          notes(std::move(notes_)),
          params(std::move(params_)) {}
    std::string name;
    std::string formula;
    uint32_t flags;
    std::string password;
    std::string description;
    std::string notes;
    std::vector<CVxIndexParam> params;
};

// Lowest byte first, whatever the machine: 1 becomes the bytes 01 00 00 00.
inline std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Cuts or pads with zero bytes to exactly the given size. Text that fills the field leaves no
// terminator in it, so the reader has to cope with an unterminated name.
inline std::string Field(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

inline CVxIndexParam Param(const char* name, double minimum, double maximum, double value) {
    CVxIndexParam p;
    // Clears the padding as well as the members, because EntryBytes writes the struct byte for
    // byte and saved files are compared exactly.
    memset(&p, 0, sizeof p);
    strncpy(p.name, name, sizeof p.name - 1);
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = value;
    p.spare = 1.0;
    p.value = value;
    return p;
}

// The entry record, without its marker byte.
inline std::string EntryBytes(const Entry& e) {
    // Name and password have fixed widths; description, formula and notes each follow their own
    // length. Without texts or parameters a record takes 68 bytes.
    std::string out = Field(e.name, 16) + Field(e.password, 32) + Le32(uint32_t(e.description.size())) + e.description +
                      Le32(uint32_t(e.params.size()));
    // Parameters are stored as raw structs, so their layout in memory is also their layout in the
    // file.
    for (const CVxIndexParam& p : e.params) out.append(reinterpret_cast<const char*>(&p), sizeof p);
    out += Le32(uint32_t(e.formula.size())) + e.formula + Le32(uint32_t(e.notes.size())) + e.notes + Le32(e.flags);
    return out;
}

// Seven characters without a terminator, then the version: 11 bytes in all.
inline std::string StoreHeader() {
    return std::string("VxIndex") + Le32(1);
}

// A byte 1 announces each entry and a byte 0 ends the group. An empty group is therefore its
// 32-byte name and one zero byte.
inline std::string StoreGroup(const std::string& name, const std::vector<Entry>& entries) {
    std::string out = Field(name, 32);
    for (const Entry& e : entries) out += '\x01' + EntryBytes(e);
    return out + '\0';
}

// The size is passed along with the data, so the many zero bytes inside the image do not end it
// early.
inline std::string Envelope(const std::string& plain, const char* key) {
    CDesEnc cipher(key);
    std::string envelope;
    EXPECT_TRUE(cipher.EncryptBuffer(plain.data(), plain.size(), envelope));
    return envelope;
}

// A failed decryption is recorded as a test failure, but the function still returns, so the
// comparison that follows may fail too.
inline std::string Plain(const std::string& envelope, const char* key) {
    CDesEnc cipher(key);
    std::string plain;
    EXPECT_TRUE(cipher.DecryptBuffer(envelope.data(), envelope.size(), plain));
    return plain;
}

// The store is one object shared by all tests, so it is emptied both before and after each of
// them. The user path is global as well and is put back at the end.
class StoreTest : public ::testing::Test {
  protected:
    vxtest::RuntimeTree tree;
    char savedUserPath[260];

    StoreTest() {
        // The tree member is already built when the constructor body runs, so the settings file
        // with both keys is in place before a test touches the store.
        tree.WriteFile("vexa/cfg/usersetting.ini",
                       std::string("[Index]\nStoreKey=") + kStoreKey + "\nExportKey=" + kExportKey + "\n");
        strcpy(savedUserPath, UserPath);
        // From the program folder this path leads to the VexaUser folder beside vexa, the same
        // place where WriteUser puts its file.
        strcpy(UserPath, "..\\..\\VexaUser\\");
        CVxIndexManager::Instance()->Clear();
    }
    ~StoreTest() override {
        CVxIndexManager::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
    }

    static CVxIndexManager* Store() { return CVxIndexManager::Instance(); }

    void WriteSystem(const std::string& plain) { tree.WriteFile("vexa/cfg/VxIndexS.dat", Envelope(plain, kStoreKey)); }
    void WriteUser(const std::string& plain) { tree.WriteFile("VexaUser/vxindexu.dat", Envelope(plain, kStoreKey)); }
    std::string SystemPlain() const { return Plain(tree.ReadFile("vexa/cfg/VxIndexS.dat"), kStoreKey); }
    std::string UserPlain() const { return Plain(tree.ReadFile("VexaUser/vxindexu.dat"), kStoreKey); }

    // Group names and indicator names of the store, "group:A,B|group2:C".
    static std::string Layout() {
        // Groups and indicators appear in chain order. A group without indicators still shows as
        // its name and a colon, which tells it from a missing group.
        std::string out;
        for (CVxIndexGroup* g = Store()->firstGroup; g; g = g->next) {
            if (!out.empty()) out += "|";
            out += std::string(g->name) + ":";
            for (CVxIndex* i = g->first; i; i = i->next) out += std::string(i->name) + (i->next ? "," : "");
        }
        return out;
    }

    // Adds an indicator to the store directly, as the manager dialog does.
    static CVxIndex* Add(const char* group, const char* name, const char* formula, uint32_t flags = 0) {
        // Uses an existing group of that name or appends a new one. The formula is stored as
        // given, and the group owns the new record, so the returned pointer is only good while the
        // record stays in the store.
        CVxIndexGroup* g = Store()->FindGroup(group);
        if (!g) {
            g = new CVxIndexGroup;
            g->SetName(group);
            Store()->AddGroup(g);
        }
        auto* index = new CVxIndex;
        strncpy(index->name, name, sizeof index->name - 1);
        index->SetFormula(formula);
        index->flags = flags;
        g->AddIndex(index);
        return index;
    }
};

}  // namespace storefixture
