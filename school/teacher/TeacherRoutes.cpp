// The service's router under the teacher's page.
#include "school/teacher/TeacherRoutes.h"

#include "school/api/HttpService.h"
#include "school/teacher/TeacherSite.h"

namespace school::teacher {
namespace {

// Translates between the service's HTTP types and the site's own: the request's query, form,
// cookie and peer address go into a WebRequest, and the site's answer is copied back into a
// Response. Input that does not parse as a form is answered with 400 before the site sees it.
// AddTeacherRoutes puts this one handler behind GET and POST.
Response Answer(TeacherSite& site, const Request& request) {
    const auto badForm = [] {
        Response response;
        response.Status = 400;
        response.SetHeader("Content-Type", "text/plain; charset=utf-8");
        response.Body = "요청의 형식이 잘못되었습니다.";
        return response;
    };
    WebRequest web;
    web.Method = request.Method;
    web.Path = request.Path;
    // The query's fields, then those of a POSTed form; a name in both keeps the query's value.
    const auto query = ParseForm(request.Query);
    if (!query) return badForm();
    for (const auto& [name, value] : *query) web.Query.emplace(name, value);
    const std::string* cookie = request.Header("Cookie");
    web.Cookie = cookie ? *cookie : std::string();
    const std::string* fetchSite = request.Header("Sec-Fetch-Site");
    web.FetchSite = fetchSite ? *fetchSite : std::string();
    web.ClientAddress = request.PeerAddress;
    if (request.Method == "POST") {
        const auto form = ParseForm(request.Body);
        if (!form) return badForm();
        const std::string* type = request.Header("Content-Type");
        if (type && type->starts_with("application/x-www-form-urlencoded")) {
            for (const auto& [name, value] : *form) web.Query.emplace(name, value);
        }
        // Body holds the posted fields alone, so a handler reading it cannot pick up a value from
        // the address.
        web.Body = *form;
    }
    const WebResponse answer = site.Handle(web);
    Response response;
    response.Status = answer.Status;
    // Headers are appended one by one, so a name that occurs twice is kept twice.
    for (const auto& [name, value] : answer.Headers) response.Headers.emplace_back(name, value);
    response.SetHeader("Content-Type", answer.ContentType);
    response.Body = answer.Body;
    return response;
}

}  // namespace

void AddTeacherRoutes(HttpService& service, TeacherSite& site) {
    const Handler page = service.OffLoop([&site](const Request& request) { return Answer(site, request); });
    // The prefix ends in a slash, so the bare address needs its own entry, and a path such as
    // /teachers matches neither.
    for (const char* method : {"GET", "POST"}) {
        service.Routes().Add(method, "/teacher", page);
        service.Routes().AddPrefix(method, "/teacher/", page);
    }
}

}  // namespace school::teacher
