// Properties in the VCL's manner: a member that reads through a getter and writes through a setter, so
// `Edit1->Text = "x"` and `Left += 4` run the control's own code as they do in the form framework.
#pragma once

#include <type_traits>
#include <utility>

namespace vcl_detail {
template <class T>
struct Arrow {
    T value;
    T* operator->() { return &value; }
};
}  // namespace vcl_detail

// A read-write property of Owner with value type T (getter returns T, setter takes const T& or T).
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)>
class Property {
  public:
    explicit Property(Owner* owner) : owner_(owner) {}
    // A copy reads and writes the same owner (a lambda returning `Button->Checked` returns one).
    Property(const Property&) = default;
    Property& operator=(const Property& other) { return *this = static_cast<T>(other); }
    operator T() const { return (owner_->*Get)(); }
    T Get_() const { return (owner_->*Get)(); }
    Property& operator=(T value) {
        (owner_->*Set)(std::move(value));
        return *this;
    }
    template <class U>
    Property& operator+=(const U& v) {
        return *this = static_cast<T>(Get_() + v);
    }
    template <class U>
    Property& operator-=(const U& v) {
        return *this = static_cast<T>(Get_() - v);
    }
    template <class U>
    Property& operator|=(const U& v) {
        return *this = static_cast<T>(Get_() | v);
    }
    template <class U>
    Property& operator&=(const U& v) {
        return *this = static_cast<T>(Get_() & v);
    }
    Property& operator++() { return *this = static_cast<T>(Get_() + 1); }
    Property& operator--() { return *this = static_cast<T>(Get_() - 1); }
    // `Edit1->Text->Length()` reads the value; a pointer-valued property (`Font->Color`) is the pointer itself.
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>)
            return Get_();
        else
            return vcl_detail::Arrow<T>{Get_()};
    }

  private:
    Owner* owner_;
};

// A read-only property.
template <class Owner, class T, T (Owner::*Get)() const>
class ReadProperty {
  public:
    explicit ReadProperty(Owner* owner) : owner_(owner) {}
    ReadProperty(const ReadProperty&) = default;
    ReadProperty& operator=(const ReadProperty&) = delete;
    operator T() const { return (owner_->*Get)(); }
    T Get_() const { return (owner_->*Get)(); }
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>)
            return Get_();
        else
            return vcl_detail::Arrow<T>{Get_()};
    }

  private:
    Owner* owner_;
};

// An indexed property: `List->Strings[i] = "x"`, `Values["Key"]`.
template <class Owner, class Index, class T, T (Owner::*Get)(Index) const, void (Owner::*Set)(Index, T)>
class IndexedProperty {
  public:
    class Element {
      public:
        Element(Owner* o, Index i) : owner_(o), index_(i) {}
        operator T() const { return (owner_->*Get)(index_); }
        T Get_() const { return (owner_->*Get)(index_); }
        Element& operator=(T value) {
            (owner_->*Set)(index_, std::move(value));
            return *this;
        }
        Element& operator=(const Element& other) { return *this = static_cast<T>(other); }
        auto operator->() const {
            if constexpr (std::is_pointer_v<T>)
                return Get_();
            else
                return vcl_detail::Arrow<T>{Get_()};
        }

      private:
        Owner* owner_;
        Index index_;
    };
    explicit IndexedProperty(Owner* owner) : owner_(owner) {}
    IndexedProperty(const IndexedProperty&) = delete;
    IndexedProperty& operator=(const IndexedProperty&) = delete;
    Element operator[](Index i) const { return Element(owner_, i); }

  private:
    Owner* owner_;
};

template <class Owner, class Index, class T, T (Owner::*Get)(Index) const>
class IndexedReadProperty {
  public:
    explicit IndexedReadProperty(Owner* owner) : owner_(owner) {}
    IndexedReadProperty(const IndexedReadProperty&) = delete;
    IndexedReadProperty& operator=(const IndexedReadProperty&) = delete;
    T operator[](Index i) const { return (owner_->*Get)(i); }

  private:
    Owner* owner_;
};
