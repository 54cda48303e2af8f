// SQLite backend: group commit on one writer thread, readers from a pool of connections.
#include "school/store/SqliteBackend.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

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
        _thread = std::thread([this] { WriterLoop(); });
        _checkpointThread = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteBackend() override {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _checkpointWake.notify_all();
        _thread.join();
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

    void Write(const std::function<void(SqlSession&)>& work) override {
        std::promise<void> committed;
        std::future<void> done = committed.get_future();
        Queue(Job{[&work](SqlSession& sql) { work(sql); },
                  [&committed](std::exception_ptr fault) {
                      if (fault) {
                          committed.set_exception(fault);
                      } else {
                          committed.set_value();
                      }
                  }});
        done.get();
    }

    void WriteAsync(std::function<void(SqlSession&)> work, WriteDone done) override {
        Queue(Job{std::move(work), std::move(done)});
    }

private:
    struct Job {
        std::function<void(SqlSession&)> Work;
        WriteDone Done;
    };

    void Queue(Job job) {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(job));
        }
        _wake.notify_one();
    }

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

    // Takes every job waiting, runs each in a savepoint of one transaction and commits once:
    // under load one sync of the log then acknowledges many reports. No job is answered before
    // the commit that holds it has returned.
    void WriterLoop() {
        SqliteSession& session = *_writer;
        for (;;) {
            std::deque<Job> batch;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
                if (_queue.empty()) return;
                batch.swap(_queue);
            }
            std::vector<std::exception_ptr> failures(batch.size());
            std::exception_ptr commitFailure;
            try {
                session.Exec("BEGIN IMMEDIATE");
                for (size_t i = 0; i < batch.size(); ++i) {
                    session.Exec("SAVEPOINT job");
                    try {
                        batch[i].Work(session);
                        session.Exec("RELEASE job");
                    } catch (...) {
                        failures[i] = std::current_exception();
                        session.Exec("ROLLBACK TO job");
                        session.Exec("RELEASE job");
                    }
                }
                session.Exec("COMMIT");
            } catch (...) {
                commitFailure = std::current_exception();
                try {
                    session.Exec("ROLLBACK");
                } catch (const SQLite::Exception&) {
                }
            }
            for (size_t i = 0; i < batch.size(); ++i) {
                // A caller's completion must not take the writer down with it.
                try {
                    batch[i].Done(commitFailure ? commitFailure : failures[i]);
                } catch (...) {
                }
            }
        }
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
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::thread _thread;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteSession>> _readers;
};

}  // namespace

std::unique_ptr<SqlBackend> OpenSqliteBackend(const std::string& path, bool create) {
    return std::make_unique<SqliteBackend>(path, create);
}

}  // namespace school
