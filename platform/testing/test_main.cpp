// The shared main of every test suite: China time, the offscreen application, and hooks that keep tests from
// blocking on dialogs or reaching the system resolver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "testing/harness.h"
#include "vcl/form.h"
#include "win32/layer.h"

namespace vxtest {

void InstallDefaultMessageBoxResponder() {
    VxSetMessageBoxResponder([](const VxMessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected message box: [" << r.captionUtf8 << "] " << r.textUtf8;
        return VxDefaultMessageBoxAnswer(r.type);
    });
}

void InstallDefaultResolver() {
    VxSetResolverHook([](const std::string& host, uint32_t& ip) {
        if (host != "localhost") return false;
        const unsigned char loopback[4] = {127, 0, 0, 1};
        memcpy(&ip, loopback, 4);
        return true;
    });
}

void InstallDefaultModalFormResponder() {
    SetModalFormResponder([](TCustomForm* form) {
        ADD_FAILURE() << "unexpected modal form: " << form->ClassName() << " [" << VxGbkToUtf8(form->GetText().Str())
                      << "]";
        return mrCancel;
    });
}

}  // namespace vxtest

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The sibling programs' channel of every main window a test makes lives in the suite's own private folder.
    char peerFolder[] = "/tmp/vxpeer-XXXXXX";
    const bool ownPeerFolder = mkdtemp(peerFolder) != nullptr;
    if (ownPeerFolder) setenv("XDG_RUNTIME_DIR", peerFolder, 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    VxInitApplication(argc, argv);
    vxtest::InstallDefaultMessageBoxResponder();
    vxtest::InstallDefaultResolver();
    vxtest::InstallDefaultPopupMenuChooser();
    vxtest::InstallDefaultModalFormResponder();
    vxtest::InstallDefaultCommonDialogResponder();
    int result = RUN_ALL_TESTS();
    VxSetMessageBoxResponder(nullptr);
    SetModalFormResponder(nullptr);
    VxShutdownApplication();
    if (ownPeerFolder) std::filesystem::remove_all(peerFolder);
    return result;
}
