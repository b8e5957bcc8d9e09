// Native menus: menu handles and items, and popup menus tracked on a nested loop.
#include <functional>
#include <mutex>

#include "win32/vxgui.h"
#include "win32/winuser.h"

namespace {

std::mutex gHookMutex;
std::function<bool(const VxPopupMenuRequest&, UINT&)> gChooser;
VxMenuSkin gSkin;
bool gHasSkin = false;

}  // namespace

void VxSetPopupMenuChooser(std::function<bool(const VxPopupMenuRequest&, UINT& command)> chooser) {
    std::lock_guard lock(gHookMutex);
    gChooser = std::move(chooser);
}

void VxSetMenuSkin(const VxMenuSkin* skin) {
    std::lock_guard lock(gHookMutex);
    gHasSkin = skin != nullptr;
    gSkin = skin ? *skin : VxMenuSkin{};
}
