// zolt-server's metrics registry and its text rendering.
#include "Metrics.h"

#include <stdio.h>

namespace {

// Counts events in fixed arrays of atomics and turns them into one text page on request. The
// counting calls fold command and code into a bounded slot and add to it without a lock, so
// several threads may count at once. Render walks the same arrays and pulls the player, board and
// backlog figures from callbacks guarded by m_lock. It loads each counter separately, so a page
// built during traffic is not a snapshot of one moment. The bounds below must stay ascending,
// because Observe stops at the first one not exceeded.
const double kBounds[CHistogram::kBuckets - 1] = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                  0.025,  0.05,    0.1,    0.25,  0.5,   1.0};

// The commands by the names of the protocol; codes without a name are "cmd<N>".
std::string CommandName(int slot)
{
    switch (slot) {
    case 1:
        return "CreateUser";
    case 2:
        return "ModifyUserName";
    case 3:
        return "SetMissionPoints";
    case 5:
        return "SearchMultiPoints";
    case 6:
        return "SearchUserNearByPoints";
    case 11:
        return "SearchRankOnce";
    case 15:
        return "other";
    default:
        return "cmd" + std::to_string(slot);
    }
}

std::string Num(double v)
{
    // Nine significant digits without trailing zeros: 0.00025 stays "0.00025" and 1.0 becomes "1",
    // where std::to_string would pad or cut at six decimals.
    char buf[32];
    snprintf(buf, sizeof(buf), "%.9g", v);
    return buf;
}

}  // namespace

void CHistogram::Observe(double seconds)
{
    // A value equal to a bound belongs to that bound's bucket, as "le" requires. 0.003 passes
    // 0.0025 and stops at index 5 (0.005); 2.0 passes every bound and lands in the last bucket.
    int i = 0;
    while (i < kBuckets - 1 && seconds > kBounds[i])
        ++i;
    m_counts[i].fetch_add(1, std::memory_order_relaxed);
    // A zero or negative duration is counted in the first bucket but left out of the sum, since
    // converting a negative double to uint64_t is undefined.
    if (seconds > 0)
        m_sumNs.fetch_add(static_cast<uint64_t>(seconds * 1e9), std::memory_order_relaxed);
}

void CHistogram::Render(const std::string& name, const std::string& labels, std::string* out) const
{
    std::string sep = labels.empty() ? "" : ",";
    uint64_t cumulative = 0;
    for (int i = 0; i < kBuckets; ++i) {
        // Observe raises a single bucket, while the format wants running totals: stored counts 2,
        // 0, 1 come out as 2, 2, 3. The final total doubles as _count, so it always agrees with
        // the +Inf line.
        cumulative += m_counts[i].load(std::memory_order_relaxed);
        std::string le = i < kBuckets - 1 ? Num(kBounds[i]) : "+Inf";
        *out += name + "_bucket{" + labels + sep + "le=\"" + le + "\"} " + std::to_string(cumulative) + "\n";
    }
    std::string braces = labels.empty() ? "" : "{" + labels + "}";
    *out += name + "_sum" + braces + " " + Num(m_sumNs.load(std::memory_order_relaxed) / 1e9) + "\n";
    *out += name + "_count" + braces + " " + std::to_string(cumulative) + "\n";
}

CServerMetrics::CServerMetrics() {}

CServerMetrics& CServerMetrics::Get()
{
    static CServerMetrics s_metrics;
    return s_metrics;
}

int CServerMetrics::CmdSlot(int cmd)
{
    // Folds any int into a valid index: 14 stays 14, while -1, 15 and 99 share slot 15, which
    // CommandName calls "other".
    return cmd >= 0 && cmd < kCmdSlots - 1 ? cmd : kCmdSlots - 1;
}

void CServerMetrics::CountRequest(int cmd, int code, double seconds)
{
    int c = code >= 0 && code < kCodeSlots - 1 ? code : kCodeSlots - 1;
    m_requests[CmdSlot(cmd)][c].fetch_add(1, std::memory_order_relaxed);
    m_requestSeconds[CmdSlot(cmd)].Observe(seconds);
}

void CServerMetrics::CountRefusal(ERefusal reason)
{
    // There is no catch-all slot here, so a reason outside the enum is dropped instead of writing
    // past the array.
    if (reason >= 0 && reason < REFUSAL_COUNT)
        m_refusals[reason].fetch_add(1, std::memory_order_relaxed);
}

void CServerMetrics::ObserveStoreWrite(double seconds)
{
    m_storeWrite.Observe(seconds);
}

