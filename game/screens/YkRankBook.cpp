// Reading, keeping and writing the device's best scores.
#include "game/screens/YkRankBook.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace K7v::Yolkara {

namespace {

// Keeps one list of scores, highest first across all sub-stages, in memory and mirrored to a file.
// Open fills it from disk and Record inserts, trims and saves; both put entries through the same
// range check. Equal scores stay in the order they came, which the stable sort, the insertion
// point and the file order all preserve. Best therefore only filters and never sorts.
bool Valid(const YkRankBook::NEntry& e) {
    return e.Grade >= 3 && e.Grade <= 6 && e.Stage >= 1 && e.Stage <= 6 && e.SubStage >= 1 && e.SubStage <= 9 &&
           e.Score > 0;
}

// Strictly greater: equal scores count as neither higher, which is what keeps their order of
// arrival.
bool Higher(const YkRankBook::NEntry& a, const YkRankBook::NEntry& b) {
    return a.Score > b.Score;
}

const bool s_roomMade = [] {
    YkRankBook::MakeRoom();
    return true;
}();

}  // namespace

void YkRankBook::Open(std::filesystem::path file) {
    s_entries.clear();
    // Set before reading, so a file that does not exist yet still becomes the place Record saves
    // to.
    s_file = std::move(file);
    std::ifstream in(s_file);
    if (!in) return;
    std::string line;
    for (int32_t number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        std::istringstream words(line);
        NEntry e;
        std::string rest;
        // Four numbers and nothing after them: a fifth word makes the second read succeed, and the
        // line is refused.
        if (!(words >> e.Grade >> e.Stage >> e.SubStage >> e.Score) || (words >> rest) || !Valid(e)) {
            engine::Log::Warning(s_file.string() + ":" + std::to_string(number) +
                                 ": not a best score (GRADE STAGE SUBSTAGE SCORE); line skipped");
            continue;
        }
        s_entries.push_back(e);
    }
    std::stable_sort(s_entries.begin(), s_entries.end(), Higher);
    MakeRoom();
}

void YkRankBook::Close() {
    s_file.clear();
    s_entries.clear();
}

void YkRankBook::Record(int32_t grade, int32_t stage, int32_t subStage, int32_t score) {
    const NEntry e{grade, stage, subStage, score};
    if (!Valid(e)) return;
    const auto same = [&](const NEntry& x) { return x.Grade == grade && x.Stage == stage && x.SubStage == subStage; };
    // The book is kept highest first, so the sub-stage's lowest kept score is its last entry.
    size_t count = 0;
    const NEntry* lowest = nullptr;
    for (const NEntry& x : s_entries)
        if (same(x)) {
            ++count;
            lowest = &x;
        }
    // A tie does not displace a kept score. `lowest` points into the vector, so it must be read
    // before the insert below moves entries.
    if (count >= MaxPerSubStage && lowest->Score >= score) return;
    // After every equal score, as a stable sort of the book with the score appended would put it.
    s_entries.insert(std::upper_bound(s_entries.begin(), s_entries.end(), e, Higher), e);
    // Drop what fell out of its sub-stage's best.
    size_t kept = 0;
    // Entries are visited from the top, so those past the tenth match are the lowest and latest of
    // the sub-stage.
    std::erase_if(s_entries, [&](const NEntry& x) { return same(x) && ++kept > MaxPerSubStage; });
    MakeRoom();
    save();
}

void YkRankBook::MakeRoom() {
    if (s_entries.size() == s_entries.capacity()) s_entries.reserve(s_entries.size() + MaxPerSubStage);
}

std::vector<YkRankBook::NEntry> YkRankBook::Best(int32_t grade, int32_t stage, int32_t subStage) {
    std::vector<NEntry> out;
    // A sub-stage of 0 matches all entries, and grade and stage are then ignored.
    for (const NEntry& e : s_entries)
        if (subStage == 0 || (e.Grade == grade && e.Stage == stage && e.SubStage == subStage)) out.push_back(e);
    return out;
}

bool YkRankBook::save() {
    if (s_file.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(s_file.parent_path(), ec);
    const std::filesystem::path temp = s_file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const NEntry& e : s_entries)
            out << e.Grade << ' ' << e.Stage << ' ' << e.SubStage << ' ' << e.Score << '\n';
        out.flush();
        // Checked after the flush, so a failed open or write shows here and the old file stays
        // untouched. Leaving the block closes the stream before the rename.
        if (!out) {
            engine::Log::Error("Could not write the best scores to " + temp.string());
            return false;
        }
    }
    std::filesystem::rename(temp, s_file, ec);
    if (ec) {
        engine::Log::Error("Could not keep the best scores in " + s_file.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace K7v::Yolkara
