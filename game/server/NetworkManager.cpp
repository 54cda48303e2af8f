// The school session's requests and answers. Nothing here writes a password or a session key to
// the log: a failed request is named by its path only.
#include "game/server/NetworkManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/net/Json.h"
#include "framework/runtime/KScheduler.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/PopupManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/server/YkReportOutbox.h"

namespace K7v::Yolkara {

namespace {

// Talks to the school service: signs a pupil in, restores their progress, reports cleared
// sub-stages, fetches rankings and watches a blocked time window. Login sends the stored key, and
// OnUserInfoAnswer sets up the session that reports, rankings, the activity timer and
// CheckShutDown depend on. Requests pass through GameConnect, which retries and ends in a
// callback, except at quitting, where Perform is used. Reports wait in YkReportOutbox and leave
// one at a time, prompted by each GameConnect success. All session state is static, and this
// registration restores it together with the settings and hooks.
const bool s_resetRegistered = engine::ProcessReset::Register("NetworkManager session", [] {
    NetworkManager::ResetSession();
    NetworkManager::Configure({});
    NetworkManager::Hooks = {};
    NetworkManager::TypedCredentials = {};
    NetworkManager::RetryDelay = {};
    NetworkManager::LocalNow = &YkLocalDateTime::Now;
});

// Shown in the login panel when the service could not be reached at all.
constexpr const char* Unreachable = "학교 서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요.";

// Gives nothing for text that does not parse and for JSON that is not an object, and logs both.
// Callers can therefore use find on the result without testing its kind.
std::optional<engine::Json> ParseAnswer(const std::string& path, const std::string& answer) {
    try {
        engine::Json json = engine::Json::parse(answer);
        if (!json.is_object()) {
            engine::Log::Error("NetworkManager: the answer to " + path + " is not a JSON object");
            return std::nullopt;
        }
        return json;
    } catch (const engine::JsonError& e) {
        engine::Log::Error("NetworkManager: the answer to " + path + " is not JSON: " + e.what());
        return std::nullopt;
    }
}

// A missing or non-integer code reads as 0. The handlers take 1 alone as success, so 0 is never
// mistaken for it.
int64_t Code(const engine::Json& answer) {
    const auto found = answer.find("code");
    return found != answer.end() && found->is_number_integer() ? found->get<int64_t>() : 0;
}

// Accepts a number as well as text: a userNo of 12 and one of "12" both give "12". Anything else,
// null and a missing member included, gives an empty string.
std::string Member(const engine::Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) return {};
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number_integer()) return std::to_string(found->get<int64_t>());
    return {};
}

// A missing or non-integer member counts as 0, so OnUserInfoAnswer treats an answer without the
// three last-played members as that of a new pupil.
int32_t Number(const engine::Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_number_integer() ? found->get<int32_t>() : 0;
}

void QuitPopup(const std::string& text) {
    PopupManager::Instance()->PopupOpen(false, text, [] { engine::Application::Quit(); });
}

// "HH:mm" with hours below 24 and minutes below 60.
bool IsTimeOfDay(const std::string& text) {
    // The length is tested first, which keeps the fixed positions below in range. "07:30" passes;
    // "7:30" is too short and "24:00" fails the hour limit.
    if (text.size() != 5 || text[2] != ':') return false;
    for (size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9') return false;
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && (text[3] - '0') * 10 + (text[4] - '0') < 60;
}

}  // namespace

YkLocalDateTime YkLocalDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<YkLocalDateTime> YkLocalDateTime::Parse(const std::string& text) {
    YkLocalDateTime t;
    // Catches anything after the minute. "2024-05-1 07:30x" also has 16 characters, but it fills
    // tail, so sscanf returns 6 instead of 5 and the text is refused.
    char tail = 0;
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &t.Year, &t.Month, &t.Day, &t.Hour, &t.Minute, &tail) != 5)
        return std::nullopt;
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59) return std::nullopt;
    return t;
}

NNetworkSettings NetworkManager::ReadSettings() {
    NNetworkSettings settings;
    const auto file = engine::Application::ConfigPath() / SettingsFileName;
    std::ifstream in(file);
    // No settings file is an ordinary case: the defaults go back without a log entry.
    if (!in) return settings;
    try {
        const engine::Json json = engine::Json::parse(in);
        settings.ServerUrl = json.value("schoolServer", "");
        settings.GuestId = json.value("guestId", "");
        settings.GuestPassword = json.value("guestPassword", "");
    } catch (const engine::JsonError& e) {
        engine::Log::Error("NetworkManager: " + file.string() + " is not a settings file: " + e.what());
    }
    return settings;
}

