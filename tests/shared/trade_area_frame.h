// The main frame for the trading area's suites: the shipped settings, investor 8001's folder, the login form
// answering at once, and, after the creation's binding found no library, the trader table bound to a stand-in whose
// login succeeds as 8001. The trading settings start from their defaults and are reset at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/trader_stand_in.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"

namespace vxtest {

class TradeAreaFrameTest : public testing::Test {
  protected:
    TradeAreaFrameTest() : user_(tree_.User()) {
        std::filesystem::copy(
            ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(tree_.User() + "/8001");
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        TraderApi = {};
        TraderApi.GetTraderDllVersion = standin::Version;
        TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) {
            return 0;
        };
        TraderApi.GetInvestor = standin::Investor;
        TradingOptions = {};
    }
    ~TradeAreaFrameTest() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = {};
    }

    RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

}  // namespace vxtest
