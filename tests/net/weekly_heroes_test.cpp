/*
 * Runs the weekly heroes loader against a local server that plays both the news page and the
 * picture host. Each test builds a page, installs a handler for it and collects what the loader
 * passes to its callback as a box number and picture bytes. Test pictures are told apart by their
 * red value, so a decoded picture shows which address it came from. The server has to exist before
 * the page is written, because the picture addresses contain its port; that is why it starts with
 * an empty reply and gets its real handler later.
 */
#include "net/weekly_heroes.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "net/test_http_server.h"
#include "platform/gfx/gfx.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// PNG keeps colours exactly, so the red put in here can be read back unchanged. It has to stay
// within 0 to 255; the largest used is 12 * 20 = 240. The inner block ends the drawing before the
// bitmap is encoded.
std::string picture(int red) {
    Bitmap bitmap(20, 20);
    {
        Graphics g(bitmap);
        g.clear(argb(255, red, 40, 40));
    }
    return encodePng(bitmap);
}

// A news page whose free-heroes section holds the given image tags.
std::string newsPage(const std::vector<std::string>& addresses) {
    // The last image stands after "本周英雄", outside the section, so a loader that read the whole
    // page would pick it up too.
    std::string page = "<html><p>上周免费英雄</p>";
    for (const std::string& a : addresses) page += "<img src=\"" + a + "\" alt=\"英雄\">\n";
    return page + "<p>本周英雄</p><img src=\"http://elsewhere/x.png\" alt=\"\"></html>";
}

NetSettings newsAt(const std::string& address) {
    NetSettings settings;
    settings.weeklyHeroes = address;
    return settings;
}

Reply answer(std::string body, int status = 200) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Collects deliveries under a lock, so add may be called from several threads. The picture is
// decoded before the lock is taken. The tests read the map without the lock, which is sound only
// after loadWeeklyHeroes has returned.
struct Delivered {
    std::mutex mutex;
    std::map<int, int> redByBox;  // box -> the red of the picture it got; -1 when it does not decode
    void add(int box, const std::string& bytes) {
        const ImagePtr image = LoadImageBytes(bytes);
        std::lock_guard lock(mutex);
        redByBox[box] = image ? static_cast<int>((image->frames[0].pixel(5, 5) >> 16) & 0xFF) : -1;
    }
};

TEST(WeeklyHeroes, TwelveTagsFillTheTenBoxesInTheirOrder) {
    TestHttpServer server([](const ReceivedRequest&) { return Reply{}; });
    std::vector<std::string> addresses;
    for (int k = 1; k <= 12; ++k) addresses.push_back(server.url("/h" + std::to_string(k) + ".png"));
    const std::string page = newsPage(addresses);
    server.setHandler([page](const ReceivedRequest& r) {
        if (r.target == "/news") return answer(page);
        // The target "/h3.png" without its first two characters is "3.png"; stoi stops at the dot
        // and gives 3, so that picture has red 60.
        return answer(picture(std::stoi(r.target.substr(2)) * 20));  // "/h3.png"
    });
    Delivered delivered;
    loadWeeklyHeroes(newsAt(server.url("/news")),
                     [&](int box, std::string bytes) { delivered.add(box, bytes); });
    ASSERT_EQ(delivered.redByBox.size(), 10u);
    // The k-th picture's box, left to right: the first lands in the seventh box.
    const int boxOfPicture[] = {7, 2, 8, 1, 6, 5, 3, 10, 4, 9};
    // The table counts boxes from 1 and the callback from 0, hence the two subtractions. For k = 1
    // the table gives 7, so red 20 is expected in box 6.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(delivered.redByBox[boxOfPicture[k - 1] - 1], k * 20) << "picture " << k;
    for (const ReceivedRequest& r : server.requests()) EXPECT_NE(r.target, "/h11.png");
}

// The second tag has a blank before its opening quote and two after the closing one; the address
// must come out bare. The third tag lies behind the end of the section and is left out.
TEST(WeeklyHeroes, AddressesComeFromTheSectionWithoutQuotesOrBlanks) {
    const std::string page = "免费英雄<img src=\"http://a/1.png\" alt=x><img src= \"https://b/2.png\"  alt=y>本周英雄"
                             "<img src=\"http://c/3.png\" alt=z>";
    EXPECT_EQ(weeklyHeroAddresses(page), (std::vector<std::string>{"http://a/1.png", "https://b/2.png"}));
    EXPECT_TRUE(weeklyHeroAddresses("no section here <img src=\"http://a/1.png\" alt=x>").empty());
}

// Pictures are handed over as they came: judging them is the window's part.
TEST(WeeklyHeroes, APictureThatFailsLeavesItsBoxAlone) {
    TestHttpServer server([](const ReceivedRequest&) { return Reply{}; });
    const std::string page =
        newsPage({server.url("/good.png"), server.url("/broken.png"), "file:///etc/passwd", server.url("/missing.png")});
    server.setHandler([page](const ReceivedRequest& r) {
        if (r.target == "/news") return answer(page);
        if (r.target == "/good.png") return answer(picture(200));
        if (r.target == "/broken.png") return answer("not a picture");
        return answer("", 404);
    });
    Delivered delivered;
    loadWeeklyHeroes(newsAt(server.url("/news")),
                     [&](int box, std::string bytes) { delivered.add(box, bytes); });
    // The first two pictures belong to boxes 7 and 2, which are 6 and 1 counted from 0. The broken
    // one was answered with status 200, so its bytes are delivered and decode to -1. The file
    // address and the 404 deliver nothing, and their boxes do not appear.
    EXPECT_EQ(delivered.redByBox, (std::map<int, int>{{6, 200}, {1, -1}}));
}

TEST(WeeklyHeroes, AnUnreachablePageDeliversNothing) {
    int calls = 0;
    EXPECT_EQ(loadWeeklyHeroes(newsAt("http://127.0.0.1:1/news"), [&](int, std::string) { ++calls; }),
              "周免英雄页面无法读取：http://127.0.0.1:1/news");
    // With no address configured there is nothing to report: the result is an empty string, unlike
    // the message for a page that cannot be reached.
    EXPECT_EQ(loadWeeklyHeroes({}, [&](int, std::string) { ++calls; }), "");
    EXPECT_EQ(calls, 0);
}

TEST(WeeklyHeroes, APageWithoutHeroesSaysSoAndAPageWithThemDoesNot) {
    TestHttpServer server([](const ReceivedRequest&) { return Reply{}; });
    struct Case {
        std::string page, problem;
    };
    // The first page has no section at all. The second has an empty one followed by an image
    // outside it, which must not count as a hero. Both give the same message, ending in the page's
    // address.
    const std::vector<Case> cases = {
        {"<html><p>维护中</p></html>", "周免英雄页面上没有英雄图片：" + server.url("/news")},
        {newsPage({}), "周免英雄页面上没有英雄图片：" + server.url("/news")},
        {newsPage({server.url("/a.png")}), ""},
    };
    for (const Case& c : cases) {
        // The page by value: the server's thread reads it, and the request that orders the read
        // before the case goes passes through the network helper, where the race detector
        // cannot follow it.
        server.setHandler([page = c.page](const ReceivedRequest& r) {
            return r.target == "/news" ? answer(page) : answer(picture(90));
        });
        int calls = 0;
        EXPECT_EQ(loadWeeklyHeroes(newsAt(server.url("/news")), [&](int, std::string) { ++calls; }), c.problem) << c.page;
        EXPECT_EQ(calls, c.problem.empty() ? 1 : 0) << c.page;
    }
}

}  // namespace
}  // namespace korvana
