// Points the user folder at a test tree's for the object's lifetime, then back to what it was.
#pragma once

#include <cstdio>
#include <string>

#include "core/user_path.h"

namespace nettest {

class ScopedUserPath {
  public:
    explicit ScopedUserPath(const std::string& folder) {
        snprintf(saved_, sizeof saved_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s/", folder.c_str());
    }
    ~ScopedUserPath() { snprintf(UserPath, sizeof UserPath, "%s", saved_); }
    ScopedUserPath(const ScopedUserPath&) = delete;
    ScopedUserPath& operator=(const ScopedUserPath&) = delete;

  private:
    char saved_[sizeof UserPath] = {};
};

}  // namespace nettest
