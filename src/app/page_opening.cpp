/*
 * Words a failed page opening for the user: the address is quoted only in the cases that have one,
 * and a browser failure prefers the opener's own diagnosis to the general text.
 */
#include "app/page_opening.h"

#include "platform/desktop/desktop_opener.h"

namespace korvana {

std::string pageOpeningFailure(const PageOpening &opening) {
  switch (opening.outcome) {
  case PageOutcome::Opened:
    return {};
  case PageOutcome::NoNoticeAddress:
    return missingAddressText(NetAddress::NoticePage);
  case PageOutcome::NoAddress:
    return "更新公告上没有这个页面的地址（公告页无法读取，或其中没有这一项）";
  case PageOutcome::NotWebAddress:
    return "更新公告上的地址不是 http 或 https 地址，不能打开：" +
           opening.address;
  case PageOutcome::BrowserFailed:
    return "无法打开“" + opening.address + "”：" + desktopOpenerProblem().value_or("浏览器（xdg-open）无法启动");
  }
  return {};
}

} // namespace korvana
