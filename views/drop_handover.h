// Contract hand-over files of drag and drop: a drop target writes the dragged "market folder,code" text into a
// small numbered file and posts the number to its view, which reads the two strings back and deletes the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The dragged text's first "," becomes a zero byte and the text is written with its terminator, exclusively, into
// a new file of the private application-data folder. limit is the target's own bound on the written bytes (text
// and terminator). False, with nothing left behind, for a text without "," or longer than the limit, a folder that
// cannot be had or a write that fails; number is then 0.
bool WriteDropHandover(const char* text, size_t limit, uint32_t& number);

// Reads the file of that number (up to 260 bytes) into the market folder name and the code, then deletes it. False
// for a missing file or one without both terminating zero bytes (deleted all the same).
bool ReadDropHandover(uint32_t number, std::string& folder, std::string& code);

// The file's path for a number; empty when the folder cannot be had.
std::string DropHandoverPath(uint32_t number);
