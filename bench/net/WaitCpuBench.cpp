// How much processor time a client spends waiting on a server that accepts the
// connection and then never answers: one full exchange up to its 5 s silence limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "VEZClient.h"

namespace {

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// The monotonic clock keeps a change of the system time during the wait from distorting the
// difference of two readings.
double NowS()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

int main()
{
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the memset, so the kernel picks a free one; getsockname below reads
    // it back for the client.
    bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    listen(lfd, 4);
    socklen_t len = sizeof(sa);
    getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len);
    unsigned short port = ntohs(sa.sin_port);

    std::atomic<bool> done{false};
    // Reads and discards whatever arrives and sends nothing back, so the client has only its own
    // time limit to end the wait.
    std::thread silent([&] {
        int fd = accept(lfd, nullptr, nullptr);
        while (!done.load()) {
            pollfd p{fd, POLLIN, 0};
            // The 100 ms timeout bounds how long a set done flag can go unseen while no data
            // comes.
            poll(&p, 1, 100);
            char buf[256];
            if ((p.revents & POLLIN) && recv(fd, buf, sizeof(buf), 0) <= 0)
                break;
        }
        close(fd);
    });

    char request[64] = {0, 1, 1, 0};
    rusage before, after;
    // RUSAGE_THREAD counts the calling thread alone, which keeps the polling of the silent thread
    // out of the figure.
    getrusage(RUSAGE_THREAD, &before);
    double t0 = NowS();
    VEZClient client("127.0.0.1", port);
    char* reply = nullptr;
    int replyLen = 0;
    int r = client.SendAndRecv(request, sizeof(request), &reply, &replyLen);
    double wall = NowS() - t0;
    getrusage(RUSAGE_THREAD, &after);
    // Must come before the join: the client object is still alive here, so the server loop cannot
    // rely on a closed connection to end.
    done = true;
    silent.join();
    close(lfd);
    // The counters are running totals, hence the differences; user and system time are added, so
    // 0.004 s and 0.006 s give 0.01 s, or 0.2 % of a 5 s wait.
    double cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_stime);
    printf("silent server: SendAndRecv returned %d after %.2f s of wall time\n", r, wall);
    printf("client thread processor time: %.4f s = %.3f %% of one processor (limit 5 %%)\n", cpu,
           wall > 0 ? 100.0 * cpu / wall : 0.0);
    return 0;
}
