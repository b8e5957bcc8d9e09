// The XML reader over Expat.
#include "analytics/xml_reader.h"

#include <expat.h>

#include "core/efile.h"
#include "win32/layer.h"

namespace UtilitySpace {

namespace {

// Feeds XML to Expat in pieces of up to 1024 bytes and turns its C callbacks into virtual calls on
// the reader object. ParseFile and ParseText each create a parser, run it and free it, so parser_
// is set only during a parse. CommonParser tracks the path of open elements, and an override of
// its element methods has to call it to keep that path right. The helpers at the end convert UTF-8
// into GBK or UTF-16.
constexpr int kChunk = 1024;

bool IsAscii(const std::string& text) {
    // The bytes must be read as unsigned; as signed chars those from 0x80 up would be negative and
    // pass as ASCII.
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

// The events have empty bodies, so a derived reader overrides only those it needs.
void BaseParser::OnStartElement(const std::string&, const AttributeTable&, unsigned, unsigned) {}
void BaseParser::OnEndElement(const std::string&, unsigned, unsigned) {}
void BaseParser::OnCharacterData(const std::string&, unsigned, unsigned) {}
void BaseParser::OnError(unsigned, unsigned) {}

unsigned BaseParser::CurrentLine() const {
    return parser_ ? static_cast<unsigned>(XML_GetCurrentLineNumber(parser_)) : 0;
}

unsigned BaseParser::CurrentColumn() const {
    return parser_ ? static_cast<unsigned>(XML_GetCurrentColumnNumber(parser_)) : 0;
}

// The file comes from the server, so Expat's own limits on entity expansion stay as they are, and no external
// entity is ever loaded (no handler for them is set).
bool BaseParser::ParseFile(const std::string& path) {
    // False means that no parser could be created, the file did not open or the XML is malformed.
    // In the last case the events before the error have already been delivered, and what the
    // reader stored from them stays.
    bool result = true;
    parser_ = XML_ParserCreate(nullptr);
    if (!parser_) return false;
    // The static handlers get this pointer back as userData, their only way to the object.
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, ExpatStartElementHandler, ExpatEndElementHandler);
    XML_SetCharacterDataHandler(parser_, ExpatCharacterDataHandler);

    int32_t file = EFileOpen(path.c_str(), "rb", 0);
    if (file == -1) {
        XML_ParserFree(parser_);
        parser_ = nullptr;
        return false;
    }
    char buffer[kChunk];
    for (;;) {
        uint32_t got = EFileRead(file, buffer, 1, kChunk);
        // A short read marks the end. A file of exactly 2048 bytes takes two full reads and then
        // one of 0 bytes, which passes the final flag to Expat.
        bool final = got < static_cast<uint32_t>(kChunk);
        if (XML_Parse(parser_, buffer, static_cast<int>(got), final) == XML_STATUS_ERROR) {
            // The position has to be asked for before the parser is freed.
            OnError(CurrentLine(), CurrentColumn());
            result = false;
            break;
        }
        if (final) break;
    }
    XML_ParserFree(parser_);
    parser_ = nullptr;
    EFileClose(file);
    return result;
}

bool BaseParser::ParseText(const std::string& text) {
    parser_ = XML_ParserCreate(nullptr);
    if (!parser_) return false;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, ExpatStartElementHandler, ExpatEndElementHandler);
    XML_SetCharacterDataHandler(parser_, ExpatCharacterDataHandler);
    bool result = true;
    // In chunks, as a file is read: Expat takes an int length.
    size_t at = 0;
    // The loop body runs at least once, so an empty text still reaches Expat as a final piece and
    // is reported as an error. 2500 bytes go in as 1024, 1024 and 452.
    do {
        const size_t n = text.size() - at < size_t(kChunk) ? text.size() - at : size_t(kChunk);
        const bool final = at + n >= text.size();
        if (XML_Parse(parser_, text.data() + at, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            OnError(CurrentLine(), CurrentColumn());
            result = false;
            break;
        }
        at += n;
    } while (at < text.size());
    XML_ParserFree(parser_);
    parser_ = nullptr;
    return result;
}

void BaseParser::ExpatStartElementHandler(void* userData, const char* name, const char** attributes) {
    auto* reader = static_cast<BaseParser*>(userData);
    AttributeTable table;
    // Expat passes names and values alternately in one array that ends with a null pointer, hence
    // the step of two.
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) table[a[0]] = a[1];
    reader->OnStartElement(name, table, reader->CurrentLine(), reader->CurrentColumn());
}

void BaseParser::ExpatEndElementHandler(void* userData, const char* name) {
    auto* reader = static_cast<BaseParser*>(userData);
    reader->OnEndElement(name, reader->CurrentLine(), reader->CurrentColumn());
}

// Expat may deliver one stretch of text in several calls, so an override that needs the whole must
// join the pieces.
void BaseParser::ExpatCharacterDataHandler(void* userData, const char* text, int length) {
    auto* reader = static_cast<BaseParser*>(userData);
    if (length < 0) length = 0;
    // XML text never holds a zero character, so the run is taken whole.
    reader->OnCharacterData(std::string(text, static_cast<size_t>(length)), reader->CurrentLine(),
                            reader->CurrentColumn());
}

void CommonParser::OnStartElement(const std::string& name, const AttributeTable&, unsigned, unsigned) {
    elementPath_ += "/";
    elementPath_ += name;
}

void CommonParser::OnEndElement(const std::string&, unsigned, unsigned) {
    // Element names hold no slash, so cutting at the last one removes exactly one level:
    // "/Root/List/Item" becomes "/Root/List".
    size_t slash = elementPath_.rfind('/');
    if (slash != std::string::npos) elementPath_.resize(slash);
}

void CommonParser::OnError(unsigned, unsigned) {
    error_ = true;
}

// Converts the value to GBK, while the entries of the table itself stay UTF-8. An absent attribute
// and an empty one look the same to the caller.
std::string CommonParser::GetAttribute(const AttributeTable& attributes, const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : Utf8ToAnsi(it->second);
}

std::string Utf8ToAnsi(const std::string& text) {
    // Codes and market names are mostly ASCII, which reads the same in both.
    if (IsAscii(text)) return text;
    std::string gbk = VxUtf8ToGbk(text);
    // The text ends at its first zero character, as a C string would.
    size_t zero = gbk.find('\0');
    if (zero != std::string::npos) gbk.resize(zero);
    return gbk;
}

std::u16string Utf8ToWide(const std::string& text) {
    std::u16string out;
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char b = byte(i);
        // The lead byte gives the length. Continuation bytes, 0xC0, 0xC1 and everything above 0xF4
        // give 0; starting at 0xC2 already rules out overlong two-byte forms.
        size_t len = b < 0x80                 ? 1
                     : b >= 0xC2 && b <= 0xDF ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
        if (len == 0 || i + len > n) {
            ++i;
            continue;
        }
        uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        bool valid = true;
        for (size_t k = 1; k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
            c = (c << 6) | (byte(i + k) & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (!valid || (len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (len == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            // Only one byte is skipped, so sound text after a broken lead byte is kept: E4 41 42
            // still yields "AB".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // UTF-16 needs a surrogate pair here: U+1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

}  // namespace UtilitySpace
