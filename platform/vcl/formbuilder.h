// Building a form from its component table in the constructor: one row per component (class by the field it
// fills, name, position, size, caption), with the parent, visibility, click handler and any further settings
// given on the row, so a table of 30 components reads as 30 lines:
//
//   BuildComponents(this, {
//       {Image2, "Image2", 0, 0, 730, 410},
//       {Label1, "Label1", 518, 193, -1, -1, "记住登录名和密码"},
//       {Image1, "Image1", 0, 0, 656, 3, nullptr, "Panel2"},
//       {Timer1, "Timer1"},
//   });
//
// A label whose row gives both width and height keeps that size (AutoSize off); with -1 it sizes to its text.
#pragma once

#include <functional>
#include <initializer_list>

#include "vcl/control.h"
#include "vcl/events.h"

class TWinControl;

struct ComponentRow {
    template <class T>
    ComponentRow(T*& field, const char* name, int left = 0, int top = 0, int width = -1, int height = -1,
                 const char* caption = nullptr, const char* parent = nullptr)
        : create([&field](TComponent* owner) -> TComponent* {
              field = new T(owner);
              return field;
          }),
          name(name),
          left(left),
          top(top),
          width(width),
          height(height),
          caption(caption),
          parent(parent) {}

    // Further settings of the row, chained: {Button2, "Button2", ...}.Hidden().Click(handler).
    ComponentRow& Hidden() {
        visible = false;
        return *this;
    }
    ComponentRow& Click(TNotifyEvent handler) {
        onClick = std::move(handler);
        return *this;
    }
    ComponentRow& Then(std::function<void()> f) {
        then = std::move(f);
        return *this;
    }

    std::function<TComponent*(TComponent* owner)> create;
    const char* name;
    int left, top, width, height;  // -1: the control's own size
    const char* caption;
    const char* parent;  // a component made earlier in the table; null for the form itself
    bool visible = true;
    TNotifyEvent onClick;
    std::function<void()> then;
};

// Makes the rows' components, owned by and (for controls) placed on form, in table order (z-order).
void BuildComponents(TWinControl* form, std::initializer_list<ComponentRow> rows);
