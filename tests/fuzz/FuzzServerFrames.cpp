// Fuzz target: zolt-server's event loop as a client meets it. Real listeners for the ranking
// and the recommendation service run on loopback; each input is one connection's bytes.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "AppService.h"
#include "FuzzCommon.h"
#include "NetServer.h"
#include "RankService.h"
#include "SqliteRankStore.h"
#include "VEZClient.h"

namespace {

const uint32_t kKey = 0x5A17C3E9u;

struct Fixture {
    CSqliteRankStore store;
    CRankService* rank = nullptr;
    CAppService apps;
    CNetServer* rankServer = nullptr;
    CNetServer* appsServer = nullptr;
    Fixture()
    {
        signal(SIGPIPE, SIG_IGN);
        std::string err;
        if (!store.Open(":memory:", false, &err))
            abort();
        rank = new CRankService(&store);
        if (!rank->Load(&err))
            abort();
        std::string appsFile = FZ_WriteTempFile(FZ_kAppsCatalog);
        if (!apps.Load(appsFile, &err)) {
            fprintf(stderr, "apps file: %s\n", err.c_str());
            abort();
        }
        unlink(appsFile.c_str());
        // A deadline far beyond the client's patience: a connection the server keeps open
        // after the client has finished sending shows up as a hang, not as a timeout.
        rankServer = new CNetServer(*rank, kKey, 60000, 64, false);
        appsServer = new CNetServer(apps, kKey, 60000, 64, false);
        if (!rankServer->Listen("127.0.0.1", 0, &err) || !appsServer->Listen("127.0.0.1", 0, &err)) {
            fprintf(stderr, "listen: %s\n", err.c_str());
            abort();
        }
        std::thread([this] { rankServer->Run(1); }).detach();
        std::thread([this] { appsServer->Run(1); }).detach();
    }
};

// One exchange: sends the bytes in pieces of `chunk` (0: at once), closes the sending half
// and reads until the server closes. False when the server neither answered nor closed.
bool Exchange(int port, const std::vector<unsigned char>& out, size_t chunk, std::vector<unsigned char>* in,
              bool* reset)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        abort();
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // libFuzzer's timer signal may interrupt any call here: a connect interrupted goes on by
    // itself, so wait for it; sends and receives are simply retried.
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        int err = errno;
        if (err == EINTR) {
            pollfd p{fd, POLLOUT, 0};
            while (poll(&p, 1, 5000) < 0 && errno == EINTR) {
            }
            socklen_t len = sizeof(err);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
        if (err != 0 && err != EINTR) {
            fprintf(stderr, "connect: %s\n", strerror(err));
            abort();
        }
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    size_t at = 0;
    while (at < out.size()) {
        size_t n = chunk == 0 ? out.size() - at : std::min(chunk, out.size() - at);
        ssize_t w = send(fd, out.data() + at, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;  // the server may close early on a refused length
        at += static_cast<size_t>(w);
    }
    shutdown(fd, SHUT_WR);
    bool done = true;
    *reset = false;
    unsigned char buf[65536];
    for (;;) {
        ssize_t r = recv(fd, buf, sizeof(buf), 0);
        if (r > 0) {
            in->insert(in->end(), buf, buf + r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            done = false;
        if (r < 0 && (errno == ECONNRESET || errno == EPIPE))
            *reset = true;
        break;
    }
    // The client half-closes first, which would leave every connection in TIME_WAIT and run
    // the loopback out of ports after some 28,000 inputs: close with a reset instead.
    linger lg{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    close(fd);
    return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    if (size < 2 || size > 8192)
        return 0;
    // Byte 0 picks the listener (bit 0), whether the rest is framed honestly and scrambled
    // with the key (bit 1), so that the request decoders are reached, and the piece size the
    // bytes are sent in (bits 2-7, 0 meaning all at once).
    uint8_t mode = data[0];
    bool toApps = mode & 1;
    bool framed = mode & 2;
    size_t chunk = mode >> 2;
    IRequestHandler& handler = toApps ? static_cast<IRequestHandler&>(fx.apps) : *fx.rank;
    int port = toApps ? fx.appsServer->Port() : fx.rankServer->Port();

    std::vector<unsigned char> out;
    if (framed) {
        std::vector<unsigned char> msg(data + 1, data + size);
        out.resize(4);
        RP_PutI32(out.data(), static_cast<int32_t>(msg.size()));
        SPEncrypt2_0_EncryptKey(msg.data(), static_cast<int>(msg.size()), kKey);
        out.insert(out.end(), msg.begin(), msg.end());
    } else {
        out.assign(data + 1, data + size);
    }

    std::vector<unsigned char> in;
    bool reset = false;
    if (!Exchange(port, out, chunk, &in, &reset)) {
        fprintf(stderr, "the server kept the connection open after the client finished\n");
        abort();
    }

    // What the server must do with these bytes: a whole frame of an allowed length is
    // answered; anything else is closed without a reply.
    int32_t len = out.size() >= 4 ? RP_GetI32(out.data()) : -1;
    bool lenOk = len >= handler.MinRequestLen() && len <= handler.MaxRequestLen();
    bool whole = lenOk && out.size() >= 4 + static_cast<size_t>(len);
    bool exact = whole && out.size() == 4 + static_cast<size_t>(len);
    if (!whole && !in.empty()) {
        fprintf(stderr, "a reply to a frame that is not whole or of a refused length\n");
        abort();
    }
    // Bytes past the frame are left unread, so the close may reset the connection and drop
    // the reply on the way; only an exact frame must always get one.
    if (exact && in.empty()) {
        fprintf(stderr, "no reply to a whole frame (reset=%d)\n", reset);
        abort();
    }
    if (in.empty())
        return 0;
    if (in.size() < 4 || RP_GetI32(in.data()) != static_cast<int32_t>(in.size() - 4)) {
        fprintf(stderr, "reply frame length does not match its bytes\n");
        abort();
    }
    std::vector<unsigned char> reply(in.begin() + 4, in.end());
    SPEncrypt2_0_DecodeKey(reply.data(), static_cast<int>(reply.size()), kKey);
    if (!FZ_ReplyIsWellFormed(toApps, reply)) {
        fprintf(stderr, "malformed reply message\n");
        abort();
    }
    return 0;
}
