// PostgreSQL backend over libpq: reads take a pooled connection each; writes go in batches
// through one writer thread.
#include "school/store/PostgresBackend.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "school/store/BatchWriter.h"
#include "school/store/Store.h"

namespace school {
namespace {

// Connections for reads at once (and the writer's one).
constexpr size_t PoolSize = 32;

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// The store writes `?` placeholders; PostgreSQL numbers them. None of our statements holds a `?`
// inside a literal.
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

// Only the first line: the server's DETAIL line can quote a whole row, a password hash with it,
// and errors end up in the log.
std::string ErrorOf(PGconn* connection) {
    std::string message = PQerrorMessage(connection);
    if (const size_t end = message.find('\n'); end != std::string::npos) message.resize(end);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

// A connection with the statements prepared on it: the service sends the same few all day, and
// parsing and planning one costs more than running it.
struct PooledConnection {
    Connection Conn;
    std::unordered_map<std::string, std::string> Prepared;  // statement → its name on the server
};

bool Preparable(std::string_view sql) {
    for (std::string_view verb : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
        if (sql.starts_with(verb)) return true;
    }
    return false;
}

class PostgresSession : public SqlSession {
public:
    explicit PostgresSession(PooledConnection& pooled) : _pooled(pooled), _connection(pooled.Conn.get()) {}

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlParam>& params) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* number = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*number);
                values[i] = texts[i].c_str();
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                values[i] = text->c_str();
            }
        }
        const std::string statement = NumberPlaceholders(sql);
        const int count = static_cast<int>(params.size());
        Result result;
        if (Preparable(statement)) {
            auto found = _pooled.Prepared.find(statement);
            if (found == _pooled.Prepared.end()) {
                std::string name = std::to_string(_pooled.Prepared.size());
                name.insert(name.begin(), 's');
                Result prepared(PQprepare(_connection, name.c_str(), statement.c_str(), count, nullptr));
                if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                    throw StoreError("PostgreSQL: " + ErrorOf(_connection));
                }
                found = _pooled.Prepared.emplace(statement, name).first;
            }
            result.reset(PQexecPrepared(_connection, found->second.c_str(), count, values.data(), nullptr, nullptr, 0));
        } else {
            result.reset(
                PQexecParams(_connection, statement.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
        }
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreError("PostgreSQL: " + ErrorOf(_connection));
        }
        std::vector<SqlRow> rows;
        const int found = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(static_cast<size_t>(found));
        for (int r = 0; r < found; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    row.Cells.emplace_back(std::nullopt);
                } else {
                    row.Cells.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                                       static_cast<size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    PooledConnection& _pooled;
    PGconn* _connection;
};

class PostgresBackend : public SqlBackend {
public:
    explicit PostgresBackend(std::string connection) : _connectionString(std::move(connection)) {
        // Connect once now, so that a wrong address is reported at start and not at the first request.
        ReturnConnection(Connect());
        // One flush of the server's log then acknowledges every report that waited while the
        // last batch committed.
        _writes =
            std::make_unique<BatchWriter>([this](const std::function<void(SqlSession&)>& jobs) { Run(jobs, "BEGIN"); });
    }

    ~PostgresBackend() override { _writes.reset(); }

    eSqlDialect Dialect() const override { return eSqlDialect::Postgres; }

    // Each statement of a read is its own snapshot (the store's reads are single statements),
    // which spares two round trips per request.
    void Read(const std::function<void(SqlSession&)>& work) override { Run(work, nullptr); }

    void Write(const std::function<void(SqlSession&)>& work) override { _writes->Write(work); }

    void WriteAsync(std::function<void(SqlSession&)> work, WriteDone done) override {
        _writes->WriteAsync(std::move(work), std::move(done));
    }

private:
    void Run(const std::function<void(SqlSession&)>& work, const char* begin) {
        std::unique_ptr<PooledConnection> connection = TakeConnection();
        PostgresSession session(*connection);
        try {
            if (begin) session.Query(begin, {});
            work(session);
            // synchronous_commit is on (the server's default): COMMIT returns once the log is flushed.
            if (begin) session.Query("COMMIT", {});
        } catch (...) {
            if (begin) Result rollback(PQexec(connection->Conn.get(), "ROLLBACK"));
            // A broken connection is dropped; the pool opens a fresh one when it is next needed.
            if (PQstatus(connection->Conn.get()) != CONNECTION_OK) connection.reset();
            ReturnConnection(std::move(connection));
            throw;
        }
        ReturnConnection(std::move(connection));
    }

    std::unique_ptr<PooledConnection> Connect() {
        Connection connection(PQconnectdb(_connectionString.c_str()));
        if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
            // libpq's message names host and port but never the password.
            throw StoreError("cannot connect to PostgreSQL: " +
                             (connection ? ErrorOf(connection.get()) : std::string("out of memory")));
        }
        Result quiet(PQexec(connection.get(), "SET client_min_messages TO warning"));
        auto pooled = std::make_unique<PooledConnection>();
        pooled->Conn = std::move(connection);
        return pooled;
    }

    std::unique_ptr<PooledConnection> TakeConnection() {
        std::unique_lock lock(_mutex);
        for (;;) {
            if (!_idle.empty()) {
                std::unique_ptr<PooledConnection> connection = std::move(_idle.back());
                _idle.pop_back();
                return connection;
            }
            if (_open < PoolSize) {
                ++_open;
                lock.unlock();
                try {
                    return Connect();
                } catch (...) {
                    std::lock_guard relock(_mutex);
                    --_open;
                    throw;
                }
            }
            _returned.wait(lock);
        }
    }

    void ReturnConnection(std::unique_ptr<PooledConnection> connection) {
        {
            std::lock_guard lock(_mutex);
            if (connection) {
                _idle.push_back(std::move(connection));
            } else {
                --_open;
            }
        }
        _returned.notify_one();
    }

    std::string _connectionString;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<PooledConnection>> _idle;
    size_t _open = 1;
    // Last: its thread stops before the pool it writes through goes.
    std::unique_ptr<BatchWriter> _writes;
};

}  // namespace

std::unique_ptr<SqlBackend> OpenPostgresBackend(const std::string& connection) {
    return std::make_unique<PostgresBackend>(connection);
}

}  // namespace school
