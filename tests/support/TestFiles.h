// Small helpers of the tests: temporary folders, whole files, wall-clock time and free ports.
#pragma once
#include <cstdint>
#include <string>

namespace zt {

// A new folder /tmp/<prefix>-XXXXXX; empty when it cannot be made.
std::string makeTempDir(const std::string& prefix);
// Removes a folder and everything in it.
void removeTree(const std::string& dir);
// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// Milliseconds of the monotonic clock.
int64_t nowMs();
void sleepMs(int ms);
// A loopback port nothing listens on (bound once by the system's choice, then released).
unsigned short freeLoopbackPort();

}  // namespace zt
