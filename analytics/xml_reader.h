// A small event-driven XML reader over Expat: BaseParser drives Expat over one file and turns its callbacks into
// virtual operations; CommonParser adds the path of the open elements, an error flag and attribute lookup in GBK.
#pragma once

#include <map>
#include <string>

struct XML_ParserStruct;

namespace UtilitySpace {

// Attribute name to value, both UTF-8 as Expat delivers them.
using AttributeTable = std::map<std::string, std::string>;

class BaseParser {
  public:
    BaseParser() = default;
    virtual ~BaseParser() = default;
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

    virtual void OnStartElement(const std::string& name, const AttributeTable& attributes, unsigned line,
                                unsigned column);
    virtual void OnEndElement(const std::string& name, unsigned line, unsigned column);
    virtual void OnCharacterData(const std::string& text, unsigned line, unsigned column);
    virtual void OnError(unsigned line, unsigned column);

    // True when the whole file parsed; false when it cannot be opened or is not well-formed (OnError is told where).
    bool ParseFile(const std::string& path);
    // The same over a document held in memory (a file not yet written anywhere).
    bool ParseText(const std::string& text);

    // Expat's callbacks; the user data is the reader.
    static void ExpatStartElementHandler(void* userData, const char* name, const char** attributes);
    static void ExpatEndElementHandler(void* userData, const char* name);
    static void ExpatCharacterDataHandler(void* userData, const char* text, int length);

  protected:
    unsigned CurrentLine() const;
    unsigned CurrentColumn() const;

  private:
    XML_ParserStruct* parser_ = nullptr;  // only while ParseFile runs
};

class CommonParser : public BaseParser {
  public:
    void OnStartElement(const std::string& name, const AttributeTable& attributes, unsigned line,
                        unsigned column) override;
    void OnEndElement(const std::string& name, unsigned line, unsigned column) override;
    void OnError(unsigned line, unsigned column) override;

    // The named attribute converted to GBK; empty when absent.
    std::string GetAttribute(const AttributeTable& attributes, const std::string& name) const;

    // "/" and the name of each open element, outermost first.
    const std::string& ElementPath() const { return elementPath_; }
    bool HasError() const { return error_; }

  private:
    std::string elementPath_;
    bool error_ = false;
};

// UTF-8 to GBK, every character converted; one GBK lacks becomes "?".
std::string Utf8ToAnsi(const std::string& text);
// UTF-8 to UTF-16, four-byte characters as surrogate pairs; bytes that start no valid sequence are skipped.
std::u16string Utf8ToWide(const std::string& text);

}  // namespace UtilitySpace
