// Progress reports that the school service has not answered yet, kept in a file of the user's data
// folder so that a cleared sub-stage survives a service that is down, a lost network and the end
// of the run. A report is written here before it is first sent and taken out once the service
// has answered it; the service stores a repeated report once, so sending one twice is harmless.
//
// The file holds no session key: a waiting report goes out with the key of the session that
// signs its pupil in again, which the service checks against the report's pupil.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace K7v::Yolkara {

class YkReportOutbox {
public:
    struct NReport {
        int64_t Id = 0;  // in the order the reports were made; the oldest goes first
        std::string UserNo;
        int32_t Grade = 0;
        int32_t Stage = 0;
        int32_t Level = 0;
        int32_t Score = 0;
        int32_t Stars = 0;
    };

    static inline const std::string FileName = "progress-outbox.json";

    // Reads `file` (a missing one is an empty outbox) and keeps every change in it from then on.
    // A file that cannot be read is moved aside, named in the log, and the outbox starts empty:
    // it is never written over.
    static void Open(std::filesystem::path file);
    // Back to an outbox in memory only, empty.
    static void Close();
    static const std::filesystem::path& File() { return s_file; }

    // Keeps a new report, on the disk before this returns; its id.
    static int64_t Add(NReport report);
    // Takes out an answered report; false when it was not there.
    static bool Remove(int64_t id);
    static const std::vector<NReport>& Reports() { return s_reports; }
    static std::optional<NReport> Find(int64_t id);
    static size_t Size() { return s_reports.size(); }
    // What the last write said when it failed; empty after a good one.
    static const std::string& LastError() { return s_lastError; }

    // The outbox as the file holds it, and back; nothing, with the reason, for a text that is
    // not an outbox.
    static std::string Encode(const std::vector<NReport>& reports);
    static std::optional<std::vector<NReport>> Decode(const std::string& text, std::string& error);

private:
    static void save();

    static inline std::filesystem::path s_file;
    static inline std::vector<NReport> s_reports;
    static inline int64_t s_nextId = 1;
    static inline std::string s_lastError;
};

}  // namespace K7v::Yolkara
