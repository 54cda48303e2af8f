// Temporary SQLite files and PostgreSQL databases for tests.
#include "school/store/TestDatabases.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace school::testing {
namespace {

// Gives each test an empty database of its own and removes it afterwards. For SQLite that is a new
// folder holding one file. For PostgreSQL, TestDatabase sends CREATE and DROP DATABASE through
// Admin, which connects to the cluster that ClusterUrl finds or starts on first use. That cluster
// is shared by the whole process, so databases are told apart by name.
std::string Script() {
    return std::string(YK_SOURCE_DIR) + "/school/tests/pg_cluster.py";
}

// The cluster of this process when ctest did not start one.
struct OwnCluster {
    std::string Folder;
    std::string Url;
    std::optional<std::string> Missing;

    OwnCluster() {
        char pattern[] = "/tmp/yk-store-pg-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        Folder = pattern;
        // The cluster's owner (nobody, when run as root) must reach its folder.
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
        const std::string command = "/usr/bin/python3 " + Script() + " start " + Folder + "/cluster";
        const int status = std::system(command.c_str());
        // Exit status 77 is read as missing server binaries and is kept in Missing instead of
        // thrown; other non-zero results are errors.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            Missing = "PostgreSQL server binaries (initdb, pg_ctl) are not installed";
            return;
        }
        if (status != 0) throw std::runtime_error("could not start a PostgreSQL cluster with " + command);
        std::ifstream(Folder + "/cluster/url") >> Url;
    }

    ~OwnCluster() {
        const std::string command = "/usr/bin/python3 " + Script() + " stop " + Folder + "/cluster";
        (void)std::system(command.c_str());
        std::filesystem::remove_all(Folder);
    }
};

// With the error_code overload a missing folder gives an empty iteration instead of an exception,
// so the answer is then false.
bool ServerBinariesInstalled() {
    std::error_code error;
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(version.path() / "bin" / "initdb")) return true;
    }
    return false;
}

std::mutex s_clusterMutex;

const std::string& ClusterUrl() {
    // The lock covers finding and starting the cluster, so two threads cannot both fill url. A
    // failed attempt leaves url empty, and the next call tries again.
    std::lock_guard lock(s_clusterMutex);
    static std::string url;
    if (!url.empty()) return url;
    if (const char* dir = std::getenv("YK_TEST_POSTGRES_DIR"); dir && *dir) {
        std::ifstream(std::string(dir) + "/url") >> url;
        if (url.empty())
            throw std::runtime_error(std::string("the PostgreSQL cluster of the test run did not start (no ") + dir +
                                     "/url)");
        return url;
    }
    // Built on the first call that gets here, and destroyed at normal process exit, which stops
    // the cluster and deletes its folder.
    static OwnCluster own;
    if (own.Missing) throw std::runtime_error(*own.Missing);
    url = own.Url;
    return url;
}

void Admin(const std::string& statement) {
    PGconn* connection = PQconnectdb(ClusterUrl().c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, statement.c_str());
        // The message belongs to the connection, so it is copied into error before PQfinish frees
        // it. PQfinish is due even when connecting failed, hence the throw comes last.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) error = PQerrorMessage(connection);
        PQclear(result);
    }
    PQfinish(connection);
    if (!error.empty()) throw std::runtime_error(statement + ": " + error);
}

std::atomic<int> s_counter{0};

}  // namespace

// Looks for the binaries alone and starts nothing, so a cluster that fails to start shows up as a
// test error, not as a skip.
std::optional<std::string> PostgresUnavailable() {
    if (!ServerBinariesInstalled()) {
        return "PostgreSQL server binaries (initdb, pg_ctl under /usr/lib/postgresql) are not installed; "
               "scripts/setup.sh installs them";
    }
    return std::nullopt;
}

std::string BackendName(eBackend backend) {
    return backend == eBackend::Sqlite ? "Sqlite" : "Postgres";
}

TestDatabase::TestDatabase(eBackend backend) : _backend(backend) {
    if (backend == eBackend::Sqlite) {
        char pattern[] = "/tmp/yk-store-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        _folder = pattern;
        _url = _folder + "/school.db";
        return;
    }
    // The process id keeps parallel test programs on one cluster apart, and the counter keeps
    // databases within a process apart: process 4321 makes t4321_0, then t4321_1.
    _name = "t" + std::to_string(getpid()) + "_" + std::to_string(s_counter++);
    Admin("CREATE DATABASE " + _name);
    const std::string& cluster = ClusterUrl();
    // Swaps the database name after the last slash: a URL ending in :5432/postgres becomes one
    // ending in :5432/t4321_0. The cluster's URL must therefore end in a database name.
    _url = cluster.substr(0, cluster.rfind('/') + 1) + _name;
}

TestDatabase::~TestDatabase() {
    if (_backend == eBackend::Sqlite) {
        std::filesystem::remove_all(_folder);
        return;
    }
    try {
        // FORCE ends sessions still connected, which would otherwise block the drop. Errors are
        // swallowed below because an exception leaving a destructor ends the program.
        Admin("DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
}

}  // namespace school::testing
