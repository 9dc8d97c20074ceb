/*
 * Builds the surroundings of a more-apps test: one temporary folder shared by the run, host
 * methods that record their calls, and HTTP and recommendation servers on loopback ports. SetUp
 * puts the shared state back to a known start and points the port setting at a held port;
 * startServer later overwrites that setting with the port from the server's banner. Both
 * in-process servers work on their own thread and learn of their end through an atomic flag, set
 * before that thread is joined. TearDown delivers late answers before the engine and the host
 * methods are cleared.
 */
#include "MoreAppsFixture.h"

#include <zlib.h>

#include <memory>

#include "AppProto.h"
#include "NetTestPeer.h"
#include "VEZClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "Public/AppListQuery.h"
#include "Public/CommendApp.h"
#include "TestFiles.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/HttpClient.h"
#include "platform/Language.h"
#include "platform/Settings.h"
#include "render/Canvas.h"

const char* const kPackage = "com.velmora.zolt";

// ---- pictures over HTTP ---------------------------------------------------------------------

PictureServer::PictureServer() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port stays zero from the memset, so the kernel picks a free port and getsockname tells
    // which. If bind or listen fails, m_port stays 0.
    if (bind(m_listen, (sockaddr*)&a, sizeof a) == 0 && listen(m_listen, 16) == 0) {
        socklen_t len = sizeof a;
        getsockname(m_listen, (sockaddr*)&a, &len);
        m_port = ntohs(a.sin_port);
    }
    // Started last: loop() uses m_listen at once, and the lock and maps declared after m_thread
    // are already constructed when the body runs.
    m_thread = std::thread([this] { loop(); });
}

PictureServer::~PictureServer() {
    // The idle loop and the hold in serve() both watch this flag, so the join ends even if a test
    // left the server holding. The socket is closed afterwards because the thread polls it until
    // then.
    m_stop = true;
    m_thread.join();
    close(m_listen);
}

std::string PictureServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void PictureServer::put(const std::string& path, const std::string& body, bool sendLength, bool gzip) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[path] = Entry{gzip ? gzipText(body) : body, sendLength, gzip};
}

int PictureServer::hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hits[path];
}

int PictureServer::totalHits() {
    std::lock_guard<std::mutex> lock(m_lock);
    int n = 0;
    for (auto& h : m_hits) n += h.second;
    return n;
}

void PictureServer::loop() {
    // Several connections wait in the backlog while one is held; they are served in turn.
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd >= 0) serve(fd);
    }
}

void PictureServer::serve(int fd) {
    std::string req;
    char buf[2048];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, (size_t)n);
    }
    std::string path;
    // For "GET /icons/a.png HTTP/1.1" the second space is at index 16, so 12 characters from index
    // 4 are taken. Another method leaves the path empty.
    if (req.compare(0, 4, "GET ") == 0) path = req.substr(4, req.find(' ', 4) - 4);
    Entry e{"", true, false};
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted before the lookup and the hold, so a 404 is a hit as well.
        ++m_hits[path];
        auto it = m_files.find(path);
        if (it != m_files.end()) {
            // Copied so that the lock is free during the hold and the sending; put() and hits()
            // can run meanwhile.
            e = it->second;
            found = true;
        }
    }
    while (m_holding && !m_stop) usleep(2000);
    std::string head = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    head += "Content-Type: image/png\r\nConnection: close\r\n";
    if (!found) e.body = "missing";
    if (e.gzip) head += "Content-Encoding: gzip\r\n";
    if (e.sendLength) head += "Content-Length: " + std::to_string(e.body.size()) + "\r\n";
    head += "\r\n";
    std::string out = head + e.body;
    size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL turns a client that has gone into an error return; without it SIGPIPE could
        // end the test process. send may take part of the data, hence the loop.
        ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += (size_t)n;
    }
    close(fd);
}

