// The teacher's page: routing, sessions and CSRF, the class table, the pupil's page, the actions.
#include "school/teacher/TeacherSite.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "school/auth/SessionKeys.h"
#include "school/teacher/Html.h"

namespace school::teacher {
namespace {

// Serves the teacher's pages, from sign-in to the class table, its CSV, the blocked hours and the
// actions on a pupil. Each request enters through Handle, which finds the session behind the
// cookie, demands a token on a signed-in POST, and narrows the id in the path to the teacher's own
// classes and pupils before a page method runs. Page methods read the store afresh and build HTML
// as text, so plain text has to be escaped where it is joined in. Successful changes mostly end in
// a redirect; a new password is shown directly because only its hash is stored.
constexpr int32_t Grades = 4;  // 3 to 6
constexpr int32_t StagesPerGrade = 6;
// 24 columns, numbered 0 to 23 with the grades in order. ClassRow, StageName and both table
// writers rely on this same numbering.
constexpr int32_t Stages = Grades * StagesPerGrade;
constexpr int32_t SubStages = 9;
constexpr int32_t ChartDays = 28;
// LastSeen is rewritten only once it is at least this old, which spares the store a write on every
// page view. The idle check may therefore work from a value that lags by up to this much.
constexpr int64_t TouchEvery = 30;
constexpr size_t MaxLoginIdBytes = 64;
// Bounds the text handed to the password hasher, whatever length was posted.
constexpr size_t MaxPasswordBytes = 256;

// An unknown login and a wrong password share this one text, so the answer does not tell which
// logins exist.
constexpr const char* WrongCredentials = "아이디 또는 비밀번호가 맞지 않습니다.";
constexpr const char* Throttled = "로그인 시도가 너무 많습니다. 잠시 후 다시 시도해 주세요.";
constexpr const char* BadToken = "요청을 확인할 수 없습니다. 페이지를 새로 고친 뒤 다시 시도해 주세요.";

// Filters the cookie before any hashing or lookup: exactly 32 lowercase hex digits, so capitals
// are refused too.
bool IsKeyShape(const std::string& key) {
    return key.size() == 32 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Applied when an account is created. SignIn checks only the length, since a login outside this
// alphabet finds no account made here.
bool IsLoginId(const std::string& id) {
    if (id.empty() || id.size() > MaxLoginIdBytes) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '@';
    });
}

// Walks the pairs of a Cookie header and returns the first match, or an empty string when there is
// none. The equals sign must follow the name directly: looking for "a" in "ab=1; a=2" skips the
// first pair and gives "2".
std::string CookieValue(const std::string& header, const std::string& name) {
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(at, end - at);
        // Pairs are separated by a semicolon and a space, so the space has to go before the names
        // are compared. A pair of nothing but spaces becomes empty and cannot match.
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        at = end + 1;
    }
    return {};
}

