// The game's requests: sign-in, user information, progress, activity and the class ranking.
#include "school/api/GameApi.h"

#include <charconv>
#include <future>

#include "school/auth/SessionKeys.h"

namespace school {
namespace {

using nlohmann::json;

// Texts shown to the pupil.
constexpr const char* WrongCredentials = "아이디 또는 비밀번호가 맞지 않습니다.";
constexpr const char* Throttled = "로그인 시도가 너무 많습니다. 잠시 후 다시 시도해 주세요.";
// Answers a malformed key, an unknown key and an idle session alike, so the pupil is sent back to
// sign in whichever it was.
constexpr const char* SessionExpired = "로그인이 만료되었습니다. 다시 로그인해 주세요.";
// The session is valid but belongs to a pupil other than the one named in userNo.
constexpr const char* NotYourSession = "로그인 정보가 맞지 않습니다. 다시 로그인해 주세요.";
constexpr const char* AccountSuspended = "사용이 중지된 계정입니다. 선생님께 문의해 주세요.";
// Also used when the pupil's school cannot be found.
constexpr const char* SchoolSuspended = "사용이 중지된 학교입니다. 선생님께 문의해 주세요.";
// This text and the next two end in a colon and a space because the name of the offending field is
// appended to them.
constexpr const char* MissingField = "요청에 필요한 값이 없습니다: ";
constexpr const char* NotANumber = "숫자여야 하는 값이 숫자가 아닙니다: ";
constexpr const char* OutOfRange = "허용되지 않는 값입니다: ";
constexpr const char* OtherGame = "이 게임의 요청이 아닙니다.";
constexpr const char* UnknownRequest = "알 수 없는 요청입니다.";

// A session is marked as used at most this often, so that a busy pupil's requests do not each
// cost a write; the idle expiry is hours, so the mark is never more than this late.
constexpr int64_t TouchEvery = 30;
// Both limits count bytes, not characters: a Hangul syllable takes three bytes in UTF-8. A longer
// id is not looked up, and a longer password is not checked against the pupil's hash.
constexpr size_t MaxLoginIdBytes = 64;
constexpr size_t MaxPasswordBytes = 256;

// Refusals made in this file carry -1, or -2 for a suspended pupil or school. They are ordinary
// answers; an exception_ptr is kept for faults such as a failed write.
json Refuse(int32_t code, const std::string& error) {
    return json{{"code", code}, {"error", error}};
}

json Success(json data) {
    return json{{"code", 1}, {"data", std::move(data)}};
}

// A field's text, or the refusal that names it.
std::variant<std::string, json> Text(const Form& form, const std::string& name) {
    const auto found = form.find(name);
    if (found == form.end()) return Refuse(-1, MissingField + name);
    return found->second;
}

// A whole-number field within [low, high]; "12" reads, " 12", "12a", "" and "1e3" do not.
std::variant<int64_t, json> Number(const Form& form, const std::string& name, int64_t low, int64_t high) {
    // from_chars must consume the whole text, which is what turns away "12a". A number too large
    // for int64_t also ends as "not a number", since the parse error is tested before the range. A
    // minus sign is read, so "-5" fails on the range if low is 0.
    const auto found = form.find(name);
    if (found == form.end()) return Refuse(-1, MissingField + name);
    const std::string& text = found->second;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return Refuse(-1, NotANumber + name);
    }
    if (value < low || value > high) return Refuse(-1, OutOfRange + name);
    return value;
}

// Absent and empty differ: without the field the result is an empty optional, but "score=" is
// present and is refused as not a number.
std::variant<std::optional<int64_t>, json> OptionalNumber(const Form& form, const std::string& name, int64_t low,
                                                          int64_t high) {
    if (!form.contains(name)) return std::optional<int64_t>();
    auto value = Number(form, name, low, high);
    if (auto* refusal = std::get_if<json>(&value)) return *refusal;
    return std::optional<int64_t>(std::get<int64_t>(value));
}

// Checks the fields in the order grade, stageNum, level and returns the first refusal, so level=10
// is named only if the other two are right. The ranges make the narrowing casts lossless.
std::variant<SubStage, json> SubStageOf(const Form& form) {
    const auto grade = Number(form, "grade", 3, 6);
    if (const auto* refusal = std::get_if<json>(&grade)) return *refusal;
    const auto stage = Number(form, "stageNum", 1, 6);
    if (const auto* refusal = std::get_if<json>(&stage)) return *refusal;
    const auto level = Number(form, "level", 1, 9);
    if (const auto* refusal = std::get_if<json>(&level)) return *refusal;
    return SubStage{static_cast<int32_t>(std::get<int64_t>(grade)), static_cast<int32_t>(std::get<int64_t>(stage)),
                    static_cast<int32_t>(std::get<int64_t>(level))};
}

// Accepts exactly 32 lowercase hex digits. Uppercase is refused, although HexValue takes it in
// percent escapes. Authenticate calls this first so that a malformed key costs neither a hash nor
// a lookup.
bool IsSessionKeyShape(const std::string& key) {
    if (key.size() != 32) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "+" becomes a space and "%41" becomes "A". An escape that is cut short or
// has a non-hex digit gives nullopt, which makes ParseForm reject the whole body.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: in "%4" i is 0 and the size is 2, so 0 + 2
            // reaches the end and the escape is incomplete.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Splits before decoding, so an encoded "%26" or "%3D" stays part of its value. An empty body
// gives an empty form, not a failure, and the missing fields are then refused by the request that
// needs them.
std::optional<Form> ParseForm(const std::string& body) {
    Form form;
    std::string_view rest = body;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        // Splits at the first equals sign: "a=b=c" gives a the value "b=c", and a bare "a" gets an
        // empty value.
        const size_t equals = pair.find('=');
        const auto name = Decode(pair.substr(0, equals));
        const auto value = Decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        // emplace does not replace an entry, so for a repeated name the first value stays:
        // "a=1&a=2" yields 1.
        form.emplace(*name, *value);
    }
    return form;
}

// _throttle is built from the member _settings, as the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so _settings must be declared
// before _throttle.
GameApi::GameApi(Store& store, const PasswordHasher& hasher, const Clock& clock, GameApiSettings settings)
    : _store(store),
      _hasher(hasher),
      _clock(clock),
      _settings(std::move(settings)),
      _throttle(clock, _settings.Throttle) {}

// Lists the same paths as HandleNow. A new request has to go into both, or it is either not known
// here or answered there as unknown.
bool GameApi::Knows(const std::string& path) {
    return path == "game/login" || path == "game/userInfo" || path == "game/prog/save" || path == "game/over" ||
           path == "game/rank";
}

namespace {

// Whether the request being answered on this thread queued a session mark without waiting for
// it. Its answer then waits for the writes queued so far: once a service has answered, another
// service on the same database sees the session as used.
thread_local bool t_touchQueued = false;

}  // namespace

json GameApi::Handle(const std::string& path, const Form& form, const std::string& clientAddress) {
    // Threads serve many requests, and one that threw may have left the flag set; clearing it
    // keeps an old mark from delaying this answer.
    t_touchQueued = false;
    json answer = HandleNow(path, form, clientAddress);
    if (t_touchQueued) {
        t_touchQueued = false;
        std::promise<void> written;
        // The lambda refers to the local promise, so the wait below must come before this scope
        // ends. The outcome of the write is ignored: the answer is returned even if the mark could
        // not be stored.
        _store.AfterWrites([&written](std::exception_ptr) { written.set_value(); });
        written.get_future().wait();
    }
    return answer;
}

json GameApi::HandleNow(const std::string& path, const Form& form, const std::string& clientAddress) {
    if (path == "game/login") return Login(form, clientAddress);
    if (path == "game/userInfo") return UserInfo(form);
    if (path == "game/prog/save") return SaveProgress(form);
    if (path == "game/over") return GameOver(form);
    if (path == "game/rank") return Rank(form);
    return Refuse(-1, UnknownRequest);
}

void GameApi::HandleAsync(const std::string& path, const Form& form, const std::string& clientAddress, Answer answer) {
    t_touchQueued = false;
    // An answer given on this thread after a queued mark waits for it; one given on the writer's
    // thread comes after its own commit, and so after the mark's.
    Store& store = _store;
    // Wraps the caller's answer so that the check happens on whichever thread gives it. The flag
    // is per thread: a refusal given on the request's thread sees the mark it queued, while a call
    // on the writer's thread reads that thread's own flag.
    Answer ordered = [&store, answer = std::move(answer)](json result, std::exception_ptr fault) {
        if (!t_touchQueued) return answer(std::move(result), fault);
        t_touchQueued = false;
        // The lambda is mutable so that the stored result can be moved out when the answer is
        // finally given.
        store.AfterWrites([answer, result = std::move(result), fault](std::exception_ptr) mutable {
            answer(std::move(result), fault);
        });
    };
    try {
        if (path == "game/prog/save") return SaveProgressAsync(form, std::move(ordered));
        if (path == "game/over") return GameOverAsync(form, std::move(ordered));
        // Sign-in, user information, ranking and unknown paths do their store work on the calling
        // thread; of the requests, just the two above hand their answer to a store callback.
        json result = HandleNow(path, form, clientAddress);
        ordered(std::move(result), nullptr);
    } catch (...) {
        ordered(nullptr, std::current_exception());
    }
}

namespace {

// The sync face of an asynchronous request, for callers with a thread to spare.
json Await(const std::function<void(GameApi::Answer)>& start) {
    std::promise<json> promise;
    std::future<json> done = promise.get_future();
    start([&promise](json answer, std::exception_ptr fault) {
        if (fault) {
            promise.set_exception(fault);
        } else {
            promise.set_value(std::move(answer));
        }
    });
    return done.get();
}

}  // namespace

// The order matters: fields first, then the throttle, then the password, then suspension, and a
// session is created only after all of them pass. The throttle comes ahead of the hasher so that a
// throttled attempt costs no password check.
json GameApi::Login(const Form& form, const std::string& clientAddress) {
    const auto gameNo = Number(form, "gameNo", INT32_MIN, INT32_MAX);
    if (const auto* refusal = std::get_if<json>(&gameNo)) return *refusal;
    if (std::get<int64_t>(gameNo) != _settings.GameNo) return Refuse(-1, OtherGame);
    const auto loginId = Text(form, "loginId");
    if (const auto* refusal = std::get_if<json>(&loginId)) return *refusal;
    const auto password = Text(form, "loginPw");
    if (const auto* refusal = std::get_if<json>(&password)) return *refusal;
    const std::string& id = std::get<std::string>(loginId);
    const std::string& pw = std::get<std::string>(password);

    if (!_throttle.Allowed(id, clientAddress)) {
        Log("login throttled for " + id + " from " + clientAddress);
        return Refuse(-1, Throttled);
    }
    std::optional<Pupil> pupil;
    if (id.size() <= MaxLoginIdBytes) pupil = _store.FindPupilByLogin(id);
    bool good = false;
    if (pupil && pw.size() <= MaxPasswordBytes) {
        good = _hasher.Verify(pupil->PasswordHash, pw);
    } else {
        // An unknown id or an overlong password still goes through the hasher and ends in the same
        // refusal as a wrong password, so the answer does not tell which of them it was. The
        // password is cut to 256 bytes to bound the work.
        _hasher.VerifyNothing(pw.substr(0, MaxPasswordBytes));
    }
    if (!good) {
        _throttle.Failed(id, clientAddress);
        Log("login failed for " + id + " from " + clientAddress);
        return Refuse(-1, WrongCredentials);
    }
    // Reported before the suspension check, because the password was right even if the sign-in is
    // then refused.
    _throttle.Succeeded(id, clientAddress);
    // Suspension is told only to someone who knows the password.
    if (auto refusal = SuspendedRefusal(*pupil, _store.SchoolById(pupil->SchoolId))) {
        Log("login of suspended " + id + " from " + clientAddress);
        return *refusal;
    }
    // Sign-in has the plain password at hand, which a new hash needs; the stored hash alone could
    // not be converted.
    if (_hasher.NeedsRehash(pupil->PasswordHash)) _store.SetPupilPassword(pupil->Id, _hasher.Hash(pw));

    const int64_t now = _clock.Now();
    // Each successful sign-in also clears out sessions idle past the limit, so those nobody comes
    // back to do not pile up.
    _store.DeleteIdleSessions(now - _settings.SessionIdle);
    const std::string key = NewSessionKey();
    // The store receives the hash of the key, and the key itself goes to the client in the answer.
    // Later requests are matched by hashing the uuid they send.
    _store.AddSession(Session{SessionKeyHash(key), pupil->Id, now, now});
    Log("login of " + id + " from " + clientAddress);
    return Success(json{{"uuid", key}});
}

// Checks the pupil before the school, so a suspended pupil of a suspended school is told about the
// account. A missing school counts as suspended.
std::optional<json> GameApi::SuspendedRefusal(const Pupil& pupil, const std::optional<School>& school) {
    if (pupil.Suspended) return Refuse(-2, AccountSuspended);
    if (!school || school->Suspended) return Refuse(-2, SchoolSuspended);
    return std::nullopt;
}

// Turns the uuid of a request into its session, pupil and school, or a refusal. Suspension is
// checked again on every call, so it takes effect on sessions already open and not just at the
// next sign-in.
std::variant<GameApi::SignedIn, json> GameApi::Authenticate(const Form& form) {
    const auto gameNo = Number(form, "gameNo", INT32_MIN, INT32_MAX);
    if (const auto* refusal = std::get_if<json>(&gameNo)) return *refusal;
    if (std::get<int64_t>(gameNo) != _settings.GameNo) return Refuse(-1, OtherGame);
    const auto key = Text(form, "uuid");
    if (const auto* refusal = std::get_if<json>(&key)) return *refusal;
    if (!IsSessionKeyShape(std::get<std::string>(key))) return Refuse(-1, SessionExpired);

    const std::string keyHash = SessionKeyHash(std::get<std::string>(key));
    auto owner = _store.FindSessionOwner(keyHash);
    if (!owner) return Refuse(-1, SessionExpired);
    const int64_t now = _clock.Now();
    const int64_t lastSeen = owner->TheSession.LastSeen;
    // The limit itself counts as expired. The session is deleted here as well, since the clean-up
    // otherwise waits for someone's sign-in.
    if (now - lastSeen >= _settings.SessionIdle) {
        _store.DeleteSession(keyHash);
        return Refuse(-1, SessionExpired);
    }
    if (auto refusal = SuspendedRefusal(owner->ThePupil, owner->TheSchool)) return *refusal;
    // With a last mark at 1000, a request at 1029 writes nothing and one at 1030 queues a new
    // mark. The flag tells Handle or HandleAsync to hold the answer until that write is done.
    if (now - lastSeen >= TouchEvery) {
        _store.TouchSessionLater(keyHash, now);
        t_touchQueued = true;
    }
    return std::move(*owner);
}

// For requests that write on a pupil's behalf: userNo must match the session's owner. Authenticate
// has run by the time they are compared, so a mismatch may still have marked the session as used.
std::variant<GameApi::SignedIn, json> GameApi::AuthenticateOwner(const Form& form) {
    const auto userNo = Number(form, "userNo", 1, INT64_MAX);
    if (const auto* refusal = std::get_if<json>(&userNo)) return *refusal;
    auto signedIn = Authenticate(form);
    if (auto* in = std::get_if<SignedIn>(&signedIn); in && in->ThePupil.Id != std::get<int64_t>(userNo)) {
        return Refuse(-1, NotYourSession);
    }
    return signedIn;
}

json GameApi::UserInfo(const Form& form) {
    const auto signedIn = Authenticate(form);
    if (const auto* refusal = std::get_if<json>(&signedIn)) return *refusal;
    const Pupil& pupil = std::get<SignedIn>(signedIn).ThePupil;
    // Authenticate has already required uuid, so at() finds it. userNo is sent as text, not as a
    // JSON number.
    json answer =
        Success(json{{"userNo", std::to_string(pupil.Id)}, {"uuid", form.at("uuid")}, {"isGuest", pupil.IsGuest}});
    std::optional<BlockedWindow> window = std::get<SignedIn>(signedIn).TheSchool.Window;
    // Read fresh: another service on the same database may have taken the last report.
    const auto resume = _store.ResumeOf(pupil.Id);
    // A teacher may give a class a window of its own; it stands in for the school's.
    if (resume && resume->ClassWindow) window = resume->ClassWindow;
    // Without a window of either kind startTime and endTime are left out of the answer altogether,
    // not sent as null.
    if (window) {
        answer["startTime"] = window->Start;
        answer["endTime"] = window->End;
    }
    // The values that came with the session lookup are the fallback when the store has no resume
    // for the pupil.
    answer["lastGrade"] = resume ? resume->LastGrade : pupil.LastGrade;
    answer["lastStage"] = resume ? resume->LastStage : pupil.LastStage;
    answer["lastLevel"] = resume ? resume->LastLevel : pupil.LastLevel;
    return answer;
}

json GameApi::SaveProgress(const Form& form) {
    return Await([&](Answer answer) { SaveProgressAsync(form, std::move(answer)); });
}

void GameApi::SaveProgressAsync(const Form& form, Answer answer) {
    // Holds answer by reference, so it may be used only until answer is moved into the store's
    // callback below.
    const auto refuse = [&answer](json refusal) { answer(std::move(refusal), nullptr); };
    const auto where = SubStageOf(form);
    if (const auto* refusal = std::get_if<json>(&where)) return refuse(*refusal);
    const auto score = OptionalNumber(form, "score", 0, INT32_MAX);
    if (const auto* refusal = std::get_if<json>(&score)) return refuse(*refusal);
    const auto stars = OptionalNumber(form, "stars", 0, 3);
    if (const auto* refusal = std::get_if<json>(&stars)) return refuse(*refusal);
    const auto signedIn = AuthenticateOwner(form);
    if (const auto* refusal = std::get_if<json>(&signedIn)) return refuse(*refusal);
    const Pupil& pupil = std::get<SignedIn>(signedIn).ThePupil;
    // A guest gets a success with saved false, so the game can carry on, and nothing is recorded.
    if (pupil.IsGuest) return refuse(Success(json{{"saved", false}}));

    // The ranges checked above, at most INT32_MAX for score and 3 for stars, make this cast
    // lossless; a field that was not sent stays empty.
    const auto narrow = [](const std::optional<int64_t>& value) {
        return value ? std::optional<int32_t>(static_cast<int32_t>(*value)) : std::nullopt;
    };
    // Acknowledged only once the commit holding the report has returned.
    _store.RecordClearAsync(pupil.Id, std::get<SubStage>(where), narrow(std::get<std::optional<int64_t>>(score)),
                            narrow(std::get<std::optional<int64_t>>(stars)), _clock.Now(),
                            [answer = std::move(answer)](std::exception_ptr fault) {
                                if (fault) {
                                    answer(nullptr, fault);
                                } else {
                                    answer(Success(json{{"saved", true}}), nullptr);
                                }
                            });
}

json GameApi::GameOver(const Form& form) {
    return Await([&](Answer answer) { GameOverAsync(form, std::move(answer)); });
}

void GameApi::GameOverAsync(const Form& form, Answer answer) {
    const auto signedIn = AuthenticateOwner(form);
    if (const auto* refusal = std::get_if<json>(&signedIn)) return answer(*refusal, nullptr);
    const auto& in = std::get<SignedIn>(signedIn);
    if (in.ThePupil.IsGuest) return answer(Success(json{{"counted", false}}), nullptr);
    const int64_t now = _clock.Now();
    // The store decides whether this report counts, given the local day, the time and the
    // configured interval. A report that does not count is still a success, with counted false.
    _store.RecordActivityAsync(in.TheSession.KeyHash, in.ThePupil.Id, LocalDay(now), now, _settings.ActivityInterval,
                               [answer = std::move(answer)](bool counted, std::exception_ptr fault) {
                                   if (fault) {
                                       answer(nullptr, fault);
                                   } else {
                                       answer(Success(json{{"counted", counted}}), nullptr);
                                   }
                               });
}

json GameApi::Rank(const Form& form) {
    const auto where = SubStageOf(form);
    if (const auto* refusal = std::get_if<json>(&where)) return *refusal;
    const auto signedIn = Authenticate(form);
    if (const auto* refusal = std::get_if<json>(&signedIn)) return *refusal;
    const Pupil& pupil = std::get<SignedIn>(signedIn).ThePupil;

    // A guest keeps these starting values: an empty list and a null "me".
    json ranks = json::array();
    json me = nullptr;
    if (!pupil.IsGuest) {
        // The ranking takes the scores in the order given here, so they must arrive highest first
        // with equal ones side by side.
        const auto scores = _store.ClassScores(pupil.SchoolId, pupil.Grade, pupil.ClassNo, std::get<SubStage>(where));
        int32_t rank = 0;
        for (size_t i = 0; i < scores.size(); ++i) {
            // Equal scores share a rank; the next score ranks by its place (1, 1, 3).
            if (i == 0 || scores[i].Score != scores[i - 1].Score) rank = static_cast<int32_t>(i) + 1;
            json row{{"rank", rank}, {"name", scores[i].Name}, {"score", scores[i].Score}};
            // Looks at every row, including those past RankRows, so a pupil below the visible list
            // still learns their own rank. The copy must come before the row is moved into the
            // list.
            if (scores[i].PupilId == pupil.Id) me = row;
            if (i < _settings.RankRows) ranks.push_back(std::move(row));
        }
    }
    return Success(json{{"ranks", std::move(ranks)}, {"me", std::move(me)}});
}

// Logging is optional: with no log function in the settings the line is dropped.
void GameApi::Log(const std::string& line) const {
    if (_settings.Log) _settings.Log(line);
}

}  // namespace school