void NetworkManager::Configure(const NNetworkSettings& settings) {
    // Trailing slashes are removed so that exactly one stands before "api": "host//" becomes
    // "host/api/". An empty address leaves gameUrl empty too.
    serverUrl = settings.ServerUrl;
    while (!serverUrl.empty() && serverUrl.back() == '/') serverUrl.pop_back();
    gameUrl = serverUrl.empty() ? std::string() : serverUrl + "/api/";
    guestLoginId = settings.GuestId;
    guestLoginPw = settings.GuestPassword;
}

// Forgets the pupil, the flags and the counters, but leaves the addresses, the guest account, the
// hooks and the waiting reports alone.
void NetworkManager::ResetSession() {
    userNo.clear();
    uuid.clear();
    isLogin = isLoginning = isGuestLogin = false;
    shutDownStartDateTime.reset();
    shutDownEndDateTime.reset();
    AttemptsSent = 0;
    RequestsInFlight = 0;
    AttemptsByPath.clear();
    BlockedShown = false;
    s_userInfoRequested = false;
    s_sending = 0;
    // Without an engine there is no scheduler left to hold the timer.
    if (s_minuteTimer && engine::Engine::HasCurrent()) KScheduler::Cancel(s_minuteTimer);
    // An empty timer is what lets LogTime start a new one for the next session.
    s_minuteTimer.reset();
}

void NetworkManager::OpenOutbox(const std::filesystem::path& file) {
    YkReportOutbox::Open(file);
}

int32_t NetworkManager::PendingReports() {
    return static_cast<int32_t>(YkReportOutbox::Size());
}

// ---- request and retry ----

void NetworkManager::GameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction) {
    // Counted per attempt, here and in the overload for retries: a request that fails twice and
    // then succeeds adds three to AttemptsSent, while RequestsInFlight returns to where it was.
    ++AttemptsSent;
    ++AttemptsByPath[path];
    ++RequestsInFlight;
    // Built before the capture below moves the form away; the callback keeps the form because a
    // retry has to send it again.
    const auto request = engine::net::WebRequest::PostForm(gameUrl + path, data);
    request.Send([path, data = std::move(data), action = std::move(action),
                  errorAction = std::move(errorAction)](engine::net::WebResponse response) mutable {
        --RequestsInFlight;
        if (response.Succeeded()) {
            // The action runs before afterSuccess. After a user information answer userNo and uuid
            // are then already set, and the pupil's waiting reports can go out at once.
            if (action) action(response.Body);
            afterSuccess();
            return;
        }
        StartGameConnect(path, std::move(data), std::move(action), std::move(errorAction), 1);
    });
}

void NetworkManager::StartGameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction,
                                      int32_t errorCount) {
    // errorCount is the number of attempts that have failed so far. Without a RetryDelay hook, or
    // when it returns 0 or less, the next attempt starts immediately.
    const float delay = RetryDelay ? RetryDelay(errorCount) : 0.0f;
    if (delay <= 0.0f) {
        GameConnect(path, std::move(data), std::move(action), std::move(errorAction), errorCount);
        return;
    }
    KScheduler::Instance().Schedule(delay, [path, data = std::move(data), action = std::move(action),
                                            errorAction = std::move(errorAction), errorCount]() mutable {
        GameConnect(path, std::move(data), std::move(action), std::move(errorAction), errorCount);
    });
}

void NetworkManager::GameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction,
                                 int32_t errorCount) {
    ++AttemptsSent;
    ++AttemptsByPath[path];
    ++RequestsInFlight;
    // The address is read anew for each attempt, but the form is the one first made, with the key
    // it had then.
    const auto request = engine::net::WebRequest::PostForm(gameUrl + path, data);
    request.Send([path, data = std::move(data), action = std::move(action), errorAction = std::move(errorAction),
                  errorCount](engine::net::WebResponse response) mutable {
        --RequestsInFlight;
        if (response.Succeeded()) {
            if (action) action(response.Body);
            afterSuccess();
            return;
        }
        // Counts the failure just seen. Were MaxRetries 3, the first attempt would hand on 1, the
        // retries would run with 1, 2 and 3, and the failure of the last would make 4 and give up
        // after four attempts.
        const int32_t n = errorCount + 1;
        if (n <= MaxRetries) {
            StartGameConnect(path, std::move(data), std::move(action), std::move(errorAction), n);
            return;
        }
        engine::Log::Warning("NetworkManager: " + path + " gave up after " + std::to_string(MaxRetries + 1) +
                             " attempts: " + response.Error);
        if (!errorAction) return;
        std::string status;
        // No answer at all (the service unreachable) has no status to read.
        if (!response.Body.empty())
            if (auto json = ParseAnswer(path, response.Body)) status = Member(*json, "status");
        // Receives the answer's status member, or an empty string when there was no body, no
        // readable JSON or no such member.
        errorAction(status);
    });
}

