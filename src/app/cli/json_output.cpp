/*
 * Small helpers shared by commands that offer --json: the flag's description, its test, the final
 * print and null for empty text.
 */
#include "app/cli/json_output.h"

#include <iostream>

namespace korvana {

CliFlag jsonFlag() { return {kJsonFlagName, "在标准输出上输出一个 JSON 文档（字段名为英文），供脚本读取"}; }

bool wantsJson(const CliContext& ctx) { return ctx.hasFlag(kJsonFlagName); }

void printJson(const JsonWriter& json) { std::cout << json.text() << "\n" << std::flush; }

JsonWriter& valueOrNull(JsonWriter& json, const std::string& text) {
    return text.empty() ? json.null() : json.value(text);
}

}  // namespace korvana
