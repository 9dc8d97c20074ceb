// The key-value settings store: typed values kept in memory (engine thread only) and persisted by a
// background writer that replaces the file atomically (temporary file, flush, sync, rename). A setter
// only touches memory and a queue; the writer persists queued changes within a commit interval
// (50 ms), or at once on flush() and close().
#pragma once
#include <string>
#include <vector>

namespace ze {

class Settings {
public:
    static Settings* getInstance();
    // Where the store lives: "<folder>/settings.json". Loads it: a missing file gives an empty
    // store; a broken one (not a JSON object, or larger than 16 MiB, which is not read) is kept
    // aside as "settings.json.broken" and the store restored from "settings.json.bak" (the file
    // before the latest successful write) with a log line and a Restored storage notice, else it
    // starts empty. Call once at start, before the first getter. "" is the writable folder. False
    // only when the folder cannot be created (the store then lives in memory and its writes fail
    // with a log line). Every write reports to FileUtils::reportStorageWrite.
    bool open(const std::string& folder);
    void close();  // flushes, stops the writer and empties the memory store
    // close() then open() of the same folder: the state a restarted process would see.
    bool reopen();
    bool isOpen() const;
    // "<folder>/settings.json" once opened.
    const std::string& getPath() const;

    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setStringForKey(const std::string& key, const std::string& v);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key) const;

    // Writes pending changes now and waits until they are on disk.
    void flush();
    // Every key with its value as one JSON object (driver `settings`).
    std::string toJson() const;
    // Whether a settings file's text would load as a store, with the reason when not.
    static bool checkText(const std::string& text, std::string* why);
    std::vector<std::string> keys() const;
    // Number of completed disk writes (tests).
    unsigned long writeCount() const;

private:
    Settings();
    ~Settings();
    struct Impl;
    Impl* m_impl;
};

}  // namespace ze
