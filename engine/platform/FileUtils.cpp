// Files: search-path lookup over the resource tree, the writable folder, whole-file reads, listing
// packaged folders and atomic whole-file writes.
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Log.h"

namespace ze {

namespace {

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// True when any path component is "..": such names could leave the resource tree.
bool hasDotDot(const std::string& name) {
    size_t i = 0;
    // The `<=` allows one last pass on the empty component after a trailing slash; `i` then
    // becomes size + 1 and ends the loop.
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        // Matches whole components only: "a/../b" is caught at i = 2, while "a..b" and "..." pass.
        if (j - i == 2 && name.compare(i, 2, "..") == 0) return true;
        i = j + 1;
    }
    return false;
}

// An empty side gives back the other unchanged, so joining the root with an empty search path
// yields the root itself.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (name.empty()) return dir;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

enum class Kind { File, Dir, Any };

// stat follows symbolic links, so a link to a regular file counts as File and a dangling link does
// not exist.
bool exists(const std::string& path, Kind kind) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    switch (kind) {
        case Kind::File: return S_ISREG(st.st_mode);
        case Kind::Dir: return S_ISDIR(st.st_mode);
        case Kind::Any: return true;
    }
    return false;
}

// mkdir -p; true when the folder exists afterwards.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    size_t i = 0;
    while (i < dir.size()) {
        size_t j = dir.find('/', i);
        if (j == std::string::npos) j = dir.size();
        // Each pass takes a longer prefix: "/a/b" gives "", "/a", "/a/b". The empty one, from the
        // leading slash, is skipped below.
        cur = dir.substr(0, j);
        if (!cur.empty() && !exists(cur, Kind::Dir)) {
            // EEXIST is tolerated because another process may create the folder after the check
            // above; if the name is not a folder, the final check returns false.
            if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        i = j + 1;
    }
    return exists(dir, Kind::Dir);
}

// A relative XDG_DATA_HOME is ignored. Without it or HOME, the folder is relative to the working
// directory.
std::string defaultWritable() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return join(xdg, "zolt");
    const char* home = getenv("HOME");
    if (home && *home) return join(join(home, ".local/share"), "zolt");
    return "zolt-data";
}

// After a read error `out` may hold part of the file, so a caller must check the result before
// using it.
bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Lookup shared by files and folders.
std::string lookup(const std::string& root, const std::vector<std::string>& searchPaths, const std::string& name,
                   Kind kind) {
    if (name.empty() || hasDotDot(name)) return "";
    // An absolute name bypasses the root and the search paths, but has already passed the ".."
    // check.
    if (isAbsolute(name)) return exists(name, kind) ? name : "";
    bool rootListed = false;
    for (const auto& sp : searchPaths) {
        // An empty search path stands for the root and fixes its place in the order; otherwise the
        // root is tried last. With root "/res" and paths {"hd", ""}, "a.png" is looked for as
        // "/res/hd/a.png", then "/res/a.png".
        if (sp.empty()) rootListed = true;
        std::string dir = isAbsolute(sp) ? sp : join(root, sp);
        std::string full = join(dir, name);
        if (exists(full, kind)) return full;
    }
    if (!rootListed) {
        std::string full = join(root, name);
        if (exists(full, kind)) return full;
    }
    return "";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* s = new FileUtils;
    return s;
}

void FileUtils::setResourceRoot(const std::string& dir) { m_root = dir; }

void FileUtils::addSearchPath(const std::string& path) { m_searchPaths.push_back(path); }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { m_searchPaths = paths; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    return lookup(m_root, m_searchPaths, name, Kind::File);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& name) const {
    return !lookup(m_root, m_searchPaths, name, Kind::Dir).empty();
}

void FileUtils::setWritablePath(const std::string& dir) { m_writable = dir; }

// Creates the folder on every call. A failure is only logged and the path is still returned, so
// callers learn of it when their writes fail.
std::string FileUtils::getWritablePath() const {
    std::string dir = m_writable.empty() ? defaultWritable() : m_writable;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!makeDirs(dir)) log("files: cannot create the writable folder %s: %s", dir.c_str(), strerror(errno));
    return dir + "/";
}

// A failed read and an empty file both return no bytes; only `ok` separates them.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name, bool* ok) const {
    std::vector<uint8_t> data;
    std::string full = fullPathForFilename(name);
    bool good = !full.empty() && readAll(full, data);
    if (!good) data.clear();
    if (ok) *ok = good;
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name, bool* ok) const {
    bool good = false;
    std::vector<uint8_t> data = getDataFromFile(name, &good);
    if (ok) *ok = good;
    return std::string(data.begin(), data.end());
}

