/*
 * Ties each flag bit of an item record to the check box that shows it. CItem::load() walks the
 * table to set the boxes from the bits, and CItem::confirm() walks it again to rebuild the bits
 * from the boxes. An entry's position is the flag's number, so the order of the table is part of
 * the record format and must not be sorted by id or by place. Flag 36, for example, has 36 div 8 =
 * 4 and 36 mod 8 = 4, which makes it bit 4 of byte 33.
 */
#pragma once

#include <array>

#include "core/item/ItemRecord.h"

namespace orvane::gui {

// Where the check box of an item flag stands on the page.
enum class FlagPlace { Weapon, Shield, Accessory, Common, Other, Basic, Exclusive, Hidden };

// An entry does not carry its flag number, so inserting or removing one would shift every later
// flag to another bit. The table's size of 80 is ten bytes of eight flags. One entry too many
// fails to compile, but one too few does compile: the last entry would then be filled with id 0, a
// null caption and the place Weapon, the first enumerator. The members are initialised by
// position, so their order here must match the rows.
struct ItemFlag {
    // Must be unique on the page, since CItem reads and sets each flag through it alone. The ids
    // do not follow the flag numbers: flags 2, 3 and 4 have 1258, 1297 and 1215. Numbers missing
    // from the run, such as 1216, 1235, 1295 and 1296, belong to other controls of the page,
    // listed in itemid. Id 1222 appears in both places on purpose: itemid::kRankFree is the box of
    // flag 11, whose clicks also lock the rank list.
    int id;               // check box
    // Taken from the caption table at the same index as the entry, so the two tables must stay in
    // step. Only a bare pointer is kept: the text must end in a null character and outlive this
    // table.
    const char* caption;  // the flag's (core::itemdefs::kFlagCaptions)
    // Has no part in reading or writing: CItem's load() and confirm() go through all the entries
    // without looking at it. A Hidden flag therefore needs a check box of its own as much as a
    // visible one does, because its bit is carried from load to write in that box. Moving a flag
    // to another place leaves its bit unchanged.
    FlagPlace place;
};

// The 80 flags of bytes 29–38, flag n being bit n mod 8 of byte 29 + n div 8.
inline constexpr std::array<ItemFlag, 80> kItemFlags = {{
    {1256, core::itemdefs::kFlagCaptions[0].data(), FlagPlace::Hidden},
    {1257, core::itemdefs::kFlagCaptions[1].data(), FlagPlace::Hidden},
    {1258, core::itemdefs::kFlagCaptions[2].data(), FlagPlace::Weapon},
    {1297, core::itemdefs::kFlagCaptions[3].data(), FlagPlace::Hidden},
    {1215, core::itemdefs::kFlagCaptions[4].data(), FlagPlace::Weapon},
    {1217, core::itemdefs::kFlagCaptions[5].data(), FlagPlace::Weapon},
    {1218, core::itemdefs::kFlagCaptions[6].data(), FlagPlace::Weapon},
    {1259, core::itemdefs::kFlagCaptions[7].data(), FlagPlace::Hidden},
    {1219, core::itemdefs::kFlagCaptions[8].data(), FlagPlace::Common},
    {1220, core::itemdefs::kFlagCaptions[9].data(), FlagPlace::Common},
    {1221, core::itemdefs::kFlagCaptions[10].data(), FlagPlace::Weapon},
    {1222, core::itemdefs::kFlagCaptions[11].data(), FlagPlace::Basic},
    {1223, core::itemdefs::kFlagCaptions[12].data(), FlagPlace::Weapon},
    {1224, core::itemdefs::kFlagCaptions[13].data(), FlagPlace::Hidden},
    {1250, core::itemdefs::kFlagCaptions[14].data(), FlagPlace::Hidden},
    {1245, core::itemdefs::kFlagCaptions[15].data(), FlagPlace::Weapon},
    {1225, core::itemdefs::kFlagCaptions[16].data(), FlagPlace::Weapon},
    {1226, core::itemdefs::kFlagCaptions[17].data(), FlagPlace::Weapon},
    {1236, core::itemdefs::kFlagCaptions[18].data(), FlagPlace::Exclusive},
    {1227, core::itemdefs::kFlagCaptions[19].data(), FlagPlace::Weapon},
    {1228, core::itemdefs::kFlagCaptions[20].data(), FlagPlace::Weapon},
    {1237, core::itemdefs::kFlagCaptions[21].data(), FlagPlace::Exclusive},
    {1229, core::itemdefs::kFlagCaptions[22].data(), FlagPlace::Exclusive},
    {1251, core::itemdefs::kFlagCaptions[23].data(), FlagPlace::Hidden},
    {1230, core::itemdefs::kFlagCaptions[24].data(), FlagPlace::Common},
    {1260, core::itemdefs::kFlagCaptions[25].data(), FlagPlace::Hidden},
    {1261, core::itemdefs::kFlagCaptions[26].data(), FlagPlace::Hidden},
    {1262, core::itemdefs::kFlagCaptions[27].data(), FlagPlace::Common},
    {1263, core::itemdefs::kFlagCaptions[28].data(), FlagPlace::Hidden},
    {1264, core::itemdefs::kFlagCaptions[29].data(), FlagPlace::Hidden},
    {1265, core::itemdefs::kFlagCaptions[30].data(), FlagPlace::Common},
    {1266, core::itemdefs::kFlagCaptions[31].data(), FlagPlace::Common},
    {1267, core::itemdefs::kFlagCaptions[32].data(), FlagPlace::Common},
    {1268, core::itemdefs::kFlagCaptions[33].data(), FlagPlace::Common},
    {1269, core::itemdefs::kFlagCaptions[34].data(), FlagPlace::Common},
    {1270, core::itemdefs::kFlagCaptions[35].data(), FlagPlace::Common},
    {1248, core::itemdefs::kFlagCaptions[36].data(), FlagPlace::Shield},
    {1231, core::itemdefs::kFlagCaptions[37].data(), FlagPlace::Accessory},
    {1232, core::itemdefs::kFlagCaptions[38].data(), FlagPlace::Weapon},
    {1233, core::itemdefs::kFlagCaptions[39].data(), FlagPlace::Weapon},
    {1253, core::itemdefs::kFlagCaptions[40].data(), FlagPlace::Common},
    {1254, core::itemdefs::kFlagCaptions[41].data(), FlagPlace::Hidden},
    {1249, core::itemdefs::kFlagCaptions[42].data(), FlagPlace::Hidden},
    {1255, core::itemdefs::kFlagCaptions[43].data(), FlagPlace::Hidden},
    {1241, core::itemdefs::kFlagCaptions[44].data(), FlagPlace::Weapon},
    {1242, core::itemdefs::kFlagCaptions[45].data(), FlagPlace::Weapon},
    {1246, core::itemdefs::kFlagCaptions[46].data(), FlagPlace::Hidden},
    {1247, core::itemdefs::kFlagCaptions[47].data(), FlagPlace::Hidden},
    {1243, core::itemdefs::kFlagCaptions[48].data(), FlagPlace::Weapon},
    {1252, core::itemdefs::kFlagCaptions[49].data(), FlagPlace::Weapon},
    {1234, core::itemdefs::kFlagCaptions[50].data(), FlagPlace::Weapon},
    {1271, core::itemdefs::kFlagCaptions[51].data(), FlagPlace::Hidden},
    {1272, core::itemdefs::kFlagCaptions[52].data(), FlagPlace::Hidden},
    {1273, core::itemdefs::kFlagCaptions[53].data(), FlagPlace::Hidden},
    {1274, core::itemdefs::kFlagCaptions[54].data(), FlagPlace::Hidden},
    {1275, core::itemdefs::kFlagCaptions[55].data(), FlagPlace::Hidden},
    {1276, core::itemdefs::kFlagCaptions[56].data(), FlagPlace::Hidden},
    {1277, core::itemdefs::kFlagCaptions[57].data(), FlagPlace::Hidden},
    {1278, core::itemdefs::kFlagCaptions[58].data(), FlagPlace::Other},
    {1279, core::itemdefs::kFlagCaptions[59].data(), FlagPlace::Hidden},
    {1280, core::itemdefs::kFlagCaptions[60].data(), FlagPlace::Hidden},
    {1238, core::itemdefs::kFlagCaptions[61].data(), FlagPlace::Exclusive},
    {1281, core::itemdefs::kFlagCaptions[62].data(), FlagPlace::Hidden},
    {1282, core::itemdefs::kFlagCaptions[63].data(), FlagPlace::Hidden},
    {1283, core::itemdefs::kFlagCaptions[64].data(), FlagPlace::Exclusive},
    {1284, core::itemdefs::kFlagCaptions[65].data(), FlagPlace::Shield},
    {1285, core::itemdefs::kFlagCaptions[66].data(), FlagPlace::Hidden},
    {1286, core::itemdefs::kFlagCaptions[67].data(), FlagPlace::Hidden},
    {1287, core::itemdefs::kFlagCaptions[68].data(), FlagPlace::Hidden},
    {1288, core::itemdefs::kFlagCaptions[69].data(), FlagPlace::Weapon},
    {1289, core::itemdefs::kFlagCaptions[70].data(), FlagPlace::Hidden},
    {1239, core::itemdefs::kFlagCaptions[71].data(), FlagPlace::Exclusive},
    {1240, core::itemdefs::kFlagCaptions[72].data(), FlagPlace::Exclusive},
    {1298, core::itemdefs::kFlagCaptions[73].data(), FlagPlace::Hidden},
    {1290, core::itemdefs::kFlagCaptions[74].data(), FlagPlace::Weapon},
    {1291, core::itemdefs::kFlagCaptions[75].data(), FlagPlace::Hidden},
    {1292, core::itemdefs::kFlagCaptions[76].data(), FlagPlace::Hidden},
    {1293, core::itemdefs::kFlagCaptions[77].data(), FlagPlace::Hidden},
    {1244, core::itemdefs::kFlagCaptions[78].data(), FlagPlace::Weapon},
    {1294, core::itemdefs::kFlagCaptions[79].data(), FlagPlace::Hidden},
}};

}  // namespace orvane::gui
