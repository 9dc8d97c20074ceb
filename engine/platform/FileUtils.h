// Files: the resource root and ordered search paths, full-path lookup, the writable folder,
// reading files and listing packaged folders.
#pragma once
#include <string>
#include <vector>

namespace ze {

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
    static bool writeFileAtomically(const std::string& path, const std::string& data);
    // mkdir -p; true when the folder exists afterwards.
    static bool createDirectories(const std::string& dir);

private:
    FileUtils() = default;
    std::string m_root;
    std::vector<std::string> m_searchPaths;
    std::string m_writable;
};

}  // namespace ze
