// The one writer of a backend: writes of every caller are queued for a thread of its own, which
// takes all that wait and runs each in a savepoint of one transaction, so that under load one
// commit (and its sync) acknowledges many reports. No job is answered before the commit that
// holds it has returned, and each job sees only its own failure.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "school/store/SqlBackend.h"

namespace school {

class BatchWriter {
public:
    using Work = std::function<void(SqlSession&)>;
    // Runs `jobs` in one write transaction and commits it; throws, having rolled back, when the
    // transaction cannot be begun or committed.
    using Transaction = std::function<void(const std::function<void(SqlSession&)>& jobs)>;

    explicit BatchWriter(Transaction transaction);
    // Answers what is still queued, then stops the thread.
    ~BatchWriter();
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Waits for the commit; an exception from `work` reaches the caller.
    void Write(const Work& work);
    void WriteAsync(Work work, SqlBackend::WriteDone done);

private:
    struct Job {
        Work Run;
        SqlBackend::WriteDone Done;
    };
    void Loop();

    Transaction _transaction;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace school
