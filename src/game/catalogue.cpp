/*
 * Keeps the built-in categories as one constant table and answers questions about them from it.
 * Lookups by name, tile or entry key return pointers into that table, which stay valid for the
 * whole run and are not owned by the caller. Each row holds member pointers, which the accessors
 * apply to a given WindowState to reach its list or entry field. File paths and download keys are
 * built from a row and the item's text, so the texts here double as file names.
 */
#include "game/catalogue.h"

#include <algorithm>

#include "platform/fs/game_path.h"

namespace korvana {
namespace {

// Each text is also the base name of the item's package and preview, so changing one means
// renaming its files. The last text must equal the row's restoreItem, or choosing it no longer
// restores the default.
constexpr const char* kInterfaceItems[] = {
    "安装蓝色系科幻界面UI", "安装萌系界面UI",   "安装魂罗界面UI", "安装Tolvane界面UI", "安装Kalvoy界面UI",
    "安装Umbrik界面UI",     "安装Zoddle界面UI", "安装Tron界面UI", "安装铂金界面UI",    "安装钻石界面UI",
    "安装钻石Ⅱ界面UI",      "安装钻石Ⅲ界面UI",  "安装王者界面UI", "安装王者Ⅱ界面UI",   "安装王者Ⅲ界面UI",
    "安装王者Ⅳ界面UI",      "安装金色界面UI",   "安装钻白界面UI", "安装安妮界面UI",    "安装暗黑界面UI",
    "安装白翼界面UI",       "安装冰兰界面UI",   "安装冰魄界面UI", "安装虫族界面UI",    "安装锤石界面UI",
    "安装打野界面UI",       "安装辅助界面UI",   "安装黑框界面UI", "安装科幻界面UI",    "安装酷绿界面UI",
    "安装蓝色界面UI",       "安装蓝珠界面UI",   "安装狼人界面UI", "安装璐璐界面UI",    "安装马年界面UI",
    "安装娜美界面UI",       "安装瑞文界面UI",   "安装神族界面UI", "安装圣诞界面UI",    "安装狩猎界面UI",
    "安装透明界面UI",       "安装屠龙界面UI",   "安装武器界面UI", "安装虚空界面UI",    "安装亚索界面UI",
    "安装鱼人界面UI",       "安装战地界面UI",   "安装紫色界面UI", "还原默认界面UI",
};

// The preview of 所有人变王者 is also the marker file for tiles 2 to 8, so previewMarkerFile has to
// follow if that item is renamed.
constexpr const char* kLoadingBorderItems[] = {
    "所有人变钻石", "所有人变王者", "本方有框变钻石", "本方有框变王者", "白银变钻石", "白银变王者",
    "黄金变钻石",   "黄金变王者",   "铂金变钻石",     "铂金变王者",     "钻石变王者", "还原默认载入边框",
};

constexpr const char* kWardItems[] = {
    "眼皮肤SKT守卫",      "眼皮肤蝙蝠守卫",     "眼皮肤饼干守卫",       "眼皮肤古墓守卫", "眼皮肤拐杖糖守卫",
    "眼皮肤鬼影守卫",     "眼皮肤机甲守卫",     "眼皮肤金球守卫",       "眼皮肤枯木守卫", "眼皮肤马年旗帜守卫",
    "眼皮肤马年铜锣守卫", "眼皮肤披甲龙龟守卫", "眼皮肤全明星守卫",     "眼皮肤拳头守卫", "眼皮肤殇之木乃伊守卫",
    "眼皮肤蛇年灯笼守卫", "眼皮肤蛇年战旗守卫", "眼皮肤恕瑞玛华冠守卫", "眼皮肤雪人守卫", "眼皮肤蜘蛛守卫",
    "还原默认守卫皮肤",
};

// The last item is no restore item: lobby packages are unpacked, so it needs a package of its own
// like the others.
constexpr const char* kLobbyItems[] = {
    "黑色科技客户端界面", "璀璨钻石客户端界面", "炫酷黑色客户端界面", "皮城女警客户端界面", "电玩琴女客户端界面",
    "绚丽彩虹客户端界面", "S3客户端界面",       "铂金客户端界面",     "王者客户端界面",     "钻石客户端界面",
    "冰蓝绵羊客户端界面", "红色大厅客户端界面", "魄罗客户端界面",     "还原客户端界面",
};

constexpr const char* kBackgroundItems[] = {
    "载入宇宙Ⅰ",    "载入宇宙Ⅱ",    "载入暗黑破坏神", "载入蝙蝠侠", "载入蝙蝠侠Ⅱ",  "载入冰龙",
    "载入孤岛危机", "载入魔兽世界", "载入死亡空间",   "载入佐助",   "载入默认背景",
};

constexpr const char* kSkillBorderItems[] = {
    "多彩技能框", "粉色技能框", "红色技能框", "黄色技能框", "金色技能框",
    "蓝色技能框", "绿色技能框", "青色技能框", "紫色技能框", "默认技能框",
};

constexpr const char* kBaronItems[] = {"Dota2-肉山", "基尔加丹", "还原默认"};

// The 卸载 items are packages too: this category has no entry that could be cleared to undo an item.
constexpr const char* kOtherItems[] = {
    "不可恢复-恶魔防御塔", "EZ未来战士-资料边框", "卸载EZ未来战士边框", "最强王者资料框", "卸载最强王者资料框",
};

using K = CategoryKind;
using D = DownloadKey;
using W = WindowState;

// Values follow the field order of Category. The extract rows and the library leave the mounted
// file, entry key and restore item empty and the entry pointer null. Only tile 1 keeps previews in
// a different folder from its packages, and only there does the entry key (界面UI) differ from the
// name (界面美化) among the list rows.
const std::array<Category, 9> kCategories = {{
    {"界面美化", 1, "界面 美化", "组合框界面UI", &W::组合框界面UI, K::List, "\\Date\\img\\", "\\Date\\back\\",
     "\\Game\\Korvana\\kvui.zip", "界面UI", &W::界面UI, "还原默认界面UI", D::Item, kInterfaceItems},
    {"载入边框", 2, "载入 边框", "组合框载入边框", &W::组合框载入边框, K::List, "\\Date\\zrbk\\", "\\Date\\zrbk\\",
     "\\Game\\Korvana\\zrbk.zip", "载入边框", &W::载入边框, "还原默认载入边框", D::Category, kLoadingBorderItems},
    {"守卫皮肤", 3, "守卫 皮肤", "组合框守卫皮肤", &W::组合框守卫皮肤, K::List, "\\Date\\swpf\\", "\\Date\\swpf\\",
     "\\Game\\Korvana\\swpf.zip", "守卫皮肤", &W::守卫皮肤, "还原默认守卫皮肤", D::Category, kWardItems},
    {"大厅修改", 4, "大厅 修改", "组合框大厅修改", &W::组合框大厅修改, K::Extract, "\\Date\\khd\\", "\\Date\\khd\\", "",
     "", nullptr, "", D::Item, kLobbyItems},
    {"载入背景", 5, "载入 背景", "组合框载入背景", &W::组合框载入背景, K::List, "\\Date\\bg\\", "\\Date\\bg\\",
     "\\Game\\Korvana\\bg.zip", "载入背景", &W::载入背景, "载入默认背景", D::Item, kBackgroundItems},
    {"技能边框", 6, "技能 边框", "组合框技能边框", &W::组合框技能边框, K::List, "\\Date\\jnbk\\", "\\Date\\jnbk\\",
     "\\Game\\Korvana\\jnbk.zip", "技能边框", &W::技能边框, "默认技能框", D::Category, kSkillBorderItems},
    {"大龙皮肤", 7, "大龙 皮肤", "组合框大龙皮肤", &W::组合框大龙皮肤, K::List, "\\Date\\dlpf\\", "\\Date\\dlpf\\",
     "\\Game\\Korvana\\dlpf.zip", "大龙皮肤", &W::大龙皮肤, "还原默认", D::Item, kBaronItems},
    {"其他", 8, "其他", "组合框其他", &W::组合框其他, K::Extract, "\\Date\\qt\\", "\\Date\\qt\\", "", "", nullptr, "",
     D::Item, kOtherItems},
    {"英雄皮肤", 9, "简易 挂载", "", nullptr, K::Library, "", "", "", "", nullptr, "", D::Item, {}},
}};

// Joins folder, item and extension below the game folder: "\Date\back\", "安装Tron界面UI" and ".jpg"
// give "\Date\back\安装Tron界面UI.jpg". Whether the file exists is left to the caller.
std::optional<FilePath> itemFile(const GameOperation& game, std::string_view folder, std::string_view item,
                                              std::string_view extension) {
    const std::string name = std::string(item) + std::string(extension);
    // The library row has no folders and so gets no file. The name is checked with its extension
    // on, before it is joined to the folder.
    if (folder.empty() || !isPlainFileName(name)) return std::nullopt;
    return game.file(std::string(folder) + name);
}

}  // namespace

const std::array<Category, 9>& categoryTable() { return kCategories; }

// Null for an empty name too, as no row has one.
const Category* categoryByName(std::string_view name) {
    const auto it =
        std::find_if(kCategories.begin(), kCategories.end(), [&](const Category& c) { return c.name == name; });
    return it == kCategories.end() ? nullptr : &*it;
}

const Category* categoryByTile(int tile) {
    const auto it =
        std::find_if(kCategories.begin(), kCategories.end(), [&](const Category& c) { return c.tile == tile; });
    return it == kCategories.end() ? nullptr : &*it;
}

// The kind is tested as well because the other rows have an empty key: without it, an empty key
// would find 大厅修改.
const Category* categoryByEntryKey(std::string_view key) {
    const auto it = std::find_if(kCategories.begin(), kCategories.end(),
                                 [&](const Category& c) { return c.kind == CategoryKind::List && c.entryKey == key; });
    return it == kCategories.end() ? nullptr : &*it;
}

std::string_view previewMarkerFile(int tile) {
    if (tile == 1) return "\\Date\\侦察守卫操作.jpg";
    // Tiles 2 to 8 share one marker, so its presence speaks for all of them at once; tile 9 and
    // numbers out of range get an empty text.
    return tile >= 2 && tile <= 8 ? "\\Date\\zrbk\\所有人变王者.jpg" : "";
}

const Category* currentCategoryRow(const WindowState& state) { return categoryByName(state.currentCategory.get()); }

// A second call on the same state would put every item in twice.
void fillCatalogueLists(WindowState& state) {
    for (const Category& category : kCategories) {
        // Null for the library, whose row has no option list.
        OptionList* list = itemList(state, category);
        if (!list) continue;
        // Inserting at the top from the last item leaves the items in their order.
        for (auto it = category.fixedItems.rbegin(); it != category.fixedItems.rend(); ++it) list->insertTop(*it);
        // Comes after the inserts, so the list ends with nothing selected whatever they did to the
        // index.
        list->setCurrentIndex(-1);
    }
}

OptionList* itemList(WindowState& state, const Category& category) {
    return category.items ? &(state.*category.items) : nullptr;
}

const OptionList* itemList(const WindowState& state, const Category& category) {
    return category.items ? &(state.*category.items) : nullptr;
}

// Null for the extract rows and the library. Code that sets an entry, such as applyCategoryEntry,
// dereferences this unchecked and so must be given a list category.
TextField* entryField(WindowState& state, const Category& category) {
    return category.entry ? &(state.*category.entry) : nullptr;
}

// The library has no list here and gives an empty text.
std::string currentItemText(const WindowState& state, const Category& category) {
    const OptionList* list = itemList(state, category);
    return list ? list->currentText() : std::string();
}

// Joins text only, without the plain file name check; packageFileOf makes that check and gives the
// file to open.
std::string packagePathOf(const Category& category, std::string_view item) {
    return std::string(category.packageFolder) + std::string(item) + ".zip";
}

std::string previewPathOf(const Category& category, std::string_view item) {
    return std::string(category.previewFolder) + std::string(item) + ".jpg";
}

// A value here does not mean that the package is there: mountCategoryItem still tests for the
// file, and offers a download or restores the default when it is missing.
std::optional<FilePath> packageFileOf(const GameOperation& game, const Category& category, std::string_view item) {
    return itemFile(game, category.packageFolder, item, ".zip");
}

std::optional<FilePath> previewFileOf(const GameOperation& game, const Category& category, std::string_view item) {
    return itemFile(game, category.previewFolder, item, ".jpg");
}

// With the Category key, all items of a category ask for the same thing: 白银变王者 gives 载入边框. With
// the Item key, 载入冰龙 gives 载入冰龙.
std::string downloadKeyFor(const Category& category, std::string_view item) {
    return std::string(category.downloadKey == DownloadKey::Category ? category.name : item);
}

}  // namespace korvana