// ---- sign-in and the pupil's information ----

void NetworkManager::AndroidLogin(bool isGuest) {
    // Ignores taps while a sign-in and its retries are under way. The flag is lowered after giving
    // up, an unreadable answer, a refusal with -1 or a missing key, and stays raised after a
    // success.
    if (isLoginning) return;
    isLoginning = true;
    std::string id = guestLoginId;
    std::string password = guestLoginPw;
    if (!isGuest) {
        // Without the hook both values are empty and the request is still sent.
        auto typed = TypedCredentials ? TypedCredentials() : std::pair<std::string, std::string>();
        id = std::move(typed.first);
        password = std::move(typed.second);
    }
    Form form{{"gameNo", std::to_string(gameId)}, {"loginId", std::move(id)}, {"loginPw", std::move(password)}};
    // A pupil left with a panel that ignores every tap, because the service never answered,
    // could not sign in until the game restarts: giving up lets them try again.
    GameConnect("game/login", std::move(form), &OnLoginAnswer, [](const std::string&) {
        isLoginning = false;
        if (Hooks.ShowLoginError) Hooks.ShowLoginError(Unreachable);
    });
}

void NetworkManager::OnLoginAnswer(const std::string& answer) {
    const auto json = ParseAnswer("game/login", answer);
    if (!json) {
        isLoginning = false;
        return;
    }
    switch (Code(*json)) {
        // This popup gets the quitting of the game as its callback, so isLoginning is left raised.
        case -2:
            QuitPopup(Member(*json, "error"));
            break;
        // A refusal the pupil can answer by trying again: the message is shown and the panel
        // accepts taps once more.
        case -1:
            if (Hooks.ShowLoginError) Hooks.ShowLoginError(Member(*json, "error"));
            isLoginning = false;
            break;
        case 1: {
            const auto data = json->find("data");
            if (data == json->end() || !data->is_object() || Member(*data, "uuid").empty()) {
                engine::Log::Error("NetworkManager: the login answer holds no session key");
                isLoginning = false;
                return;
            }
            // The key alone does not make a session: isLogin and userNo keep their values until
            // OnUserInfoAnswer sets them.
            uuid = Member(*data, "uuid");
            if (Hooks.HideLoginPanel) Hooks.HideLoginPanel();
            break;
        }
        default:
            break;
    }
}

void NetworkManager::Login() {
    // A second tap of the start button while the first is asked would resume twice.
    if (s_userInfoRequested) return;
    s_userInfoRequested = true;
    // The key sent here may come from the login answer or from a launch link; both are stored in
    // the same uuid.
    GameConnect("game/userInfo", Form{{"gameNo", std::to_string(gameId)}, {"uuid", uuid}}, &OnUserInfoAnswer,
                [](const std::string&) { s_userInfoRequested = false; });
}

