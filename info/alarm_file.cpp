// ALARM.SET read and written: records resolved by market folder and contract code.
#include "info/alarm_file.h"

#include <algorithm>
#include <cstring>

#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/fileapi.h"

namespace {

// Converts the alarm list to the bytes of ALARM.SET and back; reading and writing the file itself
// is left to the caller. Parsing picks the record length from the magic, steps through fixed-size
// records and resolves their names through the market table. Building uses the newer format alone,
// so a list loaded from the older one changes format at its next save.
constexpr char kMagicNew[] = "VXAS04";
constexpr char kMagicOld[] = "VXAS03";

// A text field of a record ends at its terminator or at its last byte, whichever comes first.
template <size_t N>
void CopyField(char (&out)[N], const char* field, size_t fieldSize) {
    // The length is capped at one less than the smaller buffer. A 23-byte code without a
    // terminator yields 22 characters, and its last byte gives way to the terminator.
    const size_t length = std::min(strnlen(field, fieldSize), std::min(fieldSize, N) - 1);
    std::memcpy(out, field, length);
    out[length] = '\0';
}

bool SoundFileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

AlarmFileContents ParseAlarmFile(const std::string& bytes) {
    AlarmFileContents out;
    if (bytes.size() < 6) return out;
    size_t recordSize = 0;
    if (bytes.compare(0, 6, kMagicNew) == 0)
        recordSize = sizeof(AlarmFileRecord);
    else if (bytes.compare(0, 6, kMagicOld) == 0)
        recordSize = kAlarmRecordOld;
    else
        return out;
    // Set before the header's length is checked, so a file of 6 to 9 bytes with a known magic
    // counts as an empty list and is not moved aside as damaged.
    out.recognised = true;
    if (bytes.size() < kAlarmFileHeader) return out;
    // The division drops an incomplete record at the end: 700 bytes in the newer format leave 690
    // after the header, which is 2 records of 312 and 66 bytes ignored.
    const size_t count = std::min<size_t>((bytes.size() - kAlarmFileHeader) / recordSize, kMaxAlarmItems);
    if (count == 0) return out;
    out.hasSwitches = true;
    std::memcpy(&out.switches, bytes.data() + 6, 4);
    out.items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        AlarmFileRecord record{};
        // An older record fills just the first 52 bytes, folder, code and limits; the zeroed rest
        // leaves the sound path empty.
        std::memcpy(&record, bytes.data() + kAlarmFileHeader + i * recordSize, recordSize);
        char folder[9], code[23];
        CopyField(folder, record.folder, sizeof record.folder);
        CopyField(code, record.code, sizeof record.code);
        TMarketData* market = FindMarketByName(folder);
        NAMEITEM* entry = market ? market->FindByCode(code) : nullptr;
        if (!entry) continue;
        AlarmData item = NewAlarmItem(STKPTR(entry));
        for (int l = 0; l < kLimitCount; ++l)
            item.limits[l] = IsAlarmLimitSet(record.limits[l]) ? record.limits[l] : UnsetAlarmLimit();
        if (recordSize == sizeof(AlarmFileRecord)) {
            CopyField(item.soundPath, record.soundPath, sizeof record.soundPath);
            if (item.soundPath[0] && !SoundFileExists(item.soundPath)) item.soundPath[0] = '\0';
        }
        out.items.push_back(item);
    }
    return out;
}

std::string BuildAlarmFile(uint32_t switches, const std::vector<AlarmData>& items) {
    std::string bytes(kMagicNew, 6);
    bytes.append(reinterpret_cast<const char*>(&switches), 4);
    for (const AlarmData& item : items) {
        AlarmFileRecord record{};
        const TMarketData* market = GetMarket(item.contract.market);
        const NAMEITEM* entry = GetNameItem(item.contract);
        if (market) CopyField(record.folder, market->info.folder, sizeof market->info.folder);
        if (entry) CopyField(record.code, entry->code, sizeof entry->code);
        std::memcpy(record.limits, item.limits, sizeof record.limits);
        CopyField(record.soundPath, item.soundPath, sizeof item.soundPath);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

std::string AlarmFilePath() {
    return std::string(UserPath) + "ALARM.SET";
}
