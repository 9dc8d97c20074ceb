// The worker of the more-apps list: one thread per query, joined at shutdown; the exchange's
// waits are cut short there, so a silent or trickling server cannot hold the quit up.
#include "Public/AppListQuery.h"

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "BaseHelper/BaseHelper.h"
#include "SWL_Public.h"
#include "core/Director.h"
#include "platform/Application.h"
#include "platform/Log.h"

namespace {

long nowMs() {
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Worker {
    std::thread thread;
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);  // under s_workersLock
};

std::mutex s_workersLock;
std::list<Worker>& workers() {
    static std::list<Worker>* w = new std::list<Worker>;  // never destroyed: joined by the shutdown hook
    return *w;
}

// Joins the workers that are done, so that a screen opened often leaves no threads behind.
void reapFinished() {
    std::list<Worker> done;
    {
        std::lock_guard<std::mutex> lock(s_workersLock);
        for (auto it = workers().begin(); it != workers().end();) {
            if (*it->finished) {
                auto next = std::next(it);
                done.splice(done.end(), workers(), it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    for (Worker& w : done) w.thread.join();
}

}  // namespace

long CAppListQuery::ElapsedMs() const { return nowMs() - m_startMs; }

std::shared_ptr<CAppListQuery> CAppListQuery::Start(std::weak_ptr<int> owner,
                                                    std::function<void(AppInfoList&, bool ok)> done) {
    reapFinished();
    std::shared_ptr<CAppListQuery> q(new CAppListQuery());
    q->m_startMs = nowMs();
    CommendApp_LoadServer();  // the settings belong to the engine thread
    std::string pkg = velmora::common::getAppPkgName();
    std::string channel = velmora::common::getAppChannel();
    std::shared_ptr<bool> cancelled = q->m_cancelled;

    static bool s_hooked = false;
    if (!s_hooked) {
        s_hooked = true;
        ze::Engine::getInstance()->addShutdownHook("more-apps list", []() {
            SWL_CancelWaits(true);
            CAppListQuery::JoinAll();
        });
    }

    std::lock_guard<std::mutex> lock(s_workersLock);
    workers().emplace_back();
    Worker& w = workers().back();
    std::shared_ptr<bool> finished = w.finished;
    auto run = [pkg, channel, owner, cancelled, finished, done]() {
        // Freed with its records whoever drops it last: done, or a queue that never runs at quit.
        std::shared_ptr<AppInfoList> list(new AppInfoList, [](AppInfoList* l) {
            ReleaseAppList(*l);
            delete l;
        });
        bool ok = GetAppInfo_Pri(*list, pkg.c_str(), channel.c_str()) == 0;
        ze::Director::getInstance()->runOnEngineThread([list, ok, owner, cancelled, done]() {
            if (!*cancelled && !owner.expired() && done) done(*list, ok);
        });
        std::lock_guard<std::mutex> lock(s_workersLock);
        *finished = true;
    };
    try {
        w.thread = std::thread(run);
    } catch (const std::system_error&) {
        // No thread to be had: the list fails as an unreachable server would, on the next frame.
        workers().pop_back();
        ze::log("more apps: cannot start the list query");
        ze::Director::getInstance()->runOnEngineThread([owner, cancelled, done]() {
            AppInfoList none;
            if (!*cancelled && !owner.expired() && done) done(none, false);
        });
    }
    return q;
}

void CAppListQuery::JoinAll() {
    std::list<Worker> all;
    {
        std::lock_guard<std::mutex> lock(s_workersLock);
        all.swap(workers());
    }
    for (Worker& w : all)
        if (w.thread.joinable()) w.thread.join();
}
