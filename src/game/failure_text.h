#pragma once
// The reason part of a failure message: what could not be done, then why.
#include <string>
#include <string_view>

#include "platform/fs/files.h"

namespace korvana {

inline std::string failureReason(std::string_view what, IoResult result) {
    return std::string(what) + "（" + ioErrorText(result) + "）";
}

}  // namespace korvana
