// The main frame's tools-menu commands: "期权筛选(&O)" and its tool button show the one option filter form, made
// on first use with the frame as owner.
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "options/option_filter_form.h"

namespace {

bool BindOptionFiltClick(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    return BindClickEvent(c, event, [frame](TObject*) { ShowOptionFilterForm(frame); });
}

}  // namespace

const FrameHandlerBlock& ToolsMenuHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"OptionFiltClick", BindOptionFiltClick},
    };
    return block;
}
