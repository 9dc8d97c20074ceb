// The settings store. The engine thread owns the typed map; every change is also queued for the
// writer thread, which keeps its own copy and, once per commit interval with changes pending (or at
// once on flush and close), serialises it and replaces the file atomically, keeping the previous
// file as settings.json.bak.
#include "platform/Settings.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace ze {

namespace {

struct Value {
    enum class Type { Bool, Int, String } type = Type::Int;
    bool b = false;
    int i = 0;
    std::string s;
};

using Store = std::map<std::string, Value>;

// How long a change may wait in memory before the writer persists it (flush and close do not wait).
constexpr std::chrono::milliseconds kCommitInterval(50);

// No store of ours comes near this; a larger file is damaged and is never read whole.
constexpr size_t kMaxFileBytes = 16u * 1024 * 1024;

bool parse(const std::string& text, Store& out, std::string& why);

// One settings file read and parsed; false with the reason when it is not a usable store.
// Missing is not damage: *missing tells it apart.
bool loadFile(const std::string& path, Store& out, std::string& why, bool* missing) {
    std::string text;
    *missing = false;
    switch (FileUtils::readFileBounded(path, kMaxFileBytes, &text)) {
        case BoundedRead::Ok: break;
        case BoundedRead::Missing: *missing = true; return false;
        case BoundedRead::TooLarge: why = "larger than 16 MiB"; return false;
        case BoundedRead::Failed: why = std::string("cannot be read: ") + strerror(errno); return false;
    }
    return parse(text, out, why);
}

// One queued change: a new value, or an erase.
struct Change {
    std::string key;
    bool erase = false;
    Value value;
};

void writeValue(rapidjson::Writer<rapidjson::StringBuffer>& w, const Value& v) {
    switch (v.type) {
        case Value::Type::Bool: w.Bool(v.b); break;
        case Value::Type::Int: w.Int(v.i); break;
        case Value::Type::String: w.String(v.s.data(), (rapidjson::SizeType)v.s.size()); break;
    }
}

std::string serialise(const Store& store) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    for (const auto& kv : store) {
        w.Key(kv.first.data(), (rapidjson::SizeType)kv.first.size());
        writeValue(w, kv.second);
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// False when the text is not a JSON object. Members of other types (numbers with fractions, null,
// arrays) are skipped: they cannot have come from us.
bool parse(const std::string& text, Store& out, std::string& why) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());  // trailing text after the object is an error too
    if (doc.HasParseError()) {
        why = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
              std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        why = "not a JSON object";
        return false;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        Value v;
        if (it->value.IsBool()) {
            v.type = Value::Type::Bool;
            v.b = it->value.GetBool();
        } else if (it->value.IsInt()) {
            v.type = Value::Type::Int;
            v.i = it->value.GetInt();
        } else if (it->value.IsString()) {
            v.type = Value::Type::String;
            v.s.assign(it->value.GetString(), it->value.GetStringLength());
        } else {
            continue;
        }
        out[key] = std::move(v);
    }
    return true;
}

}  // namespace

struct Settings::Impl {
    // Engine thread only.
    bool opened = false;
    std::string folder, path;
    Store store;

    // Shared with the writer, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;  // flush and close wake the writer early
    std::condition_variable done;  // flush waits for written versions
    std::vector<Change> pending;
    unsigned long version = 0;        // changes queued so far
    unsigned long writtenVersion = 0; // changes the last finished write covered
    unsigned long writes = 0;
    bool flushRequested = false;
    bool stop = false;
    std::thread writer;

    // No wake-up here: waking a sleeping thread costs the engine thread a system call (several
    // microseconds on a virtual machine). The writer looks for changes every commit interval.
    void queue(Change&& c) {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(c));
        ++version;
    }

    // The engine-side half of every setter: memory first, then the queue (no disk, no JSON).
    void set(const std::string& key, Value&& v) {
        if (!opened) {
            store[key] = std::move(v);  // memory only until a folder is opened
            return;
        }
        Change c;
        c.key = key;
        c.value = v;
        store[key] = std::move(v);
        queue(std::move(c));
    }

    // `mirror` starts as the store loaded at open; only the writer touches it afterwards.
    void writerLoop(Store mirror) {
        std::vector<Change> batch;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Sleep a commit interval (or until a flush or close asks), then write what piled up:
            // a burst of changes in a frame or two becomes one write.
            while (!stop && !flushRequested) {
                bool timedOut = wake.wait_for(lock, kCommitInterval) == std::cv_status::timeout;
                if (timedOut && !pending.empty()) break;
            }
            flushRequested = false;
            if (pending.empty()) {
                if (stop) break;
                continue;
            }
            batch.swap(pending);
            unsigned long covers = version;
            lock.unlock();

            for (auto& c : batch) {
                if (c.erase)
                    mirror.erase(c.key);
                else
                    mirror[c.key] = std::move(c.value);
            }
            batch.clear();
            // The file as it was is kept as the backup a damaged store is restored from.
            bool ok = FileUtils::writeFileAtomically(path, serialise(mirror), path + ".bak");
            if (!ok) log("settings: write of %s failed", path.c_str());
            FileUtils::reportStorageWrite(ok);

            lock.lock();
            // A failed write still releases waiting flushes: the next change tries again, and
            // nobody waits forever on a full disk.
            writtenVersion = covers;
            if (ok) ++writes;
            done.notify_all();
        }
    }
};

Settings::Settings() : m_impl(new Impl) {}

