// The redo log in front of the SQLite store: every batch of writes is appended here as one
// record and synced before it is answered; the store applies the batches to SQLite later, in
// large transactions. An acknowledged write then costs one small synced write (a few hundred
// bytes in place of a 4 KiB page per post), and SQLite's random page writes leave the path
// of the answer.
//
// Two segment files, PATH.0 and PATH.1, written in turn from their start. They are filled
// with zeros when made, so that appending a record overwrites allocated blocks and the sync
// has no file size to write. A record is
//     u32 payload length, u32 CRC-32 of (lsn, payload), u64 lsn, payload
// and log sequence numbers rise by one per record. Reading a segment stops at the first
// record whose length, checksum or number does not follow, which is also where a reused
// segment's older records begin. A segment is reused only when every record in it has been
// applied to SQLite durably.
#ifndef ZOLT_REDO_LOG_H
#define ZOLT_REDO_LOG_H

#include <stdint.h>

#include <mutex>
#include <string>
#include <vector>

struct SRedoRecord {
    uint64_t lsn;
    std::string payload;
};

class CRedoLog {
public:
    static constexpr uint32_t kHeaderBytes = 16;

    explicit CRedoLog(size_t segmentBytes = 8u << 20);
    ~CRedoLog();

    // Opens (making when missing) both segments, locked against a second server, and reads
    // every valid record into
    // `records`, oldest number first; records of both segments that follow one another are
    // kept, older leftovers too (the caller skips what it has applied). False with `error`
    // when a segment cannot be made, opened or read.
    bool Open(const std::string& path, bool sync, std::vector<SRedoRecord>* records, std::string* error);
    void Close();

    // The valid records of both segments, oldest number first, read without opening the log
    // for writing (so beside a server that has it open); missing segments hold none.
    static bool ReadAll(const std::string& path, std::vector<SRedoRecord>* records, std::string* error);

    // Starts writing at the beginning of segment 0 with `nextLsn`: every record read at
    // opening has been applied and made durable by the caller.
    void Restart(uint64_t nextLsn);

    // Whether a record of this payload fits a segment at all.
    bool Fits(size_t payloadBytes) const { return payloadBytes + kHeaderBytes <= m_segmentBytes; }

    // Where the next record goes once the current segment is full: that is only allowed
    // when every record of the other segment is at or below `applied`.
    bool NeedsOther(size_t payloadBytes) const { return m_offset + payloadBytes + kHeaderBytes > m_segmentBytes; }
    uint64_t LastLsnOfOther() const { return m_lastLsn[1 - m_active]; }

    // Appends one record (switching segments when needed and allowed by `applied`), not yet
    // synced; returns its number, or 0 when it could not be written. One thread appends.
    uint64_t Append(const std::string& payload, uint64_t applied);

    // Makes records `from` to `to` durable (no-op when syncing is off). Any thread may sync
    // while another appends: a sync started after a record's append covers it and every
    // record before it in the same segment.
    bool Sync(uint64_t from, uint64_t to);

    const std::string& LastError() const { return m_error; }

private:
    bool Prepare(int index, std::string* error);
    static uint64_t ReadSegment(int fd, std::vector<SRedoRecord>* records);
    static void SortByNumber(std::vector<SRedoRecord>* records);

    size_t m_segmentBytes;
    bool m_sync;
    std::string m_path;
    int m_fd[2];
    std::mutex m_lock;       // the two arrays below, read by syncing threads
    uint64_t m_lastLsn[2];   // highest number written to each segment (0: none)
    uint64_t m_firstLsn[2];  // the first number written to it since it was last started
    int m_active;
    size_t m_offset;
    uint64_t m_nextLsn;
    std::string m_error;
    std::vector<unsigned char> m_buffer;
};

#endif
