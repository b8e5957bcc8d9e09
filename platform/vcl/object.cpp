// The root classes of the form framework.
#include "vcl/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

// Demangles the run-time type's name and falls back to the mangled one; the malloc'd buffer is
// freed after out is built.
AnsiString TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    AnsiString out(status == 0 && name ? name : mangled);
    free(name);
    return out;
}

void TPersistent::Assign(TPersistent*) {}
