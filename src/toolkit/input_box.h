#pragma once
// The modal box that asks for one line of text: a prompt, a text field and 确认 / 取消.
#include <optional>
#include <string>

#include "toolkit/types.h"

namespace korvana {

// The text as typed when confirmed (the button or Enter); nullopt when cancelled or closed.
// The field starts with text, all of it selected, so that typing replaces it.
std::optional<std::string> Ex_InputBox(WindowId owner, const std::string& prompt, const std::string& title,
                                       const std::string& text = {});

}  // namespace korvana
