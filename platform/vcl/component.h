// TComponent: the owner tree (an owner frees what it owns), names, the pointer-sized Tag, and free
// notifications so one component forgets another that is going away.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/object.h"
#include "vcl/property.h"

enum TOperation { opInsert, opRemove };
enum TComponentStateFlag { csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16 };
typedef intptr_t NativeInt;

class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* GetOwner() const { return owner_; }
    AnsiString GetName() const { return name_; }
    virtual void SetName(AnsiString name);
    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* GetComponent(int index) const;
    int GetComponentIndex() const;
    int GetComponentState() const { return state_; }

    TComponent* FindComponent(const AnsiString& name) const;  // case-insensitive, among the owned components
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();
    // Asks for a Notification(this-going, opRemove) call when component is freed (and tells it when this goes).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    ReadProperty<TComponent, TComponent*, &TComponent::GetOwner> Owner{this};
    Property<TComponent, AnsiString, &TComponent::GetName, &TComponent::SetName> Name{this};
    ReadProperty<TComponent, int, &TComponent::GetComponentCount> ComponentCount{this};
    IndexedReadProperty<TComponent, int, TComponent*, &TComponent::GetComponent> Components{this};
    ReadProperty<TComponent, int, &TComponent::GetComponentIndex> ComponentIndex{this};
    ReadProperty<TComponent, int, &TComponent::GetComponentState> ComponentState{this};
    NativeInt Tag = 0;

  protected:
    virtual void Notification(TComponent* component, TOperation operation);
    void SetDestroying() { state_ |= csDestroying; }

  private:
    TComponent* owner_ = nullptr;
    AnsiString name_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    int state_ = 0;
};
