/*
 * Lists the 80 on/off flags of an item as one table and says where the check box of each one
 * belongs on the item page. The index of an entry is its flag number, so the order of the table is
 * the order of the bits in the record, while the check box numbers follow no order. The page
 * template walks this table once per place and creates the boxes it finds, so a flag moves to
 * another section by changing its place, not its row.
 */
#pragma once

#include <array>

namespace orvane::gui {

// Where the check box of an item flag stands on the page.
enum class FlagPlace { Weapon, Shield, Accessory, Common, Other, Basic, Exclusive, Hidden };

// Entry 11, for example, is box 1222: 11 div 8 is 1 and 11 mod 8 is 3, so it stands for byte 30,
// bit 3. Inserting or removing an entry would shift the meaning of the ones after it.
struct ItemFlag {
    // Not derived from the index: entry 3 is box 1297 and entry 4 is box 1215. Code that has a box
    // number must search for its entry.
    int id;               // check box
    // Caption "3520" is entry 53: byte 29 + 6 = 35, bit 5, mask 20 in hexadecimal.
    const char* caption;  // hidden boxes are captioned by their position: byte, then bit mask
    // Basic is picked up by none of the template's walks over the table. Its one box, 1222, is
    // placed by hand among the basic numbers, so another Basic entry would get no box until one is
    // added there.
    FlagPlace place;
};

// The 80 flags of bytes 29–38, flag n being bit n mod 8 of byte 29 + n div 8.
inline constexpr std::array<ItemFlag, 80> kItemFlags = {{
    {1256, "2901", FlagPlace::Hidden},
    {1257, "2902", FlagPlace::Hidden},
    {1258, "全防御无效化", FlagPlace::Weapon},
    {1297, "2908", FlagPlace::Hidden},
    {1215, "盾无效化", FlagPlace::Weapon},
    {1217, "重甲特效", FlagPlace::Weapon},
    {1218, "无视防御给予马伤害", FlagPlace::Weapon},
    {1259, "2980", FlagPlace::Hidden},
    {1219, "代替死亡", FlagPlace::Common},
    {1220, "治愈效果", FlagPlace::Common},
    {1221, "重伤确率2倍", FlagPlace::Weapon},
    {1222, "实数武器/道具", FlagPlace::Basic},
    {1223, "无法反击", FlagPlace::Weapon},
    {1224, "バリスタ", FlagPlace::Hidden},
    {1250, "3040", FlagPlace::Hidden},
    {1245, "飞行系攻击可能", FlagPlace::Weapon},
    {1225, "遭到攻击时33%的几率DEF+10", FlagPlace::Weapon},
    {1226, "随临接的ファラクス数目提升命中和防御", FlagPlace::Weapon},
    {1236, "ギガースナイト专用", FlagPlace::Exclusive},
    {1227, "HP吸收", FlagPlace::Weapon},
    {1228, "命中经验值下降", FlagPlace::Weapon},
    {1237, "ジェネラル专用", FlagPlace::Exclusive},
    {1229, "歩兵专用", FlagPlace::Exclusive},
    {1251, "试作スコーピオン", FlagPlace::Hidden},
    {1230, "ＲＡ属性", FlagPlace::Common},
    {1260, "3202", FlagPlace::Hidden},
    {1261, "损坏的1", FlagPlace::Hidden},
    {1262, "无法装入携带袋", FlagPlace::Common},
    {1263, "アイテム予备", FlagPlace::Hidden},
    {1264, "3220", FlagPlace::Hidden},
    {1265, "过关消失", FlagPlace::Common},
    {1266, "LM无法同时携带多件", FlagPlace::Common},
    {1267, "入手时变为ダガー", FlagPlace::Common},
    {1268, "入手时变为木の矢", FlagPlace::Common},
    {1269, "入手时变为メイスソード", FlagPlace::Common},
    {1270, "入手时变为金钱", FlagPlace::Common},
    {1248, "被致命攻击无效", FlagPlace::Shield},
    {1231, "附加潜む特技", FlagPlace::Accessory},
    {1232, "附加先制射击特技", FlagPlace::Weapon},
    {1233, "附加受け流し特技", FlagPlace::Weapon},
    {1253, "无法获得、破坏", FlagPlace::Common},
    {1254, "3402", FlagPlace::Hidden},
    {1249, "全体命中回避+65%，伤害-65%", FlagPlace::Hidden},
    {1255, "3408", FlagPlace::Hidden},
    {1241, "伤害减少66%", FlagPlace::Weapon},
    {1242, "ヴァジラ特效无效化", FlagPlace::Weapon},
    {1246, "ベリアオンベリア无效化", FlagPlace::Hidden},
    {1247, "ラーズオンラーズ无效化", FlagPlace::Hidden},
    {1243, "无法击倒对手", FlagPlace::Weapon},
    {1252, "攻击后必定捕获对手", FlagPlace::Weapon},
    {1234, "以对手的LV计算攻击力", FlagPlace::Weapon},
    {1271, "スコーピオン", FlagPlace::Hidden},
    {1272, "投掷武器", FlagPlace::Hidden},
    {1273, "3520", FlagPlace::Hidden},
    {1274, "携带袋", FlagPlace::Hidden},
    {1275, "专用的1", FlagPlace::Hidden},
    {1276, "普通马", FlagPlace::Hidden},
    {1277, "名马", FlagPlace::Hidden},
    {1278, "移动力+1[马专用效果]", FlagPlace::Other},
    {1279, "3608", FlagPlace::Hidden},
    {1280, "3610", FlagPlace::Hidden},
    {1238, "パラディン专用", FlagPlace::Exclusive},
    {1281, "专用的2", FlagPlace::Hidden},
    {1282, "3680", FlagPlace::Hidden},
    {1283, "アサシン专用", FlagPlace::Exclusive},
    {1284, "遭到弓系武器的攻击后必定发动", FlagPlace::Shield},
    {1285, "龙吐息1", FlagPlace::Hidden},
    {1286, "龙吐息2", FlagPlace::Hidden},
    {1287, "3710", FlagPlace::Hidden},
    {1288, "轻伤几率+33%", FlagPlace::Weapon},
    {1289, "3740", FlagPlace::Hidden},
    {1239, "ブラックナイト专用", FlagPlace::Exclusive},
    {1240, "巫女专用", FlagPlace::Exclusive},
    {1298, "ティコ", FlagPlace::Hidden},
    {1290, "（50-武器熟练度）%对自己造成伤害", FlagPlace::Weapon},
    {1291, "ホーリー", FlagPlace::Hidden},
    {1292, "パウクラッシュ", FlagPlace::Hidden},
    {1293, "神剣ヴァジラ2", FlagPlace::Hidden},
    {1244, "回复耐久", FlagPlace::Weapon},
    {1294, "3880", FlagPlace::Hidden},
}};

}  // namespace orvane::gui
