// The speed-test dialog's logic.
#include "mainframe/server_speed_test.h"

#include <cstdio>

#include "mainframe/server_list.h"
#include "win32/profile.h"

namespace {
constexpr int kFailedMs = 2000;
}

void ServerSpeedTest::Load() {
    count_ = ReadServerList(rows_);
    ReadServerSpeeds(rows_, count_);
    lines_.clear();
    for (int i = 0; i < count_; ++i)
        lines_.push_back(FormatSpeedRow(rows_[i].name, rows_[i].speed, count_, SpeedLineStyle::SpeedTest));
}

void ServerSpeedTest::PressStart() {
    StopTest();
    if (awaited_ > 0) return;
    StartTest();
    startEnabled_ = false;
}

void ServerSpeedTest::StartTest() {
    // Without a row nothing would ever end the countdown, and OK would stay disabled.
    countdown_ =
        count_ > 0 ? static_cast<int>(GetPrivateProfileIntA("SpeedTest", "TestTimeout", 16, ".\\Server.ini")) : 0;
    best_ = kFailedMs;
    bestRow_ = selection_;
    awaited_ = count_;
    for (int i = 0; i < count_; ++i) {
        lines_[size_t(i)] = FormatTestingRow(rows_[i].name, count_, SpeedLineStyle::SpeedTest);
        rows_[i].speed = -1;
    }
    run_.Start(window_, rows_, count_);
    if (count_ > 0) timerOn_ = true;
}

void ServerSpeedTest::StopTest() {
    timerOn_ = false;
    // A stopped thread's result reads failed, as a server that did not answer in time.
    run_.Stop(window_, [this](int ms, int row, bool) { Apply(ms, row); });
    countdown_ = 0;
    startEnabled_ = true;
}

bool ServerSpeedTest::Apply(int ms, int row) {
    if (row < 0 || row >= count_ || awaited_ <= 0) return false;
    if (ms < 0 || ms >= kFailedMs) ms = kFailedMs;
    rows_[row].speed = ms;
    lines_[size_t(row)] = FormatSpeedRow(rows_[row].name, ms, count_, SpeedLineStyle::SpeedTest);
    --awaited_;
    // Strictly faster only: of equal times the first to arrive stays, and a failure never becomes the best.
    if (ms < best_) {
        best_ = ms;
        bestRow_ = row;
        selection_ = row;
    }
    return true;
}

void ServerSpeedTest::OnResult(int ms, int row) {
    if (Apply(ms, row) && awaited_ == 0) StopTest();
}

void ServerSpeedTest::Tick() {
    if (!timerOn_) return;
    --countdown_;
    if (countdown_ <= 0) StopTest();
}

void ServerSpeedTest::Close(bool ok) {
    StopTest();
    if (ok) WriteServerSpeeds(rows_, count_);
}

std::string ServerSpeedTest::OkCaption() const {
    if (countdown_ <= 0) return "确定";
    char caption[32];
    snprintf(caption, sizeof caption, "确定(%d)", countdown_);
    return caption;
}
