// The game's data tables: the question pool grouped by grade, imported from the four grade
// sheets of the workbook and rebuilt at start-up from the cache asset.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "game/content/KDataInfoManager.h"
#include "game/content/YkDataInfo_Question.h"

namespace K7v::Yolkara {

// Grade → that grade's questions in workbook order.
using YkQuestionTable = std::map<int32_t, std::vector<YkQuestionPtr>>;

class YkDataInfoManager : public KDataInfoManager {
public:
    static constexpr std::string_view SheetNames[4] = {"Grade3", "Grade4", "Grade5", "Grade6"};
    // Below the application's data folder.
    static constexpr std::string_view CacheFileName = "Data/00. DataInfo/QuestionTable.txt";
    static constexpr std::string_view SerialName = "YkDataInfoManager";

    YkDataInfoManager();

    // The framework singleton when it is a YkDataInfoManager, else null.
    static YkDataInfoManager* Instance();
    // The singleton's table; empty when there is none.
    static const YkQuestionTable& QuestionDatas();

    // Rebuilds the singleton from cache bytes (made first if there is none). Throws
    // KDataCacheError naming `label` when the bytes are no usable cache.
    static void LoadAll(std::string_view jsonText, std::string_view label = "DataInfoJson");
    // Whether the singleton's table is the one LoadAll last read from exactly these bytes (the
    // same buffer), unchanged since: loading them again would only repeat the work.
    static bool HoldsTableOf(std::string_view jsonText);

    void Clear() override;
    void ImportExcelDatas(const engine::Workbook& workBook) override;
    void OnLoad() override;
    void CloneDataInfos(KDataInfoManager& src) override;
    // {"_questionDatas": {"3": [records…], …}}
    std::string ToJsonText() const override;
    void FromJsonText(std::string_view json) override;

    const YkQuestionTable& Questions() const { return *_questionDatas; }
    // Appends to the list of the question's grade, as the import does (tools and tests).
    void Add(YkQuestionPtr question);

    std::string_view SerialTypeName() const override { return SerialName; }
    void WriteObject(const KBinaryFormatter& formatter, engine::BinaryWriter& writer) const override;
    void ReadObject(const KBinaryFormatter& formatter, engine::BinaryReader& reader) override;

    // Makes the types of the question cache known to the shared serializer (done on first use
    // of the manager; callable any number of times).
    static void RegisterSerialTypes();

private:
    explicit YkDataInfoManager(NoSingleton);

    // Shared, not copied, when another manager takes over this one's table.
    std::shared_ptr<YkQuestionTable> _questionDatas = std::make_shared<YkQuestionTable>();
};

}  // namespace K7v::Yolkara
