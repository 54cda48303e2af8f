// SQLite backend: group commit on one writer thread, readers from a pool of connections.
#include "school/store/SqliteBackend.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "school/store/Store.h"

namespace school {
namespace {

constexpr int BusyTimeoutMs = 10000;

class SqliteSession : public SqlSession {
public:
    explicit SqliteSession(SQLite::Database& db) : _db(db) {}

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlParam>& params) override {
        try {
            return Run(sql, params);
        } catch (const SQLite::Exception& e) {
            throw StoreError(std::string("SQLite: ") + e.what());
        }
    }

private:
    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlParam>& params) {
        SQLite::Statement statement(_db, std::string(sql));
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

    SQLite::Database& _db;
};

class SqliteBackend : public SqlBackend {
public:
    SqliteBackend(const std::string& path, bool create) : _path(path) {
        if (!create && !std::filesystem::exists(path)) throw StoreError("no database at " + path);
        try {
            const int flags = SQLite::OPEN_READWRITE | (create ? SQLite::OPEN_CREATE : 0);
            _writer = std::make_unique<SQLite::Database>(path, flags, BusyTimeoutMs);
            _writer->exec("PRAGMA journal_mode=WAL");
            // FULL syncs the log at every commit: an acknowledged report survives a power cut.
            _writer->exec("PRAGMA synchronous=FULL");
            _writer->exec("PRAGMA foreign_keys=ON");
        } catch (const SQLite::Exception& e) {
            throw StoreError("cannot open database " + path + ": " + e.what());
        }
        _thread = std::thread([this] { WriterLoop(); });
    }

    ~SqliteBackend() override {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }

    eSqlDialect Dialect() const override { return eSqlDialect::Sqlite; }

    void Read(const std::function<void(SqlSession&)>& work) override {
        std::unique_ptr<SQLite::Database> db = TakeReader();
        try {
            // One snapshot for the whole read, even across several statements.
            db->exec("BEGIN");
            SqliteSession session(*db);
            work(session);
            db->exec("COMMIT");
        } catch (...) {
            try {
                db->exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
            }
            ReturnReader(std::move(db));
            throw;
        }
        ReturnReader(std::move(db));
    }

    void Write(const std::function<void(SqlSession&)>& work) override {
        Job job{&work, {}};
        std::future<void> done = job.Done.get_future();
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(&job);
        }
        _wake.notify_one();
        done.get();
    }

private:
    struct Job {
        const std::function<void(SqlSession&)>* Work;
        std::promise<void> Done;
    };

    std::unique_ptr<SQLite::Database> TakeReader() {
        {
            std::lock_guard lock(_readersMutex);
            if (!_readers.empty()) {
                auto db = std::move(_readers.back());
                _readers.pop_back();
                return db;
            }
        }
        auto db = std::make_unique<SQLite::Database>(_path, SQLite::OPEN_READONLY, BusyTimeoutMs);
        return db;
    }

    void ReturnReader(std::unique_ptr<SQLite::Database> db) {
        std::lock_guard lock(_readersMutex);
        _readers.push_back(std::move(db));
    }

    // Takes every job waiting, runs each in a savepoint of one transaction and commits once:
    // under load one sync of the log then acknowledges many reports. No job is answered before
    // the commit that holds it has returned.
    void WriterLoop() {
        SqliteSession session(*_writer);
        for (;;) {
            std::deque<Job*> batch;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
                if (_queue.empty()) return;
                batch.swap(_queue);
            }
            std::vector<std::exception_ptr> failures(batch.size());
            std::exception_ptr commitFailure;
            try {
                _writer->exec("BEGIN IMMEDIATE");
                for (size_t i = 0; i < batch.size(); ++i) {
                    _writer->exec("SAVEPOINT job");
                    try {
                        (*batch[i]->Work)(session);
                        _writer->exec("RELEASE job");
                    } catch (...) {
                        failures[i] = std::current_exception();
                        _writer->exec("ROLLBACK TO job");
                        _writer->exec("RELEASE job");
                    }
                }
                _writer->exec("COMMIT");
            } catch (...) {
                commitFailure = std::current_exception();
                try {
                    _writer->exec("ROLLBACK");
                } catch (const SQLite::Exception&) {
                }
            }
            for (size_t i = 0; i < batch.size(); ++i) {
                if (commitFailure) {
                    batch[i]->Done.set_exception(commitFailure);
                } else if (failures[i]) {
                    batch[i]->Done.set_exception(failures[i]);
                } else {
                    batch[i]->Done.set_value();
                }
            }
        }
    }

    std::string _path;
    std::unique_ptr<SQLite::Database> _writer;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job*> _queue;
    bool _stopping = false;
    std::thread _thread;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SQLite::Database>> _readers;
};

}  // namespace

std::unique_ptr<SqlBackend> OpenSqliteBackend(const std::string& path, bool create) {
    return std::make_unique<SqliteBackend>(path, create);
}

}  // namespace school
