// Small helpers of the tests: temporary folders, whole files, wall-clock time and held ports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zt {

// A new folder /tmp/<prefix>-XXXXXX, removed with its contents when the test process ends
// (unless ZOLT_KEEP_TEST_DIRS=1); empty when it cannot be made.
std::string makeTempDir(const std::string& prefix);
// Removes a folder and everything in it.
void removeTree(const std::string& dir);
// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// The JSON document inside a saved-game file (little-endian length, payload, "over"); "" when the
// file is missing or not whole.
std::string savedGamePayload(const std::string& path);
// Milliseconds of the monotonic clock.
int64_t nowMs();
void sleepMs(int ms);
// Reads the file again and again until every text is in it, or timeoutMs passes; the last contents
// read. For lines another process writes a moment after the event the test waited for.
std::string waitForText(const std::string& path, const std::vector<std::string>& texts, int timeoutMs = 15000);

// A TCP port on a loopback address that stays the test's for as long as the object lives: a socket
// is bound there and never listens, so connections to it are refused. A released port could be
// handed to any other test running at the same time (a server on port 0, a test peer), which would
// then answer where the test expects nobody.
//   Exclusive: no other socket can bind the port at all.
//   ForServer: the socket has address reuse, so a server that binds the port on purpose with
//     address reuse (zolt-server does) can still listen there, and again after a restart; a bind
//     to port 0 is never given it.
class HeldPort {
public:
    enum Mode { Exclusive, ForServer };
    // port 0: one of the system's choice.
    explicit HeldPort(Mode mode = Exclusive, const std::string& addr = "127.0.0.1", unsigned short port = 0);
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    bool ok() const { return m_port != 0; }
    unsigned short port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};

}  // namespace zt
