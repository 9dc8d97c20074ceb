// A configuration file that zolt-server reads at start and again on SIGHUP (the apps file, the
// boards file): the parsed content in force, swapped whole, and the old one kept when the new
// file does not parse.
#ifndef ZOLT_RELOADABLE_FILE_H
#define ZOLT_RELOADABLE_FILE_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ServerLog.h"

template <class T>
class CReloadableFile {
public:
    // `load` parses a file into a fresh T; `what` names the file in log lines ("apps file");
    // `summary` describes a reloaded T for its log line.
    typedef std::function<bool(const std::string& path, T* out, std::string* error)> Loader;
    CReloadableFile(const char* what, Loader load, std::function<std::string(const T&)> summary,
                    std::shared_ptr<const T> initial)
        : m_what(what), m_load(std::move(load)), m_summary(std::move(summary)), m_reloadWanted(false),
          m_current(std::move(initial))
    {
    }

    // Reads `path` now (an empty path keeps the initial content); false with a reason.
    bool Load(const std::string& path, std::string* error)
    {
        if (!path.empty()) {
            auto fresh = std::make_shared<T>();
            if (!m_load(path, fresh.get(), error))
                return false;
            std::lock_guard<std::mutex> g(m_lock);
            m_current = fresh;
        }
        std::lock_guard<std::mutex> g(m_lock);
        m_path = path;
        return true;
    }
    // Async-signal-safe: the file is read again at the next Current().
    void RequestReload() { m_reloadWanted.store(true); }
    std::shared_ptr<const T> Current()
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_reloadWanted.exchange(false) && !m_path.empty()) {
            auto fresh = std::make_shared<T>();
            std::string err;
            if (m_load(m_path, fresh.get(), &err)) {
                m_current = fresh;
                SL_Log(LOG_INFO, "%s reloaded: %s", m_what, m_summary(*fresh).c_str());
            } else {
                SL_Log(LOG_ERROR, "%s not reloaded, keeping the old content: %s", m_what, err.c_str());
            }
        }
        return m_current;
    }

private:
    const char* m_what;
    Loader m_load;
    std::function<std::string(const T&)> m_summary;
    std::string m_path;
    std::atomic<bool> m_reloadWanted;
    std::mutex m_lock;  // guards m_path, m_current and reloads
    std::shared_ptr<const T> m_current;
};

#endif
