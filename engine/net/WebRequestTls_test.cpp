// HTTPS requests check the server's certificate: a server the trusted roots do not vouch for,
// or one whose certificate names another host, is a connection failure.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/net/WebRequest.h"
#include "tests/support/World.h"

namespace {

namespace fs = std::filesystem;
using engine::net::eWebResult;
using engine::net::WebRequest;
using engine::net::WebResponse;

// A certificate made for the test by the openssl tool, for the given subject alternative name.
bool MakeCertificate(const fs::path& dir, const std::string& altName) {
    // The certificate is self-signed, so cert.pem also serves as the root to trust. -nodes leaves
    // the key without a passphrase, so the server can load it unattended.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=yolkara-test"
        " -addext subjectAltName=" +
        altName + " -keyout '" + (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
        "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Serve starts a TLS server on loopback with a fresh certificate, Run ticks the world until the
// answer is in, and TearDown stops the server and removes the files.
class WebRequestTlsTest : public ::testing::Test {
protected:
    void Serve(const std::string& altName) {
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("yk_tls_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        if (!MakeCertificate(dir, altName)) GTEST_SKIP() << "the openssl tool is not available";
        server.emplace((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"code\":1}", "application/json");
        });
        // Binding before the thread starts means the port is known before Url is used.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // stop makes listen_after_bind return, without which the join would hang.
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    WebResponse Run(const WebRequest& request) {
        auto task = request.Send();
        // Gives up after 3000 rounds of 2 ms, at least 6 seconds.
        for (int i = 0; i < 3000 && !task.IsDone(); ++i) {
            world.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(task.IsDone());
        // An unfinished task yields a default response, whose InProgress matches none of the
        // results the tests expect.
        return task.IsDone() ? task.Result() : WebResponse{};
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    yktest::World world;
    fs::path dir;
    std::optional<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

// The name matches the address here, so the missing trust is the only reason to fail.
TEST_F(WebRequestTlsTest, AnUntrustedCertificateIsAConnectionFailure) {
    Serve("IP:127.0.0.1");
    const WebResponse r = Run(WebRequest::Get(Url()));
    EXPECT_EQ(r.Result, eWebResult::ConnectionError) << r.Error;
    // The handshake fails before any HTTP is exchanged, so there is no status.
    EXPECT_EQ(r.Status, 0);
}

// The counterpart of the failing cases: same server and name, with the root now trusted.
TEST_F(WebRequestTlsTest, ATrustedCertificateForTheHostIsAccepted) {
    Serve("IP:127.0.0.1");
    auto request = WebRequest::Get(Url());
    request.SetCaCertificateFile((dir / "cert.pem").string());
    const WebResponse r = Run(request);
    EXPECT_EQ(r.Result, eWebResult::Success) << r.Error;
    EXPECT_EQ(r.Body, "{\"code\":1}");
}

TEST_F(WebRequestTlsTest, ATrustedCertificateForAnotherHostIsAConnectionFailure) {
    Serve("DNS:school.example.invalid");
    auto request = WebRequest::Get(Url());
    request.SetCaCertificateFile((dir / "cert.pem").string());
    const WebResponse r = Run(request);
    EXPECT_EQ(r.Result, eWebResult::ConnectionError) << r.Error;
}

}  // namespace
