// TComponent.
#include "vcl/component.h"

#include <algorithm>

// Keeps the tree of owners and the two-way links through which components learn of each other's
// end. Insertion and removal keep the owner's list and the component's owner_ in step and then
// tell the owner through Notification. Destruction works in a fixed order: linked components are
// notified, owned ones deleted, and last the component leaves its owner.
TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    state_ |= csDestroying;
    // Whoever asked to hear of this component's end hears of it before anything else goes.
    while (!freeNotifies_.empty()) {
        // The link is cut on both sides before the call, and the list is read afresh each round,
        // so Notification may itself change it.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        // The derived parts of this are already destroyed, so a receiver may compare the pointer
        // but not use it as its former type.
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(AnsiString name) {
    name_ = std::move(name);
}

TComponent* TComponent::GetComponent(int index) const {
    if (index < 0 || index >= static_cast<int>(components_.size())) return nullptr;
    return components_[static_cast<size_t>(index)];
}

int TComponent::GetComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    // Otherwise an empty name would match the first unnamed component.
    if (name.IsEmpty()) return nullptr;
    for (auto* c : components_)
        if (c->name_.AnsiCompareIC(name) == 0) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    // Leaving the former owner first keeps a component in one list only, so it is not deleted
    // twice.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    std::erase(components_, component);
    component->owner_ = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    // Last created goes first; each destructor takes itself out of the list.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Set before the delete so that derived destructors see it; the one in ~TComponent comes
        // after they have run.
        c->state_ |= csDestroying;
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Asking twice adds nothing. Both sides store the link, so whichever goes first can take
    // itself out of the other's list.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    std::erase(freeNotifies_, component);
    std::erase(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}
