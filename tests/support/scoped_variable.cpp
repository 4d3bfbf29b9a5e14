/*
 * Remembers the variable's old value before changing it; the destructor restores that value, or
 * unsets a variable that did not exist.
 */
#include "support/scoped_variable.h"

#include <cstdlib>

namespace korvana::test {

ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied first, since setenv may invalidate getenv's pointer.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
}

}  // namespace korvana::test
