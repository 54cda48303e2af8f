// The best scores made on this device, per sub-stage: what the rank screen lists until the school
// service ranks a class. Kept in a small text file in the user's data folder, one score a line
// ("GRADE STAGE SUBSTAGE SCORE"), rewritten whole through a temporary file so that a crash mid-write
// never leaves half a list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace K7v::Yolkara {

class YkRankBook {
public:
    struct NEntry {
        int32_t Grade = 0;
        int32_t Stage = 0;
        int32_t SubStage = 0;
        int32_t Score = 0;
    };
    // Best scores kept per sub-stage.
    static constexpr size_t MaxPerSubStage = 10;
    static inline const std::string FileName = "best-scores.txt";

    // Reads `file` (a missing one is an empty book; bad lines are logged and skipped) and saves
    // to it from then on. Without a file the book lives in memory only.
    static void Open(std::filesystem::path file);
    static void Close();
    // Keeps `score` if it is among the best of its sub-stage; a score of 0 is no result.
    static void Record(int32_t grade, int32_t stage, int32_t subStage, int32_t score);
    // The best of one sub-stage, highest first; subStage 0: of every sub-stage of every stage.
    static std::vector<NEntry> Best(int32_t grade, int32_t stage, int32_t subStage);
    static const std::vector<NEntry>& Entries() { return s_entries; }
    // Keeps room for at least one more score, so that recording a round's result costs no
    // allocation on the frame the result shows: made as the program starts, kept by Open and
    // Record.
    static void MakeRoom();

private:
    static bool save();
    static inline std::filesystem::path s_file;
    static inline std::vector<NEntry> s_entries;
};

}  // namespace K7v::Yolkara
