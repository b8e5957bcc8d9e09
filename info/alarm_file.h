// ALARM.SET, the user's price alarms on disk: a 6-byte magic, the switches word and fixed records that name each
// contract by its market's folder and its code, so the file outlives a market's name table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "info/alarm_data.h"

#pragma pack(push, 1)
struct AlarmFileRecord {
    char folder[9];  // the market definition's folder name
    char code[23];
    float limits[kLimitCount];
    char soundPath[kAlarmSoundPathSize];  // absent from the older "VXAS03" records
};
#pragma pack(pop)
static_assert(sizeof(AlarmFileRecord) == 312);

constexpr size_t kAlarmFileHeader = 10;
constexpr size_t kAlarmRecordOld = 52;
constexpr uint32_t kAlarmSwitchSound = 0x01;
constexpr uint32_t kAlarmSwitchPopup = 0x02;

struct AlarmFileContents {
    bool recognised = false;   // a known magic
    bool hasSwitches = false;  // at least one whole record, so the switches word counts
    uint32_t switches = 0;
    std::vector<AlarmData> items;  // resolved against the market table, armed
};

// Reads the file's bytes: at most 100 whole records, each resolved by folder (case-insensitive) and code; a record
// whose market or contract is not found is dropped, a sound path naming no file is cleared. Text fields are read
// within their own bytes, and a NaN of any pattern stays unset.
AlarmFileContents ParseAlarmFile(const std::string& bytes);
// The bytes of the current format for the switches and the items, in list order.
std::string BuildAlarmFile(uint32_t switches, const std::vector<AlarmData>& items);
// "%sALARM.SET" in the user folder.
std::string AlarmFilePath();
