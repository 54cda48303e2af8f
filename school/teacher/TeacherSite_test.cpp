// The teacher's page over a real service on 127.0.0.1, with a real store: sign-in and its cookie,
// who sees what, CSRF, the class table against the reports, escaping, the CSV and the actions.
#include "school/teacher/TeacherSite.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "school/api/HttpService.h"
#include "school/store/TestDatabases.h"
#include "school/teacher/TeacherRoutes.h"

namespace school::teacher {
namespace {

// The text after the first `marker` in `text` up to the next `end`; "" when there is none.
std::string After(const std::string& text, const std::string& marker, char end = '"', size_t from = 0) {
    // The search begins at `from`, so a caller that already found a marker can pass its position
    // and read the text of that very occurrence.
    const size_t at = text.find(marker, from);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    // With no `end` after the marker, find gives npos, the count becomes huge and substr stops at
    // the end of the text: the whole rest comes back.
    return text.substr(start, text.find(end, start) - start);
}

// Every text after `marker` up to the next `end`, in order.
std::vector<std::string> AllAfter(const std::string& text, const std::string& marker, char end = '"') {
    std::vector<std::string> found;
    // The next search starts one character past the current marker, not past the text just read,
    // so a marker lying inside that text is found too.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        found.push_back(After(text, marker, end, at));
    }
    return found;
}

// Upper-case digits fail, as does any length but 32.
bool IsHexKey(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

using nlohmann::json;

// Shown raw in a page, this name would become an element whose failed image load runs a script;
// escaped, it is plain text.
constexpr const char* TrickyName = "<img src=x onerror=alert(1)>";
// A spreadsheet would run this as a formula. Its quotes and comma also force the CSV to quote the
// cell, so one name tests both rules.
constexpr const char* FormulaName = "=HYPERLINK(\"http://x\",\"y\")";

// Gives each test its own database, game API, teacher's site and running HTTP service. Teacher's
// pages are mostly asked for over HTTP, while pupils' game calls go straight to `_api` and results
// are read straight from `_store`; all three share one database and one clock, so a change made on
// one side shows at once on the other.
class TeacherSiteTest : public ::testing::Test {
protected:
    // The order matters: the schema before any row, the school before its classes, the classes
    // before the teachers who are given their ids, and the site before the service whose routes
    // point at it.
    void SetUp() override {
        _store = OpenStore(_database.Url(), true);
        _store->Migrate();
        // The school's own window crosses midnight and differs from the one a test later sets for
        // a class, so the two can be told apart in an answer.
        _schoolId = _store->AddSchool("한빛초등학교", BlockedWindow{"22:00", "06:00"});
        // The id is passed as 0 and the store's answer is the one to use. Grade 3, class 1 becomes
        // "3-1" in the name of the CSV file.
        _classOne = _store->AddClass(SchoolClass{0, _schoolId, 3, 1, "김선생"});
        _classTwo = _store->AddClass(SchoolClass{0, _schoolId, 3, 2, "이선생"});
        // Numbers 1 to 4 follow the order of these calls, and the sorting test relies on that. No
        // class id is given: school, grade and class number place a pupil in a class.
        _kim = AddPupil("kim", "김하늘", 3, 1, 1);
        _lee = AddPupil("lee", "이바다", 3, 1, 2);
        _tricky = AddPupil("tricky", TrickyName, 3, 1, 3);
        _formula = AddPupil("formula", FormulaName, 3, 1, 4);
        // The one pupil of class 3-2, so a page of class 3-1 that shows this name has leaked
        // another class.
        _park = AddPupil("park", "박구름", 3, 2, 1);
        // The clear password exists only in this return value, so it is kept here for the tests to
        // sign in with.
        _kimPassword = CreateTeacher(*_store, _hasher, "t-kim", "김선생", {_classOne}).Password;
        _leePassword = CreateTeacher(*_store, _hasher, "t-lee", "이선생", {_classTwo}).Password;

        _api = std::make_unique<GameApi>(*_store, _hasher, _clock);
        _site = std::make_unique<TeacherSite>(*_store, _hasher, _clock);
        HttpSettings http;
        // Port 0 lets the system pick a free port, so runs side by side don't collide; Bind
        // returns the one chosen.
        http.Port = 0;
        // The routes hold a reference to `*_site`, so the site must exist before they are added
        // and outlive the service.
        http.Routes = [this](HttpService& service) { AddTeacherRoutes(service, *_site); };
        _service = std::make_unique<HttpService>(*_api, http);
        // Binding comes before the thread starts, so `_port` is set before a test builds a client.
        _port = _service->Bind();
        _thread = std::thread([this] { _service->Run(); });
    }

    // Stop must come first, since join waits until Run returns. Without the join, destroying a
    // thread that is still joinable would terminate the whole test program.
    void TearDown() override {
        _service->Stop();
        _thread.join();
    }

    int64_t AddPupil(const std::string& login, const std::string& name, int32_t grade, int32_t classNo,
                     int32_t number) {
        Pupil pupil;
        pupil.SchoolId = _schoolId;
        pupil.LoginId = login;
        // The password follows from the login: "kim" signs in to the game with "kim-pw".
        pupil.PasswordHash = _hasher.Hash(login + "-pw");
        pupil.Name = name;
        pupil.Grade = grade;
        pupil.ClassNo = classNo;
        pupil.Number = number;
        return _store->AddPupil(pupil);
    }

    // Each call makes a new client, which keeps no cookies and follows no redirects unless told
    // to. A session therefore travels only in the Cookie header a test passes, and a 303 is seen
    // as it is. The timeouts are in seconds.
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", _port);
        client.set_connection_timeout(10);
        client.set_read_timeout(30);
        return client;
    }

    // Signs in and returns the session cookie ("yk_teacher=…"), or "" when refused.
    std::string SignIn(const std::string& login, const std::string& password, int* status = nullptr) {
        auto result = Client().Post("/teacher/login", httplib::Params{{"login", login}, {"password", password}});
        EXPECT_TRUE(result);
        if (!result) return {};
        // Left untouched when no response came, so the caller's variable then keeps its earlier
        // value.
        if (status) *status = result->status;
        const std::string cookie = result->get_header_value("Set-Cookie");
        // Cuts the attributes off, leaving name and value as a browser would send them back.
        // Without a Set-Cookie header the string is empty and stays empty.
        return cookie.substr(0, cookie.find(';'));
    }

    httplib::Result Get(const std::string& cookie, const std::string& path) {
        return Client().Get(path, httplib::Headers{{"Cookie", cookie}});
    }

    // Adds no CSRF token by itself: the form must carry it, so that tests can leave it out or
    // forge it.
    httplib::Result Post(const std::string& cookie, const std::string& path, const httplib::Params& form) {
        return Client().Post(path, httplib::Headers{{"Cookie", cookie}}, form);
    }

    // The CSRF token the page gives this session, read from its sign-out form.
    std::string Token(const std::string& cookie) {
        const auto page = Get(cookie, "/teacher/");
        const std::string token = page ? After(page->body, "name=\"csrf\" value=\"") : std::string();
        // A page without the form, such as the sign-in page, gives "" and fails here rather than
        // later as a puzzling 403. The token belongs to the session, so one read serves several
        // posts.
        EXPECT_EQ(token.size(), 64u);
        return token;
    }

    // A pupil's row of the class table: stage → the count written in its cell.
    std::map<std::string, std::string> Row(const std::string& page, int64_t pupilId) {
        // The closing quote is part of the search, so pupil 1 is not mistaken for pupil 10.
        const size_t start = page.find("<tr data-pupil=\"" + std::to_string(pupilId) + "\"");
        EXPECT_NE(start, std::string::npos);
        // Cut at the row's end, so a cell missing here can't be filled from the next pupil's row.
        const std::string row = page.substr(start, page.find("</tr>", start) - start);
        std::map<std::string, std::string> cells;
        for (size_t at = row.find("data-stage=\""); at != std::string::npos; at = row.find("data-stage=\"", at + 1)) {
            // The count is the first one after this stage's marker: data-stage="3-1" followed by a
            // count of 5 gives cells["3-1"] = "5".
            cells[After(row, "data-stage=\"", '"', at)] = After(row, "<span class=\"count\">", '<', at);
        }
        for (const char* column : {"total", "week", "month"}) {
            const std::string value = After(row, std::string("data-") + column + "=\"");
            // A missing column is left out rather than stored empty, so that the number of cells
            // gives it away.
            if (!value.empty()) cells[column] = value;
        }
        return cells;
    }

    // The pupils' ids from top to bottom of the table, which is what a sort changes.
    std::vector<int64_t> RowOrder(const std::string& page) {
        std::vector<int64_t> order;
        for (const std::string& id : AllAfter(page, "<tr data-pupil=\"")) order.push_back(std::stoll(id));
        return order;
    }

    // Returns the pupil's session key, which later game calls pass as "uuid", or "" when the API
    // refuses, as for a wrong password or a suspended pupil.
    std::string GameSignIn(const std::string& login, const std::string& password) {
        const json answer =
            _api->Handle("game/login", {{"gameNo", "12"}, {"loginId", login}, {"loginPw", password}}, "127.0.0.9");
        return answer["code"] == 1 ? answer["data"]["uuid"].get<std::string>() : std::string();
    }

    void Report(int64_t pupil, const std::string& key, int grade, int stage, int level) {
        const json answer = _api->Handle("game/prog/save",
                                         {{"userNo", std::to_string(pupil)},
                                          {"gameNo", "12"},
                                          {"grade", std::to_string(grade)},
                                          {"stageNum", std::to_string(stage)},
                                          {"level", std::to_string(level)},
                                          {"uuid", key}},
                                         "127.0.0.9");
        // An ASSERT in a helper leaves only the helper: the test is marked failed but runs on.
        ASSERT_EQ(answer["code"], 1) << answer.dump();
    }

    void Minute(int64_t pupil, const std::string& key) {
        const json answer = _api->Handle(
            "game/over", {{"userNo", std::to_string(pupil)}, {"gameNo", "12"}, {"uuid", key}}, "127.0.0.9");
        ASSERT_EQ(answer["data"]["counted"], true) << answer.dump();
        // Moving the clock after the call puts the next one a full 60 seconds later, so two calls
        // in a row are both counted, as two minutes.
        _clock.Advance(60);
    }

    // Members are destroyed in reverse order, so the service goes before the site and the API, and
    // those before the clock, hasher and store they refer to. Keep this order when adding one.
    testing::TestDatabase _database{testing::eBackend::Sqlite};
    std::unique_ptr<Store> _store;
    // The lowest hashing cost keeps the tests quick, as SetUp alone makes accounts for five pupils
    // and two teachers.
    PasswordHasher _hasher{PasswordCost::TestOnlyMinimum()};
    // Shared by reference with the API and the site, so one Advance moves time for both without
    // any sleeping.
    ManualClock _clock;
    std::unique_ptr<GameApi> _api;
    std::unique_ptr<TeacherSite> _site;
    std::unique_ptr<HttpService> _service;
    std::thread _thread;
    int _port = 0;
    int64_t _schoolId = 0, _classOne = 0, _classTwo = 0;
    int64_t _kim = 0, _lee = 0, _tricky = 0, _formula = 0, _park = 0;
    std::string _kimPassword, _leePassword;
};

// Follows one session from refused attempts through the cookie and the home page to sign-out.
TEST_F(TeacherSiteTest, SignInSetsAStrictCookieAndSignOutEndsTheSession) {
    int status = 0;
    EXPECT_EQ(SignIn("t-kim", "wrong", &status), "");
    EXPECT_EQ(status, 401);
    // A real password under an unknown login gets the same 401 as a wrong password, so the status
    // doesn't tell which logins exist.
    EXPECT_EQ(SignIn("nobody", _kimPassword, &status), "");
    EXPECT_EQ(status, 401);

    // Posted by hand because the helper drops the cookie's attributes, which are checked below.
    auto result = Client().Post("/teacher/login", httplib::Params{{"login", "t-kim"}, {"password", _kimPassword}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    const std::string setCookie = result->get_header_value("Set-Cookie");
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    ASSERT_TRUE(cookie.starts_with("yk_teacher=")) << setCookie;
    // "yk_teacher=" is 11 characters long; the session key follows it.
    EXPECT_TRUE(IsHexKey(cookie.substr(11))) << setCookie;
    // Compared whole, so a lost or added attribute fails. Secure is absent because the fixture's
    // site runs with the default settings.
    EXPECT_EQ(setCookie.substr(cookie.size()), "; Path=/teacher/; HttpOnly; SameSite=Strict");

    const auto home = Get(cookie, "/teacher/");
    ASSERT_TRUE(home);
    EXPECT_NE(home->body.find("김선생 선생님"), std::string::npos);
    EXPECT_NE(home->body.find("/teacher/class/" + std::to_string(_classOne)), std::string::npos);
    EXPECT_EQ(home->body.find("/teacher/class/" + std::to_string(_classTwo)), std::string::npos);
    // Keeps pupils' data out of the browser's cache, where it could be read after sign-out.
    EXPECT_EQ(home->get_header_value("Cache-Control"), "no-store");
    EXPECT_NE(home->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);

    const auto out = Post(cookie, "/teacher/logout", {{"csrf", Token(cookie)}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    // Max-Age=0 makes the browser drop its cookie.
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // The old cookie is sent again on purpose: the session itself must have ended, not just the
    // browser's copy of the key.
    const auto after = Get(cookie, "/teacher/class/" + std::to_string(_classOne));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 303);
    EXPECT_EQ(after->get_header_value("Location"), "/teacher/");
    // The front page answers with the sign-in form instead of a redirect, which would lead back to
    // itself.
    EXPECT_NE(Get(cookie, "/teacher/")->body.find("선생님 로그인"), std::string::npos);
}

TEST_F(TeacherSiteTest, OverTlsOrBehindAProxyTheCookieIsSecure) {
    TeacherSiteSettings settings;
    settings.SecureCookie = true;
    // A second site on the same store, called without HTTP. Secure comes from the setting alone
    // here, as the request says nothing about TLS.
    TeacherSite site(*_store, _hasher, _clock, settings);
    WebRequest request;
    request.Method = "POST";
    request.Path = "/teacher/login";
    request.Body = {{"login", "t-kim"}, {"password", _kimPassword}};
    const WebResponse response = site.Handle(request);
    EXPECT_EQ(response.Status, 303);
    std::string cookie;
    for (const auto& [name, value] : response.Headers) {
        if (name == "Set-Cookie") cookie = value;
    }
    EXPECT_TRUE(cookie.ends_with("; HttpOnly; SameSite=Strict; Secure")) << cookie;
}

TEST_F(TeacherSiteTest, AnotherTeachersClassAndPupilsAnswer404) {
    const std::string lee = SignIn("t-lee", _leePassword);
    ASSERT_FALSE(lee.empty());
    const std::string one = std::to_string(_classOne);
    const std::string kim = std::to_string(_kim);
    // Another teacher's class and pupil, ids that don't exist, ids that aren't valid numbers and
    // an unknown page must all look alike.
    const std::vector<std::string> paths = {"/teacher/class/" + one, "/teacher/class/" + one + "/csv",
                                            "/teacher/pupil/" + kim, "/teacher/class/999",
                                            "/teacher/pupil/999",    "/teacher/class/abc",
                                            "/teacher/pupil/-1",     "/teacher/nothing"};
    for (const std::string& path : paths) {
        const auto result = Get(lee, path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
        EXPECT_EQ(result->body.find("김하늘"), std::string::npos) << path;
    }
    // The token is valid and the window form well filled in, so the 404s below come from ownership
    // and not from a failed CSRF or form check.
    const std::string token = Token(lee);
    const std::vector<std::string> actions = {"/teacher/pupil/" + kim + "/suspend",
                                              "/teacher/pupil/" + kim + "/password",
                                              "/teacher/class/" + one + "/window"};
    for (const std::string& path : actions) {
        const auto result =
            Post(lee, path, {{"csrf", token}, {"action", "save"}, {"start", "12:00"}, {"end", "13:00"}});
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);
    EXPECT_FALSE(_store->ClassWindow(_classOne));
    // The old password still signing in shows that the refused reset changed nothing.
    EXPECT_NE(GameSignIn("kim", "kim-pw"), "");
    // The teacher's own pupil opens, so the 404s above are not simply the answer to everything.
    EXPECT_EQ(Get(lee, "/teacher/pupil/" + std::to_string(_park))->status, 200);
}

TEST_F(TeacherSiteTest, APostWithoutTheSessionsTokenChangesNothing) {
    const std::string kim = SignIn("t-kim", _kimPassword);
    const std::string lee = SignIn("t-lee", _leePassword);
    const std::string path = "/teacher/pupil/" + std::to_string(_kim) + "/suspend";
    const std::string good = Token(kim);
    std::string flipped = good;
    // Keeps the length and changes one digit: a final "0" becomes "1", anything else becomes "0".
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    // The pupil belongs to this teacher and the session is valid, so only the token can cause the
    // refusals. The last case is a genuine token of a different session, which must not work here.
    const struct {
        const char* What;
        httplib::Params Form;
    } forged[] = {
        {"no token", {}},
        {"an empty token", {{"csrf", ""}}},
        {"one digit changed", {{"csrf", flipped}}},
        {"a shorter token", {{"csrf", good.substr(0, 10)}}},
        {"another session's token", {{"csrf", Token(lee)}}},
    };
    for (const auto& c : forged) {
        const auto result = Post(kim, path, c.Form);
        ASSERT_TRUE(result) << c.What;
        EXPECT_EQ(result->status, 403) << c.What;
        EXPECT_NE(result->body.find("요청을 처리하지 않았습니다"), std::string::npos) << c.What;
    }
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);
    // A browser tells when a form came from another site: refused even with the right token, and
    // a sign-in so sent sets no cookie.
    const auto crossSite = Client().Post(path, httplib::Headers{{"Cookie", kim}, {"Sec-Fetch-Site", "cross-site"}},
                                         httplib::Params{{"csrf", good}});
    ASSERT_TRUE(crossSite);
    EXPECT_EQ(crossSite->status, 403);
    const auto crossSignIn = Client().Post("/teacher/login", httplib::Headers{{"Sec-Fetch-Site", "cross-site"}},
                                           httplib::Params{{"login", "t-kim"}, {"password", _kimPassword}});
    ASSERT_TRUE(crossSignIn);
    EXPECT_EQ(crossSignIn->status, 403);
    EXPECT_FALSE(crossSignIn->has_header("Set-Cookie"));
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);
    // Without a session at all nothing happens either: the browser is sent to sign in.
    EXPECT_EQ(Post("", path, {{"csrf", good}})->status, 303);
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);

    // The same request with the right token goes through, which proves that the token alone made
    // the difference above.
    EXPECT_EQ(Post(kim, path, {{"csrf", good}})->status, 303);
    EXPECT_TRUE(_store->PupilById(_kim)->Suspended);
    EXPECT_EQ(GameSignIn("kim", "kim-pw"), "");
    // The token is used a second time: it lasts as long as the session and isn't spent by a post.
    EXPECT_EQ(Post(kim, "/teacher/pupil/" + std::to_string(_kim) + "/restore", {{"csrf", good}})->status, 303);
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);
}

TEST_F(TeacherSiteTest, TheClassTableShowsWhatThePupilsReportedAndSorts) {
    const std::string kimKey = GameSignIn("kim", "kim-pw");
    const std::string leeKey = GameSignIn("lee", "lee-pw");
    // Stage 3-1 gets levels 1 to 5, a count of 5. Stage 4-6 gets only level 9 and counts 1: a cell
    // holds how many different levels were reported, not the highest.
    for (int level = 1; level <= 5; ++level) Report(_kim, kimKey, 3, 1, level);
    Report(_kim, kimKey, 3, 1, 2);  // a repeat counts once
    Report(_kim, kimKey, 4, 6, 9);
    for (int level = 1; level <= 9; ++level) Report(_lee, leeKey, 3, 2, level);
    Report(_lee, leeKey, 6, 6, 1);
    // One minute for the first pupil and two for the second, which the week column and the sort by
    // minutes rely on.
    Minute(_kim, kimKey);
    Minute(_lee, leeKey);
    Minute(_lee, leeKey);

    const std::string cookie = SignIn("t-kim", _kimPassword);
    const std::string base = "/teacher/class/" + std::to_string(_classOne);
    const auto page = Get(cookie, base);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    auto kim = Row(page->body, _kim);
    auto lee = Row(page->body, _lee);
    // All 24 stages have a cell, also those without a report, plus total, week and month. This
    // check must come before the lookups below, since operator[] adds a missing key to the map.
    EXPECT_EQ(kim.size(), 24u + 3u);
    EXPECT_EQ(kim["3-1"], "5");
    EXPECT_EQ(kim["4-6"], "1");
    EXPECT_EQ(kim["3-2"], "0");
    // 5 levels of 3-1 and 1 of 4-6; the repeated level 2 is not added again.
    EXPECT_EQ(kim["total"], "6");
    EXPECT_EQ(kim["week"], "1");
    EXPECT_EQ(kim["month"], "1");
    EXPECT_EQ(lee["3-2"], "9");
    EXPECT_EQ(lee["6-6"], "1");
    EXPECT_EQ(lee["total"], "10");
    EXPECT_EQ(lee["week"], "2");
    EXPECT_EQ(page->body.find("박구름"), std::string::npos);
    // The cell's style class carries its count, here the nine levels of 3-2.
    EXPECT_NE(page->body.find("class=\"stage c9\" data-stage=\"3-2\""), std::string::npos);

    // By progress the totals are 10, 6, 0 and 0, by minutes 2, 1, 0 and 0. The pupils tied at 0
    // stay in number order, 3 before 4. By name, "<" comes just before "=" and both before Korean
    // letters. An unknown sort falls back to the number.
    const struct {
        const char* Sort;
        std::vector<int64_t> Order;
    } sorts[] = {
        {"number", {_kim, _lee, _tricky, _formula}},
        {"progress", {_lee, _kim, _tricky, _formula}},
        {"minutes", {_lee, _kim, _tricky, _formula}},
        // Byte order of UTF-8 is the order of the Korean alphabet; the marks sort first.
        {"name", {_tricky, _formula, _kim, _lee}},
        {"nonsense", {_kim, _lee, _tricky, _formula}},
    };
    for (const auto& c : sorts) {
        const auto sorted = Get(cookie, base + "?sort=" + c.Sort);
        ASSERT_TRUE(sorted) << c.Sort;
        EXPECT_EQ(RowOrder(sorted->body), c.Order) << c.Sort;
    }

    const auto pupil = Get(cookie, "/teacher/pupil/" + std::to_string(_kim));
    ASSERT_TRUE(pupil);
    EXPECT_NE(pupil->body.find("<tr data-stage=\"3-1\">"), std::string::npos);
    EXPECT_NE(pupil->body.find("<tr data-stage=\"4-6\">"), std::string::npos);
    // The day comes from the test's clock, not the machine's, and must be the local one.
    EXPECT_NE(pupil->body.find("data-day=\"" + LocalDay(_clock.Now()) + "\" data-minutes=\"1\""), std::string::npos);
    EXPECT_NE(pupil->body.find("<svg class=\"chart\""), std::string::npos);
}

TEST_F(TeacherSiteTest, StoredTextsAreEscapedAndTheCsvOpensSafelyInASpreadsheet) {
    const std::string cookie = SignIn("t-kim", _kimPassword);
    const std::vector<std::string> pages = {"/teacher/class/" + std::to_string(_classOne),
                                            "/teacher/pupil/" + std::to_string(_tricky)};
    for (const std::string& path : pages) {
        const auto page = Get(cookie, path);
        ASSERT_TRUE(page) << path;
        // Both checks are needed: the raw name must be absent, and the escaped one present, or a
        // page that left the name out would pass.
        EXPECT_EQ(page->body.find(TrickyName), std::string::npos) << path;
        EXPECT_NE(page->body.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << path;
    }

    const auto csv = Get(cookie, "/teacher/class/" + std::to_string(_classOne) + "/csv");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_NE(csv->get_header_value("Content-Disposition").find("attachment; filename=\"class-3-1.csv\""),
              std::string::npos);
    const std::string& text = csv->body;
    // The first three bytes are the UTF-8 byte order mark, by which a spreadsheet program knows
    // how to read the Korean text.
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF번호,이름,아이디,3-1,"));
    EXPECT_NE(text.find("\r\n1,김하늘,kim,"), std::string::npos);
    // The apostrophe put before "=" makes the cell text instead of a formula. As the name holds
    // quotes and a comma, the cell is then wrapped in quotes and each inner quote doubled.
    EXPECT_NE(text.find("\r\n4,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",formula,"), std::string::npos);
    EXPECT_EQ(text.find(",=HYPERLINK"), std::string::npos);
    EXPECT_EQ(text.find("박구름"), std::string::npos);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    // One heading and four pupils, the last line ended by \r\n as well.
    EXPECT_EQ(lines, 5u);
}

TEST_F(TeacherSiteTest, ANewPasswordIsShownOnceSignsThePupilInAndEndsTheOldSessions) {
    const std::string oldKey = GameSignIn("kim", "kim-pw");
    ASSERT_NE(oldKey, "");
    const std::string cookie = SignIn("t-kim", _kimPassword);
    const std::string page = "/teacher/pupil/" + std::to_string(_kim);
    // Answers 200 with the page itself rather than a redirect: the password is only in this
    // response and would be lost on the way.
    const auto reset = Post(cookie, page + "/password", {{"csrf", Token(cookie)}});
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->status, 200);
    EXPECT_EQ(reset->get_header_value("Cache-Control"), "no-store");
    const std::string password = After(reset->body, "id=\"new-password\">", '<');
    ASSERT_EQ(password.size(), 10u) << reset->body;

    EXPECT_EQ(GameSignIn("kim", "kim-pw"), "");
    EXPECT_NE(GameSignIn("kim", password), "");
    // The key from before the reset is refused, so whoever was signed in with the old password is
    // out.
    const json info = _api->Handle("game/userInfo", {{"gameNo", "12"}, {"uuid", oldKey}}, "127.0.0.9");
    EXPECT_EQ(info["code"], -1);
    // Opening the page again must not show the password, as only its hash is kept.
    EXPECT_EQ(Get(cookie, page)->body.find(password), std::string::npos);
}

TEST_F(TeacherSiteTest, TheWindowFormSetsTheClassWindowAndNamesBadTimes) {
    const std::string cookie = SignIn("t-kim", _kimPassword);
    const std::string token = Token(cookie);
    const std::string path = "/teacher/class/" + std::to_string(_classOne) + "/window";
    // An hour past 23, an hour without its leading zero, a missing end, equal times and an unknown
    // action. The message must fit the mistake, so the teacher knows what to correct.
    const struct {
        httplib::Params Form;
        const char* Error;
    } refused[] = {
        {{{"action", "save"}, {"start", "25:00"}, {"end", "06:00"}}, "시:분으로"},
        {{{"action", "save"}, {"start", "9:00"}, {"end", "10:00"}}, "시:분으로"},
        {{{"action", "save"}, {"start", "22:00"}}, "시:분으로"},
        {{{"action", "save"}, {"start", "12:00"}, {"end", "12:00"}}, "같을 수 없습니다"},
        {{{"action", "drop"}}, "골라 주세요"},
    };
    for (const auto& c : refused) {
        httplib::Params form = c.Form;
        // The token goes into a copy of the form, so the answer is the form's own 400 and not a
        // 403 for a missing token.
        form.emplace("csrf", token);
        const auto result = Post(cookie, path, form);
        ASSERT_TRUE(result) << c.Error;
        EXPECT_EQ(result->status, 400) << c.Error;
        EXPECT_NE(result->body.find(c.Error), std::string::npos) << c.Error;
    }
    EXPECT_FALSE(_store->ClassWindow(_classOne));

    // A window that starts later than it ends runs over midnight and is accepted.
    EXPECT_EQ(Post(cookie, path, {{"csrf", token}, {"action", "save"}, {"start", "21:30"}, {"end", "07:00"}})->status,
              303);
    const auto window = _store->ClassWindow(_classOne);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Start + "-" + window->End, "21:30-07:00");
    EXPECT_FALSE(_store->ClassWindow(_classTwo));
    const json info =
        _api->Handle("game/userInfo", {{"gameNo", "12"}, {"uuid", GameSignIn("kim", "kim-pw")}}, "127.0.0.9");
    // The class's window takes the place of the school's, which starts at 22:00, in what the game
    // is told.
    EXPECT_EQ(info["startTime"], "21:30");
    EXPECT_NE(Get(cookie, "/teacher/class/" + std::to_string(_classOne))->body.find("이 학급은 21:30부터 07:00까지"),
              std::string::npos);

    EXPECT_EQ(Post(cookie, path, {{"csrf", token}, {"action", "clear"}})->status, 303);
    // Clearing removes the class's own window altogether instead of storing an empty one.
    EXPECT_FALSE(_store->ClassWindow(_classOne));
}

TEST_F(TeacherSiteTest, FailedSignInsAreThrottledLikePupils) {
    int status = 0;
    // The clock stands still during these five failures, so none of them can expire before the
    // next attempt.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SignIn("t-kim", "guess-" + std::to_string(i), &status), "");
    EXPECT_EQ(SignIn("t-kim", _kimPassword, &status), "");
    // Even the right password is refused now, with 429 instead of 401.
    EXPECT_EQ(status, 429);
    // This sign-in comes from the same address, so the failures hold back the one login and not
    // everybody behind that address.
    EXPECT_NE(SignIn("t-lee", _leePassword), "");
    _clock.Advance(60);
    EXPECT_NE(SignIn("t-kim", _kimPassword), "");
}

TEST_F(TeacherSiteTest, ABrokenFormOrAWrongMethodIsRefusedClearly) {
    const std::string cookie = SignIn("t-kim", _kimPassword);
    // "%zz" is no valid percent escape, so the form can't be decoded and is refused before any
    // login is tried.
    auto broken = Client().Post("/teacher/login", "login=%zz", "application/x-www-form-urlencoded");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 400);
    EXPECT_NE(broken->body.find("형식이 잘못"), std::string::npos);
    // Asked for by the pupil's own teacher, so only the method is wrong. A followed link or a
    // preloaded page must never suspend a pupil.
    const auto get = Get(cookie, "/teacher/pupil/" + std::to_string(_kim) + "/suspend");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_FALSE(_store->PupilById(_kim)->Suspended);
    // Fetched without a cookie, because the sign-in page needs its styles before there is a
    // session.
    const auto sheet = Client().Get("/teacher/style.css");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->get_header_value("Content-Type"), "text/css; charset=utf-8");
    // The cookie's path is /teacher/, which doesn't cover /teacher, so the address without the
    // slash has to redirect.
    EXPECT_EQ(Client().Get("/teacher")->status, 303);
}

}  // namespace
}  // namespace school::teacher
