// Set-up of the more-apps tests: the headless engine on a temporary folder, a fake host that
// records its calls, zolt-server with an apps file, and a small HTTP server for the pictures.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppProto.h"
#include "HeadlessSceneTest.h"
#include "ServerProcess.h"
#include "platform/HostMethods.h"

struct HostCall {
    std::string method;
    std::vector<ze::HostValue> args;
};

// Serves GET requests on a loopback port from a table of paths; answers 404 for the rest. A body
// registered with sendLength false goes without a Content-Length header (closed to end it).
class PictureServer {
public:
    PictureServer();
    ~PictureServer();
    unsigned short port() const { return m_port; }
    std::string url(const std::string& path) const;
    // gzip: the body goes compressed with "Content-Encoding: gzip" (and the compressed length).
    void put(const std::string& path, const std::string& body, bool sendLength = true, bool gzip = false);
    int hits(const std::string& path);
    // While held, requests are read and counted but answered only once released.
    void hold(bool on) { m_holding = on; }
    int totalHits();

private:
    void loop();
    void serve(int fd);
    struct Entry {
        std::string body;
        bool sendLength;
        bool gzip;
    };
    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::map<std::string, Entry> m_files;
    std::map<std::string, int> m_hits;
};

// A PNG picture of the given size in one colour with a white disc, made by the engine's renderer.
std::string makePicture(int w, int h, uint8_t r, uint8_t g, uint8_t b);
// A valid black PNG of w x h pixels at one bit per pixel: a few kilobytes that decode to w x h x 4
// bytes, the picture bomb a hostile server would list.
std::string pictureBomb(int w, int h);
std::string gzipText(const std::string& text);

// The longest frame the hostile-server checks allow: 50 ms, with room for the several times slower
// code of the sanitizer builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const double kFrameBoundMs = 250;
#else
const double kFrameBoundMs = 50;
#endif

// A recommendation server that misbehaves on purpose, on a loopback port: it answers the list with
// the entries given, says nothing, or trickles its answer a byte at a time; an open-flag request
// is answered "open". Connections are served one after another.
class FakeRecommendServer {
public:
    enum Mode { Answer, Silent, Trickle };
    FakeRecommendServer(Mode mode, std::vector<SAppEntry> apps = {});
    ~FakeRecommendServer();
    unsigned short port() const;
    // Closes the listener and every connection (a blocked client sees the end at once).
    void stop();

private:
    struct Impl;
    Impl* m_impl;
};
// One entry of a fake list.
SAppEntry makeEntry(const std::string& name, const std::string& picUrl);

class MoreAppsTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The fake host: app information, edition flags, analytics, URL opening, toasts.
    void installHost();
    int count(const std::string& method) const;
    std::vector<HostCall> callsOf(const std::string& method) const;

    // Writes the apps file and starts zolt-server on free ports; the game is pointed at its
    // recommendation port. False when the server does not start.
    bool startServer(const std::string& appsJson);
    // A new server on a new apps file (new ports, new log).
    bool restartServer(const std::string& appsJson);
    // Requests of that message type the recommendation service answered so far (its log), once the
    // server has logged every exchange it answered before the call.
    int served(int type) const;
    // Points the game at a port nothing listens on.
    void pointAtNothing();

    // The open flag's cache file: its int, or -1 when it is missing or short.
    int openFile() const;
    void writeOpenFile(int v) const;
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    static std::string& dir();

    // One apps file entry in JSON.
    static std::string appJson(const std::string& name, const std::string& size, const std::string& describe,
                               const std::string& picUrl, const std::string& appUrl);

    std::string m_edition;
    std::vector<HostCall> m_calls;
    zt::ServerProcess m_server;
    unsigned short m_appsPort = 0;
};

extern const char* const kPackage;