// Lists the first folder that matches, without merging the same folder from other search paths,
// and leaves out subfolders.
std::vector<std::string> FileUtils::listFiles(const std::string& folder) const {
    std::vector<std::string> names;
    // lookup rejects an empty name, so the root has to be chosen here.
    std::string dir = folder.empty() ? m_root : lookup(m_root, m_searchPaths, folder, Kind::Dir);
    if (dir.empty()) return names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (exists(join(dir, n), Kind::File)) names.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order; sorting by bytes makes the result repeatable ("10" comes
    // before "2").
    std::sort(names.begin(), names.end());
    return names;
}

bool FileUtils::createDirectories(const std::string& dir) { return makeDirs(dir); }

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data, const std::string& backupPath) {
    if (path.empty()) return false;
    // Kept beside the target because rename cannot cross file systems. The name is fixed per path,
    // so two writes of one path must not overlap.
    std::string tmp = path + ".tmp";
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));

    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("files: cannot write %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    size_t off = 0;
    bool ok = true;
    while (off < data.size()) {
        // write may take fewer bytes than asked, so the loop goes on from `off`; an interrupted
        // call is simply retried.
        ssize_t n = write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += (size_t)n;
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an
    // empty file under the real name.
    if (ok && fsync(fd) != 0) ok = false;
    // Runs even after a failure, to release the descriptor; close can also report a delayed write
    // error.
    if (close(fd) != 0) ok = false;
    // The link gives the current file a second name, so its contents survive when the rename below
    // replaces `path`. A failed backup is logged but does not stop the write.
    if (ok && !backupPath.empty() && exists(path, Kind::File)) {
        // Linked under a temporary name and renamed, so the backup too is always a whole file.
        std::string backupTmp = backupPath + ".tmp";
        // link fails if its target name exists, so a leftover from an interrupted run is removed
        // first.
        unlink(backupTmp.c_str());
        if (link(path.c_str(), backupTmp.c_str()) != 0 || rename(backupTmp.c_str(), backupPath.c_str()) != 0) {
            log("files: cannot keep %s as %s: %s", path.c_str(), backupPath.c_str(), strerror(errno));
            unlink(backupTmp.c_str());
        }
    }
    // The replacement is a single step: a reader opening `path` gets either the whole old file or
    // the whole new one.
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        log("files: atomic write of %s failed: %s", path.c_str(), strerror(errno));
        unlink(tmp.c_str());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);  // makes the rename itself durable
        close(dfd);
    }
    return true;
}

// Takes the path as given, with no search-path lookup. Missing means ENOENT alone; other open
// errors, such as denied permission, are Failed.
BoundedRead FileUtils::readFileBounded(const std::string& path, size_t maxBytes, std::string* out) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? BoundedRead::Missing : BoundedRead::Failed;
    struct stat st;
    // fstat examines the opened file itself, so the check holds even if the path is renamed over
    // meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return BoundedRead::Failed;
    }
    // Checked before reserving, so the limit also bounds the allocation. A file of exactly
    // maxBytes is accepted.
    if ((uint64_t)st.st_size > (uint64_t)maxBytes) {
        close(fd);
        return BoundedRead::TooLarge;
    }
    out->reserve((size_t)st.st_size);
    char buf[65536];
    BoundedRead result = BoundedRead::Ok;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = BoundedRead::Failed;
            break;
        }
        if (n == 0) break;
        // The file may have grown since fstat, so the limit is checked again before each append.
        if (out->size() + (size_t)n > maxBytes) {
            result = BoundedRead::TooLarge;
            break;
        }
        out->append(buf, (size_t)n);
    }
    close(fd);
    if (result != BoundedRead::Ok) {
        // No partial contents reach the caller on failure.
        out->clear();
        out->shrink_to_fit();
    }
    return result;
}

int64_t FileUtils::fileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return (int64_t)st.st_size;
}

namespace {

// The mutex guards every other field, since reports may come from writer threads.
struct StorageState {
    std::mutex mutex;
    std::function<void(StorageNotice)> listener;
    std::vector<StorageNotice> unheard;  // reported before a listener was set
    bool failing = false;
};

StorageState& storage() {
    static StorageState* s = new StorageState;  // never destroyed: writer threads report at exit
    return *s;
}

// Must be called without the mutex held, as it locks it itself and std::mutex is not recursive.
void notify(StorageNotice notice) {
    StorageState& s = storage();
    std::function<void(StorageNotice)> listener;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.listener) {
            s.unheard.push_back(notice);
            return;
        }
        // Copied so that the call below stays valid if another thread replaces the listener
        // meanwhile.
        listener = s.listener;
    }
    listener(notice);  // outside the lock: the listener may report in turn
}

}  // namespace

void FileUtils::setStorageListener(std::function<void(StorageNotice)> listener) {
    StorageState& s = storage();
    std::vector<StorageNotice> unheard;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.listener = listener;
        // Clearing the listener leaves queued notices in place for the next one; a new listener
        // receives them below, in the order reported and outside the lock.
        if (listener) unheard.swap(s.unheard);
    }
    for (StorageNotice n : unheard) listener(n);
}

void FileUtils::reportStorageWrite(bool ok) {
    StorageState& s = storage();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        bool wasFailing = s.failing;
        s.failing = !ok;
        // Only the change from working to failing is announced: ok, fail, fail, ok, fail gives two
        // notices, at the first and last failures.
        if (ok || wasFailing) return;
    }
    notify(StorageNotice::WriteFailed);
}

void FileUtils::reportStorageRestored() { notify(StorageNotice::Restored); }

}  // namespace ze
