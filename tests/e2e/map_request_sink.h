#pragma once
// A window manager that takes every map request on a display and answers none, as one that
// lost a request does: a program's window then waits for a map that never comes.
#include <string>

namespace korvana::test {

class MapRequestSink {
public:
    // displayName as in DISPLAY (":5").
    explicit MapRequestSink(const std::string& displayName);
    ~MapRequestSink();
    MapRequestSink(const MapRequestSink&) = delete;
    MapRequestSink& operator=(const MapRequestSink&) = delete;
    // Whether it holds the display's redirection (no other window manager has it).
    bool holds() const { return holds_; }

private:
    void* display_ = nullptr;
    bool holds_ = false;
};

}  // namespace korvana::test