std::string makePicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    ze::Canvas c(w, h);
    c.clear(ze::Color4B(r, g, b, 255));
    ze::Affine id;
    c.fillCircle(id, ze::Vec2(w / 2.0f, h / 2.0f), std::min(w, h) / 4.0f, ze::Color4B(255, 255, 255, 255));
    // The canvas writes to a file, so the bytes go through a temporary folder that is removed
    // again.
    std::string tmp = zt::makeTempDir("zolt-more-pic");
    std::string file = tmp + "/p.png";
    c.savePNG(file);
    std::string bytes = zt::readFile(file);
    zt::removeTree(tmp);
    return bytes;
}

// ---- fixture --------------------------------------------------------------------------------

namespace {
std::string& runFolder() {
    static std::string d;
    return d;
}

// The folder of the whole run goes when the run ends.
class FolderCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        // The worker is joined first so that it cannot write into the folder while it is being
        // removed.
        GetOpenAppInfo_Join();
        if (!runFolder().empty()) zt::removeTree(runFolder());
    }
};
const ::testing::Environment* const s_cleanup = ::testing::AddGlobalTestEnvironment(new FolderCleanup);
}  // namespace

std::string& MoreAppsTest::dir() { return runFolder(); }

void MoreAppsTest::SetUpTestSuite() {
    // Runs for each test suite, but the folder and the world are made once; later suites find the
    // name set and reuse them.
    if (dir().empty()) {
        dir() = zt::makeTempDir("zolt-more-apps");
        ASSERT_FALSE(dir().empty());
        ASSERT_TRUE(zt::openWorld(dir()));
    }
}

void MoreAppsTest::SetUp() {
    // Joined before the reset and the deletions, or a worker left from earlier could bring back
    // the flag or its file.
    GetOpenAppInfo_Join();
    GetOpenAppInfo_ResetMemory();
    zt::resetScenes(dir());
    ze::Language::setOverride(0);
    for (const char* f : {"CommendApp.db", "GetOpenAppInfo", "rank.db", "server.log"}) unlink(path(f).c_str());
    zt::removeTree(path("CommendPic"));
    m_edition.clear();
    installHost();
    pointAtNothing();
}

void MoreAppsTest::TearDown() {
    GetOpenAppInfo_Join();
    // The order matters: downloads finish, two frames deliver their answers while the engine still
    // stands, and then it is reset. The host methods are cleared because their closures hold a
    // pointer to this fixture.
    ze::HttpClient::getInstance()->waitAll();
    zt::runFrames(2);  // late picture answers reach their (gone) screens now
    ze::Director::reset();
    ze::HostMethods::getInstance()->clear();
    m_server.stop();
    CAppListQuery::JoinAll();  // a worker still waiting on a hostile server was stopped by its test
}

