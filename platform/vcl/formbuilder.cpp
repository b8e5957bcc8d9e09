// Building forms from component tables.
#include "vcl/formbuilder.h"

#include "vcl/label.h"
#include "vcl/wincontrol.h"

// Turns each row into a component in table order: create, name, size, parent, caption, click
// handler. Aligning is held off on the form until the last row is placed. Rows whose component is
// no TControl, such as a timer, skip the layout steps.
void BuildComponents(TWinControl* form, std::initializer_list<ComponentRow> rows) {
    form->DisableAlign();
    for (const ComponentRow& row : rows) {
        TComponent* c = row.create(form);
        if (row.name) c->SetName(row.name);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            int w = row.width >= 0 ? row.width : control->GetWidth();
            int h = row.height >= 0 ? row.height : control->GetHeight();
            if (!row.visible) control->SetVisible(false);
            // A label whose row gives its size keeps that size.
            if (auto* label = dynamic_cast<TLabel*>(control); label && row.width >= 0 && row.height >= 0)
                label->SetAutoSize(false);
            control->SetBounds(row.left, row.top, w, h);
            TWinControl* parent = form;
            // A name that is not found, or that is no TWinControl, leaves the form itself as
            // parent.
            if (row.parent)
                if (auto* p = dynamic_cast<TWinControl*>(form->FindComponent(row.parent))) parent = p;
            control->SetParent(parent);
            if (row.caption) control->SetText(row.caption);
            if (row.onClick) control->OnClick = row.onClick;
        }
        // Runs last, so it can override what the row has set.
        if (row.then) row.then();
    }
    form->EnableAlign();
}
