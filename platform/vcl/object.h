// The root classes of the form framework: TObject (class name by run-time type) and TPersistent (Assign).
#pragma once

#include "vcl/ansistring.h"

class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    AnsiString ClassName() const;  // the C++ class name, "TXPButton"
    void Free() { delete this; }
};

class TPersistent : public TObject {
  public:
    // Copies what the two objects share; the base knows nothing to copy.
    virtual void Assign(TPersistent* source);
};

typedef void (*TObjectProcedure)();