Settings::~Settings() {
    close();
    delete m_impl;
}

Settings* Settings::getInstance() {
    // Never destroyed: the owner flushes at quit; a static destructor would race threads at exit.
    static Settings* s = new Settings;
    return s;
}

bool Settings::open(const std::string& folder) {
    if (m_impl->opened) close();
    Impl& d = *m_impl;
    d.folder = folder.empty() ? FileUtils::getInstance()->getWritablePath() : folder;
    while (d.folder.size() > 1 && d.folder.back() == '/') d.folder.pop_back();
    // The only failure: a folder we cannot have. The store then still works in memory.
    bool ok = FileUtils::createDirectories(d.folder);
    if (!ok) log("settings: cannot create the folder %s", d.folder.c_str());
    d.path = d.folder + "/settings.json";
    d.store.clear();

    std::string why;
    bool missing = false;
    Store loaded;
    if (loadFile(d.path, loaded, why, &missing)) {
        d.store = std::move(loaded);
    } else if (!missing) {
        std::string aside = d.path + ".broken";
        // Should the rename fail, the next write replaces the broken file; the game still runs.
        if (rename(d.path.c_str(), aside.c_str()) != 0)
            log("settings: cannot keep %s aside: %s", d.path.c_str(), strerror(errno));
        // The backup is the store one write earlier: far closer to the player's state than nothing.
        std::string backupWhy;
        bool backupMissing = false;
        Store backup;
        if (loadFile(d.path + ".bak", backup, backupWhy, &backupMissing)) {
            d.store = std::move(backup);
            if (!FileUtils::writeFileAtomically(d.path, serialise(d.store)))
                log("settings: cannot write the restored store to %s", d.path.c_str());
            logText("settings: " + d.path + " is broken (" + why +
                    "); kept aside as settings.json.broken, restored from settings.json.bak");
            FileUtils::reportStorageRestored();
        } else {
            logText("settings: " + d.path + " is broken (" + why + "); kept aside as settings.json.broken, " +
                    (backupMissing ? std::string("no backup") : "backup unusable (" + backupWhy + ")") +
                    ", starting empty");
        }
    }
    // A temporary file left by a write that was cut short is never the store.
    unlink((d.path + ".tmp").c_str());

    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.pending.clear();
        d.version = d.writtenVersion = 0;
        d.writes = 0;
        d.stop = false;
        d.flushRequested = false;
    }
    d.writer = std::thread([&d, initial = d.store]() mutable { d.writerLoop(std::move(initial)); });
    d.opened = true;
    return ok;
}

void Settings::close() {
    Impl& d = *m_impl;
    if (!d.opened) return;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stop = true;
    }
    d.wake.notify_one();
    d.writer.join();  // the writer drains every pending change before it stops
    d.opened = false;
    d.store.clear();
}

bool Settings::reopen() {
    std::string folder = m_impl->folder;
    close();
    return open(folder);
}

bool Settings::isOpen() const { return m_impl->opened; }

const std::string& Settings::getPath() const { return m_impl->path; }

bool Settings::getBoolForKey(const std::string& key, bool def) const {
    auto it = m_impl->store.find(key);
    return it != m_impl->store.end() && it->second.type == Value::Type::Bool ? it->second.b : def;
}

int Settings::getIntegerForKey(const std::string& key, int def) const {
    auto it = m_impl->store.find(key);
    return it != m_impl->store.end() && it->second.type == Value::Type::Int ? it->second.i : def;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& def) const {
    auto it = m_impl->store.find(key);
    return it != m_impl->store.end() && it->second.type == Value::Type::String ? it->second.s : def;
}

namespace {
Value makeBool(bool b) { Value v; v.type = Value::Type::Bool; v.b = b; return v; }
Value makeInt(int i) { Value v; v.type = Value::Type::Int; v.i = i; return v; }
Value makeString(const std::string& s) { Value v; v.type = Value::Type::String; v.s = s; return v; }
}  // namespace

void Settings::setBoolForKey(const std::string& key, bool v) { m_impl->set(key, makeBool(v)); }
void Settings::setIntegerForKey(const std::string& key, int v) { m_impl->set(key, makeInt(v)); }
void Settings::setStringForKey(const std::string& key, const std::string& v) { m_impl->set(key, makeString(v)); }

void Settings::deleteValueForKey(const std::string& key) {
    Impl& d = *m_impl;
    if (d.store.erase(key) == 0) return;
    if (!d.opened) return;
    Change c;
    c.key = key;
    c.erase = true;
    d.queue(std::move(c));
}

bool Settings::hasKey(const std::string& key) const { return m_impl->store.count(key) != 0; }

void Settings::flush() {
    Impl& d = *m_impl;
    if (!d.opened) return;
    std::unique_lock<std::mutex> lock(d.mutex);
    unsigned long target = d.version;
    if (d.writtenVersion >= target) return;
    d.flushRequested = true;
    d.wake.notify_one();
    d.done.wait(lock, [&] { return d.writtenVersion >= target; });
}

std::string Settings::toJson() const { return serialise(m_impl->store); }

bool Settings::checkText(const std::string& text, std::string* why) {
    Store store;
    std::string reason;
    bool ok = parse(text, store, reason);
    if (why) *why = reason;
    return ok;
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    out.reserve(m_impl->store.size());
    for (const auto& kv : m_impl->store) out.push_back(kv.first);
    return out;
}

unsigned long Settings::writeCount() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->writes;
}

}  // namespace ze
