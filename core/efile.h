// The file layer the system uses instead of buffered stream files: handles carried as 32-bit integers (-1 on
// failure) and an fopen-style mode text.
#pragma once

#include <cstdint>

// Open flags made from a mode text.
constexpr uint8_t kEFileRead = 0x01;
constexpr uint8_t kEFileWrite = 0x02;
constexpr uint8_t kEFileText = 0x10;
constexpr uint8_t kEFileAppend = 0x20;

constexpr int kEFileBegin = 0;
constexpr int kEFileCurrent = 1;
constexpr int kEFileEnd = 2;

// Reads up to three characters: r, a or w first; then b (binary) or + (read and write); then only b.
int EFileParseMode(const char* mode, uint8_t& flags);
// Write access opens or creates and never truncates; read access needs the file to exist; "a" moves to the end.
int32_t EFileOpen(const char* path, const char* mode, int share);
void EFileClose(int32_t handle);
// The new position, or 0xFFFFFFFF on failure.
uint32_t EFileSeek(int32_t handle, int32_t distance, int origin);
uint32_t EFileTell(int32_t handle);
// The bytes read or written; 0 on failure.
uint32_t EFileRead(int32_t handle, void* buffer, uint32_t size, uint32_t count);
uint32_t EFileWrite(int32_t handle, const void* buffer, uint32_t size, uint32_t count);
uint32_t EFileSize(int32_t handle);
// Moves to the position and, when that worked, makes it the end of the file.
uint32_t EFileTruncate(int32_t handle, uint32_t position);
int EFileLock(int32_t handle, uint32_t offset, uint32_t count);
int EFileUnlock(int32_t handle, uint32_t offset, uint32_t count);
// 0 when the path exists (mode 0).
int EFileAccess(const char* path, int mode);
