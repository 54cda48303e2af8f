// The game's requests, apart from HTTP: each takes the request's form fields and gives the JSON
// answer the game reads.
//
// Requests (POST, URL-encoded form, under /api/):
//   game/login      gameNo, loginId, loginPw           → data.uuid (a new session key)
//   game/userInfo   gameNo, uuid                       → data.userNo (a string), data.uuid, data.isGuest;
//                                                        top level startTime, endTime (HH:mm, omitted
//                                                        without a blocked window), lastGrade,
//                                                        lastStage, lastLevel (0 before any progress)
//   game/prog/save  userNo, gameNo, grade, stageNum, level, uuid, [score], [stars]
//                                                      → data.saved (false for a guest)
//   game/over       userNo, gameNo, uuid               → data.counted (whether a minute was added)
//   game/rank       gameNo, uuid, grade, stageNum, level
//                                                      → data.ranks [{rank, name, score}], data.me
// Every answer has "code": 1 on success; −1 with a Korean "error" for a wrong id or password,
// an unknown or expired session, a key that is not the userNo's, a missing or malformed field,
// or a throttled login; −2 with a Korean "error" for a suspended account or school.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "school/auth/Clock.h"
#include "school/auth/LoginThrottle.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"

namespace school {

using Form = std::map<std::string, std::string>;

// Decodes an application/x-www-form-urlencoded body; nothing when it is malformed (a bad %
// escape). A repeated field keeps its first value.
std::optional<Form> ParseForm(const std::string& body);

struct GameApiSettings {
    int32_t GameNo = 12;
    int64_t SessionIdle = 2 * 3600;  // seconds without a request before a session expires
    int64_t ActivityInterval = 60;   // at most one minute of activity per session per this many seconds
    size_t RankRows = 100;
    ThrottleLimits Throttle;
    // Where sign-ins and refusals are told (never a password or a key); nothing when empty.
    std::function<void(const std::string&)> Log;
};

class GameApi {
public:
    GameApi(Store& store, const PasswordHasher& hasher, const Clock& clock, GameApiSettings settings = {});

    // The paths this API answers, without the /api/ prefix.
    static bool Knows(const std::string& path);

    // Answers one request; `path` is without the /api/ prefix. `clientAddress` feeds the throttle.
    nlohmann::json Handle(const std::string& path, const Form& form, const std::string& clientAddress);

    // Answers like Handle without waiting on a commit: `answer` runs with the answer (or with the
    // fault that stopped it, and a null answer) on this thread, or on the store's writer thread
    // once a report is durably committed. It never touches this object after the commit, so a
    // late answer may come after the API has gone (while the store lives).
    using Answer = std::function<void(nlohmann::json answer, std::exception_ptr fault)>;
    void HandleAsync(const std::string& path, const Form& form, const std::string& clientAddress, Answer answer);
    // Requests that keep the calling thread busy for long (a password check): a front that serves
    // many connections on one thread runs these elsewhere.
    static bool IsSlow(const std::string& path) { return path == "game/login"; }

    nlohmann::json Login(const Form& form, const std::string& clientAddress);
    nlohmann::json UserInfo(const Form& form);
    nlohmann::json SaveProgress(const Form& form);
    nlohmann::json GameOver(const Form& form);
    void SaveProgressAsync(const Form& form, Answer answer);
    void GameOverAsync(const Form& form, Answer answer);
    nlohmann::json Rank(const Form& form);

private:
    using SignedIn = SessionOwner;
    // The session of the form's "uuid", live and with its pupil and school allowed in; otherwise
    // the refusal to answer with.
    nlohmann::json HandleNow(const std::string& path, const Form& form, const std::string& clientAddress);
    std::variant<SignedIn, nlohmann::json> Authenticate(const Form& form);
    std::variant<SignedIn, nlohmann::json> AuthenticateOwner(const Form& form);
    std::optional<nlohmann::json> SuspendedRefusal(const Pupil& pupil, const std::optional<School>& school);
    void Log(const std::string& line) const;

    Store& _store;
    const PasswordHasher& _hasher;
    const Clock& _clock;
    GameApiSettings _settings;
    LoginThrottle _throttle;
};

}  // namespace school
