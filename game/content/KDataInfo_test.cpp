// The field table: column bindings of the question record, and typed setters and getters for
// every field kind a cell can be converted to.
#include "game/content/KDataInfo.h"

#include <gtest/gtest.h>

#include "game/content/YkDataInfo_Question.h"

namespace K7v::Yolkara {
namespace {

// Pins down what the field table promises to code that knows a record only through its base class.
// The question record shows how columns, names and kinds are bound; a second record with the
// remaining kinds shows that lists, arrays, maps and vectors pass through the same setters and
// getters. Values travel as variants, so the tests check both that a matching type lands in the
// member and that a mismatched one is refused with the member unchanged.
TEST(KDataInfo, QuestionTableBindsFourColumnsAndSkipsHeader) {
    const KDataTable& t = YkDataInfo_Question::Table();
    EXPECT_TRUE(t.IsTable);
    EXPECT_TRUE(t.IsIgnoredRow(0));
    EXPECT_FALSE(t.IsIgnoredRow(1));
    ASSERT_EQ(t.Fields.size(), 4u);
    const char* names[] = {"Grade", "Stage", "QuestionType", "Question"};
    const eFieldKind kinds[] = {eFieldKind::Int32, eFieldKind::Int32, eFieldKind::Enum, eFieldKind::String};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.Fields[i].Column, i);
        EXPECT_EQ(t.Fields[i].Name, names[i]);
        EXPECT_EQ(t.Fields[i].Type.Kind, kinds[i]);
    }
    // Compares addresses: the table must refer to the one shared description of the enum, not to a
    // copy.
    EXPECT_EQ(t.Fields[2].Type.Enum, &EnumInfoOf<eQuestionType>());
    YkDataInfo_Question q;
    EXPECT_EQ(&q.DataTable(), &t);
}

TEST(KDataInfo, SettersFillTheRecordAndRefuseWrongShapes) {
    YkDataInfo_Question q;
    const KDataTable& t = YkDataInfo_Question::Table();
    EXPECT_TRUE(t.FindField("Grade")->Set(q, int32_t{5}));
    EXPECT_TRUE(t.FindColumn(1)->Set(q, int32_t{3}));
    // Enums travel through the table as int32_t, which is why the getter further down yields 2 for
    // this member.
    EXPECT_TRUE(t.FindField("QuestionType")->Set(q, int32_t{static_cast<int32_t>(eQuestionType::Df)}));
    EXPECT_TRUE(t.FindField("Question")->Set(q, std::string("0.5 + 0.25")));
    // Setters do not parse text: "7" is refused for an integer field, and Grade is still 5 below.
    // Turning text into a number has to happen before the setter is called.
    EXPECT_FALSE(t.FindField("Grade")->Set(q, std::string("7")));
    EXPECT_FALSE(t.FindField("Question")->Set(q, KFieldSequence{}));
    EXPECT_EQ(q.Grade, 5);
    EXPECT_EQ(q.Stage, 3);
    EXPECT_EQ(q.QuestionType, eQuestionType::Df);
    EXPECT_EQ(q.Question, "0.5 + 0.25");
    EXPECT_EQ(std::get<std::string>(t.FindField("Question")->Get(q)), "0.5 + 0.25");
    EXPECT_EQ(std::get<int32_t>(t.FindField("QuestionType")->Get(q)), 2);

    // Clone returns a pointer to a base class; the cast shows that the copy is still a question
    // record and was not cut down to its base.
    auto copy = q.Clone();
    auto* c = dynamic_cast<YkDataInfo_Question*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Question, q.Question);
}

