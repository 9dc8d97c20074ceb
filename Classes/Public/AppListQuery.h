// The more-apps list exchange on a worker thread: the screen never waits for the network, and an
// answer later than the deadline, or one for a screen already gone, is dropped.
#pragma once
#include <functional>
#include <memory>

#include "Public/CommendApp.h"

class CAppListQuery {
public:
    // One overall limit of real time for the whole exchange, however the server behaves.
    static const int DEADLINE_MS = 8000;

    // Engine thread: reads the server address and the app's identity, then runs the exchange on a
    // worker. done runs once on the engine thread with the list (ok) or after a failure, unless
    // the query was cancelled or owner expired first; the list is done's to keep or release.
    static std::shared_ptr<CAppListQuery> Start(std::weak_ptr<int> owner, std::function<void(AppInfoList&, bool ok)> done);
    // The answer will no longer be delivered (deadline passed, screen left).
    void Cancel() { *m_cancelled = true; }
    // Milliseconds of real time since Start.
    long ElapsedMs() const;
    // Waits for every worker still running (shutdown, tests).
    static void JoinAll();

private:
    CAppListQuery() = default;
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);  // engine thread only
    long m_startMs = 0;
};
