#pragma once
// --json: a command prints one JSON document on standard output instead of its text, for
// scripts. Notices and refusals still go to standard error, with the same exit status.
#include "app/cli/cli_context.h"
#include "platform/text/json.h"

namespace korvana {

inline constexpr const char* kJsonFlagName = "--json";
CliFlag jsonFlag();
bool wantsJson(const CliContext& ctx);
// The document and a line break, on standard output.
void printJson(const JsonWriter& json);
// The text, or null when it is empty.
JsonWriter& valueOrNull(JsonWriter& json, const std::string& text);

}  // namespace korvana