// A record with one field of each other kind, to show the table is not tied to questions.
class AllKinds : public KDataInfo {
public:
    bool B = false;
    int64_t L = 0;
    double D = 0;
    engine::Vector3 V;
    std::vector<eGrade> Grades;
    std::vector<int32_t> Fixed;
    std::map<std::string, int32_t> Counts;

    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<AllKinds>(*this); }
    const KDataTable& DataTable() const override {
        // Built once, on first use, and shared by all records of the type. Being static it
        // outlives the call, so the returned reference and the field pointers looked up through it
        // stay valid.
        static const KDataTable t = [] {
            KDataTable table;
            // The kind follows from the member's type, so a vector is taken as a List. `Fixed` is
            // a vector as well and must name Array explicitly. The last entry uses column -1,
            // which the sheet reader skips, so that field is reachable by name but not filled from
            // a cell.
            table.Fields = {MakeField<AllKinds>(0, "B", &AllKinds::B),
                            MakeField<AllKinds>(1, "L", &AllKinds::L),
                            MakeField<AllKinds>(2, "D", &AllKinds::D),
                            MakeField<AllKinds>(3, "V", &AllKinds::V),
                            MakeField<AllKinds>(4, "Grades", &AllKinds::Grades),
                            MakeField<AllKinds>(5, "Fixed", &AllKinds::Fixed, eFieldKind::Array),
                            MakeField<AllKinds>(6, "Counts", &AllKinds::Counts),
                            MakeField<AllKinds>(-1, "Guid", &AllKinds::GuidProxy)};
            return table;
        }();
        return t;
    }
    // An ordinary member that stands behind the "Guid" table entry, apart from the value that the
    // record's own Guid() returns.
    int64_t GuidProxy = 0;
};

TEST(KDataInfo, EveryKindSetsThroughTheTable) {
    AllKinds r;
    const KDataTable& t = r.DataTable();
    EXPECT_EQ(t.FindField("Grades")->Type.Kind, eFieldKind::List);
    EXPECT_EQ(t.FindField("Grades")->Type.Element.Kind, eFieldKind::Enum);
    EXPECT_EQ(t.FindField("Fixed")->Type.Kind, eFieldKind::Array);
    EXPECT_EQ(t.FindField("Counts")->Type.Element.Kind, eFieldKind::String);
    EXPECT_EQ(t.FindField("Counts")->Type.MapValue.Kind, eFieldKind::Int32);
    // Column -1 is looked up like any other number.
    EXPECT_EQ(t.FindColumn(-1)->Name, "Guid");

    EXPECT_TRUE(t.FindField("B")->Set(r, true));
    // 2 to the power of 40 is 1,099,511,627,776, too large for 32 bits, so a narrowing on the way
    // would show up in the comparison below.
    EXPECT_TRUE(t.FindField("L")->Set(r, int64_t{1} << 40));
    EXPECT_TRUE(t.FindField("D")->Set(r, 2.5));
    EXPECT_TRUE(t.FindField("V")->Set(r, engine::Vector3{1, 2, 3}));
    // List elements are plain integers here and become enum members in the record: 3 and 6 turn
    // into Es3 and Es6.
    EXPECT_TRUE(t.FindField("Grades")->Set(r, KFieldSequence{int32_t{3}, int32_t{6}}));
    EXPECT_TRUE(t.FindField("Fixed")->Set(r, KFieldSequence{int32_t{0}, int32_t{9}}));
    EXPECT_TRUE(t.FindField("Counts")->Set(r, KFieldEntries{{std::string("a"), int32_t{1}}}));
    // One element of the wrong type refuses the whole sequence; the check of `Fixed` below still
    // finds 0 and 9 from the earlier call.
    EXPECT_FALSE(t.FindField("Fixed")->Set(r, KFieldSequence{std::string("x")}));

    EXPECT_TRUE(r.B);
    EXPECT_EQ(r.L, int64_t{1} << 40);
    EXPECT_EQ(r.D, 2.5);
    EXPECT_EQ(r.V.z, 3.0f);
    EXPECT_EQ(r.Grades, (std::vector<eGrade>{eGrade::Es3, eGrade::Es6}));
    EXPECT_EQ(r.Fixed, (std::vector<int32_t>{0, 9}));
    EXPECT_EQ(r.Counts.at("a"), 1);
    // The way back turns the enum members into integers again. The size is asserted first because
    // the next line reads the second element.
    auto back = std::get<KFieldSequence>(t.FindField("Grades")->Get(r));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(back[1]), 6);
}

}  // namespace
}  // namespace K7v::Yolkara
