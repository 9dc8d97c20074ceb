// A scratch folder for one test, removed with everything in it afterwards.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a uniquely named folder under TMPDIR, or under /tmp if that is unset or empty, and deletes
// the whole tree in the destructor. write and mkdirs take paths relative to the folder, while read
// and exists take full paths, which operator/ builds.
class TestDir {
public:
    TestDir() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-platform-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer. On failure the path
        // stays empty.
        char* made = mkdtemp(&tmpl[0]);
        m_path = made ? made : "";
    }
    ~TestDir() {
        // FTW_DEPTH visits the contents before their folder, as remove fails on a folder that is
        // not empty; FTW_PHYS keeps it from following symbolic links out of the tree.
        if (!m_path.empty())
            nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file, creating the folders on the way.
    void write(const std::string& rel, const std::string& text) const {
        std::string full = m_path + "/" + rel;
        // For "a/b/c.txt" this makes a, then a/b. A folder that already exists only makes mkdir
        // fail, which is ignored.
        for (size_t i = m_path.size() + 1; (i = full.find('/', i)) != std::string::npos; ++i)
            mkdir(full.substr(0, i).c_str(), 0755);
        std::ofstream(full, std::ios::binary) << text;
    }
    void mkdirs(const std::string& rel) const { write(rel + "/.keep", ""); ::remove((m_path + "/" + rel + "/.keep").c_str()); }

    static std::string read(const std::string& full) {
        // A file that cannot be opened gives an empty string.
        std::ifstream in(full, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& full) {
        struct stat st;
        return stat(full.c_str(), &st) == 0;
    }

private:
    std::string m_path;
};
