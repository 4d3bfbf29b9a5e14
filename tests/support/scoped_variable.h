#pragma once
#include <optional>
#include <string>

namespace korvana::test {

// An environment variable set (or, given no value, unset) for the life of a test, then put back
// as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace korvana::test
