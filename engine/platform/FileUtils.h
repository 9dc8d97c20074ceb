// Files: the resource root and ordered search paths, full-path lookup, the writable folder,
// reading files and listing packaged folders.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ze {

// What the stores of the player's data (settings, saved games) have to tell the player. The engine
// cannot show anything itself: the game listens and shows it.
enum class StorageNotice {
    WriteFailed,  // a write failed after the last one that succeeded (disk full, folder not writable)
    Restored,     // the settings file was damaged and the store was restored from its backup
};

// Outcome of reading a file of bounded size.
enum class BoundedRead { Ok, Missing, TooLarge, Failed };

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folder that relative search paths are resolved against (the generated resource tree).
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return m_root; }
    // Appended in order; a relative path is taken under the resource root. "" is the root itself.
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    // First existing match over the search paths in order (the root last); an absolute path is
    // returned as it is when the file exists; "" when not found. Names with ".." are refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;

    // Writable folder, ending in '/'; created on first use.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    // Whole file (full path or a name found on the search paths); empty with ok=false on failure.
    std::vector<uint8_t> getDataFromFile(const std::string& name, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& name, bool* ok = nullptr) const;
    // Files (not folders) of a packaged folder found on the search paths, sorted by name.
    std::vector<std::string> listFiles(const std::string& folder) const;
    // Writes a whole file atomically (temporary file in the same folder, fsync, rename, folder sync).
    // With a backup path, the file as it was until now is kept under that name first (a hard link,
    // so the old contents are never copied or lost on the way).
    static bool writeFileAtomically(const std::string& path, const std::string& data,
                                    const std::string& backupPath = "");
    // The whole file when it is a regular file of at most maxBytes; a larger one is refused from
    // its size without being read (and a file growing past the limit while read is refused too).
    static BoundedRead readFileBounded(const std::string& path, size_t maxBytes, std::string* out);
    // Size of the file in bytes, -1 when there is none.
    static int64_t fileSize(const std::string& path);

    // The game's listener for storage notices; it may be called on any thread. Notices reported
    // before a listener is set are kept and handed to it when it is set.
    static void setStorageListener(std::function<void(StorageNotice)> listener);
    // Every write of the player's data reports here. A failure is noticed once; the next success
    // clears the condition, so a later failure is noticed again.
    static void reportStorageWrite(bool ok);
    static void reportStorageRestored();
    // mkdir -p; true when the folder exists afterwards.
    static bool createDirectories(const std::string& dir);

private:
    FileUtils() = default;
    std::string m_root;
    std::vector<std::string> m_searchPaths;
    std::string m_writable;
};

}  // namespace ze
