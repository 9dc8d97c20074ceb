// One writer thread over a queue of write jobs: any thread submits; the writer takes every
// job waiting at that moment and runs them together (one commit for all), then sleeps until
// the next. Stopping runs what is still queued first, so every job is answered.
#ifndef ZOLT_GROUP_COMMIT_WRITER_H
#define ZOLT_GROUP_COMMIT_WRITER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <class Job>
class CGroupCommitWriter {
public:
    // `run` gets each batch on the writer thread, oldest job first; it may submit more.
    explicit CGroupCommitWriter(std::function<void(std::vector<Job>&)> run) : m_run(std::move(run)), m_stop(false)
    {
        m_thread = std::thread([this] { Loop(); });
    }
    ~CGroupCommitWriter() { Stop(); }

    void Submit(Job&& job)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_queue.push_back(std::move(job));
        }
        m_cv.notify_one();
    }

    // Runs what is queued, then ends the thread. The owner calls it before the state that
    // `run` uses goes away.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_cv.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Loop()
    {
        std::vector<Job> jobs;
        for (;;) {
            {
                std::unique_lock<std::mutex> g(m_lock);
                m_cv.wait(g, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;  // stopping, and nothing left to answer
                jobs.swap(m_queue);
            }
            m_run(jobs);
            jobs.clear();
        }
    }

    std::function<void(std::vector<Job>&)> m_run;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Job> m_queue;
    bool m_stop;
    std::thread m_thread;
};

#endif
