// The teacher's page at /teacher/: sign-in, the classes a teacher teaches, a class's progress
// table with its CSV, a pupil's page, and the few actions a teacher takes (a pupil's new password,
// suspend or restore, the class's blocked window), apart from HTTP.
//
// Sessions are a random key in a cookie (HttpOnly, SameSite=Strict, Secure over TLS); the store
// keeps only its hash. Every POST but the sign-in carries the session's CSRF token, derived from
// the key and compared in constant time; a POST a browser marks as sent from another site is
// refused outright, the sign-in too (so no other site can sign a teacher into its own account). A class or pupil
// outside the teacher's classes answers 404, exactly like one that does not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "school/api/GameApi.h"
#include "school/auth/Clock.h"
#include "school/auth/LoginThrottle.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"

namespace school::teacher {

struct WebRequest {
    std::string Method;  // GET or POST
    std::string Path;    // from /teacher on, without the query
    Form Query;
    Form Body;              // a POST's decoded form
    std::string Cookie;     // the Cookie header as sent
    std::string FetchSite;  // the browser's Sec-Fetch-Site header, when it sends one
    std::string ClientAddress;
};

struct WebResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=utf-8";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
};

struct TeacherSiteSettings {
    bool SecureCookie = false;       // served over TLS (or behind a TLS proxy)
    int64_t SessionIdle = 8 * 3600;  // a school day without a request ends the session
    ThrottleLimits Throttle;
    // Where sign-ins and refusals are told (never a password or a key); nothing when empty.
    std::function<void(const std::string&)> Log;
};

// The name of the session cookie.
constexpr const char* SessionCookie = "yk_teacher";

// The CSRF token of a session key: a keyed hash, so that nothing more need be stored.
std::string CsrfToken(const std::string& sessionKey);

// A teacher's new account: the password comes back once and is kept only as its hash.
struct NewTeacher {
    int64_t Id = 0;
    std::string Password;
};
NewTeacher CreateTeacher(Store& store, const PasswordHasher& hasher, const std::string& loginId,
                         const std::string& name, const std::vector<int64_t>& classIds);

class TeacherSite {
public:
    TeacherSite(Store& store, const PasswordHasher& hasher, const Clock& clock, TeacherSiteSettings settings = {});

    WebResponse Handle(const WebRequest& request);

private:
    struct SignedIn {
        Teacher TheTeacher;
        std::string Key;
        std::string KeyHash;
    };
    struct ClassRow;

    std::optional<SignedIn> CurrentSession(const WebRequest& request);
    std::optional<SchoolClass> OwnClass(const SignedIn& in, const std::string& id);
    std::optional<std::pair<Pupil, SchoolClass>> OwnPupil(const SignedIn& in, const std::string& id);
    std::vector<ClassRow> ClassRows(const SchoolClass& schoolClass);

    WebResponse SignInPage(const std::string& error, int status = 200);
    WebResponse SignIn(const WebRequest& request);
    WebResponse SignOut(const SignedIn& in);
    WebResponse ClassList(const SignedIn& in);
    WebResponse ClassPage(const SignedIn& in, const SchoolClass& schoolClass, const WebRequest& request,
                          const std::string& error = {});
    WebResponse ClassCsv(const SchoolClass& schoolClass);
    WebResponse SetWindow(const SignedIn& in, const SchoolClass& schoolClass, const WebRequest& request);
    WebResponse PupilPage(const SignedIn& in, const Pupil& pupil, const SchoolClass& schoolClass,
                          const std::string& notice = {});
    WebResponse ResetPassword(const SignedIn& in, const Pupil& pupil, const SchoolClass& schoolClass);

    std::string Header(const SignedIn& in) const;
    std::string ClassTitle(const SchoolClass& schoolClass);
    void Log(const std::string& line) const;

    Store& _store;
    const PasswordHasher& _hasher;
    const Clock& _clock;
    TeacherSiteSettings _settings;
    LoginThrottle _throttle;
};

}  // namespace school::teacher