// The whole text must be one positive number. "12" gives 12, while "12a" stops early, "0" and "-5"
// are not positive, and a number too large for 64 bits reports an error; all of these give
// nullopt.
std::optional<int64_t> ParseId(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

// Splits what follows "/teacher/", so "/teacher/class/12/csv" becomes class, 12, csv. The prefix
// is skipped by length without being compared, so the caller must pass a path under it. Empty
// parts are dropped, which makes a trailing slash harmless.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = std::string("/teacher/").size();
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Accepts exactly HH:MM from 00:00 to 23:59; "9:30" and "24:00" fail. The length is tested first,
// so the indexes below stay inside the text. With this fixed width, two equal times are also equal
// as text, which SetWindow relies on.
bool IsTimeOfDay(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return false;
    for (size_t i : {0, 1, 3, 4}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && (text[3] - '0') * 10 + (text[4] - '0') < 60;
}

// Formats in the process's time zone, as in "2026-03-02 14:05". Callers cut the date out by
// position (0 to 9 for the day, 5 and 8 for month and day of the month), so the format must not
// change without them. localtime_r fills the caller's own struct, so concurrent requests do not
// share a buffer.
std::string LocalTime(int64_t unixTime) {
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The last play as a teacher reads it: a time when one is known for the latest day played, else
// the day alone (its session, which held the time, has ended).
std::string LastPlayText(const LastPlay& last) {
    // YYYY-MM-DD sorts as text in date order. With At on 2026-03-01 and Day 2026-03-02 the time
    // belongs to an older play, so only the day is returned; with both on 2026-03-02 the time is.
    if (last.At && (!last.Day || LocalTime(*last.At).substr(0, 10) >= *last.Day)) return LocalTime(*last.At);
    if (last.Day) return *last.Day;
    return {};
}

// The title is passed on as plain text, but the body must already be HTML with its texts escaped.
WebResponse HtmlPage(int status, const std::string& title, const std::string& body) {
    WebResponse response;
    response.Status = status;
    response.Body = Page(title, body);
    return response;
}

// 303 makes the browser fetch the target with GET, so reloading after an action does not send the
// form again.
WebResponse Redirect(const std::string& location) {
    WebResponse response;
    response.Status = 303;
    response.Headers.emplace_back("Location", location);
    response.ContentType = "text/plain; charset=utf-8";
    return response;
}

WebResponse NotFound() {
    return HtmlPage(404, "찾을 수 없음",
                    "<main><h1>찾을 수 없는 페이지입니다</h1><p>주소를 확인하거나 <a href=\"/teacher/\">내 학급</a>"
                    "으로 돌아가 주세요.</p></main>");
}

// HTTP requires a 405 to name the permitted methods in Allow.
WebResponse WrongMethod(const std::string& allow) {
    WebResponse response = HtmlPage(405, "허용되지 않는 요청", "<main><h1>허용되지 않는 요청입니다</h1></main>");
    response.Headers.emplace_back("Allow", allow);
    return response;
}

std::string Hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + Escape(name) + "\" value=\"" + Escape(value) + "\">";
}

// Turns a column index into grade and stage: 0 gives "3-1", 7 gives "4-2" and 23 gives "6-6".
std::string StageName(int32_t index) {
    return std::to_string(3 + index / StagesPerGrade) + "-" + std::to_string(1 + index % StagesPerGrade);
}

// Keeps the first eight characters, so "2026-03-17" becomes "2026-03-" and then "2026-03-01".
std::string MonthStart(const std::string& day) {
    return day.substr(0, 8) + "01";
}

}  // namespace

// Derives the token from the session key with a keyed hash, so nothing extra is stored and each
// session has its own. The page carries only the digest, from which the key in the HttpOnly cookie
// cannot be read back. Header and the forms write it, and Handle computes it again to compare.
std::string CsrfToken(const std::string& sessionKey) {
    // sodium_init returns 1 when the library is already set up, so calling it each time is fine
    // and only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    static constexpr char Purpose[] = "yolkara teacher page csrf";
    unsigned char digest[32];
    // The purpose text is the message, without its closing zero, and the session key is the hash
    // key. Its 32 characters lie within the 16 to 64 bytes that the function accepts as a key.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(Purpose), sizeof Purpose - 1,
                       reinterpret_cast<const unsigned char*>(sessionKey.data()), sessionKey.size());
    // Two hex digits per byte and a closing zero: 32 bytes need 65 characters.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// All arguments are checked before the first write, so a refused call leaves the store untouched.
// The generated password is returned in the clear once; the store receives only its hash.
NewTeacher CreateTeacher(Store& store, const PasswordHasher& hasher, const std::string& loginId,
                         const std::string& name, const std::vector<int64_t>& classIds) {
    if (!IsLoginId(loginId)) {
        throw StoreError("the teacher login id '" + loginId + "' must be 1 to 64 letters, digits or . _ - @");
    }
    if (name.empty()) throw StoreError("a teacher needs a name");
    if (classIds.empty()) throw StoreError("a teacher needs at least one class");
    NewTeacher created;
    created.Password = NewPassword();
    // The 0 only fills the id field; the id used from here on is the one AddTeacher returns.
    created.Id = store.AddTeacher(Teacher{0, loginId, hasher.Hash(created.Password), name});
    for (int64_t classId : classIds) store.AddTeacherClass(created.Id, classId);
    return created;
}

// One pupil's figures, shared by the table and the CSV. Cleared is indexed as (grade - 3) * 6 +
// stage - 1 and Total is the sum of its entries. Week and Month are minutes, and Last is empty
// when no play is known.
struct TeacherSite::ClassRow {
    Pupil ThePupil;
    std::array<int32_t, Stages> Cleared{};
    int32_t Total = 0;
    int32_t Week = 0;
    int32_t Month = 0;
    std::string Last;
};

// The throttle is built from the stored settings, because the parameter has been moved from by
// then. _settings must therefore stay declared before _throttle in the class, as members are
// initialised in declaration order.
TeacherSite::TeacherSite(Store& store, const PasswordHasher& hasher, const Clock& clock, TeacherSiteSettings settings)
    : _store(store),
      _hasher(hasher),
      _clock(clock),
      _settings(std::move(settings)),
      _throttle(clock, _settings.Throttle) {}

// The inner lambda makes every early return pass through the common headers below. The order of
// its checks matters: what needs no session comes first, then the session, then the token on a
// POST, then the pages themselves. A new route placed above the session check would be open to
// anyone.
WebResponse TeacherSite::Handle(const WebRequest& request) {
    WebResponse response = [&]() -> WebResponse {
        const std::string& path = request.Path;
        const bool post = request.Method == "POST";
        // The session cookie is set for /teacher/, and browsers do not send such a cookie to the
        // address without the slash.
        if (path == "/teacher") return Redirect("/teacher/");
        // Answered without a session, because the sign-in page needs its styles too.
        if (path == "/teacher/style.css") {
            if (post) return WrongMethod("GET");
            WebResponse sheet;
            sheet.ContentType = "text/css; charset=utf-8";
            sheet.Body = StyleSheet();
            return sheet;
        }
        // Browsers state in Sec-Fetch-Site where a request comes from. The check stands before
        // sign-in because that form has no session from which a token could be derived. A request
        // without the header goes on to the later checks.
        if (post && request.FetchSite == "cross-site") {
            Log("refused a POST to " + path + " sent from another site");
            return HtmlPage(
                403, "요청 거부",
                "<main><h1>요청을 처리하지 않았습니다</h1><p class=\"error\">" + std::string(BadToken) + "</p></main>");
        }
        if (path == "/teacher/login") return post ? SignIn(request) : Redirect("/teacher/");

        const auto in = CurrentSession(request);
        if (!in) {
            // The form appears only at the start address. Any other address leads there, and the
            // page first asked for is not remembered.
            if (path == "/teacher/" && !post) return SignInPage("");
            return Redirect("/teacher/");
        }
        if (post) {
            const auto token = request.Body.find("csrf");
            const std::string expected = CsrfToken(in->Key);
            // The lengths must agree before the comparison, since sodium_memcmp reads the same
            // number of bytes from both sides. It takes the same time wherever the first
            // difference lies, which an ordinary comparison does not promise.
            if (token == request.Body.end() || token->second.size() != expected.size() ||
                sodium_memcmp(token->second.data(), expected.data(), expected.size()) != 0) {
                Log("teacher " + in->TheTeacher.LoginId + ": refused a POST to " + path + " without its token");
                return HtmlPage(403, "요청 거부",
                                "<main><h1>요청을 처리하지 않았습니다</h1><p class=\"error\">" + std::string(BadToken) +
                                    "</p><p><a href=\"/teacher/\">내 학급</a></p></main>");
            }
        }
        if (path == "/teacher/") return post ? WrongMethod("GET") : ClassList(*in);
        if (path == "/teacher/logout") return post ? SignOut(*in) : WrongMethod("POST");

        const auto parts = Segments(path);
        if (parts.size() >= 2 && parts[0] == "class") {
            // Ownership is settled here for every class route below. Another teacher's class and a
            // class that does not exist both give the same 404.
            const auto schoolClass = OwnClass(*in, parts[1]);
            if (!schoolClass) return NotFound();
            if (parts.size() == 2) return post ? WrongMethod("GET") : ClassPage(*in, *schoolClass, request);
            if (parts.size() == 3 && parts[2] == "csv") return post ? WrongMethod("GET") : ClassCsv(*schoolClass);
            if (parts.size() == 3 && parts[2] == "window") {
                return post ? SetWindow(*in, *schoolClass, request) : WrongMethod("POST");
            }
        } else if (parts.size() >= 2 && parts[0] == "pupil") {
            // The same rule for pupils. The names bound below refer into found, which lives until
            // the end of this branch.
            const auto found = OwnPupil(*in, parts[1]);
            if (!found) return NotFound();
            const auto& [pupil, schoolClass] = *found;
            if (parts.size() == 2) return post ? WrongMethod("GET") : PupilPage(*in, pupil, schoolClass);
            if (parts.size() == 3 && parts[2] == "password") {
                return post ? ResetPassword(*in, pupil, schoolClass) : WrongMethod("POST");
            }
            if (parts.size() == 3 && (parts[2] == "suspend" || parts[2] == "restore")) {
                // The method is checked before the store is touched, so following a link cannot
                // change a pupil's state.
                if (!post) return WrongMethod("POST");
                const bool suspend = parts[2] == "suspend";
                _store.SetPupilSuspended(pupil.Id, suspend);
                Log("teacher " + in->TheTeacher.LoginId + (suspend ? " suspended " : " restored ") + pupil.LoginId);
                return Redirect("/teacher/pupil/" + std::to_string(pupil.Id));
            }
        }
        // Also reached by a known class or pupil with an unknown or surplus last part, such as
        // /teacher/class/12/x.
        return NotFound();
    }();
    // Pages hold pupils' names and, once, a new password: never cached, never framed, and no
    // script or style from anywhere but here.
    response.Headers.emplace_back("Cache-Control", "no-store");
    response.Headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.Headers.emplace_back("Referrer-Policy", "no-referrer");
    response.Headers.emplace_back("X-Frame-Options", "DENY");
    // Everything not listed is refused, scripts included. Styles may come only from this site's
    // own files, so a style attribute written into a page has no effect; looks have to be
    // expressed through classes.
    response.Headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self';"
                                  " frame-ancestors 'none'; base-uri 'none'");
    return response;
}

