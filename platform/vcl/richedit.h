// TRichEdit on the layer's "RichEdit20A" window: Lines (loaded from a file whole), selection in characters,
// Paragraph alignment, word wrap, scroll bars, and the clipboard and undo of every edit.
#pragma once

#include "vcl/edit.h"

// Declares a multi-line edit and the helper objects reached through it. TRichEdit owns the object
// behind Lines and the TParaAttributes behind Paragraph, and deletes both. Scroll bars, word wrap,
// selection hiding and alignment are kept in fields, so they can be set before a window exists;
// CreateParams turns the first three into window styles, and CreateWnd sends word wrap and
// alignment to the new window.
class TRichEdit;

// The alignment of the rich edit's paragraphs.
class TParaAttributes : public TPersistent {
  public:
    explicit TParaAttributes(TRichEdit* owner) : owner_(owner) {}
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment a);
    Property<TParaAttributes, TAlignment, &TParaAttributes::GetAlignment, &TParaAttributes::SetAlignment> Alignment{
        this};

  private:
    // Not owned: the edit deletes this object in its own destructor.
    TRichEdit* owner_;
};

class TRichEdit : public TCustomEdit {
  public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    TStrings* GetLines() const { return lines_; }
    // Copies the lines into the existing object instead of taking the pointer, so the caller keeps
    // its own list and lines_ stays the same object.
    void SetLines(TStrings* lines) { lines_->Assign(lines); }
    TParaAttributes* GetParagraph() const { return paragraph_; }
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool GetPlainText() const { return plainText_; }
    void SetPlainText(bool v) { plainText_ = v; }
    bool GetWantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }

    Property<TRichEdit, TStrings*, &TRichEdit::GetLines, &TRichEdit::SetLines> Lines{this};
    ReadProperty<TRichEdit, TParaAttributes*, &TRichEdit::GetParagraph> Paragraph{this};
    Property<TRichEdit, bool, &TRichEdit::GetWordWrap, &TRichEdit::SetWordWrap> WordWrap{this};
    Property<TRichEdit, TScrollStyle, &TRichEdit::GetScrollBars, &TRichEdit::SetScrollBars> ScrollBars{this};
    Property<TRichEdit, bool, &TRichEdit::GetHideSelection, &TRichEdit::SetHideSelection> HideSelection{this};
    Property<TRichEdit, bool, &TRichEdit::GetPlainText, &TRichEdit::SetPlainText> PlainText{this};
    Property<TRichEdit, bool, &TRichEdit::GetWantTabs, &TRichEdit::SetWantTabs> WantTabs{this};

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    AnsiString DoGetSelText() const override;

  private:
    // TParaAttributes works directly on the edit's handle_ and alignment_.
    friend class TParaAttributes;
    TStrings* lines_;
    TParaAttributes* paragraph_;
    // The last value set through Paragraph: the answer while there is no window, and what a new
    // window is given.
    TAlignment alignment_ = taLeftJustify;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssBoth;
    bool hideSelection_ = true;
    bool plainText_ = false;
};