void NetworkManager::OnUserInfoAnswer(const std::string& answer) {
    const auto json = ParseAnswer("game/userInfo", answer);
    // Lowered before any check, so that an unreadable or refused answer leaves the start button
    // usable.
    s_userInfoRequested = false;
    if (!json) return;
    const int64_t code = Code(*json);
    if (code == -1) {
        QuitPopup(Member(*json, "error"));
        return;
    }
    if (code != 1) return;
    const auto data = json->find("data");
    if (data == json->end() || !data->is_object()) {
        engine::Log::Error("NetworkManager: the user information holds no data");
        return;
    }
    isLogin = true;
    userNo = Member(*data, "userNo");
    // Later requests carry the key from this answer, not the one that was sent.
    uuid = Member(*data, "uuid");
    // Has to follow the two assignments above: LogTime calls QuitGame at once, which sends nothing
    // while userNo is empty and puts uuid in its form.
    LogTime();
    const auto guest = data->find("isGuest");
    isGuestLogin = guest != data->end() && guest->is_boolean() && guest->get<bool>();
    YkNetDataCenter::IsGuest = isGuestLogin;

    if (json->contains("endTime") && json->contains("startTime")) {
        const std::string start = Member(*json, "startTime");
        const std::string end = Member(*json, "endTime");
        // Ends the handling with the pupil signed in but nothing unlocked and the lobby untouched.
        if (!IsTimeOfDay(start) || !IsTimeOfDay(end)) {
            engine::Log::Error("NetworkManager: the blocked window is not written HH:mm");
            return;
        }
        // Both ends get today's date, so a window from 22:00 to 06:00 has its start after its end;
        // IsBlocked reads that as running over midnight.
        const YkLocalDateTime today = LocalNow();
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.Year, today.Month, today.Day);
        shutDownEndDateTime = YkLocalDateTime::Parse(std::string(date) + " " + end);
        shutDownStartDateTime = YkLocalDateTime::Parse(std::string(date) + " " + start);
    }

    const int32_t lastGrade = Number(*json, "lastGrade");
    const int32_t lastStage = Number(*json, "lastStage");
    const int32_t lastLevel = Number(*json, "lastLevel");
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    if (lastGrade == 0 && lastStage == 0 && lastLevel == 0) {
        engine::Log::Info("NetworkManager: a new pupil starts with the tutorial");
        if (!lobby) return;
        lobby->SetSkipTutorial(false);
        lobby->OnClick_GameStart();
        return;
    }
    // A lastLevel of 0 is valid when the stage is not 0: 4-2-0 means that nothing in stage 2 is
    // cleared yet.
    if (lastGrade < 3 || lastGrade > 6 || lastStage < 1 || lastStage > YkNetDataCenter::MaxStage || lastLevel < 0 ||
        lastLevel > YkNetDataCenter::MaxSubStage) {
        engine::Log::Error("NetworkManager: the last sub-stage " + std::to_string(lastGrade) + "-" +
                           std::to_string(lastStage) + "-" + std::to_string(lastLevel) + " is not one of the game's");
        return;
    }
    UnlockUpTo(lastGrade, lastStage, lastLevel);
    engine::Log::Info("NetworkManager: resumed at stage " + std::to_string(lastGrade) + "-" +
                      std::to_string(lastStage));
    // The unlocking above does not depend on the lobby; only the jump to the stage does.
    if (!lobby) return;
    lobby->SetSkipTutorial(true);
    YkNetDataCenter::Grade = static_cast<eGrade>(lastGrade);
    YkNetDataCenter::Stage = lastStage;
    lobby->isLoginFirst = true;
    lobby->OnClick_StageSelect(lastStage);
    lobby->OnClick_GameStart();
}

void NetworkManager::UnlockUpTo(int32_t grade, int32_t stage, int32_t level) {
    if (grade < 3 || grade > 6) return;
    // The grade is the index itself, while stages and sub-stages count from 1 and are shifted by
    // one below.
    auto& stages = YkNetDataCenter::StageInfos[static_cast<size_t>(grade)];
    for (int32_t s = 1; s <= std::min(stage, YkNetDataCenter::MaxStage); ++s) {
        // A cleared sub-stage opens the one after it, as a clear on this device does.
        const int32_t open =
            s < stage ? YkNetDataCenter::MaxSubStage : std::min(level + 1, YkNetDataCenter::MaxSubStage);
        // For 4-2-0 this opens all of stage 1 and the first sub-stage of stage 2. It only ever
        // clears IsLock, so what is already open stays open.
        for (int32_t l = 1; l <= open; ++l)
            if (const auto& info = stages[static_cast<size_t>(s - 1)][static_cast<size_t>(l - 1)]) info->IsLock = false;
    }
}

// ---- reports ----

void NetworkManager::StageClear(int32_t grade, int32_t stage, int32_t level, int32_t score, int32_t stars) {
    if (userNo.empty() || isGuestLogin) return;
    // Stored before anything is sent, so a clear made while the service is away waits in the
    // outbox.
    YkReportOutbox::Add({0, userNo, grade, stage, level, score, stars});
    SendWaitingReports();
}