// The cookie carries the key itself while the store is searched by its hash. A malformed key, an
// unknown or idle session and a teacher who no longer exists all give nullopt, which Handle treats
// as signed out.
std::optional<TeacherSite::SignedIn> TeacherSite::CurrentSession(const WebRequest& request) {
    const std::string key = CookieValue(request.Cookie, SessionCookie);
    if (!IsKeyShape(key)) return std::nullopt;
    const std::string keyHash = SessionKeyHash(key);
    const auto session = _store.FindTeacherSession(keyHash);
    if (!session) return std::nullopt;
    const int64_t now = _clock.Now();
    // A session idle for exactly the limit has already ended. It is deleted on the spot, before it
    // could be touched back to life.
    if (now - session->LastSeen >= _settings.SessionIdle) {
        _store.DeleteTeacherSession(keyHash);
        return std::nullopt;
    }
    auto teacher = _store.TeacherById(session->TeacherId);
    if (!teacher) return std::nullopt;
    if (now - session->LastSeen >= TouchEvery) _store.TouchTeacherSession(keyHash, now);
    return SignedIn{std::move(*teacher), key, keyHash};
}

// Searches the teacher's own classes instead of loading a class by its id, so an id from the
// address can never yield a class the teacher does not hold.
std::optional<SchoolClass> TeacherSite::OwnClass(const SignedIn& in, const std::string& id) {
    const auto classId = ParseId(id);
    if (!classId) return std::nullopt;
    for (SchoolClass& schoolClass : _store.TeacherClasses(in.TheTeacher.Id)) {
        if (schoolClass.Id == *classId) return std::move(schoolClass);
    }
    return std::nullopt;
}

// A pupil is matched to a class by school, grade and class number together. Whoever moves to
// another class thus leaves the old teacher's reach with the next request. Guests are treated as
// not found.
std::optional<std::pair<Pupil, SchoolClass>> TeacherSite::OwnPupil(const SignedIn& in, const std::string& id) {
    const auto pupilId = ParseId(id);
    if (!pupilId) return std::nullopt;
    auto pupil = _store.PupilById(*pupilId);
    if (!pupil || pupil->IsGuest) return std::nullopt;
    for (SchoolClass& schoolClass : _store.TeacherClasses(in.TheTeacher.Id)) {
        if (schoolClass.SchoolId == pupil->SchoolId && schoolClass.Grade == pupil->Grade &&
            schoolClass.ClassNo == pupil->ClassNo) {
            return std::pair{std::move(*pupil), std::move(schoolClass)};
        }
    }
    return std::nullopt;
}

