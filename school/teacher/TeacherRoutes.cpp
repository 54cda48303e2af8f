// cpp-httplib under the teacher's page.
#include "school/teacher/TeacherRoutes.h"

#include <httplib.h>

#include "school/teacher/TeacherSite.h"

namespace school::teacher {
namespace {

void Answer(TeacherSite& site, const httplib::Request& request, httplib::Response& response, bool post) {
    WebRequest web;
    web.Method = post ? "POST" : "GET";
    web.Path = request.path;
    for (const auto& [name, value] : request.params) web.Query.emplace(name, value);
    web.Cookie = request.get_header_value("Cookie");
    web.FetchSite = request.get_header_value("Sec-Fetch-Site");
    web.ClientAddress = request.remote_addr;
    if (post) {
        const auto form = ParseForm(request.body);
        if (!form) {
            response.status = 400;
            response.set_content("요청의 형식이 잘못되었습니다.", "text/plain; charset=utf-8");
            return;
        }
        web.Body = *form;
    }
    const WebResponse answer = site.Handle(web);
    response.status = answer.Status;
    for (const auto& [name, value] : answer.Headers) response.set_header(name, value);
    response.set_content(answer.Body, answer.ContentType);
}

}  // namespace

void AddTeacherRoutes(httplib::Server& server, TeacherSite& site) {
    const char* const pattern = R"(/teacher(/.*)?)";
    server.Get(pattern, [&site](const httplib::Request& request, httplib::Response& response) {
        Answer(site, request, response, false);
    });
    server.Post(pattern, [&site](const httplib::Request& request, httplib::Response& response) {
        Answer(site, request, response, true);
    });
}

}  // namespace school::teacher