void MoreAppsTest::installHost() {
    using namespace velmora::common::android;
    ze::HostMethods* hm = ze::HostMethods::getInstance();
    hm->clear();
    // Registers a host method that logs its name and arguments before replying. The inner closure
    // copies method and reply, since the parameters of record are gone by the time the engine
    // calls it.
    auto record = [this](const std::string& cls, const std::string& method, const std::string& sig,
                         std::function<ze::HostValue()> reply) {
        ze::HostMethods::getInstance()->registerMethod(cls, method, sig,
                                                       [this, method, reply](const std::vector<ze::HostValue>& args) {
                                                           m_calls.push_back({method, args});
                                                           return reply();
                                                       });
    };
    auto none = [] { return ze::HostValue::none(); };
    auto text = [](const char* t) { return [t] { return ze::HostValue::text(t); }; };
    const std::string helper = HOST_CLASS_BASE_ACTIVITY_HELPER, app = HOST_CLASS_USER_APP, act = HOST_CLASS_ACTIVITY;
    m_calls.clear();
    record(helper, "onEvent", "(Ljava/lang/String;)V", none);
    record(helper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V", none);
    record(helper, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V", none);
    record(app, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;", text(kPackage));
    record(app, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;", text("1.2.0"));
    record(app, "getAppChannelStatic", "()Ljava/lang/String;", text("desktop"));
    // Read at the time of the call, not of the registration, so a test may change m_edition after
    // SetUp.
    record(app, "getAppVerType", "()Ljava/lang/String;", [this] { return ze::HostValue::text(m_edition); });
    record(act, "showHintStatic", "(Ljava/lang/String;)V", none);
    record(act, "showExitGameStatic", "()V", none);
}

int MoreAppsTest::count(const std::string& method) const { return (int)callsOf(method).size(); }

std::vector<HostCall> MoreAppsTest::callsOf(const std::string& method) const {
    std::vector<HostCall> out;
    for (const HostCall& c : m_calls)
        if (c.method == method) out.push_back(c);
    return out;
}

bool MoreAppsTest::startServer(const std::string& appsJson) {
    zt::writeFile(path("apps.json"), appsJson);
    if (!m_server.start(ZOLT_SERVER_BIN,
                        {"--port", "0", "--apps-port", "0", "--apps", path("apps.json"), "--db", path("rank.db"),
                         "--threads", "1"},
                        path("server.log"), true))
        return false;
    // "zolt-server apps port N, listening on HOST:PORT"
    unsigned port = 0;
    // The arguments ask for port 0, so the banner tells the real number: "zolt-server apps port
    // 40123, ..." gives 40123. served() needs it later to settle the server.
    if (sscanf(m_server.banner().c_str(), "zolt-server apps port %u,", &port) != 1 || port == 0) return false;
    m_appsPort = (unsigned short)port;
    ze::Settings::getInstance()->setIntegerForKey("RecommendServerPort", m_appsPort);
    return true;
}

bool MoreAppsTest::restartServer(const std::string& appsJson) {
    m_server.stop();
    return startServer(appsJson);
}

int MoreAppsTest::served(int type) const {
    // -1 means that settling failed, so it cannot be mistaken for zero requests. A stopped
    // server's log is counted as it stands.
    if (m_server.running() && !m_server.settle(m_appsPort)) return -1;
    std::string log = zt::readFile(path("server.log"));
    // The space after the number keeps cmd=1 from matching cmd=12.
    std::string needle = "apps request cmd=" + std::to_string(type) + " ";
    int n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
}

void MoreAppsTest::pointAtNothing() {
    static zt::HeldPort nothing;
    ze::Settings::getInstance()->setIntegerForKey("RecommendServerPort", nothing.port());
}

int MoreAppsTest::openFile() const {
    std::string s = zt::readFile(path("GetOpenAppInfo"));
    if (s.size() < 4) return -1;
    const unsigned char* b = (const unsigned char*)s.data();
    // Little-endian: the bytes 2, 1, 0, 0 give 258. The top byte is shifted as unsigned because
    // its high bit would not fit a signed int.
    return int(b[0] | b[1] << 8 | b[2] << 16 | (unsigned)b[3] << 24);
}

void MoreAppsTest::writeOpenFile(int v) const {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char((unsigned)v >> (8 * i));
    zt::writeFile(path("GetOpenAppInfo"), s);
}

static std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Quotes and backslashes get a backslash in front. Control characters pass through
        // unchanged, so the texts must not hold any.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string MoreAppsTest::appJson(const std::string& name, const std::string& size, const std::string& describe,
                                  const std::string& picUrl, const std::string& appUrl) {
    return "{\"AppName\": " + jsonText(name) + ", \"AppSize\": " + jsonText(size) +
           ", \"AppDescribe\": " + jsonText(describe) + ", \"PicUrl\": " + jsonText(picUrl) +
           ", \"AppUrl\": " + jsonText(appUrl) + "}";
}

namespace {

uint32_t crcOf(const std::string& type, const std::string& data) {
    uLong c = crc32(0L, Z_NULL, 0);
    // A PNG checksum covers the chunk type and the data but not the length. crc32 carries on from
    // the value passed in, so two calls equal one over the joined bytes.
    c = crc32(c, (const Bytef*)type.data(), (uInt)type.size());
    c = crc32(c, (const Bytef*)data.data(), (uInt)data.size());
    return (uint32_t)c;
}

std::string be32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
    return be32((uint32_t)data.size()) + type + data + be32(crcOf(type, data));
}

// zlib (windowBits 15) or gzip (31) stream of the text.
std::string deflateText(const std::string& text, int windowBits) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound plus 64 spare bytes leaves room for a single Z_FINISH call to write the entire
    // stream; total_out then cuts the string to the bytes produced.
    std::string out(deflateBound(&z, (uLong)text.size()) + 64, '\0');
    z.next_in = (Bytef*)text.data();
    z.avail_in = (uInt)text.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string gzipText(const std::string& text) { return deflateText(text, 31); }

std::string pictureBomb(int w, int h) {
    std::string ihdr = be32((uint32_t)w) + be32((uint32_t)h) + std::string{1, 0, 0, 0, 0};  // 1-bit grey
    // A row is one filter byte plus its pixels rounded up to full bytes: w = 100 gives 1 + 107 / 8
    // = 14 bytes. The zeros compress extremely well, which keeps the file small.
    std::string rows((size_t)h * (1 + (size_t)(w + 7) / 8), '\0');                           // filter 0, black
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", ihdr);
    png += pngChunk("IDAT", deflateText(rows, 15));
    png += pngChunk("IEND", "");
    return png;
}

SAppEntry makeEntry(const std::string& name, const std::string& picUrl) {
    SAppEntry e;
    memset(&e, 0, sizeof e);
    snprintf(e.AppName, sizeof e.AppName, "%s", name.c_str());
    snprintf(e.AppSize, sizeof e.AppSize, "%s", "1MB");
    snprintf(e.AppDescribe, sizeof e.AppDescribe, "%s", "From a server that means harm.");
    snprintf(e.PicUrl, sizeof e.PicUrl, "%s", picUrl.c_str());
    snprintf(e.AppUrl, sizeof e.AppUrl, "%s", "https://store.example/x");
    return e;
}

struct FakeRecommendServer::Impl {
    Mode mode;
    std::vector<SAppEntry> apps;
    std::atomic<bool> stopped{false};
    std::unique_ptr<CTestPeer> peer;

    void serve(int fd) {
        std::vector<unsigned char> req;
        if (!ReadFrame(fd, req, 2000)) return;
        SPEncrypt2_0_Decode(req.data(), (int)req.size());
        std::vector<unsigned char> reply;
        int type = AP_MessageType(req.data(), (int)req.size());
        // The open flag is answered in all three modes, so the misbehaviour falls on the list
        // request.
        if (type == AP_TYPE_OPENFLAG_REQUEST) {
            AP_EncodeOpenFlagReply(true, reply);
        } else if (mode == Silent) {
            while (!stopped) usleep(5000);
            return;
        } else {
            AP_EncodeAppListReply(apps, reply);
        }
        std::vector<unsigned char> frame = MakeFrame(reply);
        if (type == AP_TYPE_OPENFLAG_REQUEST || mode == Answer) {
            WriteAll(fd, frame.data(), frame.size());
            return;
        }
        // A byte every 100 ms: each read sees progress, the whole answer takes minutes.
        for (size_t i = 0; i < frame.size() && !stopped; ++i) {
            if (!WriteAll(fd, &frame[i], 1)) return;
            // Twenty sleeps of 5 ms rather than one of 100 ms, so that stop() is noticed quickly
            // in the middle of the trickle.
            for (int t = 0; t < 20 && !stopped; ++t) usleep(5000);
        }
    }
};

FakeRecommendServer::FakeRecommendServer(Mode mode, std::vector<SAppEntry> apps) : m_impl(new Impl) {
    m_impl->mode = mode;
    m_impl->apps = std::move(apps);
    Impl* d = m_impl;
    // Created after mode and apps are filled in, because the peer may call serve() as soon as it
    // exists.
    d->peer.reset(new CTestPeer([d](int fd) { d->serve(fd); }));
}

FakeRecommendServer::~FakeRecommendServer() {
    stop();
    delete m_impl;
}

unsigned short FakeRecommendServer::port() const { return m_impl->peer ? m_impl->peer->Port() : 0; }

void FakeRecommendServer::stop() {
    // The flag goes first: in Silent mode serve() waits for nothing else, and the join below would
    // not return. A second call, as from the destructor, finds no peer left to join.
    m_impl->stopped = true;
    m_impl->peer.reset();  // joins the peer thread, which closes the connection it served
}
