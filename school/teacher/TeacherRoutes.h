// Puts the teacher's page on the service's router: everything under /teacher.
#pragma once

namespace school {
class HttpService;
}

namespace school::teacher {

class TeacherSite;

// `site` must outlive the service. Its pages run off the front's thread: a sign-in checks a
// password, and every action waits for its commit.
void AddTeacherRoutes(HttpService& service, TeacherSite& site);

}  // namespace school::teacher
