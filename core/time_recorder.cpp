// The latency recorder's stamps and its CSV files.
#include "core/time_recorder.h"

#include <cstdio>
#include <cstring>

#include "win32/fileapi.h"

namespace {

// Collects time stamps per key while recording is on and writes each key's list to its own CSV
// file, one line per sequence. Start empties the lists and Stop keeps them, so WriteCsv can follow
// Stop. SetLastInstrument marks the newest stamp of a key and therefore has to come after its
// Stamp.
const char* const kQuoteLegend[] = {
    "节点说明:",
    "(S)数据所属品种。",
    "(0)发生时间: 本机收到此笔数据的时间。表现形式为距离上次启动的时间，供参考。",
    "(1)网络层处理: 从能判断出接收到的数据属于实时行情数据开始，将数据放入内存后通知界面开始处理为止。",
    "(2)报价界面显示: 在报价界面上显示出此笔数据的变化。",
    "(3)止损止盈计算: 完成止损止盈的相关判断，不包括触发后的下单时间。",
    "(4)zez最新价更新: 更新zez中的下单按钮上的价格，以及重新计算持仓的浮动盈亏等等。",
    "(5)预警检测: 遍历所有预警条件，确定是否报警，以及完成报警。",
    "(6)走势/闪电/K线界面显示: 完成个股走势/闪电/K线界面上的所有信息更新操作。",
    "(7)状态栏/报价排刷新: 主界面底部三个指标，以及报价排窗口的所有信息更新操作。",
};

void WriteLineStart(FILE* f, const TimeRecorder::_NodeTimestamp& stamp) {
    // Called only for the stamp that opens a line, so a tag set on a later stamp of the sequence
    // is not written.
    if (stamp.tag[0]) fprintf(f, "(S)%s, ", stamp.tag);
    fprintf(f, "(%d)%s", stamp.stage, Time2::ToText(stamp.time).c_str());
}

}  // namespace

TimeRecorder& TimeRecorder::Instance() {
    static TimeRecorder* recorder = new TimeRecorder;
    return *recorder;
}

void TimeRecorder::Start() {
    Clear();
    recording_ = true;
}

void TimeRecorder::Stop() {
    recording_ = false;
}

void TimeRecorder::Clear() {
    sequences_.clear();
    stamps_.clear();
}

void TimeRecorder::Stamp(unsigned key, int newSequence, int stage) {
    if (!recording_) return;
    int sequence;
    auto it = sequences_.find(key);
    if (it == sequences_.end()) {
        // A key's first stamp gets sequence 0 whatever newSequence says, which matches the value
        // WriteCsv starts from.
        sequences_.emplace(key, 0);
        sequence = 0;
    } else {
        if (newSequence) ++it->second;
        sequence = it->second;
    }
    _NodeTimestamp stamp;
    stamp.sequence = sequence;
    stamp.stage = stage;
    stamp.time = Time2::Now(true);
    stamps_[key].push_back(stamp);
}

void TimeRecorder::SetLastInstrument(unsigned key, const char* code) {
    if (!recording_) return;
    auto it = stamps_.find(key);
    if (it == stamps_.end() || it->second.empty()) return;
    char* tag = it->second.back().tag;
    // Clearing the whole tag and copying one byte less keeps it terminated and removes a longer
    // earlier code.
    memset(tag, 0, sizeof it->second.back().tag);
    if (code) strncpy(tag, code, sizeof it->second.back().tag - 1);
}

void TimeRecorder::WriteCsv(const char* folder) {
    CreateDirectoryA(folder, nullptr);
    for (const auto& [key, list] : stamps_) {
        char path[MAX_PATH + 32];
        snprintf(path, sizeof path, "%s\\Data_%d.csv", folder, static_cast<int>(key));
        FILE* f = VxFopen(path, "wb");
        // A file that cannot be opened loses only its own key.
        if (!f) continue;
        if (key == 0) {
            for (const char* line : kQuoteLegend) fprintf(f, "%s\r\n", line);
            fprintf(f, "\r\n");
        }
        int current = 0;
        Time2 previous;
        bool first = true;
        for (const _NodeTimestamp& stamp : list) {
            if (stamp.sequence == current) {
                if (first)
                    WriteLineStart(f, stamp);
                else
                    fprintf(f, ", (%d)%lld", stamp.stage, static_cast<long long>(stamp.time.Get() - previous.Get()));
                previous = stamp.time;
            } else {
                // A new sequence starts again with a full time, so no difference spans two lines.
                previous = stamp.time;
                fprintf(f, "\r\n");
                WriteLineStart(f, stamp);
                current = stamp.sequence;
            }
            first = false;
        }
        fclose(f);
    }
}