void CServerMetrics::SetStoreBacklog(std::function<int64_t()> source)
{
    // Render calls the source under this same lock, so once the setter returns the previous source
    // is no longer running. A source must not call back into the setters or Render, as the mutex
    // is not recursive.
    std::lock_guard<std::mutex> g(m_lock);
    m_storeBacklog = std::move(source);
}

void CServerMetrics::SetGameCounts(std::function<std::vector<SGameCounts>()> source)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_gameCounts = std::move(source);
}

uint64_t CServerMetrics::Requests(int cmd, int code) const
{
    // Must fold codes just as CountRequest does, or lookups would miss the shared slot.
    int c = code >= 0 && code < kCodeSlots - 1 ? code : kCodeSlots - 1;
    return m_requests[CmdSlot(cmd)][c].load();
}

uint64_t CServerMetrics::Refusals(ERefusal reason) const
{
    return reason >= 0 && reason < REFUSAL_COUNT ? m_refusals[reason].load() : 0;
}

std::string CServerMetrics::Render()
{
    std::string out;
    out += "# HELP zolt_requests_total Requests answered, by command and answer code.\n";
    out += "# TYPE zolt_requests_total counter\n";
    for (int cmd = 0; cmd < kCmdSlots; ++cmd)
        for (int code = 0; code < kCodeSlots; ++code) {
            uint64_t n = m_requests[cmd][code].load(std::memory_order_relaxed);
            if (n == 0)
                continue;
            std::string codeText = code < kCodeSlots - 1 ? std::to_string(code) : "other";
            out += "zolt_requests_total{command=\"" + CommandName(cmd) + "\",code=\"" + codeText + "\"} " +
                   std::to_string(n) + "\n";
        }
    out += "# HELP zolt_refusals_total Requests and connections refused, by reason.\n";
    out += "# TYPE zolt_refusals_total counter\n";
    for (int r = 0; r < REFUSAL_COUNT; ++r)
        out += std::string("zolt_refusals_total{reason=\"") + RF_ReasonName(r) + "\"} " +
               std::to_string(m_refusals[r].load(std::memory_order_relaxed)) + "\n";
    std::vector<SGameCounts> games;
    bool backlogKnown = false;
    int64_t backlog = 0;
    {
        // The results are copied into locals so that the lock is not held while the text is built.
        std::lock_guard<std::mutex> g(m_lock);
        if (m_gameCounts)
            games = m_gameCounts();
        if (m_storeBacklog) {
            // Kept apart from the value, because a backlog of 0 is a real reading and must still
            // be shown.
            backlogKnown = true;
            backlog = m_storeBacklog();
        }
    }
    out += "# HELP zolt_players Players stored, by game id.\n# TYPE zolt_players gauge\n";
    for (const SGameCounts& g : games)
        out += "zolt_players{game=\"" + std::to_string(g.game) + "\"} " + std::to_string(g.players) + "\n";
    out += "# HELP zolt_boards Boards holding values, by game id.\n# TYPE zolt_boards gauge\n";
    for (const SGameCounts& g : games)
        out += "zolt_boards{game=\"" + std::to_string(g.game) + "\"} " + std::to_string(g.boards) + "\n";
    out += "# HELP zolt_connections_open Client connections open now.\n# TYPE zolt_connections_open gauge\n";
    out += "zolt_connections_open " + std::to_string(m_connections.load(std::memory_order_relaxed)) + "\n";
    out += "# HELP zolt_request_seconds Time from accept to the reply, by command.\n";
    out += "# TYPE zolt_request_seconds histogram\n";
    for (int cmd = 0; cmd < kCmdSlots; ++cmd) {
        // Commands never asked for are left out rather than shown as rows of zeros.
        bool any = false;
        for (int code = 0; code < kCodeSlots && !any; ++code)
            any = m_requests[cmd][code].load(std::memory_order_relaxed) != 0;
        if (any)
            m_requestSeconds[cmd].Render("zolt_request_seconds", "command=\"" + CommandName(cmd) + "\"", &out);
    }
    if (backlogKnown) {
        out += "# HELP zolt_store_unapplied_batches Answered write batches not yet in the SQLite file (the redo "
               "log holds them).\n# TYPE zolt_store_unapplied_batches gauge\n";
        out += "zolt_store_unapplied_batches " + std::to_string(backlog) + "\n";
    }
    out += "# HELP zolt_store_write_seconds Time of one durable store write (from the decision to the sync).\n";
    out += "# TYPE zolt_store_write_seconds histogram\n";
    m_storeWrite.Render("zolt_store_write_seconds", "", &out);
    return out;
}