NetworkManager::Form NetworkManager::reportForm(int64_t report) {
    const auto r = YkReportOutbox::Find(report);
    // A report no longer in the outbox gives an empty form.
    if (!r) return {};
    // The key of this session, not of the one that made the report: the service checks that
    // it belongs to the report's pupil.
    return Form{{"userNo", r->UserNo},
                {"gameNo", std::to_string(gameId)},
                {"grade", std::to_string(r->Grade)},
                {"stageNum", std::to_string(r->Stage)},
                {"level", std::to_string(r->Level)},
                {"uuid", uuid},
                {"score", std::to_string(r->Score)},
                {"stars", std::to_string(r->Stars)}};
}

void NetworkManager::SendWaitingReports() {
    // s_sending holds the id of the report under way and 0 when there is none, which keeps the
    // same report from being posted twice by overlapping calls.
    if (s_sending != 0 || userNo.empty() || uuid.empty() || isGuestLogin) return;
    int64_t next = 0;
    // Takes the first report of the signed-in pupil; those of other pupils stay until their own
    // session.
    for (const auto& report : YkReportOutbox::Reports())
        if (report.UserNo == userNo) {
            next = report.Id;
            break;
        }
    if (next == 0) return;
    s_sending = next;
    GameConnect(
        "game/prog/save", reportForm(next),
        [next](const std::string& answer) {
            // Answered, refused or not: sent again it would get the same answer.
            YkReportOutbox::Remove(next);
            if (const auto json = ParseAnswer("game/prog/save", answer); json && Code(*json) != 1)
                engine::Log::Warning("NetworkManager: the progress report was refused: " + Member(*json, "error"));
            // After ResetSession another report may hold the slot, and a late answer to this one
            // must not free it.
            if (s_sending == next) s_sending = 0;
            // Starts the next report. GameConnect then calls afterSuccess, whose own call does
            // nothing while that report is on its way.
            SendWaitingReports();
        },
        // Given up: it waits in the outbox for the next request that gets through.
        [next](const std::string&) {
            // Does not go on to SendWaitingReports: this report is still in the outbox and would
            // be tried over and over while the service is down.
            if (s_sending == next) s_sending = 0;
        });
}

void NetworkManager::afterSuccess() {
    SendWaitingReports();
}

void NetworkManager::QuitGame(bool isQuit) {
    // The same path serves as the regular activity signal and as the end of the run; isQuit
    // decides only whether the answer is waited for.
    if (userNo.empty()) return;
    Form form{{"userNo", userNo}, {"gameNo", std::to_string(gameId)}, {"uuid", uuid}};
    if (isQuit) {
        // The run ends after this frame and would drop an answer still on its way.
        ++AttemptsSent;
        engine::net::WebRequest::PostForm(gameUrl + "game/over", std::move(form)).Perform();
        return;
    }
    GameConnect("game/over", std::move(form),
                [](const std::string& answer) { (void)ParseAnswer("game/over", answer); });
}

// True means that the request was started, not that a ranking will come: after a refusal, an
// unreadable answer or the last failed retry, fill is not called.
bool NetworkManager::RequestRank(int32_t grade, int32_t stage, int32_t level, YkScene_Rank::RankingFill fill) {
    if (!isLogin || isGuestLogin || uuid.empty()) return false;
    Form form{{"gameNo", std::to_string(gameId)},
              {"uuid", uuid},
              {"grade", std::to_string(grade)},
              {"stageNum", std::to_string(stage)},
              {"level", std::to_string(level)}};
    GameConnect("game/rank", std::move(form), [fill = std::move(fill)](const std::string& answer) {
        if (auto ranking = OnRankAnswer(answer); ranking && fill) fill(*ranking);
    });
    return true;
}

