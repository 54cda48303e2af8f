// Name tables of the quiz enumerations.
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

// These functions supply the name-to-value tables of the quiz enumerations. The argument is
// unnamed because only its type matters: it selects the overload, and its value is never read.
// Each table is a function-local static, built once on the first call and alive until program
// exit, so callers may keep the returned reference. The numbers are typed out again here, so a
// member added or renumbered in the header must be changed here as well.
const KEnumInfo& EnumInfo(eQuestionType) {
    static const KEnumInfo info("eQuestionType", {{"Int", 0}, {"Vf", 1}, {"Df", 2}, {"Max", 3}});
    return info;
}

const KEnumInfo& EnumInfo(eSeparatorType) {
    static const KEnumInfo info("eSeparatorType",
                                {{"None", 0}, {"Add", 1}, {"Min", 2}, {"Mul", 3}, {"Div", 4}, {"Max", 5}});
    return info;
}

const KEnumInfo& EnumInfo(eQuizType) {
    static const KEnumInfo info("eQuizType", {{"Type1", 0}, {"Type2", 1}, {"Max", 2}});
    return info;
}

// The enumeration declares no `Max` member, so this table ends at its last real value, 3, and has
// no "Max" name to look up.
const KEnumInfo& EnumInfo(eBlockType) {
    static const KEnumInfo info("eBlockType", {{"None", 0}, {"Trap", 1}, {"Ice", 2}, {"IceNeighbor", 3}});
    return info;
}

const KEnumInfo& EnumInfo(eGrade) {
    static const KEnumInfo info(
        "eGrade", {{"None", 0}, {"Es1", 1}, {"Es2", 2}, {"Es3", 3}, {"Es4", 4}, {"Es5", 5}, {"Es6", 6}, {"Max", 7}});
    return info;
}

// Entries 10 to 13 repeat the operator names of eSeparatorType shifted by 9, for example "Mul" is
// 3 there and 12 here.
const KEnumInfo& EnumInfo(eFontType) {
    static const KEnumInfo info("eFontType", {{"Zero", 0},
                                              {"One", 1},
                                              {"Two", 2},
                                              {"Three", 3},
                                              {"Four", 4},
                                              {"Five", 5},
                                              {"Six", 6},
                                              {"Seven", 7},
                                              {"Eight", 8},
                                              {"Nine", 9},
                                              {"Add", 10},
                                              {"Min", 11},
                                              {"Mul", 12},
                                              {"Div", 13},
                                              {"Dot", 14},
                                              {"Max", 15}});
    return info;
}

const KEnumInfo& EnumInfo(eItemType) {
    static const KEnumInfo info("eItemType", {{"Star", 0}, {"SandGlass", 1}, {"Magnifier", 2}, {"Max", 3}});
    return info;
}

}  // namespace K7v::Yolkara
