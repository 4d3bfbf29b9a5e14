/*
 * Connects the region choice and the role name of the window with the statistics site. Choosing a
 * region stores its server code in the window state; the query reads the code and the role back,
 * refuses missing input, and sends both percent-encoded in one request. The rating and the hidden
 * score are then cut out of the answer by text markers.
 */
#include "net/player_query.h"

#include "net/http_request.h"
#include "net/text_extract.h"
#include "net/update_notice.h"
#include "platform/text/text.h"

namespace korvana {

// The position counts, not the number within the code: item 9 is 电信十二, and 电信九 is item 10.
const std::array<Region, 26> kRegions = {{
    {"艾欧尼亚", "电信一"},   {"祖安", "电信二"},       {"诺克萨斯", "电信三"},   {"班德尔城", "电信四"},
    {"皮尔特沃夫", "电信五"}, {"战争学院", "电信六"},   {"巨神峰", "电信七"},     {"雷瑟守备", "电信八"},
    {"钢铁烈阳", "电信十二"}, {"裁决之地", "电信九"},   {"黑色玫瑰", "电信十"},   {"暗影岛", "电信十一"},
    {"均衡教派", "电信十三"}, {"水晶之衡", "电信十四"}, {"影流", "电信十五"},     {"守望之海", "电信十六"},
    {"征服之海", "电信十七"}, {"卡达曼达", "电信十八"}, {"皮城警备", "电信十九"}, {"比尔吉沃特", "网通一"},
    {"德玛西亚", "网通二"},   {"弗雷尔卓德", "网通三"}, {"无畏先锋", "网通四"},   {"怒瑞玛", "网通五"},
    {"扭曲丛林", "网通六"},   {"教育网专区", "教育网专区"},
}};

// A number outside 1 to 26 leaves the earlier server code in place.
void onRegionChosen(WindowState& state, int number) {
    if (number >= 1 && number <= static_cast<int>(kRegions.size()))
        state.selectedServerCode.set(kRegions[static_cast<size_t>(number - 1)].serverCode);
}

void quickReset(WindowState& state) {
    // The placeholder, not an empty text, is what queryPlayer recognises as no region chosen.
    state.selectedServerCode.set(kNoServerChosen);
    state.regionComboText.set("");
    state.roleNameEdit.set("");
}

// Works byte by byte without converting the encoding: "祖" becomes "%E7%A5%96" and "a&b" becomes
// "a%26b". Since "%" is itself listed, encoding a text twice changes it again.
std::string percentEncodeGbk(std::string_view text) {
    static constexpr std::string_view kEncoded = "`~!@#$%^&*()-_=+[{]};:'\\|,<.>/?\"\r\n\t";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative, miss the comparison below
        // and index kHex wrongly.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || kEncoded.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

void queryPlayer(WindowState& state, const NetServices& services) {
    const std::string serverCode = state.selectedServerCode.get();
    const std::string role = state.roleNameEdit.get();
    const std::string missing =
        missingAddressText(services.settings, {NetAddress::PlayerDetail, NetAddress::PlayerHelpLink});
    if (!missing.empty()) return tell(services.notice, missing, NoticeIcon::Error);
    if (serverCode == kNoServerChosen) return tell(services.notice, "你还没有选择大区,请选择大区！", NoticeIcon::Error);
    if (role.empty()) return tell(services.notice, "请填写角色名！", NoticeIcon::Error);
    HttpRequestSpec spec;
    spec.url = services.settings.playerDetail + percentEncodeGbk(serverCode) + "&playerName=" + percentEncodeGbk(role);
    spec.processPendingMessages = services.processPendingMessages;
    const std::string answer = httpRequest(HttpProfile::Simple, spec).body;
    // An empty answer is an unreachable site, not a rating.
    if (answer.empty()) return tell(services.notice, "无法连接战绩查询网站，请稍后重试！", NoticeIcon::Error);
    // Tested before the rating is cut out, so that an unknown role gets its own message.
    if (answer.find("call2login.gif") != std::string::npos)
        return tell(services.notice, "该角色不存在!请检查角色名或者大区!", NoticeIcon::Error);
    // Narrows the search, because "</a>" and " = " may also stand earlier in the page. When a
    // marker is missing the segment is empty, and so is the rating, which the check below reports.
    const std::string segment = textBetween(answer, services.settings.playerHelpLink, "combat-assess-content ");
    const std::string rating = replaceAll(textBetween(segment, "</a>", " = "), "\r\n" + std::string(16, ' '), "");
    const std::string hiddenScore = textBetween(segment, "+ ", "(");
    // A page without the rating (a changed or empty page) is no result.
    if (rating.find_first_not_of(" \t\r\n") == std::string::npos)
        return tell(services.notice, "查询网站的页面上没有找到该角色的战斗力，请稍后重试！", NoticeIcon::Error);
    services.notice.showNotice("该角色的战斗力为：" + rating + "\r\n该角色的隐藏分为：" + hiddenScore,
                               NoticeIcon::Information, NoticeButtons::Ok, "提示：");
}

}  // namespace korvana