// Takes the error as plain text and escapes it here. The first visit passes an empty error; SignIn
// reuses the page with 401 and 429.
WebResponse TeacherSite::SignInPage(const std::string& error, int status) {
    std::string body = "<main class=\"signin\"><h1>선생님 로그인</h1>";
    if (!error.empty()) body += "<p class=\"error\" role=\"alert\">" + Escape(error) + "</p>";
    body +=
        "<form method=\"post\" action=\"/teacher/login\">"
        "<label for=\"login\">아이디</label>"
        "<input id=\"login\" name=\"login\" autocomplete=\"username\" required autofocus>"
        "<label for=\"password\">비밀번호</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required>"
        "<button class=\"primary\" type=\"submit\">로그인</button></form></main>";
    return HtmlPage(status, "선생님 로그인", body);
}

// The throttle is asked before any lookup or hashing, so a blocked caller costs little. A failure
// is then recorded under both login and address. Only a verified password leads on to the session,
// of which the browser gets the key and the store the hash.
WebResponse TeacherSite::SignIn(const WebRequest& request) {
    const auto field = [&](const char* name) {
        const auto found = request.Body.find(name);
        return found == request.Body.end() ? std::string() : found->second;
    };
    const std::string login = field("login");
    const std::string password = field("password");
    const std::string& address = request.ClientAddress;
    if (!_throttle.Allowed(login, address)) {
        Log("teacher login throttled for " + login + " from " + address);
        return SignInPage(Throttled, 429);
    }
    std::optional<Teacher> teacher;
    // An empty or overlong login is not looked up but still takes the ordinary failure path below.
    if (!login.empty() && login.size() <= MaxLoginIdBytes) teacher = _store.FindTeacherByLogin(login);
    bool good = false;
    if (teacher && password.size() <= MaxPasswordBytes) {
        good = _hasher.Verify(teacher->PasswordHash, password);
    } else {
        // Also taken by a known teacher whose posted password is over 256 bytes. good stays false,
        // so the answer is the same as for an unknown login.
        _hasher.VerifyNothing(password.substr(0, MaxPasswordBytes));
    }
    if (!good) {
        _throttle.Failed(login, address);
        Log("teacher login failed for " + login + " from " + address);
        return SignInPage(WrongCredentials, 401);
    }
    _throttle.Succeeded(login, address);
    // The password in the clear is at hand only during a sign-in, so this is the moment to renew a
    // hash made with older settings. good implies that teacher is set.
    if (_hasher.NeedsRehash(teacher->PasswordHash)) _store.SetTeacherPassword(teacher->Id, _hasher.Hash(password));
    const int64_t now = _clock.Now();
    // Clears out sessions that were simply abandoned. CurrentSession removes an idle one only when
    // its cookie is presented again.
    _store.DeleteIdleTeacherSessions(now - _settings.SessionIdle);
    const std::string key = NewSessionKey();
    _store.AddTeacherSession(TeacherSession{SessionKeyHash(key), teacher->Id, now, now});
    Log("teacher login of " + login + " from " + address);
    WebResponse response = Redirect("/teacher/");
    // With no Max-Age the browser drops the cookie when its own session ends. HttpOnly hides it
    // from scripts, and Strict keeps it off requests that start on another site.
    response.Headers.emplace_back("Set-Cookie", std::string(SessionCookie) + "=" + key +
                                                    "; Path=/teacher/; HttpOnly; SameSite=Strict" +
                                                    (_settings.SecureCookie ? "; Secure" : ""));
    return response;
}

WebResponse TeacherSite::SignOut(const SignedIn& in) {
    // Deleting the stored session is what ends it; a copy of the cookie kept elsewhere then finds
    // nothing.
    _store.DeleteTeacherSession(in.KeyHash);
    Log("teacher logout of " + in.TheTeacher.LoginId);
    WebResponse response = Redirect("/teacher/");
    // Name and Path must match those set at sign-in, or the browser would keep the old cookie.
    // Max-Age=0 removes it.
    response.Headers.emplace_back("Set-Cookie", std::string(SessionCookie) +
                                                    "=; Path=/teacher/; Max-Age=0; HttpOnly; SameSite=Strict" +
                                                    (_settings.SecureCookie ? "; Secure" : ""));
    return response;
}

// Signing out is a form with the token and not a link, because Handle accepts only a POST for it.
std::string TeacherSite::Header(const SignedIn& in) const {
    return "<header class=\"bar\"><a href=\"/teacher/\">내 학급</a><strong>" + Escape(in.TheTeacher.Name) +
           " 선생님</strong><form method=\"post\" action=\"/teacher/logout\">" + Hidden("csrf", CsrfToken(in.Key)) +
           "<button type=\"submit\" id=\"logout\">로그아웃</button></form></header>";
}

// Returns plain text, so callers escape it before joining it to HTML. If the school is not found,
// the title is just grade and class, such as "4학년 2반".
std::string TeacherSite::ClassTitle(const SchoolClass& schoolClass) {
    const auto school = _store.SchoolById(schoolClass.SchoolId);
    return (school ? school->Name + " " : std::string()) + std::to_string(schoolClass.Grade) + "학년 " +
           std::to_string(schoolClass.ClassNo) + "반";
}

WebResponse TeacherSite::ClassList(const SignedIn& in) {
    std::string body = Header(in) + "<main><h1>내 학급</h1><ul class=\"classes\">";
    const auto classes = _store.TeacherClasses(in.TheTeacher.Id);
    for (const SchoolClass& schoolClass : classes) {
        const size_t pupils = _store.Pupils(schoolClass.SchoolId, schoolClass.Grade, schoolClass.ClassNo).size();
        body += "<li><a href=\"/teacher/class/" + std::to_string(schoolClass.Id) + "\">" +
                Escape(ClassTitle(schoolClass)) + "</a> (학생 " + std::to_string(pupils) + "명)</li>";
    }
    if (classes.empty()) body += "<li>맡은 학급이 없습니다.</li>";
    body += "</ul></main>";
    return HtmlPage(200, "내 학급", body);
}

