// zolt-server's operator endpoint: plain HTTP on its own address, GET /metrics (Prometheus text
// format) and GET /healthz ("ok" while the store is usable), served by one thread.
#ifndef ZOLT_METRICS_SERVER_H
#define ZOLT_METRICS_SERVER_H

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CMetricsServer {
public:
    // `healthy` answers whether the store is usable; it is called for each /healthz.
    explicit CMetricsServer(std::function<bool()> healthy);
    ~CMetricsServer();

    // "ADDR:PORT" (PORT 0 lets the system pick one).
    bool Listen(const std::string& addrPort, std::string* error);
    int Port() const { return m_port; }
    void Start();
    void Stop();

private:
    void Run();
    void Serve(int fd);

    std::function<bool()> m_healthy;
    int m_listenFd;
    int m_stopFd;
    int m_port;
    std::thread m_thread;
};

#endif
