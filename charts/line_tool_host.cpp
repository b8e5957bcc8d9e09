// The main frame's drawing-tool state as the drawing tools reach it.
#include "charts/line_tool_host.h"

#include "charts/line_tool_box.h"

namespace {
// Not owned here: setting another host, or null, just replaces the pointer.
LineToolHost* currentHost = nullptr;
}

LineToolHost* GetLineToolHost() {
    return currentHost;
}
void SetLineToolHost(LineToolHost* host) {
    currentHost = host;
}

int32_t GetArmedLineTool() {
    return currentHost ? currentHost->GetArmedTool() : -1;
}

void SetArmedLineTool(int32_t kind) {
    if (currentHost) currentHost->SetArmedTool(kind);
}

// A missing host and a missing box both count as snapping on; only an existing box with its check
// cleared turns it off.
bool LineSnapEnabled() {
    TLineToolBox* box = currentHost ? currentHost->GetLineToolBox() : nullptr;
    return box == nullptr || box->SnapChecked();
}
