// Two-segment redo log: synced appends of whole batches, read back at start.
#include "RedoLog.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

namespace {

// Lowest byte first whatever the host's byte order, so 0x01020304 is stored as 04 03 02 01. GetU32
// and GetU64 rebuild values from the highest index down and must keep matching this layout.
void PutU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutU64(unsigned char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t GetU32(const unsigned char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t GetU64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The checksum covers the number and the payload, so a record copied to another place in
// the sequence does not pass as the one expected there.
uint32_t Checksum(const unsigned char* lsn8, const unsigned char* payload, size_t n)
{
    uLong c = crc32(0L, lsn8, 8);
    return static_cast<uint32_t>(crc32(c, payload, static_cast<uInt>(n)));
}

// A write may be cut short, so this goes on from where the last one ended. pwrite takes its
// position as an argument, so the descriptor's own offset plays no part. A return of 0 counts as
// failure and may leave errno unset, which is why callers fall back to ENOSPC.
bool WriteAll(int fd, const unsigned char* p, size_t n, off_t at)
{
    while (n > 0) {
        ssize_t w = pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

// "data/redo" gives "data", "/redo" gives "/", and a bare "redo" gives ".".
std::string DirOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

CRedoLog::CRedoLog(size_t segmentBytes)
    : m_segmentBytes(segmentBytes), m_sync(true), m_fd{-1, -1}, m_lastLsn{0, 0}, m_firstLsn{0, 0}, m_active(0),
      m_offset(0),
      m_nextLsn(1)
{
}

CRedoLog::~CRedoLog() { Close(); }

void CRedoLog::Close()
{
    for (int& fd : m_fd) {
        if (fd >= 0)
            close(fd);
        // Marking the slot empty makes a second Close harmless and lets Append see that the log is
        // not open. Closing segment 0 also gives up its lock.
        fd = -1;
    }
}

bool CRedoLog::Prepare(int index, std::string* error)
{
    std::string file = m_path + "." + std::to_string(index);
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = file + ": " + strerror(errno);
        return false;
    }
    // Stored before the checks below, so that the Close in Open also releases a descriptor whose
    // preparation failed.
    m_fd[index] = fd;
    // One server per log: a second one appending to the same files would break the
    // sequence that the next start reads back.
    if (index == 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = file + (errno == EWOULDBLOCK ? ": in use by another zolt-server" : std::string(": ") + strerror(errno));
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = file + ": " + strerror(errno);
        return false;
    }
    // A file already long enough keeps its contents. A shorter one is filled only from its present
    // end, so the records in it survive.
    if (static_cast<size_t>(st.st_size) >= m_segmentBytes)
        return true;
    // Zeros up to the full size, synced with the folder entry: from then on an append only
    // overwrites, and its sync has no size or block allocation to write.
    std::vector<unsigned char> zeros(64 * 1024, 0);
    for (size_t at = static_cast<size_t>(st.st_size); at < m_segmentBytes; at += zeros.size()) {
        size_t n = std::min(zeros.size(), m_segmentBytes - at);
        if (!WriteAll(fd, zeros.data(), n, static_cast<off_t>(at))) {
            *error = file + ": " + strerror(errno ? errno : ENOSPC);
            return false;
        }
    }
    if (fsync(fd) != 0) {
        *error = file + ": " + strerror(errno);
        return false;
    }
    // A new file's name is held by its directory, which needs an fsync of its own for the name to
    // survive a crash.
    int dir = open(DirOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Every valid record of one segment file, in order; the number of the last one (0: none).
uint64_t CRedoLog::ReadSegment(int fd, std::vector<SRedoRecord>* records)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return 0;
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t r = pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    size_t at = 0;
    uint64_t prev = 0;
    // The loop condition guarantees a whole header, so the subtraction in the length check below
    // cannot wrap around.
    while (at + kHeaderBytes <= got) {
        const unsigned char* h = data.data() + at;
        uint32_t len = GetU32(h);
        uint64_t lsn = GetU64(h + 8);
        // Number 0 means the zero filling was reached. The first record may have any number, but
        // later ones must rise by one: after 10, 11, 12, a leftover 5 ends the segment even though
        // its checksum is right.
        if (lsn == 0 || len > got - at - kHeaderBytes || (prev != 0 && lsn != prev + 1))
            break;
        if (GetU32(h + 4) != Checksum(h + 8, h + kHeaderBytes, len))
            break;
        records->push_back(SRedoRecord{lsn, std::string(reinterpret_cast<const char*>(h + kHeaderBytes), len)});
        prev = lsn;
        at += kHeaderBytes + len;
    }
    return prev;
}

void CRedoLog::SortByNumber(std::vector<SRedoRecord>* records)
{
    std::sort(records->begin(), records->end(),
              [](const SRedoRecord& a, const SRedoRecord& b) { return a.lsn < b.lsn; });
}

bool CRedoLog::ReadAll(const std::string& path, std::vector<SRedoRecord>* records, std::string* error)
{
    records->clear();
    for (int i = 0; i < 2; ++i) {
        std::string file = path + "." + std::to_string(i);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            *error = file + ": " + strerror(errno);
            return false;
        }
        ReadSegment(fd, records);
        close(fd);
    }
    // The segments take turns, so segment 1 can hold older records than segment 0, and file order
    // is not number order.
    SortByNumber(records);
    return true;
}

bool CRedoLog::Open(const std::string& path, bool sync, std::vector<SRedoRecord>* records, std::string* error)
{
    Close();
    m_path = path;
    m_sync = sync;
    m_lastLsn[0] = m_lastLsn[1] = 0;
    records->clear();
    for (int i = 0; i < 2; ++i) {
        if (!Prepare(i, error)) {
            Close();
            return false;
        }
        m_lastLsn[i] = ReadSegment(m_fd[i], records);
    }
    SortByNumber(records);
    // With last numbers 40 and 57 the next record is 58; with two empty segments it is 1. The
    // caller must apply the returned records before its first Append, which overwrites segment 0
    // from the start.
    Restart(std::max(m_lastLsn[0], m_lastLsn[1]) + 1);
    return true;
}

// `nextLsn` must not be 0, which stands for "no record" here and for failure in Append. Clearing
// the last numbers also lets the next segment switch pass whatever `applied` says.
void CRedoLog::Restart(uint64_t nextLsn)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_nextLsn = nextLsn;
    m_active = 0;
    m_offset = 0;
    // Both segments now hold only applied records.
    m_lastLsn[0] = m_lastLsn[1] = 0;
    m_firstLsn[0] = m_firstLsn[1] = 0;
}

uint64_t CRedoLog::Append(const std::string& payload, uint64_t applied)
{
    if (m_fd[0] < 0) {
        m_error = "redo log not open";
        return 0;
    }
    if (!Fits(payload.size())) {
        m_error = "batch larger than a redo segment";
        return 0;
    }
    // With 8388608-byte segments, an offset of 8388500 and a 100-byte payload, the record would
    // end at 8388616, so it goes to the other segment. Records are never split.
    if (NeedsOther(payload.size())) {
        if (m_lastLsn[1 - m_active] > applied) {
            m_error = "redo log full: the store has not applied the older segment yet";
            return 0;
        }
        // Sync reads the number arrays from other threads, so they change under the lock. Zeroing
        // them stops Sync from matching the overwritten records, which the check above has shown
        // to be applied.
        std::lock_guard<std::mutex> g(m_lock);
        m_active = 1 - m_active;
        m_offset = 0;
        m_firstLsn[m_active] = 0;
        m_lastLsn[m_active] = 0;
    }
    uint64_t lsn = m_nextLsn;
    m_buffer.resize(kHeaderBytes + payload.size());
    unsigned char* h = m_buffer.data();
    PutU32(h, static_cast<uint32_t>(payload.size()));
    PutU64(h + 8, lsn);
    memcpy(h + kHeaderBytes, payload.data(), payload.size());
    // Computed last, because it covers the number and payload bytes already placed in the buffer.
    PutU32(h + 4, Checksum(h + 8, h + kHeaderBytes, payload.size()));
    int fd = m_fd[m_active];
    // On failure neither the offset nor the next number has moved, so the next Append writes over
    // the partial record with the same number.
    if (!WriteAll(fd, h, m_buffer.size(), static_cast<off_t>(m_offset))) {
        m_error = std::string("redo log write: ") + strerror(errno ? errno : ENOSPC);
        return 0;
    }
    m_offset += m_buffer.size();
    {
        // Published only after the bytes are written, so a Sync that finds this number in the
        // range has the whole record to flush.
        std::lock_guard<std::mutex> g(m_lock);
        if (m_firstLsn[m_active] == 0)
            m_firstLsn[m_active] = lsn;
        m_lastLsn[m_active] = lsn;
    }
    ++m_nextLsn;
    return lsn;
}

bool CRedoLog::Sync(uint64_t from, uint64_t to)
{
    if (!m_sync)
        return true;
    bool want[2];
    {
        // Held only while choosing segments, so appends do not wait for the disk. If segment 0
        // holds 1 to 100 and segment 1 holds 101 to 150, syncing 90 to 120 flushes both, and 110
        // to 120 only segment 1.
        std::lock_guard<std::mutex> g(m_lock);
        for (int i = 0; i < 2; ++i)
            want[i] = m_firstLsn[i] != 0 && m_firstLsn[i] <= to && m_lastLsn[i] >= from;
    }
    for (int i = 0; i < 2; ++i)
        if (want[i] && fdatasync(m_fd[i]) != 0)
            return false;
    return true;
}
