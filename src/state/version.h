#pragma once

namespace korvana {

// The program's version, as the window shows it and the update check compares it.
inline constexpr const char* kProgramVersion = "1.4.5修复";

}  // namespace korvana
