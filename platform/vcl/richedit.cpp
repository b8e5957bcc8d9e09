// The rich edit control.
#include "vcl/richedit.h"

#include "vcl/native_controls.h"
#include "win32/richedit.h"

namespace {

// The rich edit's lines are its text; a change made inside BeginUpdate/EndUpdate (a file loaded, a text set)
// reaches the window once, whole.
class TRichEditStrings : public TStrings {
  public:
    explicit TRichEditStrings(TRichEdit* edit) : edit_(edit) {}
    int GetCount() const override { return Current().GetCount(); }
    AnsiString Get(int index) const override { return Current().Get(index); }
    void Put(int index, AnsiString s) override {
        Edit([&](TStringList& l) {
            // An index outside the list is ignored here, while Insert and Delete hand theirs on to
            // TStringList.
            if (index >= 0 && index < l.GetCount()) l.Put(index, s);
        });
    }
    void Insert(int index, const AnsiString& s) override {
        Edit([&](TStringList& l) { l.Insert(index, s); });
    }
    void Delete(int index) override {
        Edit([&](TStringList& l) { l.Delete(index); });
    }
    void Clear() override {
        Edit([&](TStringList& l) { l.Clear(); });
    }

  protected:
    void SetUpdateState(bool updating) override {
        if (updating) {
            // Starts from the text now in the edit, so the buffered changes build on it and reads
            // during the update see them.
            pending_.SetText(edit_->GetText());
            buffering_ = true;
        } else {
            buffering_ = false;
            Write(pending_);
        }
    }

  private:
    // Returns a reference to a member, so outside an update a later call refills the list an
    // earlier reference points to. Each such read splits the whole text again; inside an update
    // pending_ answers directly.
    const TStringList& Current() const {
        if (!buffering_) snapshot_.SetText(edit_->GetText());
        return buffering_ ? pending_ : snapshot_;
    }
    // The one path for changes: inside an update f works on pending_ alone, otherwise on a fresh
    // copy of the text that is then written back whole.
    template <class F>
    void Edit(F f) {
        if (buffering_) {
            f(pending_);
            return;
        }
        TStringList l;
        l.SetText(edit_->GetText());
        f(l);
        Write(l);
    }
    void Write(TStringList& l) {
        // The list's text ends each line with a two-character break: "a" and "b" give 6
        // characters, cut to 4 below. An empty list has nothing to cut.
        AnsiString text = l.GetText();
        if (text.Length() >= 2) text.SetLength(text.Length() - 2);  // no break after the last line
        edit_->SetText(text);
    }
    TRichEdit* edit_;
    TStringList pending_;
    // Mutable because the const getters refill it through Current.
    mutable TStringList snapshot_;
    bool buffering_ = false;
};

WORD PfaOf(TAlignment a) {
    return a == taCenter ? PFA_CENTER : a == taRightJustify ? PFA_RIGHT : PFA_LEFT;
}

}  // namespace

TAlignment TParaAttributes::GetAlignment() const {
    // Without a window the stored value answers; with one, the control reports the alignment of
    // the selected paragraphs, which can differ from the last value set.
    if (!owner_->handle_) return owner_->alignment_;
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    SendMessageA(owner_->handle_, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    return pf.wAlignment == PFA_CENTER ? taCenter : pf.wAlignment == PFA_RIGHT ? taRightJustify : taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment a) {
    // Stored even when there is no window yet, so that CreateWnd can send it later.
    owner_->alignment_ = a;
    if (!owner_->handle_) return;
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    // The control takes only the fields named in dwMask, so indents, tabs and the like stay as
    // they are.
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PfaOf(a);
    SendMessageA(owner_->handle_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

TRichEdit::TRichEdit(TComponent* owner)
    : TCustomEdit(owner), lines_(new TRichEditStrings(this)), paragraph_(new TParaAttributes(this)) {
    width_ = 185;
    height_ = 89;
    autoSelect_ = false;
}

TRichEdit::~TRichEdit() {
    // Both helpers are owned here and point back at this edit.
    delete lines_;
    delete paragraph_;
}

void TRichEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    CreateSubClass(params, RICHEDIT_CLASSA);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // With ES_AUTOHSCROLL a multi-line edit scrolls sideways instead of wrapping, so it is cleared
    // whatever the base class set.
    if (wordWrap_) params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (!hideSelection_) params.Style |= ES_NOHIDESEL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    // Wrapped text fits the window's width, so ssBoth gives only the vertical bar while wordWrap_
    // is on.
    if (!wordWrap_ && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)) params.Style |= WS_HSCROLL;
}

void TRichEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (!handle_) return;
    // A line width of 0 wraps at the window's edge and 1 turns wrapping off. The setting lives in
    // the window, so each new one has to be told.
    SendMessageA(handle_, EM_SETTARGETDEVICE, 0, wordWrap_ ? 0 : 1);
    paragraph_->SetAlignment(alignment_);
}

AnsiString TRichEdit::DoGetSelText() const {
    if (!handle_) return AnsiString();
    DWORD a = 0, b = 0;
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // Two bytes a character at most, with the line breaks written as CR LF.
    std::string buffer(static_cast<size_t>(b - a) * 2 + 1, '\0');
    // The result is the length copied without the terminating null, and the resize drops the spare
    // bytes. Three selected characters reserve 3 * 2 + 1 = 7 bytes.
    LRESULT n = SendMessageA(handle_, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(n));
    return AnsiString(std::move(buffer));
}

void TRichEdit::SetWordWrap(bool v) {
    wordWrap_ = v;
    if (handle_) SendMessageA(handle_, EM_SETTARGETDEVICE, 0, v ? 0 : 1);
}

void TRichEdit::SetScrollBars(TScrollStyle s) {
    if (scrollBars_ == s) return;
    scrollBars_ = s;
    // The scroll bars are window styles chosen in CreateParams, so a change needs a new window;
    // the test above spares that when nothing changes.
    RecreateWnd();
}

void TRichEdit::SetHideSelection(bool v) {
    if (hideSelection_ == v) return;
    hideSelection_ = v;
    RecreateWnd();
}
