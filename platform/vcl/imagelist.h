// TImageList: equal-sized images drawn by index, with change links that tell the controls using the list when
// it changes (and a free notification when it goes).
#pragma once

#include <vector>

#include "vcl/component.h"
#include "vcl/events.h"

class TBitmap;
class TCanvas;
class TCustomImageList;

class TChangeLink : public TObject {
  public:
    ~TChangeLink() override;
    TCustomImageList* Sender = nullptr;
    TNotifyEvent OnChange;
    void Change();
};

class TCustomImageList : public TComponent {
  public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    int Add(TBitmap* image, TBitmap* mask);  // splits a wide bitmap into Width-wide images; returns the first index
    int AddMasked(TBitmap* image, int maskColor);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();
    // Copies image index into bitmap (sized to the list's images); false for an index beyond the list.
    bool GetBitmap(int index, TBitmap* bitmap);
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);

    int GetCount() const { return static_cast<int>(images_.size()); }
    int GetWidth() const { return width_; }
    void SetWidth(int w);
    int GetHeight() const { return height_; }
    void SetHeight(int h);

    ReadProperty<TCustomImageList, int, &TCustomImageList::GetCount> Count{this};
    Property<TCustomImageList, int, &TCustomImageList::GetWidth, &TCustomImageList::SetWidth> Width{this};
    Property<TCustomImageList, int, &TCustomImageList::GetHeight, &TCustomImageList::SetHeight> Height{this};
    TNotifyEvent OnChange;

  protected:
    void Change();

  private:
    std::vector<TBitmap*> images_;
    std::vector<int> transparent_;  // the colour that stays unpainted, or -1
    std::vector<TChangeLink*> links_;
    int width_ = 16, height_ = 16;
};

class TImageList : public TCustomImageList {
  public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
