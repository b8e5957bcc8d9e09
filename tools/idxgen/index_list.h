// The system indicator list: groups of indicators written as readable text, compiled and enciphered into the
// system store file.
#pragma once

#include <string>

// Builds the enciphered store from the UTF-8 list with the store key. False with the line and reason in error when
// the list is malformed or a formula does not compile.
bool BuildSystemIndexStore(const std::string& listUtf8, const std::string& storeKey, std::string& envelope,
                           std::string& error);
