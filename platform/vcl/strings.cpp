// TStrings and TStringList.
#include "vcl/strings.h"

#include <algorithm>

#include "win32/fileapi.h"
#include "win32/handle_table.h"

// ---- TStrings ----

void TStrings::Put(int index, AnsiString s) {
    // The object is fetched before Delete drops the entry, so the new text keeps the old
    // attachment.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int) const {
    // Default for lists that store no objects; PutObject likewise discards what it is given.
    return nullptr;
}
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
    int index = Add(s);
    // An override of Add may refuse the string with a negative index, and then there is no entry
    // to attach the object to.
    if (index >= 0) PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::AddStrings(TStrings* strings) {
    if (!strings) return;
    BeginUpdate();
    for (int i = 0; i < strings->GetCount(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
    EndUpdate();
}

void TStrings::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TStrings*>(source);
    // A source that is not a TStrings is ignored. Assigning a list to itself must stop here, since
    // Clear would empty the source before it is read.
    if (!other || other == this) return;
    BeginUpdate();
    Clear();
    delimiter_ = other->delimiter_;
    quoteChar_ = other->quoteChar_;
    AddStrings(other);
    EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i).AnsiCompareIC(s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < GetCount(); ++i) {
        AnsiString s = Get(i);
        int p = s.Pos("=");
        // Pos counts from 1 and gives 0 when there is no "=", so lines without one are passed
        // over. For "a=b" p is 2 and the name is the first p - 1 = 1 character.
        if (p > 0 && s.SubString(1, p - 1).AnsiCompareIC(name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

void TStrings::Exchange(int a, int b) {
    // Both texts and both objects are read up front, because the first Put overwrites entry a.
    AnsiString sa = Get(a), sb = Get(b);
    TObject* oa = GetObject(a);
    TObject* ob = GetObject(b);
    Put(a, sb);
    PutObject(a, ob);
    Put(b, sa);
    PutObject(b, oa);
}

void TStrings::Move(int from, int to) {
    if (from == to || from < 0 || from >= GetCount() || to < 0 || to >= GetCount()) return;
    BeginUpdate();
    AnsiString s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // SetUpdateState runs while the count is still 0, since TStringList::Changing stays silent at
    // any other count. EndUpdate mirrors this by decrementing first. Nested pairs therefore give
    // one notification at the outermost begin and one at the outermost end.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

bool TStrings::Equals(TStrings* other) const {
    if (!other || other->GetCount() != GetCount()) return false;
    // Attached objects play no part in the comparison.
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

AnsiString TStrings::GetText() const {
    std::string out;
    for (int i = 0; i < GetCount(); ++i) {
        out += Get(i).Str();
        // The last line gets a line end too; SetText does not turn that into an extra empty item,
        // so the text reads back as the same lines.
        out += "\r\n";
    }
    return AnsiString(std::move(out));
}

void TStrings::SetText(AnsiString text) {
    BeginUpdate();
    Clear();
    const std::string& t = text.Str();
    size_t start = 0, i = 0;
    while (i < t.size()) {
        if (t[i] == '\r' || t[i] == '\n') {
            Add(AnsiString(t.substr(start, i - start)));
            // CR LF counts as one line end. In "a\r\n\nb" the CR ends "a", its LF is skipped, the
            // second LF yields an empty item, and "b" is added after the loop.
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < t.size()) Add(AnsiString(t.substr(start)));
    EndUpdate();
}

AnsiString TStrings::GetDelimitedText() const {
    if (GetCount() == 1 && Get(0).IsEmpty()) return AnsiString(std::string(2, quoteChar_));
    std::string out;
    for (int i = 0; i < GetCount(); ++i) {
        AnsiString item = Get(i);
        const std::string& s = item.Str();
        // An empty item is written as a pair of quotes so that it stays visible between
        // delimiters. The items a b, c"d and an empty one become "a b","c""d","" with the default
        // characters.
        bool quote = s.empty();
        for (char c : s)
            if (static_cast<unsigned char>(c) <= ' ' || c == delimiter_ || c == quoteChar_) quote = true;
        if (i) out += delimiter_;
        if (quote) {
            out += quoteChar_;
            for (char c : s) {
                out += c;
                if (c == quoteChar_) out += c;
            }
            out += quoteChar_;
        } else {
            out += s;
        }
    }
    return AnsiString(std::move(out));
}

// Items are separated by the delimiter or by blanks; a quoted item keeps its blanks and doubled quotes.
void TStrings::SetDelimitedText(AnsiString text) {
    BeginUpdate();
    Clear();
    const std::string& t = text.Str();
    size_t i = 0;
    // NUL and bytes above 127 are not blanks here, so multi-byte characters stay whole.
    auto isBlank = [](char c) { return c > 0 && static_cast<unsigned char>(c) <= ' '; };
    while (i < t.size() && isBlank(t[i])) ++i;
    // With the default characters, the text a b,"c,d", gives four items: a, b, c,d and an empty
    // one for the final delimiter.
    while (i < t.size()) {
        std::string item;
        if (t[i] == quoteChar_) {
            ++i;
            // Inside quotes two quote characters stand for one and a single one closes the item;
            // without a closing quote the item runs to the end of the text.
            while (i < t.size()) {
                if (t[i] == quoteChar_) {
                    if (i + 1 < t.size() && t[i + 1] == quoteChar_) {
                        item += quoteChar_;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += t[i++];
            }
        } else {
            while (i < t.size() && !isBlank(t[i]) && t[i] != delimiter_) item += t[i++];
        }
        Add(AnsiString(item));
        while (i < t.size() && isBlank(t[i])) ++i;
        if (i < t.size() && t[i] == delimiter_) {
            ++i;
            // A delimiter at the very end stands for one more, empty, item.
            if (i == t.size()) Add(AnsiString());
            while (i < t.size() && isBlank(t[i])) ++i;
        }
    }
    EndUpdate();
}

AnsiString TStrings::GetCommaText() const {
    // A scratch list carries the comma and quote settings because this method is const. It is
    // unsorted by default, so order and duplicates survive.
    TStringList copy;
    copy.SetDelimiter(',');
    copy.SetQuoteChar('"');
    for (int i = 0; i < GetCount(); ++i) copy.Add(Get(i));
    return copy.GetDelimitedText();
}

void TStrings::SetCommaText(AnsiString text) {
    // SetDelimitedText reads the separators from the members, so they are swapped for the call and
    // put back afterwards.
    char d = delimiter_, q = quoteChar_;
    delimiter_ = ',';
    quoteChar_ = '"';
    SetDelimitedText(text);
    delimiter_ = d;
    quoteChar_ = q;
}

AnsiString TStrings::GetName(int index) const {
    AnsiString s = Get(index);
    int p = s.Pos("=");
    return p > 0 ? s.SubString(1, p - 1) : AnsiString();
}

AnsiString TStrings::GetValue(AnsiString name) const {
    int i = IndexOfName(name);
    if (i < 0) return AnsiString();
    AnsiString s = Get(i);
    int p = s.Pos("=");
    // Only the first "=" splits the entry: for "key=a=b" p is 4 and the length 7, so the 3
    // characters from position 5, "a=b", are the value.
    return s.SubString(p + 1, s.Length() - p);
}

void TStrings::SetValue(AnsiString name, AnsiString value) {
    int i = IndexOfName(name);
    // Setting an empty value removes the entry, or does nothing if the name is absent.
    if (value.IsEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0)
        Add(name + "=" + value);
    else
        Put(i, name + "=" + value);
}

AnsiString TStrings::GetValueFromIndex(int index) const {
    AnsiString s = Get(index);
    int p = s.Pos("=");
    return p > 0 ? s.SubString(p + 1, s.Length() - p) : AnsiString();
}

void TStrings::SetValueFromIndex(int index, AnsiString value) {
    if (index < 0 || index >= GetCount()) return;
    // An empty value leaves "name=" in place here, whereas SetValue would delete the entry.
    Put(index, GetName(index) + "=" + value);
}

// Files go through the layer's file calls, so they follow its path rules and its failures.
bool TStrings::LoadFromFile(const AnsiString& fileName) {
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string content;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) break;
        content.append(buffer, got);
    }
    CloseHandle(file);
    if (!ok) return false;
    // The list is touched only now, after the whole file has been read, so a failed read leaves it
    // as it was.
    SetText(AnsiString(std::move(content)));
    return true;
}

// The lines are written whole to a temporary file that replaces the old one, so a failure leaves the old file.
bool TStrings::SaveToFile(const AnsiString& fileName) const {
    AnsiString temp = fileName + ".tmp~";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text = GetText().Str();
    DWORD written = 0;
    // An empty list skips the write and still produces an empty file. A short write counts as
    // failure, so a partial file never replaces the old one.
    bool ok = text.empty() || (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                               written == text.size());
    // The handle was opened without sharing, so it must be closed before the file can be renamed.
    CloseHandle(file);
    if (ok) ok = MoveFileExA(temp.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

// ---- TStringList ----

TStringList::~TStringList() {
    // The handlers are dropped before Clear, which would otherwise call them with a list that is
    // being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

int TStringList::Compare(const AnsiString& a, const AnsiString& b) const {
    // Sort, Find and IndexOf all compare through here, so a sorted list is searched by the same
    // rule that ordered it.
    return caseSensitive_ ? a.AnsiCompare(b) : a.AnsiCompareIC(b);
}

AnsiString TStringList::Get(int index) const {
    if (index < 0 || index >= GetCount()) return AnsiString();
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, AnsiString s) {
    if (index < 0 || index >= GetCount() || sorted_) return;  // a sorted list's order is its own
    Changing();
    items_[static_cast<size_t>(index)].text = std::move(s);
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    if (index < 0 || index >= GetCount()) return;
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
    // The index is not checked here: Insert checks its range, and AddObject passes the end or a
    // position from Find.
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    if (sorted_ || index < 0 || index > GetCount()) return;
    InsertItem(index, s, nullptr);
}

int TStringList::Add(const AnsiString& s) {
    // Add and AddObject must both stay overridden: the inherited AddObject calls Add, so the two
    // would otherwise call each other without end.
    return AddObject(s, nullptr);
}

// A sorted list keeps its order; a duplicate is ignored (returning the existing index) or refused (-1).
int TStringList::AddObject(const AnsiString& s, TObject* object) {
    int index = GetCount();
    if (sorted_) {
        // Find replaces index with the insertion point. The duplicate rule applies to sorted lists
        // only, and a string that is ignored or refused leaves its object neither stored nor
        // freed.
        if (Find(s, index)) {
            if (duplicates_ == dupIgnore) return index;
            if (duplicates_ == dupError) return -1;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    Changing();
    TObject* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    // The entry is already gone when an owned object is destroyed, so its destructor cannot find
    // itself in the list.
    if (ownsObjects_) delete object;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    // The entries are moved aside so that the list is already empty while owned objects are being
    // deleted.
    auto old = std::move(items_);
    items_.clear();
    if (ownsObjects_)
        for (auto& item : old) delete item.object;
    Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_) {
        for (int i = 0; i < GetCount(); ++i)
            if (Compare(items_[static_cast<size_t>(i)].text, s) == 0) return i;
        return -1;
    }
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= GetCount() || b >= GetCount() || a == b) return;
    Changing();
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    Changed();
}

bool TStringList::Find(const AnsiString& s, int& index) const {
    // The list must already be in Compare order. Searching a, c, e for d goes to c, then e, and
    // ends with lo = 2, the place where d belongs.
    int lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(items_[static_cast<size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without dupAccept the first hit ends the loop, as lo = mid lies above hi. With
                // dupAccept the search goes on to the left, so index is the first of several equal
                // strings.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->Compare(list->items_[static_cast<size_t>(a)].text, list->items_[static_cast<size_t>(b)].text);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList* list, int a, int b)>& compare) {
    if (GetCount() < 2) return;
    Changing();
    // Sort an index permutation so the comparer sees the list as it stands.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A negative result puts a before b, and entries that compare equal keep their relative order.
    // For c, a, b the order becomes 1, 2, 0. The comparer must be consistent and must not change
    // the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(items_[static_cast<size_t>(i)]);
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    // Existing entries are ordered before the flag makes IndexOf and AddObject rely on binary
    // search. Duplicates already present stay, and switching the flag off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool c) {
    if (caseSensitive_ == c) return;
    caseSensitive_ = c;
    // The old order may not hold under the new comparison, and Find depends on it.
    if (sorted_) Sort();
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    // Silent while an update is open; SetUpdateState calls this and Changed at the two moments
    // when the count is 0.
    if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}
