// Question import by grade column, the cache content (grade → records) and its loading.
#include "game/content/YkDataInfoManager.h"

#include "game/content/KDataInfoJson.h"

namespace K7v::Yolkara {

namespace {

// Smallest stored grade entry: its key and its record count.
constexpr size_t MinGradeBytes = 4 + 8;

const bool s_registered = (YkDataInfoManager::RegisterSerialTypes(), true);

}  // namespace

void YkDataInfoManager::RegisterSerialTypes() {
    auto& formatter = KSerialization::GetBinaryFormatter();
    formatter.RegisterObjectType(std::string(SerialName),
                                 [] { return std::unique_ptr<KSerializable>(new YkDataInfoManager(NoSingleton{})); });
    formatter.RegisterRecordType<YkDataInfo_Question>("YkDataInfo_Question");
}

YkDataInfoManager::YkDataInfoManager() {
    (void)s_registered;
}

YkDataInfoManager::YkDataInfoManager(NoSingleton tag) : KDataInfoManager(tag) {}

YkDataInfoManager* YkDataInfoManager::Instance() {
    return dynamic_cast<YkDataInfoManager*>(KDataInfoManager::Instance());
}

const YkQuestionTable& YkDataInfoManager::QuestionDatas() {
    static const YkQuestionTable empty;
    auto* manager = Instance();
    return manager ? *manager->_questionDatas : empty;
}

namespace {
// The bytes the singleton's table was last read from, and that table: the game checks its cache
// at start and the root loads the same asset again as the stage builds, and reading it costs
// more than the rest of the stage's start.
struct LoadedFrom {
    const char* Data = nullptr;
    size_t Size = 0;
    std::weak_ptr<const YkQuestionTable> Table;
};
LoadedFrom s_loadedFrom;
}  // namespace

bool YkDataInfoManager::HoldsTableOf(std::string_view jsonText) {
    const YkDataInfoManager* current = Instance();
    return current && s_loadedFrom.Data == jsonText.data() && s_loadedFrom.Size == jsonText.size() &&
           !s_loadedFrom.Table.expired() && s_loadedFrom.Table.lock() == current->_questionDatas;
}

void YkDataInfoManager::LoadAll(std::string_view jsonText, std::string_view label) {
    s_loadedFrom = {};
    if (!KDataInfoManager::Instance()) AdoptInstance(std::make_unique<YkDataInfoManager>());
    // Read into a manager of its own first and cleared only then: a refused cache leaves the
    // questions loaded before it in place.
    std::unique_ptr<KDataInfoManager> read = DecodeCache(jsonText, label);
    KDataInfoManager::Instance()->Clear();
    TakeOver(std::move(read), "");
    if (YkDataInfoManager* loaded = Instance())
        s_loadedFrom = {jsonText.data(), jsonText.size(), loaded->_questionDatas};
}

void YkDataInfoManager::Add(YkQuestionPtr question) {
    (*_questionDatas)[question->Grade].push_back(std::move(question));
    s_loadedFrom = {};
}

void YkDataInfoManager::Clear() {
    KDataInfoManager::Clear();
    _questionDatas->clear();
    s_loadedFrom = {};
}

void YkDataInfoManager::ImportExcelDatas(const engine::Workbook& workBook) {
    for (std::string_view sheet : SheetNames) {
        for (const YkQuestionPtr& question : LoadExcelSheet<YkDataInfo_Question>(workBook, sheet)) {
            if (question->Grade >= 3 && question->Grade <= 6) (*_questionDatas)[question->Grade].push_back(question);
        }
    }
}

void YkDataInfoManager::OnLoad() {
    for (auto& [grade, questions] : *_questionDatas)
        for (auto& question : questions) question->OnDeserialized();
}

void YkDataInfoManager::CloneDataInfos(KDataInfoManager& src) {
    // The table is shared, not copied: the read manager and this one hold the same records.
    if (auto* other = dynamic_cast<YkDataInfoManager*>(&src)) _questionDatas = other->_questionDatas;
}

void YkDataInfoManager::WriteObject(const KBinaryFormatter& formatter, engine::BinaryWriter& writer) const {
    writer.WriteSize(_questionDatas->size());
    for (const auto& entry : *_questionDatas) {
        // A plain reference, not a structured binding: clang before 16 cannot capture those.
        const std::vector<YkQuestionPtr>& questions = entry.second;
        writer.WriteInt32(entry.first);
        formatter.WriteRecords(writer, questions.size(),
                               [&questions](size_t i) -> const KDataInfo& { return *questions[i]; });
    }
}

void YkDataInfoManager::ReadObject(const KBinaryFormatter& formatter, engine::BinaryReader& reader) {
    _questionDatas->clear();
    size_t grades = reader.ReadSize(MinGradeBytes);
    for (size_t g = 0; g < grades; ++g) {
        int32_t grade = reader.ReadInt32();
        auto& list = (*_questionDatas)[grade];
        formatter.ReadRecords(reader, [&](std::shared_ptr<KDataInfo> record) {
            auto question = std::dynamic_pointer_cast<YkDataInfo_Question>(std::move(record));
            if (!question)
                throw KSerializationError("grade " + std::to_string(grade) + " holds a record that is no question");
            list.push_back(std::move(question));
        });
    }
    if (reader.Remaining() != 0)
        throw KSerializationError(std::to_string(reader.Remaining()) + " bytes left over after the manager");
}

std::string YkDataInfoManager::ToJsonText() const {
    engine::Json grades = engine::Json::object();
    for (const auto& [grade, questions] : *_questionDatas) {
        engine::Json list = engine::Json::array();
        for (const auto& q : questions)
            if (q) list.push_back(RecordToJson(*q));
        grades[std::to_string(grade)] = std::move(list);
    }
    return engine::Json{{"_questionDatas", std::move(grades)}}.dump(2);
}

void YkDataInfoManager::FromJsonText(std::string_view text) {
    engine::Json json;
    try {
        json = engine::Json::parse(text);
    } catch (const engine::JsonError& e) {
        throw KDataCacheError(std::string("[DataInfoManager] the text is not JSON: ") + e.what());
    }
    const auto grades = json.find("_questionDatas");
    // Refused rather than read as an empty pool, which would take every question away.
    if (grades == json.end() || !grades->is_object())
        throw KDataCacheError("[DataInfoManager] the JSON has no \"_questionDatas\" object");
    auto table = std::make_shared<YkQuestionTable>();
    for (const auto& [key, list] : grades->items()) {
        int32_t grade = 0;
        try {
            grade = std::stoi(key);
        } catch (const std::exception&) {
            continue;
        }
        if (!list.is_array()) continue;
        auto& out = (*table)[grade];
        for (const auto& item : list) {
            auto q = std::make_shared<YkDataInfo_Question>();
            if (RecordFromJson(*q, item)) out.push_back(std::move(q));
        }
    }
    _questionDatas = std::move(table);
}

}  // namespace K7v::Yolkara
