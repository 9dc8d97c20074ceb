// zolt-server's counters, gauges and histograms, and their rendering in the Prometheus text
// exposition format. One registry per process; every update is a relaxed atomic add.
#ifndef ZOLT_METRICS_H
#define ZOLT_METRICS_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Refusals.h"

// A histogram over fixed bucket bounds in seconds.
class CHistogram {
public:
    static const int kBuckets = 14;  // the last one is +Inf
    void Observe(double seconds);
    // Appends the _bucket, _sum and _count lines; `labels` is "" or `name="value"` pairs.
    void Render(const std::string& name, const std::string& labels, std::string* out) const;

private:
    std::atomic<uint64_t> m_counts[kBuckets] = {};
    std::atomic<uint64_t> m_sumNs{0};
};

// Per game: players and boards, for the gauges.
struct SGameCounts {
    int32_t game;
    uint64_t players;
    uint64_t boards;
};

class CServerMetrics {
public:
    static CServerMetrics& Get();

    // `cmd` is the protocol command code (-1: no readable header), `code` the answer code.
    void CountRequest(int cmd, int code, double seconds);
    void CountRefusal(ERefusal reason);
    void ObserveStoreWrite(double seconds);
    void ConnectionOpened() { m_connections.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionClosed() { m_connections.fetch_sub(1, std::memory_order_relaxed); }
    // The source of the zolt_players and zolt_boards gauges; called for each /metrics answer.
    void SetGameCounts(std::function<std::vector<SGameCounts>()> source);
    // The source of zolt_store_unapplied_batches (left out when not set).
    void SetStoreBacklog(std::function<int64_t()> source);

    uint64_t Requests(int cmd, int code) const;
    uint64_t Refusals(ERefusal reason) const;
    std::string Render();

private:
    CServerMetrics();
    static int CmdSlot(int cmd);
    static const int kCmdSlots = 16;   // commands 0..14, and the last slot for anything else
    static const int kCodeSlots = 17;  // codes 0..15, and the last slot for anything else

    std::atomic<uint64_t> m_requests[kCmdSlots][kCodeSlots] = {};
    std::atomic<uint64_t> m_refusals[REFUSAL_COUNT] = {};
    std::atomic<int64_t> m_connections{0};
    CHistogram m_requestSeconds[kCmdSlots];
    CHistogram m_storeWrite;
    std::mutex m_lock;  // guards m_gameCounts and m_storeBacklog
    std::function<std::vector<SGameCounts>()> m_gameCounts;
    std::function<int64_t()> m_storeBacklog;
};

#endif
