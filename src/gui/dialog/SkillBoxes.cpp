/*
 * Builds the check box specs of the skill grid from two tables: column positions and widths, and
 * control ids by row and column. skillGrid walks the cells row by row and has skillBox turn each
 * id into a skill bit, which decides caption and visibility.
 */
#include "gui/dialog/SkillBoxes.h"

#include "core/lists/SkillFlags.h"

namespace orvane::gui {

ControlSpec skillBox(int id, int x, int y, int columnWidth) {
    using namespace orvane::core;
    // A bit without a skill still gets a control, only hidden, so code that loops over all bits
    // can set and read its box like the others.
    const int bit = SkillFlags::bitOfCheckBox(id);
    if (SkillFlags::isHiddenBit(bit))
        return {id, ControlKind::CheckBox, "??", x, y, 24, 10, kHidden};
    // Two captions are longer than their column.
    const int width = (id == 1041 || id == 1096) ? 44 : columnWidth;
    return {id, ControlKind::CheckBox, SkillFlags::caption(bit).c_str(), x, y, width, 8};
}

std::vector<ControlSpec> skillGrid(int x, int y) {
    static const int xs[10] = {0, 31, 62, 93, 124, 156, 196, 236, 284, 332};
    static const int widths[10] = {28, 28, 28, 28, 28, 36, 36, 36, 44, 44};
    // A 0 marks a cell without a box. Id 1041 in row 3, column 7 lands at x + 236, y + 30; widened
    // to 44 it ends at 280, still short of the next column at 284.
    static const int grid[10][10] = {
        {1029, 1094, 1045, 1086, 1055, 1040, 1036, 1014, 1092, 1078},
        {1074, 1047, 1033, 1039, 1079, 1030, 1106, 1062, 1064, 1085},
        {1073, 1061, 1035, 1082, 1057, 1111, 1107, 1053, 1093, 1069},
        {1031, 1098, 1059, 1090, 1046, 1019, 1020, 1041, 1076, 1112},
        {1077, 1056, 1013, 1102, 1070, 1087, 1038, 1096, 1065, 1058},
        {1114, 1054, 1100, 1016, 1051, 1032, 1108, 1084, 1068, 1043},
        {1018, 1105, 1066, 1103, 1052, 1088, 1104, 1115, 1015, 1050},
        {1097, 1075, 1067, 1048, 1083, 1037, 1109, 1116, 1099, 1080},
        {1071, 1063, 1113, 1034, 0, 1060, 1081, 0, 1091, 1049},
        {1072, 1042, 1095, 1101, 0, 1017, 1044, 0, 1089, 1110},
    };
    std::vector<ControlSpec> out;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            if (grid[row][col] != 0)
                out.push_back(skillBox(grid[row][col], x + xs[col], y + 10 * row, widths[col]));
        }
    }
    return out;
}

}  // namespace orvane::gui
