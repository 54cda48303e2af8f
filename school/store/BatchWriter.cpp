/*
 * Callers on any thread put jobs into a queue under the mutex, and the writer thread takes the
 * whole queue at once and runs it in one transaction. Completions run on that thread after the
 * transaction has ended, outside the lock. A blocking write is an asynchronous one whose
 * completion fulfils a promise.
 */
#include "school/store/BatchWriter.h"

#include <exception>
#include <future>
#include <vector>

namespace school {

BatchWriter::BatchWriter(Transaction transaction) : _transaction(std::move(transaction)) {
    _thread = std::thread([this] { Loop(); });
}

BatchWriter::~BatchWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

// Writes of every caller go in the order they came: a caller that waits is never overtaken by a
// write queued before its own.
void BatchWriter::Write(const Work& work) {
    std::promise<void> committed;
    std::future<void> done = committed.get_future();
    // The captures by reference hold because done.get() below blocks until the completion has run.
    // For the same reason a job or completion must not call Write: the writer thread would wait
    // for itself.
    WriteAsync([&work](SqlSession& sql) { work(sql); },
               [&committed](std::exception_ptr fault) {
                   if (fault) {
                       committed.set_exception(fault);
                   } else {
                       committed.set_value();
                   }
               });
    done.get();
}

void BatchWriter::WriteAsync(Work work, SqlBackend::WriteDone done) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(Job{std::move(work), std::move(done)});
    }
    _wake.notify_one();
}

void BatchWriter::Loop() {
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // An empty queue gets past the wait only when stopping, so jobs still queued at
            // destruction are run before the thread ends.
            if (_queue.empty()) return;
            // Takes the whole queue and leaves it empty, so callers can go on queueing while the
            // transaction runs without the lock.
            batch.swap(_queue);
        }
        std::vector<std::exception_ptr> failures(batch.size());
        std::exception_ptr commitFailure;
        try {
            _transaction([&](SqlSession& sql) {
                for (size_t i = 0; i < batch.size(); ++i) {
                    sql.Query("SAVEPOINT job");
                    try {
                        batch[i].Run(sql);
                        sql.Query("RELEASE SAVEPOINT job");
                    } catch (...) {
                        failures[i] = std::current_exception();
                        // Undoes this job's changes only, and the jobs before it stay. The
                        // savepoint survives a rollback to it, so it is released as well. Should
                        // either statement throw, the exception leaves the transaction and fails
                        // the whole batch.
                        sql.Query("ROLLBACK TO SAVEPOINT job");
                        sql.Query("RELEASE SAVEPOINT job");
                    }
                }
            });
        } catch (...) {
            commitFailure = std::current_exception();
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            // A caller's completion must not take the writer down with it.
            try {
                // If the second of three jobs throws and the commit succeeds, the first and third
                // get a null fault and the second its own. If the commit fails, all three get the
                // commit's fault, since nothing was kept.
                batch[i].Done(commitFailure ? commitFailure : failures[i]);
            } catch (...) {
            }
        }
    }
}

}  // namespace school
