// Cell-text conversion by field type, one table row per rule.
#include "game/content/KDataInfoConvert.h"

#include <gtest/gtest.h>

#include "game/content/YkQuizEnums.h"

namespace K7v {
namespace {

using Yolkara::eGrade;
using Yolkara::eQuestionType;

// `e` is needed only for the Enum kind; without it an enumeration converts to nothing.
KFieldType Scalar(eFieldKind kind, const KEnumInfo* e = nullptr) {
    return {kind, e, {}, {}};
}
// The enumeration belongs to the element type, not to the sequence, because AutoConvert hands only
// the element type to the scalar conversion.
KFieldType Sequence(eFieldKind kind, eFieldKind element, const KEnumInfo* e = nullptr) {
    return {kind, nullptr, {element, e}, {}};
}

// Pins the difference between a fallback value and nothing: unreadable numbers and flags give 0 or
// false, while an enumeration text that names no member gives std::nullopt. Enumeration names
// match by exact case, and a member's number is not accepted as its name.
TEST(AutoConvert, ScalarsFollowTheConversionTable) {
    const KEnumInfo* qt = &EnumInfoOf<eQuestionType>();
    struct Case {
        KFieldType type;
        const char* text;
        std::optional<KFieldValue> expected;
    };
    // 2147483648 is one more than an int32_t can hold, so it falls back to 0 as Int32 but is read
    // in full as Int64. "1,5" gives 0 because the comma is no decimal point and a partly read
    // number is refused.
    const Case cases[] = {
        {Scalar(eFieldKind::Bool), "true", KFieldValue(true)},
        {Scalar(eFieldKind::Bool), "TRUE", KFieldValue(true)},
        {Scalar(eFieldKind::Bool), "False", KFieldValue(false)},
        {Scalar(eFieldKind::Bool), "1", KFieldValue(false)},
        {Scalar(eFieldKind::Int32), "42", KFieldValue(int32_t{42})},
        {Scalar(eFieldKind::Int32), "-7", KFieldValue(int32_t{-7})},
        {Scalar(eFieldKind::Int32), "+7", KFieldValue(int32_t{7})},
        {Scalar(eFieldKind::Int32), "3.5", KFieldValue(int32_t{0})},
        {Scalar(eFieldKind::Int32), "", KFieldValue(int32_t{0})},
        {Scalar(eFieldKind::Int32), "abc", KFieldValue(int32_t{0})},
        {Scalar(eFieldKind::Int32), "2147483648", KFieldValue(int32_t{0})},
        {Scalar(eFieldKind::Int64), "2147483648", KFieldValue(int64_t{2147483648LL})},
        {Scalar(eFieldKind::Float), "0.25", KFieldValue(0.25f)},
        {Scalar(eFieldKind::Float), "-.5", KFieldValue(-0.5f)},
        {Scalar(eFieldKind::Float), "1,5", KFieldValue(0.0f)},
        {Scalar(eFieldKind::Float), "nan", KFieldValue(0.0f)},
        {Scalar(eFieldKind::Double), "1e+20", KFieldValue(1e20)},
        {Scalar(eFieldKind::String), " 3 + 4 ", KFieldValue(std::string(" 3 + 4 "))},
        {Scalar(eFieldKind::Enum, qt), "Vf", KFieldValue(int32_t{1})},
        {Scalar(eFieldKind::Enum, qt), "Df", KFieldValue(int32_t{2})},
        {Scalar(eFieldKind::Enum, qt), "vf", std::nullopt},
        {Scalar(eFieldKind::Enum, qt), "1", std::nullopt},
        {Scalar(eFieldKind::Vector3), "\"1,2.5,-3\"", KFieldValue(engine::Vector3{1, 2.5f, -3})},
        {Scalar(eFieldKind::Vector3), "1,x,3,9", KFieldValue(engine::Vector3{1, 0, 3})},
        {Scalar(eFieldKind::Vector3), "1,2", KFieldValue(engine::Vector3{})},
        {Scalar(eFieldKind::None), "anything", std::nullopt},
    };
    // Comparing variants checks the held type as well as the value, so an int64_t 42 would not
    // pass for an int32_t 42. The cell text is printed to identify the failing row.
    for (const auto& c : cases) EXPECT_EQ(AutoConvert(c.type, c.text), c.expected) << c.text;
}

// The same text, "1#2,x 4", runs through both kinds: the array keeps a zero where "x" stood and
// gives 1, 2, 0, 4, the list drops it and gives 1, 2, 4.
TEST(AutoConvert, ArraysKeepPlacesListsDropWhatDoesNotConvert) {
    const KEnumInfo* grade = &EnumInfoOf<eGrade>();
    // Bare integers in the braces become int32_t elements, so rows of another element type must
    // spell it out, as the Int64 row does with int64_t{5}.
    auto seq = [](std::initializer_list<KScalarValue> v) { return KFieldValue(KFieldSequence(v)); };
    struct Case {
        KFieldType type;
        const char* text;
        std::optional<KFieldValue> expected;
    };
    // The last two rows expect nothing for different reasons: an empty list text, and an element
    // type that sequences do not accept. An empty text for an array gives an empty sequence
    // instead.
    const Case cases[] = {
        {Sequence(eFieldKind::Array, eFieldKind::Int32), "1#2,x 4", seq({1, 2, 0, 4})},
        {Sequence(eFieldKind::Array, eFieldKind::Int32), "1,,2", seq({1, 0, 2})},
        {Sequence(eFieldKind::Array, eFieldKind::Int32), "", seq({})},
        {Sequence(eFieldKind::Array, eFieldKind::Enum, grade), "Es3#Es9", seq({3, 0})},
        {Sequence(eFieldKind::Array, eFieldKind::String), "a,,b", seq({"a", "", "b"})},
        {Sequence(eFieldKind::Array, eFieldKind::Bool), "true,yes", seq({true, false})},
        {Sequence(eFieldKind::List, eFieldKind::Int32), "1#2,x 4", seq({1, 2, 4})},
        {Sequence(eFieldKind::List, eFieldKind::Int64), "5  6", seq({int64_t{5}, int64_t{6}})},
        {Sequence(eFieldKind::List, eFieldKind::Float), "0.5#.25", seq({0.5f, 0.25f})},
        {Sequence(eFieldKind::List, eFieldKind::Enum, grade), "Es3#Es9#Es6", seq({3, 6})},
        {Sequence(eFieldKind::List, eFieldKind::String), "a,,b", seq({"a", "b"})},
        {Sequence(eFieldKind::List, eFieldKind::Int32), "", std::nullopt},
        {Sequence(eFieldKind::List, eFieldKind::Double), "1,2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AutoConvert(c.type, c.text), c.expected) << c.text;
}

// Covers both ways an entry is lost: the wrong number of parts, and a key that cannot be
// converted.
TEST(AutoConvert, MapsTakeEntriesOfExactlyTwoParts) {
    KFieldType type{eFieldKind::Map, nullptr, {eFieldKind::String}, {eFieldKind::Int32}};
    // "b" has one part and "c,2,3" has three, so both are skipped. "d,x" has two and stays, with 0
    // for the unreadable number.
    auto value = AutoConvert(type, "a,1#b#c,2,3#d,x#e,5");
    KFieldEntries expected = {{std::string("a"), 1}, {std::string("d"), 0}, {std::string("e"), 5}};
    EXPECT_EQ(value, KFieldValue(expected));
    // Unlike a list, a map reads empty text as an empty value, not as nothing.
    EXPECT_EQ(AutoConvert(type, ""), KFieldValue(KFieldEntries{}));

    KFieldType byGrade{eFieldKind::Map, nullptr, {eFieldKind::Enum, &EnumInfoOf<eGrade>()}, {eFieldKind::Bool}};
    // "Es8" names no member of the enumeration, so its entry is dropped although its value is
    // readable. The remaining key travels as the int32_t 4.
    EXPECT_EQ(AutoConvert(byGrade, "Es4,true#Es8,true"), KFieldValue(KFieldEntries{{4, true}}));
}

}  // namespace
}  // namespace K7v
