// TStrings and TStringList: a list of GBK strings with attached objects, name=value pairs, comma text, and
// files read and written through the layer's paths.
#pragma once

#include <vector>

#include "vcl/events.h"
#include "vcl/object.h"
#include "vcl/property.h"
// GetObject is a Win32 macro name; with it always defined, every unit sees the same member name.
#include "win32/wingdi.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  public:
    TStrings() = default;

    // The storage a subclass provides (a list box's items keep theirs in the control).
    virtual int GetCount() const = 0;
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, AnsiString s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* object);
    void InsertObject(int index, const AnsiString& s, TObject* object);
    void AddStrings(TStrings* strings);
    void Assign(TPersistent* source) override;
    virtual int IndexOf(const AnsiString& s) const;  // case-insensitive, as the VCL's lists compare
    int IndexOfName(const AnsiString& name) const;
    int IndexOfObject(TObject* object) const;
    virtual void Exchange(int a, int b);
    void Move(int from, int to);
    void BeginUpdate();
    void EndUpdate();
    bool Equals(TStrings* other) const;
    // Reads the file's lines (CR LF, LF or CR); false, with the list unchanged, when it cannot be read.
    bool LoadFromFile(const AnsiString& fileName);
    // Writes the lines with CR LF into a temporary file renamed over the old one; false when that fails.
    bool SaveToFile(const AnsiString& fileName) const;

    AnsiString GetText() const;
    void SetText(AnsiString text);
    AnsiString GetCommaText() const;
    void SetCommaText(AnsiString text);
    AnsiString GetDelimitedText() const;
    void SetDelimitedText(AnsiString text);
    AnsiString GetName(int index) const;
    AnsiString GetValue(AnsiString name) const;
    void SetValue(AnsiString name, AnsiString value);
    AnsiString GetValueFromIndex(int index) const;
    void SetValueFromIndex(int index, AnsiString value);
    char GetDelimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char GetQuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    int GetUpdateCount() const { return updateCount_; }

    ReadProperty<TStrings, int, &TStrings::GetCount> Count{this};
    IndexedProperty<TStrings, int, AnsiString, &TStrings::Get, &TStrings::Put> Strings{this};
    IndexedProperty<TStrings, int, TObject*, &TStrings::GetObject, &TStrings::PutObject> Objects{this};
    IndexedReadProperty<TStrings, int, AnsiString, &TStrings::GetName> Names{this};
    IndexedProperty<TStrings, AnsiString, AnsiString, &TStrings::GetValue, &TStrings::SetValue> Values{this};
    IndexedProperty<TStrings, int, AnsiString, &TStrings::GetValueFromIndex, &TStrings::SetValueFromIndex>
        ValueFromIndex{this};
    Property<TStrings, AnsiString, &TStrings::GetText, &TStrings::SetText> Text{this};
    Property<TStrings, AnsiString, &TStrings::GetCommaText, &TStrings::SetCommaText> CommaText{this};
    Property<TStrings, AnsiString, &TStrings::GetDelimitedText, &TStrings::SetDelimitedText> DelimitedText{this};
    Property<TStrings, char, &TStrings::GetDelimiter, &TStrings::SetDelimiter> Delimiter{this};
    Property<TStrings, char, &TStrings::GetQuoteChar, &TStrings::SetQuoteChar> QuoteChar{this};

    IndexedProperty<TStrings, int, AnsiString, &TStrings::Get, &TStrings::Put>::Element operator[](int index) {
        return Strings[index];
    }

  protected:
    virtual void SetUpdateState(bool updating);

  private:
    char delimiter_ = ',';
    char quoteChar_ = '"';
    int updateCount_ = 0;
};

class TStringList : public TStrings {
  public:
    TStringList() = default;
    ~TStringList() override;

    int GetCount() const override { return static_cast<int>(items_.size()); }
    AnsiString Get(int index) const override;
    void Put(int index, AnsiString s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* object) override;
    int IndexOf(const AnsiString& s) const override;
    void Exchange(int a, int b) override;
    // Binary search of a sorted list; index is where s is or would go.
    bool Find(const AnsiString& s, int& index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList* list, int a, int b)>& compare);

    bool GetSorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates GetDuplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool c);
    bool GetOwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

    Property<TStringList, bool, &TStringList::GetSorted, &TStringList::SetSorted> Sorted{this};
    Property<TStringList, TDuplicates, &TStringList::GetDuplicates, &TStringList::SetDuplicates> Duplicates{this};
    Property<TStringList, bool, &TStringList::GetCaseSensitive, &TStringList::SetCaseSensitive> CaseSensitive{this};
    Property<TStringList, bool, &TStringList::GetOwnsObjects, &TStringList::SetOwnsObjects> OwnsObjects{this};
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

  protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

  private:
    struct Item {
        AnsiString text;
        TObject* object;
    };
    int Compare(const AnsiString& a, const AnsiString& b) const;
    void InsertItem(int index, const AnsiString& s, TObject* object);
    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
};
