// The school session: sign-in, the pupil's information and where they stopped, progress and
// activity reports, and the daily window in which the game may not be played. One object for the
// whole run; the session lives in static fields so that every screen reads the same state.
// Every exchange is one POST of a URL-encoded form, answered with a JSON object whose "code" is
// 1 on success and negative when the service refuses.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebRequest.h"
#include "framework/runtime/KScheduledEvent.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/SingletonDonDestoryMono.h"
#include "game/screens/YkScene_Rank.h"

namespace K7v::Yolkara {

// A local date and time to the second, ordered as written.
struct YkLocalDateTime {
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    auto operator<=>(const YkLocalDateTime&) const = default;
    static YkLocalDateTime Now();
    // "yyyy-MM-dd HH:mm"; nothing when the text is not written so.
    static std::optional<YkLocalDateTime> Parse(const std::string& text);
};

// Where the service is and which account a guest plays with; read from the settings file.
struct NNetworkSettings {
    std::string ServerUrl;
    std::string GuestId;
    std::string GuestPassword;
};

class NetworkManager : public SingletonDonDestoryMono<NetworkManager> {
public:
    using Form = engine::net::WebRequest::Form;
    using Action = std::function<void(const std::string& answer)>;
    using ErrorAction = std::function<void(const std::string& status)>;

    static inline const std::string SettingsFileName = "settings.json";
    static inline const std::string ShutDownMessage = "종료시간이 되어 게임이 종료됩니다.";
    static constexpr int32_t gameId = 12;
    // One attempt and this many retries, then the request is given up.
    static constexpr int32_t MaxRetries = 60;
    static constexpr float ActivityInterval = 60.0f;

    static inline std::string serverUrl;
    static inline std::string gameUrl;
    static inline std::string userNo;
    static inline std::string uuid;
    static inline bool isLogin = false;
    static inline bool isLoginning = false;
    static inline bool isGuestLogin = false;
    static inline std::optional<YkLocalDateTime> shutDownStartDateTime;
    static inline std::optional<YkLocalDateTime> shutDownEndDateTime;
    static inline std::string guestLoginId;
    static inline std::string guestLoginPw;

    // The clock of the blocked window (tests fix it).
    static inline std::function<YkLocalDateTime()> LocalNow = &YkLocalDateTime::Now;
    // The texts typed into the login panel, asked when the pupil taps login.
    static inline std::function<std::pair<std::string, std::string>()> TypedCredentials;
    // What the session does to the screens; set by the lobby's wiring.
    struct NHooks {
        std::function<void(const std::string& error)> ShowLoginError;
        std::function<void()> HideLoginPanel;
        std::function<void()> NewPupil;
        std::function<void(int32_t grade, int32_t stage)> ResumedPupil;
    };
    static inline NHooks Hooks;
    // Seconds before the retry after `errorCount` failures; empty or 0: the retry goes at once.
    static inline std::function<float(int32_t errorCount)> RetryDelay;

    // What a run did, for its summary: requests put on the wire and whether the blocked window's
    // popup came up.
    static inline int32_t AttemptsSent = 0;
    // Requests sent and not yet completed.
    static inline int32_t RequestsInFlight = 0;
    static inline std::map<std::string, int32_t> AttemptsByPath;
    static inline bool BlockedShown = false;
    // Progress reports the service has not answered yet, this run's and earlier runs'.
    static int32_t PendingReports();

    // Reads the settings file of the user's config folder; a missing or broken file gives empty
    // settings (and says why in the log when it is broken).
    static NNetworkSettings ReadSettings();
    // Takes the service's address and the guest account; an empty address leaves the game to
    // guests.
    static void Configure(const NNetworkSettings& settings);
    static bool IsConfigured() { return !serverUrl.empty(); }
    // Back to a fresh start: signed out, nothing counted. The outbox stays.
    static void ResetSession();
    // Keeps unanswered progress reports in `file` (YkReportOutbox); those an earlier run left
    // there go out once their pupil is signed in again.
    static void OpenOutbox(const std::filesystem::path& file);

    static void GameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction = {});
    static void GameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction,
                            int32_t errorCount);
    static void StartGameConnect(const std::string& path, Form data, Action action, ErrorAction errorAction,
                                 int32_t errorCount);

    static void AndroidLogin(bool isGuest);
    static void Login();
    // The report goes into the outbox first, then out behind the reports of this pupil that
    // still wait, oldest first, so that the service sees the clears in the order they were made.
    static void StageClear(int32_t grade, int32_t stage, int32_t level, int32_t score, int32_t stars);
    // Sends the signed-in pupil's waiting reports, one after another, unless that is under way.
    static void SendWaitingReports();
    static void QuitGame(bool isQuit);
    // The class ranking of one sub-stage for the signed-in pupil; false, and nothing asked, for a
    // guest or while nobody is signed in. `fill` runs only with a ranking the service gave.
    static bool RequestRank(int32_t grade, int32_t stage, int32_t level, YkScene_Rank::RankingFill fill);
    // The ranking of a "game/rank" answer; nothing, with the reason in the log, for an answer
    // that is a refusal or not a ranking.
    static std::optional<YkScene_Rank::NClassRanking> OnRankAnswer(const std::string& answer);
    static void LogTime();
    static const std::string& GetServerURL() { return serverUrl; }

    // The blocked window's rule: S after E runs over midnight.
    static bool IsBlocked(const YkLocalDateTime& start, const YkLocalDateTime& end, const YkLocalDateTime& now);
    // Handlers of the answers, apart from the wire so that they can be given any text.
    static void OnLoginAnswer(const std::string& answer);
    static void OnUserInfoAnswer(const std::string& answer);
    // Opens every sub-stage of `grade` up to the one after `stage`-`level`, the pupil's last
    // clear on the service: what the pupil cleared on another device is open here too.
    static void UnlockUpTo(int32_t grade, int32_t stage, int32_t level);
    // Checks the window now; opens the popup when blocked.
    static void CheckShutDown();

protected:
    void Update() override;
    void OnApplicationQuit() override;

private:
    static Form reportForm(int64_t report);
    static void afterSuccess();
    // The report being sent by SendWaitingReports, or 0.
    static inline int64_t s_sending = 0;
    static inline bool s_userInfoRequested = false;
    static inline KScheduledEventPtr s_minuteTimer;
};

}  // namespace K7v::Yolkara

K7V_TYPE_NAME(K7v::Yolkara::NetworkManager, "K7v.Yolkara.NetworkManager")
