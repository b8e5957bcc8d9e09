// Image lists.
#include "vcl/imagelist.h"

#include <algorithm>

#include "vcl/graphic.h"
#include "win32/wingdi.h"

// Stores equal-sized bitmaps beside a parallel list of mask colours, and draws or copies them by
// index. Each edit of the images ends in Change, which calls the registered links first and then
// the list's own OnChange. A link and its list point at each other, so whichever is destroyed
// first clears the pointer the other holds. The image and colour vectors must grow and shrink
// together, since one index serves both.
TChangeLink::~TChangeLink() {
    if (Sender) Sender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange) OnChange(Sender);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() {
    for (TChangeLink* link : links_) link->Sender = nullptr;
    links_.clear();
    for (TBitmap* b : images_) delete b;
}

void TCustomImageList::Change() {
    // Walks a copy because a handler may register or unregister links, which would invalidate
    // iterators into links_.
    for (TChangeLink* link : std::vector<TChangeLink*>(links_)) link->Change();
    if (OnChange) OnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
    if (!link) return;
    link->Sender = this;
    // Registering the same link twice keeps one entry, so it hears of a change once.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
    if (!link) return;
    std::erase(links_, link);
    // A link that has since registered with another list keeps that list as its Sender.
    if (link->Sender == this) link->Sender = nullptr;
}

// The mask bitmap is ignored; -1 makes every pixel opaque.
int TCustomImageList::Add(TBitmap* image, TBitmap*) {
    return AddMasked(image, -1);
}

int TCustomImageList::AddMasked(TBitmap* image, int maskColor) {
    if (!image || image->Empty()) return -1;
    int first = GetCount();
    // With a width of 16, a 48 pixel bitmap gives 3 images, and a 40 pixel one gives 2 with the
    // last 8 pixels dropped. One narrower than 16 still gives 1.
    int pieces = std::max(1, image->GetWidth() / std::max(width_, 1));
    for (int i = 0; i < pieces; ++i) {
        auto* b = new TBitmap;
        b->SetSize(width_, height_);
        BitBlt(b->CanvasDc(), 0, 0, width_, height_, image->CanvasDc(), i * width_, 0, SRCCOPY);
        images_.push_back(b);
        transparent_.push_back(maskColor);
    }
    Change();
    return first;
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap*) {
    if (index < 0 || index >= GetCount() || !image) return;
    TBitmap* b = images_[static_cast<size_t>(index)];
    RECT all{0, 0, width_, height_};
    // Painted white first, so a smaller replacement leaves nothing of the old image at its edges.
    FillRect(b->CanvasDc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(b->CanvasDc(), 0, 0, width_, height_, image->CanvasDc(), 0, 0, SRCCOPY);
    Change();
}

void TCustomImageList::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    delete images_[static_cast<size_t>(index)];
    images_.erase(images_.begin() + index);
    transparent_.erase(transparent_.begin() + index);
    Change();
}

void TCustomImageList::Clear() {
    for (TBitmap* b : images_) delete b;
    images_.clear();
    transparent_.clear();
    Change();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* bitmap) {
    if (!bitmap || index < 0 || index >= GetCount()) return false;
    bitmap->SetSize(width_, height_);
    BitBlt(bitmap->CanvasDc(), 0, 0, width_, height_, images_[static_cast<size_t>(index)]->CanvasDc(), 0, 0, SRCCOPY);
    return true;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool) {
    if (!canvas || index < 0 || index >= GetCount()) return;
    TBitmap* b = images_[static_cast<size_t>(index)];
    int mask = transparent_[static_cast<size_t>(index)];
    if (mask >= 0)
        TransparentBlt(canvas->GetHandle(), x, y, width_, height_, b->CanvasDc(), 0, 0, width_, height_,
                       static_cast<UINT>(mask));
    else
        BitBlt(canvas->GetHandle(), x, y, width_, height_, b->CanvasDc(), 0, 0, SRCCOPY);
}

void TCustomImageList::SetWidth(int w) {
    if (w <= 0 || w == width_) return;
    width_ = w;
    // Stored bitmaps have the old size, so all are dropped. The new width is set beforehand, and
    // handlers called from Clear already see it.
    Clear();
}

void TCustomImageList::SetHeight(int h) {
    if (h <= 0 || h == height_) return;
    height_ = h;
    Clear();
}