std::optional<YkScene_Rank::NClassRanking> NetworkManager::OnRankAnswer(const std::string& answer) {
    const auto json = ParseAnswer("game/rank", answer);
    if (!json) return std::nullopt;
    if (const int64_t code = Code(*json); code != 1) {
        engine::Log::Warning("NetworkManager: the class ranking was refused (" + std::to_string(code) +
                             "): " + Member(*json, "error"));
        return std::nullopt;
    }
    // Turns one entry into a row, or gives nothing when a member is missing, has the wrong type or
    // is out of range. It serves both the list and the pupil's own row.
    const auto row = [](const engine::Json& entry) -> std::optional<YkScene_Rank::NRankRow> {
        if (!entry.is_object()) return std::nullopt;
        const auto rank = entry.find("rank");
        const auto name = entry.find("name");
        const auto score = entry.find("score");
        if (rank == entry.end() || !rank->is_number_integer() || name == entry.end() || !name->is_string() ||
            score == entry.end() || !score->is_number_integer())
            return std::nullopt;
        const int64_t r = rank->get<int64_t>();
        const int64_t sc = score->get<int64_t>();
        // Tested as 64-bit values before narrowing: a score of 3000000000 is refused here instead
        // of being changed by the cast.
        if (r < 1 || r > INT32_MAX || sc < 0 || sc > INT32_MAX) return std::nullopt;
        return YkScene_Rank::NRankRow{static_cast<int32_t>(r), name->get<std::string>(), static_cast<int32_t>(sc)};
    };
    const auto data = json->find("data");
    // Points into json, which lives until the function returns, so the list is not copied.
    const engine::Json* ranks = nullptr;
    if (data != json->end() && data->is_object())
        if (const auto found = data->find("ranks"); found != data->end()) ranks = &*found;
    if (!ranks || !ranks->is_array()) {
        engine::Log::Error("NetworkManager: the class ranking holds no list of ranks");
        return std::nullopt;
    }
    YkScene_Rank::NClassRanking ranking;
    // One bad row discards the whole ranking, so no list with gaps is shown.
    for (const engine::Json& entry : *ranks) {
        auto r = row(entry);
        if (!r) {
            engine::Log::Error("NetworkManager: a row of the class ranking is not rank, name and score: " +
                               entry.dump());
            return std::nullopt;
        }
        ranking.Ranks.push_back(std::move(*r));
    }
    // data is known to be an object here, since ranks was found in it. The pupil's row may be
    // absent or null, which leaves Me empty, but a malformed one fails the ranking.
    if (const auto me = data->find("me"); me != data->end() && !me->is_null()) {
        ranking.Me = row(*me);
        if (!ranking.Me) {
            engine::Log::Error("NetworkManager: the pupil's row of the class ranking is not rank, name and score");
            return std::nullopt;
        }
    }
    return ranking;
}

void NetworkManager::LogTime() {
    // A later user information answer finds the timer running and does not start a second one.
    if (s_minuteTimer) return;
    // The first signal goes out at once; the timer sends the next only after a full interval.
    QuitGame(false);
    s_minuteTimer = KScheduler::Instance().Repeat(ActivityInterval, [] { QuitGame(false); });
}

// ---- the blocked window ----

bool NetworkManager::IsBlocked(const YkLocalDateTime& start, const YkLocalDateTime& end, const YkLocalDateTime& now) {
    // With both ends on one date, 22:00 to 06:00 is such a window: 23:30 passes the first test,
    // 05:00 the second and 12:00 neither. Both ends belong to the window.
    if (start > end) return now >= start || now <= end;
    return start <= now && now <= end;
}

void NetworkManager::CheckShutDown() {
    // Called from each Update, so it returns at once until a pupil is signed in and both ends are
    // known.
    if (!isLogin || !shutDownStartDateTime || !shutDownEndDateTime) return;
    if (!IsBlocked(*shutDownStartDateTime, *shutDownEndDateTime, LocalNow())) return;
    BlockedShown = true;
    QuitPopup(ShutDownMessage);
}

void NetworkManager::Update() {
    CheckShutDown();
}

void NetworkManager::OnApplicationQuit() {
    if (!isLogin) return;
    // A report still waiting would otherwise go only when its pupil next signs in here: each goes
    // once more now, oldest first, and the first that fails keeps the rest in the outbox.
    std::vector<int64_t> mine;
    // The ids are copied first because Remove changes the outbox while the loop below runs.
    for (const auto& report : YkReportOutbox::Reports())
        if (report.UserNo == userNo) mine.push_back(report.Id);
    if (!isGuestLogin && !uuid.empty())
        for (const int64_t report : mine) {
            // Perform goes past GameConnect, so the attempt is counted by hand.
            ++AttemptsSent;
            if (!engine::net::WebRequest::PostForm(gameUrl + "game/prog/save", reportForm(report))
                     .Perform()
                     .Succeeded())
                break;
            // Removed once the request has succeeded, without reading the answer: as in
            // SendWaitingReports, a refused report is not kept either.
            YkReportOutbox::Remove(report);
        }
    // Comes after the reports and is sent even when one of them failed.
    QuitGame(true);
}

}  // namespace K7v::Yolkara
