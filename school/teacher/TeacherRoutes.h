// Puts the teacher's page on the service's HTTP server: everything under /teacher.
#pragma once

namespace httplib {
class Server;
}

namespace school::teacher {

class TeacherSite;

// `site` must outlive the server.
void AddTeacherRoutes(httplib::Server& server, TeacherSite& site);

}  // namespace school::teacher
