// ConVertUtf8ToChar: UTF-8 texts of the F10 pages converted to GBK into one result buffer that grows to the largest
// text seen and is kept between conversions.
#pragma once

#include <cstdint>

class ConVertUtf8ToChar {
  public:
    ConVertUtf8ToChar();
    ~ConVertUtf8ToChar();
    ConVertUtf8ToChar(const ConVertUtf8ToChar&) = delete;
    ConVertUtf8ToChar& operator=(const ConVertUtf8ToChar&) = delete;

    // False only when a buffer cannot be grown (both are released then; the next conversion allocates anew). A
    // text that is not valid UTF-8 converts to the empty text, never to the previous result.
    bool Convert(const char* utf8);
    // Sets the result to the empty text.
    void Clear();

    const char* Result() const { return result_ ? result_ : ""; }
    int ResultLength() const { return resultLength_; }
    int ResultCapacity() const { return resultCapacity_; }
    int WideCapacity() const { return wideCapacity_; }

  private:
    bool Allocate(int wideUnits, int resultBytes);
    void Release();

    char* result_ = nullptr;
    int resultLength_ = 0;
    char16_t* wide_ = nullptr;
    int wideCapacity_ = 0;
    int resultCapacity_ = 0;
};

// The one converter every F10 view reads its texts from (GUI thread).
ConVertUtf8ToChar& TheUtf8Converter();
