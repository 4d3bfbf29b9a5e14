/*
 * Turns an extraction outcome into the reason shown to the user, adding the compression method or
 * entry name where the message uses one.
 */
#include "game/package_problem.h"

namespace korvana {

std::optional<std::string> packageProblemText(const ZipExtraction& result) {
    switch (result.outcome) {
        case ExtractOutcome::NotAZip: return std::string(kNotAZipText);
        case ExtractOutcome::Encrypted: return std::string("美化包已加密，无法使用");
        case ExtractOutcome::Unsupported: return "不支持的压缩方式：" + result.method;
        case ExtractOutcome::HoldsLink: return "美化包含有链接：" + result.stoppedAt;
        case ExtractOutcome::NameClash: return "美化包中的名称既是文件又是文件夹：" + result.stoppedAt;
        case ExtractOutcome::Damaged:
            return result.stoppedAt.empty() ? std::string("美化包已损坏") : "美化包已损坏：" + result.stoppedAt;
        // extractItem takes nullopt as its cue to build an open or write failure text from
        // result.error.
        default: return std::nullopt;
    }
}

}  // namespace korvana
