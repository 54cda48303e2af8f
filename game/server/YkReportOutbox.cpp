// The outbox file: read once at the start, rewritten whole on every change through a temporary
// file that is flushed to the disk before it is renamed over the old one, so that a crash or a
// full disk at any moment leaves either the old outbox or the new one, never half of one.
#include "game/server/YkReportOutbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/net/Json.h"

namespace K7v::Yolkara {

namespace {

// Keeps a list of numbered reports in memory and mirrors it to one JSON file. Open fills the list
// through Decode; Add and Remove change the list first and then call save, which hands Encode's
// text to WriteDurably or deletes the file once the list is empty. All state is static, so there
// is one outbox per process, and Close is registered here as its reset. A failed write never
// undoes the change in memory; it shows only in the log and in LastError.
const bool s_resetRegistered = engine::ProcessReset::Register("YkReportOutbox", [] { YkReportOutbox::Close(); });

constexpr int32_t FormatVersion = 1;

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at offset 4
// with 6 left. A signal that interrupts the call before anything was written only repeats the
// round.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename (or the removal) is only durable once the folder that holds the name is flushed.
void SyncFolder(const std::filesystem::path& file) {
    // A bare file name has an empty parent path, which cannot be opened, so the current folder
    // stands in for it.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the name has already changed, so a folder that cannot be opened or flushed is not
    // reported as a failed write.
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// `bytes` into `file`, whole or not at all; the error text or empty.
std::string WriteDurably(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    // The result is not checked here: if the folder could not be made, creating the temporary file
    // below fails and gives the error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target because a rename replaces a file in one step only
    // within one file system. The process id keeps two running processes from writing to the same
    // temporary name.
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    // Only this user reads which pupil cleared what.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return SystemError("cannot create " + temporary.string());
    // The first failure wins and skips the later steps. Its text is built right after the failing
    // call, before the close or the unlink can change errno.
    std::string error;
    if (!WriteAll(fd, bytes)) error = SystemError("cannot write " + temporary.string());
    // The flush has to come before the rename, or a crash could leave the new name pointing at
    // bytes that never reached the disk.
    if (error.empty() && ::fsync(fd) != 0) error = SystemError("cannot flush " + temporary.string());
    // Closed after a failure too, so that the descriptor does not leak.
    if (::close(fd) != 0 && error.empty()) error = SystemError("cannot close " + temporary.string());
    if (error.empty() && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = SystemError("cannot rename " + temporary.string() + " to " + file.filename().string());
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(file);
    return {};
}

// Accepts only a JSON integer within min and max, both included; 3.0 or "3" is refused. `out` is
// left untouched on failure.
bool ReadInt(const engine::Json& object, const char* name, int64_t min, int64_t max, int64_t& out) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number_integer()) return false;
    const int64_t value = found->get<int64_t>();
    if (value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

void YkReportOutbox::Open(std::filesystem::path file) {
    Close();
    s_file = std::move(file);
    std::error_code ec;
    const auto status = std::filesystem::status(s_file, ec);
    // s_file is already set, so the first Add creates the missing file.
    if (!std::filesystem::exists(status)) return;
    if (!std::filesystem::is_regular_file(status)) {
        engine::Log::Error("YkReportOutbox: " + s_file.string() + " is not a file; reports wait in memory only");
        return;
    }
    std::ifstream in(s_file, std::ios::binary);
    if (!in) {
        engine::Log::Error("YkReportOutbox: cannot read " + s_file.string());
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto reports = Decode(text.str(), error);
    if (!reports) {
        std::filesystem::path aside = s_file;
        aside += ".unreadable";
        std::error_code ec;
        std::filesystem::rename(s_file, aside, ec);
        if (ec) {
            // Written over, it would be lost for good: this run keeps its reports in memory.
            engine::Log::Error("YkReportOutbox: " + s_file.string() + " is not an outbox (" + error +
                               ") and cannot be moved aside (" + ec.message() + "); reports wait in memory only");
            s_file.clear();
            return;
        }
        engine::Log::Error("YkReportOutbox: " + s_file.string() + " is not an outbox (" + error + "); kept as " +
                           aside.filename().string() + " and started empty");
        // s_file stays set here: the bad file has left that name, so the next Add starts a new
        // outbox under it.
        return;
    }
    s_reports = std::move(*reports);
    // Numbering goes on above the highest kept id: with 2 and 5 in the file, the next report gets
    // 6.
    for (const NReport& report : s_reports) s_nextId = std::max(s_nextId, report.Id + 1);
    if (!s_reports.empty())
        engine::Log::Info("YkReportOutbox: progress reports waiting to be sent: " + std::to_string(s_reports.size()));
}

// Writes nothing, because Add and Remove have each saved their own change.
void YkReportOutbox::Close() {
    s_file.clear();
    s_reports.clear();
    s_nextId = 1;
    s_lastError.clear();
}

// Any Id the caller set is replaced. The id comes back even when the write failed; LastError tells
// the difference.
int64_t YkReportOutbox::Add(NReport report) {
    report.Id = s_nextId++;
    s_reports.push_back(std::move(report));
    save();
    return s_reports.back().Id;
}

// Erasing keeps the others in order, and an unknown id costs no write.
bool YkReportOutbox::Remove(int64_t id) {
    const auto erased = std::erase_if(s_reports, [id](const NReport& r) { return r.Id == id; });
    if (erased == 0) return false;
    save();
    return true;
}

// Returns a copy, which stays valid when a later Add or Remove moves the list's elements.
std::optional<YkReportOutbox::NReport> YkReportOutbox::Find(int64_t id) {
    for (const NReport& report : s_reports)
        if (report.Id == id) return report;
    return std::nullopt;
}

void YkReportOutbox::save() {
    // An outbox without a file, before Open or after Close, works in memory only.
    if (s_file.empty()) return;
    std::string error;
    if (s_reports.empty()) {
        std::error_code ec;
        // Removing a file that is already gone gives false without an error, so there is nothing
        // to flush or report.
        if (std::filesystem::remove(s_file, ec)) SyncFolder(s_file);
        if (ec) error = "cannot remove " + s_file.string() + ": " + ec.message();
    } else {
        error = WriteDurably(s_file, Encode(s_reports));
    }
    // The reports stay in memory and go out in this run; only a crash could still lose them.
    if (!error.empty()) engine::Log::Error("YkReportOutbox: " + error);
    // After a good write `error` is empty, which clears the previous failure.
    s_lastError = std::move(error);
}

// The keys must stay the same as those Decode looks up; Stage is stored as "stageNum".
std::string YkReportOutbox::Encode(const std::vector<NReport>& reports) {
    engine::Json list = engine::Json::array();
    for (const NReport& r : reports)
        list.push_back({{"id", r.Id},
                        {"userNo", r.UserNo},
                        {"grade", r.Grade},
                        {"stageNum", r.Stage},
                        {"level", r.Level},
                        {"score", r.Score},
                        {"stars", r.Stars}});
    return engine::Json{{"version", FormatVersion}, {"reports", std::move(list)}}.dump(1) + "\n";
}

// All or nothing: one bad entry rejects the whole text, so that Open sets the file aside instead
// of dropping reports silently.
std::optional<std::vector<YkReportOutbox::NReport>> YkReportOutbox::Decode(const std::string& text,
                                                                           std::string& error) {
    engine::Json json;
    try {
        json = engine::Json::parse(text);
    } catch (const engine::JsonError& e) {
        error = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    const auto version = json.is_object() ? json.find("version") : json.end();
    if (!json.is_object() || version == json.end() || !version->is_number_integer() ||
        version->get<int64_t>() != FormatVersion) {
        error = "not version " + std::to_string(FormatVersion) + " of the outbox";
        return std::nullopt;
    }
    const auto list = json.find("reports");
    if (list == json.end() || !list->is_array()) {
        error = "no list of reports";
        return std::nullopt;
    }
    std::vector<NReport> reports;
    for (size_t i = 0; i < list->size(); ++i) {
        const engine::Json& entry = (*list)[i];
        NReport r;
        // Read as 64-bit so that the range check comes before the narrowing: a score of 3000000000
        // is refused, not wrapped into a negative one.
        int64_t id = 0, grade = 0, stage = 0, level = 0, score = 0, stars = 0;
        const auto userNo = entry.is_object() ? entry.find("userNo") : entry.end();
        const bool good = entry.is_object() && userNo != entry.end() && userNo->is_string() &&
                          !userNo->get<std::string>().empty() && ReadInt(entry, "id", 1, INT64_MAX, id) &&
                          ReadInt(entry, "grade", 3, 6, grade) && ReadInt(entry, "stageNum", 1, 6, stage) &&
                          ReadInt(entry, "level", 1, 9, level) && ReadInt(entry, "score", 0, INT32_MAX, score) &&
                          ReadInt(entry, "stars", 0, 3, stars);
        if (!good) {
            // Counted from 1 for the reader of the log: index 1 is "report 2".
            error = "report " + std::to_string(i + 1) + " is not a progress report";
            return std::nullopt;
        }
        r.Id = id;
        r.UserNo = userNo->get<std::string>();
        r.Grade = static_cast<int32_t>(grade);
        r.Stage = static_cast<int32_t>(stage);
        r.Level = static_cast<int32_t>(level);
        r.Score = static_cast<int32_t>(score);
        r.Stars = static_cast<int32_t>(stars);
        reports.push_back(std::move(r));
    }
    // Restores oldest first whatever the order in the file; Add then only appends higher ids.
    std::stable_sort(reports.begin(), reports.end(), [](const NReport& a, const NReport& b) { return a.Id < b.Id; });
    return reports;
}

}  // namespace K7v::Yolkara