// Gathers the figures in the store's order and leaves sorting to the callers. The clock is read
// once, so all rows share the same today and the same week even if midnight passes meanwhile.
// Suspended pupils stay in the list, guests do not.
std::vector<TeacherSite::ClassRow> TeacherSite::ClassRows(const SchoolClass& schoolClass) {
    const int64_t now = _clock.Now();
    const std::string today = LocalDay(now);
    const std::string monday = LocalWeekStart(now);
    std::vector<ClassRow> rows;
    for (Pupil& pupil : _store.Pupils(schoolClass.SchoolId, schoolClass.Grade, schoolClass.ClassNo)) {
        if (pupil.IsGuest) continue;
        ClassRow row;
        for (const Clear& clear : _store.Clears(pupil.Id)) {
            const SubStage& where = clear.Where;
            // Keeps the index below within the 24 columns. Clears outside grades 3 to 6 or stages
            // 1 to 6 are left out of Total as well, so the row still adds up.
            if (where.Grade < 3 || where.Grade > 6 || where.Stage < 1 || where.Stage > StagesPerGrade) continue;
            // Grade 5, stage 2 gives (5 - 3) * 6 + 2 - 1 = 13, and StageName(13) gives "5-2"
            // again.
            ++row.Cleared[static_cast<size_t>((where.Grade - 3) * StagesPerGrade + where.Stage - 1)];
            ++row.Total;
        }
        row.Week = _store.Minutes(pupil.Id, monday, today);
        // Week and month are separate sums: a week that spans the start of a month can show more
        // minutes than the month.
        row.Month = _store.Minutes(pupil.Id, MonthStart(today), today);
        row.Last = LastPlayText(_store.LastPlayed(pupil.Id));
        // The pupil is moved last, since the lines above still read its id.
        row.ThePupil = std::move(pupil);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Also serves as the error page of SetWindow: a non-empty error is shown above the table and turns
// the status into 400. The window form then shows the stored times again, not the refused ones.
WebResponse TeacherSite::ClassPage(const SignedIn& in, const SchoolClass& schoolClass, const WebRequest& request,
                                   const std::string& error) {
    auto rows = ClassRows(schoolClass);
    const auto sortField = request.Query.find("sort");
    // The value is only compared with known keys and never written into the page. Anything unknown
    // sorts by number.
    const std::string sort = sortField == request.Query.end() ? "number" : sortField->second;
    // The id settles ties, so two pupils with the same number always appear in the same order. The
    // other sorts fall back on this one.
    const auto byNumber = [](const ClassRow& a, const ClassRow& b) {
        return std::tie(a.ThePupil.Number, a.ThePupil.Id) < std::tie(b.ThePupil.Number, b.ThePupil.Id);
    };
    if (sort == "name") {
        std::stable_sort(rows.begin(), rows.end(), [&](const ClassRow& a, const ClassRow& b) {
            // Names are compared byte by byte. For UTF-8 this is code point order, in which
            // precomposed Hangul syllables already stand in dictionary order.
            return a.ThePupil.Name != b.ThePupil.Name ? a.ThePupil.Name < b.ThePupil.Name : byNumber(a, b);
        });
    } else if (sort == "minutes") {
        std::stable_sort(rows.begin(), rows.end(), [&](const ClassRow& a, const ClassRow& b) {
            // b stands before a to put the largest first. The month decides only when the weeks
            // are equal: 30 and 50 minutes come before 30 and 40.
            return std::tie(b.Week, b.Month) != std::tie(a.Week, a.Month)
                       ? std::tie(b.Week, b.Month) < std::tie(a.Week, a.Month)
                       : byNumber(a, b);
        });
    } else if (sort == "progress") {
        std::stable_sort(rows.begin(), rows.end(), [&](const ClassRow& a, const ClassRow& b) {
            return a.Total != b.Total ? a.Total > b.Total : byNumber(a, b);
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), byNumber);
    }

    const std::string base = "/teacher/class/" + std::to_string(schoolClass.Id);
    const auto sortLink = [&](const std::string& key, const std::string& label) {
        // The second half marks the number column when the sort key is unknown, matching the
        // fallback above.
        const bool current =
            sort == key || (key == "number" && sort != "name" && sort != "minutes" && sort != "progress");
        // Number and name run upwards; progress and minutes put the most first.
        const char* arrow = key == "number" || key == "name" ? " ▲" : " ▼";
        return "<a href=\"" + base + "?sort=" + key + "\"" + (current ? " aria-current=\"true\"" : "") + ">" + label +
               (current ? arrow : "") + "</a>";
    };

    const std::string title = ClassTitle(schoolClass);
    std::string body = Header(in) + "<main><h1>" + Escape(title) + "</h1>";
    if (!error.empty()) body += "<p class=\"error\" role=\"alert\">" + Escape(error) + "</p>";

    body += "<div class=\"scroll\"><table id=\"progress\"><caption class=\"visually-hidden\">" + Escape(title) +
            " 학생별 진행 (단계마다 9개 중 통과한 세부 단계 수)</caption><thead><tr>";
    body += "<th rowspan=\"2\" scope=\"col\">" + sortLink("number", "번호") + "</th>";
    body += "<th rowspan=\"2\" scope=\"col\" class=\"name\">" + sortLink("name", "이름") + "</th>";
    // The heading has two rows. Single columns span both, while each grade spans its six stages,
    // whose own headings follow in the second row. The teacher's own grade is marked in both.
    for (int32_t grade = 3; grade <= 6; ++grade) {
        body += "<th colspan=\"6\" scope=\"colgroup\"" +
                std::string(grade == schoolClass.Grade ? " class=\"own\"" : "") + ">" + std::to_string(grade) +
                "학년</th>";
    }
    body += "<th rowspan=\"2\" scope=\"col\">" + sortLink("progress", "진행") + "</th>";
    body += "<th rowspan=\"2\" scope=\"col\">" + sortLink("minutes", "이번 주") + "</th>";
    body += "<th rowspan=\"2\" scope=\"col\">이번 달</th><th rowspan=\"2\" scope=\"col\">마지막 플레이</th></tr><tr>";
    for (int32_t i = 0; i < Stages; ++i) {
        const bool own = 3 + i / StagesPerGrade == schoolClass.Grade;
        body += "<th scope=\"col\" title=\"" + std::to_string(3 + i / StagesPerGrade) + "학년 " +
                std::to_string(1 + i % StagesPerGrade) + "단계\"" + (own ? " class=\"own\"" : "") + ">" +
                std::to_string(1 + i % StagesPerGrade) + "</th>";
    }
    body += "</tr></thead><tbody>";
    for (const ClassRow& row : rows) {
        const Pupil& pupil = row.ThePupil;
        body += "<tr data-pupil=\"" + std::to_string(pupil.Id) + "\" data-login=\"" + Escape(pupil.LoginId) + "\"" +
                (pupil.Suspended ? " class=\"suspended\"" : "") + "><td>" + std::to_string(pupil.Number) +
                "</td><td class=\"name\"><a href=\"/teacher/pupil/" + std::to_string(pupil.Id) + "\">" +
                Escape(pupil.Name) + "</a></td>";
        for (int32_t i = 0; i < Stages; ++i) {
            const int32_t cleared = row.Cleared[static_cast<size_t>(i)];
            // The count is also put into the class name, c4 for four cleared, because the policy
            // set in Handle blocks a width given in a style attribute. The label spells the cell
            // out for a screen reader.
            body += "<td class=\"stage c" + std::to_string(cleared) + "\" data-stage=\"" + StageName(i) +
                    "\" aria-label=\"" + std::to_string(3 + i / StagesPerGrade) + "학년 " +
                    std::to_string(1 + i % StagesPerGrade) + "단계: 9개 중 " + std::to_string(cleared) +
                    "개 통과\"><span class=\"count\">" + std::to_string(cleared) +
                    "</span><span class=\"track\"><span class=\"fill\"></span></span></td>";
        }
        body += "<td data-total=\"" + std::to_string(row.Total) + "\">" + std::to_string(row.Total) + "</td>";
        body += "<td data-week=\"" + std::to_string(row.Week) + "\">" + std::to_string(row.Week) + "분</td>";
        body += "<td data-month=\"" + std::to_string(row.Month) + "\">" + std::to_string(row.Month) + "분</td>";
        body += "<td class=\"last\">" + (row.Last.empty() ? std::string("기록 없음") : Escape(row.Last)) + "</td></tr>";
    }
    // 30 is the full width of the table: number and name, 24 stages, and four columns for
    // progress, week, month and last play.
    if (rows.empty()) body += "<tr><td colspan=\"30\">이 학급에는 아직 학생이 없습니다.</td></tr>";
    body += "</tbody></table></div>";
    body += "<p>칸의 숫자는 그 단계의 세부 단계 9개 가운데 통과한 수입니다. 진행은 통과한 세부 단계의 합계입니다.</p>";

    body +=
        "<div class=\"actions\"><a class=\"button\" id=\"csv\" href=\"" + base + "/csv\">표를 CSV로 내려받기</a></div>";

    const auto own = _store.ClassWindow(schoolClass.Id);
    const auto school = _store.SchoolById(schoolClass.SchoolId);
    body += "<h2>게임 금지 시간</h2><p id=\"window\">";
    // A class's own window takes precedence over the school's, which is shown only when the class
    // has none.
    if (own) {
        body += "이 학급은 " + Escape(own->Start) + "부터 " + Escape(own->End) + "까지 게임을 할 수 없습니다.";
    } else if (school && school->Window) {
        body += "학교 설정에 따라 " + Escape(school->Window->Start) + "부터 " + Escape(school->Window->End) +
                "까지 게임을 할 수 없습니다.";
    } else {
        body += "게임 금지 시간이 없습니다.";
    }
    // The time fields are filled from the class's own window alone. They stay blank while the
    // school's applies, so it is not mistaken for a class setting. The button pressed sends the
    // action that SetWindow reads.
    body += "</p><form class=\"actions\" method=\"post\" action=\"" + base + "/window\">" +
            Hidden("csrf", CsrfToken(in.Key)) +
            "<span><label for=\"start\">시작</label><input id=\"start\" name=\"start\" type=\"time\" value=\"" +
            Escape(own ? own->Start : "") +
            "\"></span><span><label for=\"end\">끝</label>"
            "<input id=\"end\" name=\"end\" type=\"time\" value=\"" +
            Escape(own ? own->End : "") +
            "\"></span><button class=\"primary\" type=\"submit\" name=\"action\" value=\"save\">저장</button>"
            "<button type=\"submit\" name=\"action\" value=\"clear\">학급 설정 지우기</button></form>";
    body += "</main>";
    return HtmlPage(error.empty() ? 200 : 400, title, body);
}

// Uses the same rows as the page but always in number order, whatever sort the teacher had chosen
// on screen.
WebResponse TeacherSite::ClassCsv(const SchoolClass& schoolClass) {
    auto rows = ClassRows(schoolClass);
    std::sort(rows.begin(), rows.end(), [](const ClassRow& a, const ClassRow& b) {
        return std::tie(a.ThePupil.Number, a.ThePupil.Id) < std::tie(b.ThePupil.Number, b.ThePupil.Id);
    });
    // A byte-order mark, so that a spreadsheet program reads the names as UTF-8; CRLF as the
    // format asks.
    // Cells are appended one by one: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + string.
    std::string csv = "\xEF\xBB\xBF번호,이름,아이디";
    // Each cell brings its own leading comma, so a line's first value is written without this
    // helper. It does not quote anything: free text has to go through CsvCell first.
    const auto cell = [&csv](const std::string& text) {
        csv += ',';
        csv += text;
    };
    for (int32_t i = 0; i < Stages; ++i) cell(StageName(i));
    csv += ",진행,이번 주(분),이번 달(분),마지막 플레이,상태\r\n";
    for (const ClassRow& row : rows) {
        csv += std::to_string(row.ThePupil.Number);
        cell(CsvCell(row.ThePupil.Name));
        cell(CsvCell(row.ThePupil.LoginId));
        // Runs in index order, the same as the StageName headings above, so the columns line up.
        for (int32_t cleared : row.Cleared) cell(std::to_string(cleared));
        cell(std::to_string(row.Total));
        cell(std::to_string(row.Week));
        cell(std::to_string(row.Month));
        cell(CsvCell(row.Last));
        cell(row.ThePupil.Suspended ? "사용 중지" : "사용 중");
        csv += "\r\n";
    }
    WebResponse response;
    response.ContentType = "text/csv; charset=utf-8";
    response.Body = std::move(csv);
    // The file name is built from numbers only and so needs no escaping inside the quotes.
    response.Headers.emplace_back("Content-Disposition", "attachment; filename=\"class-" +
                                                             std::to_string(schoolClass.Grade) + "-" +
                                                             std::to_string(schoolClass.ClassNo) + ".csv\"");
    return response;
}

// Saves or clears the class's own blocked hours. Each refusal returns the class page with its
// message before the store is touched, and only a valid choice reaches the write.
WebResponse TeacherSite::SetWindow(const SignedIn& in, const SchoolClass& schoolClass, const WebRequest& request) {
    const auto field = [&](const char* name) {
        const auto found = request.Body.find(name);
        return found == request.Body.end() ? std::string() : found->second;
    };
    const std::string action = field("action");
    std::optional<BlockedWindow> window;
    if (action == "save") {
        const BlockedWindow wanted{field("start"), field("end")};
        if (!IsTimeOfDay(wanted.Start) || !IsTimeOfDay(wanted.End)) {
            return ClassPage(in, schoolClass, request, "시작과 끝 시간을 22:00처럼 시:분으로 적어 주세요.");
        }
        // Only equal times are refused. A start later than the end, such as 22:00 to 07:00, is
        // accepted and stored as given.
        if (wanted.Start == wanted.End) {
            return ClassPage(in, schoolClass, request, "시작과 끝 시간이 같을 수 없습니다.");
        }
        window = wanted;
    } else if (action != "clear") {
        return ClassPage(in, schoolClass, request, "저장 또는 지우기를 골라 주세요.");
    }
    // After "clear" the window is still empty, which removes the class's own setting and lets the
    // school's apply again.
    _store.SetClassWindow(schoolClass.Id, window);
    Log("teacher " + in.TheTeacher.LoginId + " set the window of class " + std::to_string(schoolClass.Id) + " to " +
        (window ? window->Start + "-" + window->End : "the school's"));
    return Redirect("/teacher/class/" + std::to_string(schoolClass.Id));
}

// The notice is inserted as ready HTML, unlike the error of ClassPage, so whoever passes one must
// have escaped the texts in it.
WebResponse TeacherSite::PupilPage(const SignedIn& in, const Pupil& pupil, const SchoolClass& schoolClass,
                                   const std::string& notice) {
    const int64_t now = _clock.Now();
    const std::string today = LocalDay(now);
    // Today counts as one of the 28 days, hence 27 back: on 2026-03-28 the chart starts at
    // 2026-03-01.
    const std::string from = LocalDayOffset(now, -(ChartDays - 1));
    const std::string id = std::to_string(pupil.Id);
    // Kept as plain text because it is used twice: escaped for the heading, and unescaped for
    // HtmlPage, whose title is plain.
    const std::string title = std::to_string(pupil.Number) + "번 " + pupil.Name;
    const std::string last = LastPlayText(_store.LastPlayed(pupil.Id));

    std::string body = Header(in) + "<main><p><a href=\"/teacher/class/" + std::to_string(schoolClass.Id) + "\">← " +
                       Escape(ClassTitle(schoolClass)) + "</a></p><h1>" + Escape(title) + "</h1>";
    if (!notice.empty()) body += notice;
    body += "<dl class=\"facts\"><dt>아이디</dt><dd id=\"login-id\">" + Escape(pupil.LoginId) + "</dd>";
    body += "<dt>상태</dt><dd id=\"status\">" + std::string(pupil.Suspended ? "사용 중지" : "사용 중") + "</dd>";
    body += "<dt>마지막 플레이</dt><dd>" + (last.empty() ? std::string("기록 없음") : Escape(last)) + "</dd>";
    body += "<dt>이번 주</dt><dd>" + std::to_string(_store.Minutes(pupil.Id, LocalWeekStart(now), today)) + "분</dd>";
    body +=
        "<dt>이번 달</dt><dd>" + std::to_string(_store.Minutes(pupil.Id, MonthStart(today), today)) + "분</dd></dl>";

    // The token depends on the session alone, so one hidden field serves both forms.
    const std::string csrf = Hidden("csrf", CsrfToken(in.Key));
    body += "<div class=\"actions\"><form method=\"post\" action=\"/teacher/pupil/" + id + "/password\">" + csrf +
            "<button type=\"submit\" id=\"reset-password\">비밀번호 새로 만들기</button></form>";
    if (pupil.Suspended) {
        body += "<form method=\"post\" action=\"/teacher/pupil/" + id + "/restore\">" + csrf +
                "<button class=\"primary\" type=\"submit\" id=\"restore\">사용 중지 풀기</button></form>";
    } else {
        body += "<form method=\"post\" action=\"/teacher/pupil/" + id + "/suspend\">" + csrf +
                "<button class=\"danger\" type=\"submit\" id=\"suspend\">사용 중지</button></form>";
    }
    body += "</div>";

    body += "<div class=\"columns\"><section><h2>날짜별 플레이 시간 (최근 " + std::to_string(ChartDays) + "일)</h2>";
    body += MinutesChart(_store.DailyMinutes(pupil.Id, from, today), from, ChartDays);

    body += "</section><section><h2>통과한 세부 단계</h2>";
    const auto clears = _store.Clears(pupil.Id);
    if (clears.empty()) {
        body += "<p>아직 통과한 단계가 없습니다.</p>";
    } else {
        body += "<div class=\"scroll\"><table id=\"clears\"><thead><tr><th scope=\"col\">단계</th>";
        for (int32_t level = 1; level <= SubStages; ++level) {
            body += "<th scope=\"col\">" + std::to_string(level) + "</th>";
        }
        body += "</tr></thead><tbody>";
        // Each pass turns a run of neighbouring clears of one stage into one row, so the clears of
        // a stage must stand together in the list. The inner loop advances i; its first element
        // always matches itself, so the outer loop cannot stall.
        for (size_t i = 0; i < clears.size();) {
            const SubStage& first = clears[i].Where;
            // Points into clears, which stays unchanged while the table is built. An empty slot
            // means the level has not been passed.
            std::array<const Clear*, SubStages> levels{};
            for (; i < clears.size() && clears[i].Where.Grade == first.Grade && clears[i].Where.Stage == first.Stage;
                 ++i) {
                const int32_t level = clears[i].Where.Level;
                // A level outside 1 to 9 gets no cell, but the loop still steps past it.
                if (level >= 1 && level <= SubStages) levels[static_cast<size_t>(level - 1)] = &clears[i];
            }
            body += "<tr data-stage=\"" + std::to_string(first.Grade) + "-" + std::to_string(first.Stage) +
                    "\"><th scope=\"row\">" + std::to_string(first.Grade) + "학년 " + std::to_string(first.Stage) +
                    "단계</th>";
            for (int32_t level = 1; level <= SubStages; ++level) {
                const Clear* clear = levels[static_cast<size_t>(level - 1)];
                if (!clear) {
                    body += "<td class=\"sub\" aria-label=\"" + std::to_string(level) + "단계: 아직\">·</td>";
                    continue;
                }
                std::string starText;
                // No star rating counts as 0 and leaves the star line out of the cell. A missing
                // score shows the word for passed instead.
                for (int32_t s = 0; s < clear->BestStars.value_or(0); ++s) starText += "★";
                // From "2026-03-02 14:05" the cell takes positions 5 and 8 and shows "03/02"; the
                // full text goes into the title.
                const std::string first = LocalTime(clear->FirstAt);
                // The date is written in the cell: a tablet shows no tooltip.
                body += "<td class=\"sub done\" data-level=\"" + std::to_string(level) + "\" title=\"처음 통과 " +
                        first + "\">" +
                        (clear->BestScore ? std::to_string(*clear->BestScore) + "점" : std::string("통과")) +
                        (starText.empty() ? "" : "<br>" + starText) + "<br><small>" + first.substr(5, 2) + "/" +
                        first.substr(8, 2) + "</small></td>";
            }
            body += "</tr>";
        }
        body += "</tbody></table></div><p>칸에는 최고 점수와 별, 처음 통과한 날짜가 적혀 있습니다.</p>";
    }
    body += "</section></div></main>";
    return HtmlPage(200, title, body);
}

// Answers with the page itself instead of a redirect, since the clear password exists only during
// this request. Sending the form again therefore creates yet another password.
WebResponse TeacherSite::ResetPassword(const SignedIn& in, const Pupil& pupil, const SchoolClass& schoolClass) {
    const std::string password = NewPassword();
    _store.SetPupilPassword(pupil.Id, _hasher.Hash(password));
    // Sessions are ended after the new hash is stored. In the other order, a sign-in with the old
    // password could slip in between and survive.
    _store.DeletePupilSessions(pupil.Id);
    Log("teacher " + in.TheTeacher.LoginId + " gave " + pupil.LoginId + " a new password");
    // Name and password are escaped here because PupilPage inserts the notice unchanged.
    const std::string notice =
        "<div class=\"notice\" role=\"status\"><p>" + Escape(pupil.Name) +
        " 학생의 새 비밀번호입니다. 이 화면을 벗어나면 다시 볼 수 없으니 학생에게 바로 알려 주세요.</p>"
        "<p class=\"secret\" id=\"new-password\">" +
        Escape(password) + "</p><p>학생은 다른 기기에서도 모두 로그아웃되었습니다.</p></div>";
    return PupilPage(in, pupil, schoolClass, notice);
}

void TeacherSite::Log(const std::string& line) const {
    // The log callback is optional; without one the line is dropped.
    if (_settings.Log) _settings.Log(line);
}

}  // namespace school::teacher
