// A folder that can really be filled up for a test: a small tmpfs mounted there (this needs root),
// else, for a user that permissions do stop, a folder made read-only while "full".
#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

class SmallDisk {
public:
    SmallDisk(const std::string& dir, size_t bytes) : m_dir(dir) {
        mkdir(dir.c_str(), 0755);
        std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    }
    ~SmallDisk() {
        unfill();
        if (m_mounted) umount2(m_dir.c_str(), MNT_DETACH);
    }
    // False when this machine offers neither form (root without mount rights): skip the test.
    bool usable() const { return m_mounted || geteuid() != 0; }
    const std::string& dir() const { return m_dir; }

    // Takes every free byte (or, without a mount, the right to write).
    void fill() {
        if (!m_mounted) {
            chmod(m_dir.c_str(), 0555);
            return;
        }
        int fd = open((m_dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        std::vector<char> block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        // Byte by byte into the last partial page, so not even a small file fits.
        while (write(fd, "x", 1) > 0) {
        }
        close(fd);
    }
    void unfill() {
        if (!m_mounted) {
            chmod(m_dir.c_str(), 0755);
            return;
        }
        unlink((m_dir + "/filler").c_str());
    }

private:
    std::string m_dir;
    bool m_mounted = false;
};
