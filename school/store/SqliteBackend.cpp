// SQLite backend: group commit on one writer thread, readers from a pool of connections.
#include "school/store/SqliteBackend.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "school/store/BatchWriter.h"
#include "school/store/Store.h"

namespace school {
namespace {

constexpr int BusyTimeoutMs = 10000;

// A connection with its prepared statements: the service sends the same few statements all day,
// and compiling one costs more than running it.
class SqliteSession : public SqlSession {
public:
    SqliteSession(const std::string& path, int flags) : _db(path, flags, BusyTimeoutMs) {}

    SQLite::Database& Db() { return _db; }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlParam>& params) override {
        SQLite::Statement* statement = nullptr;
        try {
            statement = &Prepared(sql);
            auto rows = Run(*statement, params);
            statement->reset();
            return rows;
        } catch (const SQLite::Exception& e) {
            if (statement) statement->tryReset();
            throw StoreError(std::string("SQLite: ") + e.what());
        }
    }

    // For statements of the backend's own (BEGIN, SAVEPOINT ...), cached the same way.
    void Exec(std::string_view sql) {
        SQLite::Statement& statement = Prepared(sql);
        try {
            statement.exec();
        } catch (...) {
            statement.tryReset();
            throw;
        }
        statement.reset();
    }

private:
    SQLite::Statement& Prepared(std::string_view sql) {
        auto found = _statements.find(sql);
        if (found == _statements.end()) {
            auto statement = std::make_unique<SQLite::Statement>(_db, std::string(sql));
            found = _statements.emplace(std::string(sql), std::move(statement)).first;
        }
        return *found->second;
    }

    static std::vector<SqlRow> Run(SQLite::Statement& statement, const std::vector<SqlParam>& params) {
        statement.clearBindings();
        for (size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            if (const auto* number = std::get_if<int64_t>(&params[i])) {
                statement.bind(index, *number);
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                statement.bind(index, *text);
            } else {
                statement.bind(index);
            }
        }
        std::vector<SqlRow> rows;
        while (statement.executeStep()) {
            SqlRow row;
            const int columns = statement.getColumnCount();
            row.Cells.reserve(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                SQLite::Column column = statement.getColumn(c);
                if (column.isNull()) {
                    row.Cells.emplace_back(std::nullopt);
                } else {
                    row.Cells.emplace_back(column.getString());
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    SQLite::Database _db;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>, Hash, std::equal_to<>> _statements;
};

class SqliteBackend : public SqlBackend {
public:
    SqliteBackend(const std::string& path, bool create) : _path(path) {
        if (!create && !std::filesystem::exists(path)) throw StoreError("no database at " + path);
        try {
            const int flags = SQLite::OPEN_READWRITE | (create ? SQLite::OPEN_CREATE : 0);
            _writer = std::make_unique<SqliteSession>(path, flags);
            _writer->Db().exec("PRAGMA journal_mode=WAL");
            // FULL syncs the log at every commit: an acknowledged report survives a power cut.
            _writer->Db().exec("PRAGMA synchronous=FULL");
            _writer->Db().exec("PRAGMA foreign_keys=ON");
            // A checkpoint run by the committing writer stalls every report of its batch for
            // two syncs and a copy of the log: the checkpointer's own connection runs them instead.
            _writer->Db().exec("PRAGMA wal_autocheckpoint=0");
            _checkpointer = std::make_unique<SqliteSession>(path, SQLite::OPEN_READWRITE);
        } catch (const SQLite::Exception& e) {
            throw StoreError("cannot open database " + path + ": " + e.what());
        }
        _writes = std::make_unique<BatchWriter>([this](const std::function<void(SqlSession&)>& jobs) {
            SqliteSession& session = *_writer;
            session.Exec("BEGIN IMMEDIATE");
            try {
                jobs(session);
                session.Exec("COMMIT");
            } catch (...) {
                try {
                    session.Exec("ROLLBACK");
                } catch (const SQLite::Exception&) {
                }
                throw;
            }
        });
        _checkpointThread = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteBackend() override {
        _writes.reset();
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _checkpointWake.notify_all();
        _checkpointThread.join();
        // What the log still holds goes into the database file before the service ends.
        try {
            _checkpointer->Db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const SQLite::Exception&) {
        }
    }

    eSqlDialect Dialect() const override { return eSqlDialect::Sqlite; }

    // Each statement of a read is its own snapshot: the store's reads are single statements.
    void Read(const std::function<void(SqlSession&)>& work) override {
        std::unique_ptr<SqliteSession> session = TakeReader();
        try {
            work(*session);
        } catch (...) {
            ReturnReader(std::move(session));
            throw;
        }
        ReturnReader(std::move(session));
    }

    void Write(const std::function<void(SqlSession&)>& work) override { _writes->Write(work); }

    void WriteAsync(std::function<void(SqlSession&)> work, WriteDone done) override {
        _writes->WriteAsync(std::move(work), std::move(done));
    }

private:
    std::unique_ptr<SqliteSession> TakeReader() {
        {
            std::lock_guard lock(_readersMutex);
            if (!_readers.empty()) {
                auto session = std::move(_readers.back());
                _readers.pop_back();
                return session;
            }
        }
        return std::make_unique<SqliteSession>(_path, SQLite::OPEN_READONLY);
    }

    void ReturnReader(std::unique_ptr<SqliteSession> session) {
        std::lock_guard lock(_readersMutex);
        _readers.push_back(std::move(session));
    }

    // Copies the log into the database file in the background, never waiting on a reader or the
    // writer (PASSIVE): the writer keeps appending meanwhile, and starts the log over once all
    // of it has been copied.
    void CheckpointLoop() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _checkpointWake.wait_for(lock, CheckpointEvery, [this] { return _stopping; });
            if (_stopping) return;
            lock.unlock();
            try {
                _checkpointer->Db().exec("PRAGMA wal_checkpoint(PASSIVE)");
            } catch (const SQLite::Exception&) {
                // Busy or interrupted: the next round copies what this one could not.
            }
            lock.lock();
        }
    }

    static constexpr std::chrono::milliseconds CheckpointEvery{50};

    std::string _path;
    std::unique_ptr<SqliteSession> _writer;
    std::unique_ptr<SqliteSession> _checkpointer;
    std::condition_variable _checkpointWake;
    std::thread _checkpointThread;
    std::mutex _mutex;
    bool _stopping = false;
    std::unique_ptr<BatchWriter> _writes;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteSession>> _readers;
};

}  // namespace

std::unique_ptr<SqlBackend> OpenSqliteBackend(const std::string& path, bool create) {
    return std::make_unique<SqliteBackend>(path, create);
}

}  // namespace school
