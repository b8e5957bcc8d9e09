// The F10 text converter over the layer's code-page functions.
#include "info/utf8_converter.h"

#include <new>

#include "win32/stringapiset.h"

namespace {
constexpr int kStartUnits = 80000;
}

ConVertUtf8ToChar::ConVertUtf8ToChar() {
    Allocate(kStartUnits, kStartUnits);
}

ConVertUtf8ToChar::~ConVertUtf8ToChar() {
    Release();
}

// Grows only the buffer whose request exceeds its capacity, so 0 leaves one alone; a growing
// buffer loses its contents. When either cannot be had both are released, which is why Convert
// need test only wide_.
bool ConVertUtf8ToChar::Allocate(int wideUnits, int resultBytes) {
    if (wideUnits > wideCapacity_) {
        delete[] wide_;
        wide_ = new (std::nothrow) char16_t[static_cast<size_t>(wideUnits)];
        wideCapacity_ = wide_ ? wideUnits : 0;
        if (!wide_) {
            Release();
            return false;
        }
    }
    if (resultBytes > resultCapacity_) {
        delete[] result_;
        result_ = new (std::nothrow) char[static_cast<size_t>(resultBytes)];
        resultCapacity_ = result_ ? resultBytes : 0;
        if (!result_) {
            Release();
            return false;
        }
        result_[0] = '\0';
        resultLength_ = 0;
    }
    return true;
}

void ConVertUtf8ToChar::Release() {
    delete[] wide_;
    delete[] result_;
    wide_ = nullptr;
    result_ = nullptr;
    wideCapacity_ = resultCapacity_ = resultLength_ = 0;
}

void ConVertUtf8ToChar::Clear() {
    if (result_) result_[0] = '\0';
    // The length counts the terminating zero, as it does for a converted text: empty is 1, "ab" is
    // 3.
    resultLength_ = result_ ? 1 : 0;
}

bool ConVertUtf8ToChar::Convert(const char* utf8) {
    if (!utf8) utf8 = "";
    if (!wide_ && !Allocate(kStartUnits, kStartUnits)) return false;
    // Into the kept buffer first: a text that fits is converted once; one that does not is measured, then converted.
    int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, reinterpret_cast<LPWSTR>(wide_), wideCapacity_);
    // Only a full buffer is worth a second try; another failure, such as invalid UTF-8, goes on to
    // the units <= 0 case.
    if (units <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
        if (units > 0) {
            // The length -1 makes the count include the terminator; 90000 units measured allocate
            // 90100. The 0 keeps the result buffer as it is.
            if (!Allocate(units + 100, 0)) return false;
            units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, reinterpret_cast<LPWSTR>(wide_),
                                        wideCapacity_);
        }
    }
    if (units <= 0) {
        // Refused as invalid: the text shows empty rather than as whatever was converted last.
        Clear();
        return true;
    }
    const auto* wide = reinterpret_cast<LPCWSTR>(wide_);
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, result_, resultCapacity_, nullptr, nullptr);
    if (bytes <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            // The wide text must survive this growth, because it is converted again just below;
            // asking for 0 wide units leaves it in place.
            if (!Allocate(0, bytes + 100)) return false;
            bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, result_, resultCapacity_, nullptr, nullptr);
        }
    }
    if (bytes <= 0) {
        Clear();
        return true;
    }
    resultLength_ = bytes;
    return true;
}

ConVertUtf8ToChar& TheUtf8Converter() {
    // Created at first use and never deleted, so the reference stays good until the process ends.
    static ConVertUtf8ToChar* converter = new ConVertUtf8ToChar;
    return *converter;
}
