// The redo log in front of the SQLite ranking store, on its own and under the store: records
// read back after a reopen, a torn or damaged last record, a segment written over when the
// log comes round, refused appends; the store killed the moment it has answered, a database
// put back from an older copy, done callbacks in order, a flush while batches are still
// being synced, and a batch too large for the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RedoLog.h"
#include "SqliteRankStore.h"
#include "SqliteRows.h"
#include "TestFiles.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Files

std::string Bytes(const std::string& path)
{
    std::string out;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

void PutBytes(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
}

// Overwrites bytes of a file in place.
void Patch(const std::string& path, size_t at, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)));
    close(fd);
}

// Inverts some bits of one byte of a file.
void Flip(const std::string& path, size_t at)
{
    std::string b = Bytes(path);
    ASSERT_LT(at, b.size());
    Patch(path, at, std::string(1, static_cast<char>(b[at] ^ 0x5a)));
}

std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string U64(uint64_t v)
{
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// ---------------------------------------------------------------------------------------------
// CRedoLog

const size_t kSegment = 1024;
const uint64_t kAllApplied = 1u << 30;

// Bytes of their own for every record, zeros and 0xff among them, so that a record read back
// from the wrong place shows.
std::string Payload(uint64_t seed, size_t size)
{
    std::string p(size, '\0');
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<char>((seed * 131 + i * 7) & 0xff);
    return p;
}

// A log in a folder of its own, with what was appended under each number.
struct LogDir {
    std::string path = zt::makeTempDir("zolt-redo-log") + "/log";
    std::map<uint64_t, std::string> written;
    uint64_t seed = 0;

    // Appends a fresh payload of `size` bytes; its number, or 0 when refused.
    uint64_t Put(CRedoLog& log, size_t size, uint64_t applied = kAllApplied)
    {
        std::string p = Payload(++seed, size);
        uint64_t lsn = log.Append(p, applied);
        if (lsn != 0)
            written[lsn] = p;
        return lsn;
    }

    // The numbers a fresh log object reads back, "?" after one whose payload is not the
    // one last appended under it.
    std::string ReadBack() const
    {
        std::vector<SRedoRecord> records;
        std::string err;
        if (!CRedoLog::ReadAll(path, &records, &err))
            return "read failed: " + err;
        std::string out;
        for (const SRedoRecord& r : records) {
            auto w = written.find(r.lsn);
            out += (out.empty() ? "" : " ") + std::to_string(r.lsn) +
                   (w != written.end() && w->second == r.payload ? "" : "?");
        }
        return out;
    }

    std::string Segment(int i) const { return path + "." + std::to_string(i); }
};

std::string Range(uint64_t first, uint64_t last)
{
    std::string out;
    for (uint64_t n = first; n <= last; ++n)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

bool OpenLog(CRedoLog& log, const std::string& path)
{
    std::vector<SRedoRecord> records;
    std::string err;
    bool ok = log.Open(path, true, &records, &err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

TEST(RedoLog, RecordsComeBackInOrderAfterReopen)
{
    LogDir d;
    {
        CRedoLog log(kSegment);
        ASSERT_TRUE(OpenLog(log, d.path));
        // Sizes around the header's, one that ends exactly at the end of segment 0 (the reader
        // must keep it), then two that go to segment 1.
        size_t used = 0;
        for (size_t size : {0, 1, 16, 300, 7}) {
            ASSERT_NE(0u, d.Put(log, size, 0));
            used += CRedoLog::kHeaderBytes + size;
        }
        ASSERT_NE(0u, d.Put(log, kSegment - used - CRedoLog::kHeaderBytes, 0));
        ASSERT_NE(0u, d.Put(log, 100, 0));
        ASSERT_NE(0u, d.Put(log, 5, 0));
        EXPECT_TRUE(log.Sync(1, 8));
    }
    EXPECT_EQ(Range(1, 8), d.ReadBack());
    EXPECT_EQ(Range(1, 8), d.ReadBack()) << "reading changed the log";
}

// What a crash or a bad disk leaves of the last record of segment 0 (the fourth, 100 bytes
// of payload at offset 348).
struct Damage {
    const char* what;
    std::function<void(const LogDir&)> apply;
};

// A second server on the same database must not append to the log the first one writes.
TEST(RedoLog, OneWriterAtATime)
{
    LogDir d;
    CRedoLog first(kSegment), second(kSegment);
    ASSERT_TRUE(OpenLog(first, d.path));
    std::vector<SRedoRecord> records;
    std::string err;
    EXPECT_FALSE(second.Open(d.path, true, &records, &err));
    EXPECT_NE(std::string::npos, err.find("in use by another zolt-server")) << err;
    first.Close();
    EXPECT_TRUE(second.Open(d.path, true, &records, &err)) << err;
}

TEST(RedoLog, DamagedLastRecordEndsTheReadBeforeIt)
{
    const size_t at = 3 * (CRedoLog::kHeaderBytes + 100), payloadAt = at + CRedoLog::kHeaderBytes;
    const Damage cases[] = {
        {"torn write: the second half of the payload never reached the disk",
         [&](const LogDir& d) { Patch(d.Segment(0), payloadAt + 50, std::string(50, '\0')); }},
        {"file cut inside the record's header",
         [&](const LogDir& d) { ASSERT_EQ(0, truncate(d.Segment(0).c_str(), static_cast<off_t>(at + 10))); }},
        {"a payload byte flipped", [&](const LogDir& d) { Flip(d.Segment(0), payloadAt + 30); }},
        {"a checksum byte flipped", [&](const LogDir& d) { Flip(d.Segment(0), at + 5); }},
        {"length far beyond the segment", [&](const LogDir& d) { Patch(d.Segment(0), at, U32(0xfffffff0u)); }},
        {"length one byte short", [&](const LogDir& d) { Patch(d.Segment(0), at, U32(99)); }},
        // A record that is whole and checks out, but whose number skips one: the reader must
        // not take it for the next.
        {"a whole record numbered 5 in place of 4", [&](const LogDir& d) {
             std::string p = Payload(99, 100), lsn = U64(5);
             uLong c = crc32(0L, reinterpret_cast<const Bytef*>(lsn.data()), 8);
             c = crc32(c, reinterpret_cast<const Bytef*>(p.data()), static_cast<uInt>(p.size()));
             Patch(d.Segment(0), at, U32(100) + U32(static_cast<uint32_t>(c)) + lsn + p);
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        LogDir d;
        {
            CRedoLog log(kSegment);
            ASSERT_TRUE(OpenLog(log, d.path));
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(static_cast<uint64_t>(i + 1), d.Put(log, 100, 0));
        }
        ASSERT_EQ(Range(1, 4), d.ReadBack());
        c.apply(d);
        EXPECT_EQ(Range(1, 3), d.ReadBack());
        // Opening it for writing reads the same and fills a cut segment up again.
        CRedoLog log(kSegment);
        std::vector<SRedoRecord> records;
        std::string err;
        ASSERT_TRUE(log.Open(d.path, false, &records, &err)) << err;
        EXPECT_EQ(3u, records.size());
        EXPECT_EQ(kSegment, Bytes(d.Segment(0)).size()) << "a cut segment is not filled up again";
    }
}

// The log comes round: 1-8 fill segment 0, 9-16 segment 1, and the next records go to the
// start of segment 0 again, over 1-8 (each of them too large for the 96 bytes left in segment
// 1). Whatever their sizes, what is left of 1-8 behind them must not be read back.
TEST(RedoLog, ReusedSegmentsOlderRecordsAreNotReadAsNew)
{
    const size_t kOld = 100;  // 116 bytes a record, 8 to a segment
    const std::vector<std::vector<size_t>> newSizes = {
        {kOld},                               // ends where old record 2 begins
        {90},                                 // ends inside old record 1's payload
        {110},                                // ends inside old record 2's header
        {2 * (kOld + 16) - 16},               // ends where old record 3 begins
        {90, 30, 30},
        {kSegment - CRedoLog::kHeaderBytes},  // fills the segment
    };
    for (const std::vector<size_t>& sizes : newSizes) {
        SCOPED_TRACE("first new record of " + std::to_string(sizes[0]) + " bytes, " + std::to_string(sizes.size()) +
                     " new records");
        LogDir d;
        {
            CRedoLog log(kSegment);
            ASSERT_TRUE(OpenLog(log, d.path));
            for (int i = 0; i < 16; ++i)
                ASSERT_NE(0u, d.Put(log, kOld));
            for (size_t s : sizes)
                ASSERT_NE(0u, d.Put(log, s));
        }
        EXPECT_EQ(Range(9, 16 + sizes.size()), d.ReadBack());
    }
}

// Segment 0 holds 1-8 and segment 1 holds 9-16 with 96 bytes to spare: a record that needs
// segment 0 waits until 1-8 are applied. A refusal must not use up a number or a byte.
TEST(RedoLog, AppendRefusesAnUnappliedSegmentAndLosesNothing)
{
    struct Step {
        size_t size;
        uint64_t applied;
        uint64_t lsn;       // 0: refused
        uint64_t readFrom;  // the log then holds readFrom up to the last number given
    };
    const Step steps[] = {
        {100, 0, 0, 1},         // 8 not applied
        {100, 7, 0, 1},         // nor is it now
        {kSegment, 16, 0, 1},   // can never fit
        {50, 0, 17, 1},         // fits the rest of segment 1: no need to wait
        {100, 8, 18, 9},        // segment 0 is free now, and 1-8 are gone
        {100, 8, 19, 9},
    };
    LogDir d;
    CRedoLog log(kSegment);
    ASSERT_TRUE(OpenLog(log, d.path));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(static_cast<uint64_t>(i + 1), d.Put(log, 100, 0));
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.size) + " bytes, applied " + std::to_string(s.applied));
        EXPECT_EQ(s.lsn, d.Put(log, s.size, s.applied));
        if (s.lsn == 0) {
            EXPECT_FALSE(log.LastError().empty());
        }
        EXPECT_EQ(Range(s.readFrom, d.written.rbegin()->first), d.ReadBack());
    }
}

// ---------------------------------------------------------------------------------------------
// CSqliteRankStore over the log

const int32_t kGame = 9;
const int64_t kBoard = 1;

// What the store holds, as Load gives it.
struct Contents {
    std::map<int32_t, std::pair<std::string, std::string>> users;              // flag: device, name
    std::map<std::pair<int64_t, int32_t>, std::pair<int32_t, int64_t>> scores;  // board, flag: value, seq
    std::set<int64_t> boards;

    void Apply(const StoreBatch& b)
    {
        for (const StoredBoard& x : b.boards)
            boards.insert(x.id);
        for (const StoredUser& u : b.users)
            users[u.flag] = {u.devId, u.name};
        for (const auto& n : b.names) {
            auto u = users.find(n.first);
            if (u != users.end())
                u->second.second = n.second;
        }
        for (const StoredScore& s : b.scores)
            scores[{s.board, s.flag}] = {s.value, s.seq};
    }
};

Contents Loaded(CSqliteRankStore& store)
{
    Contents c;
    EXPECT_TRUE(store.Load([&](const StoredBoard& b) { c.boards.insert(b.id); },
                           [&](const StoredScore& s) { c.scores[{s.board, s.flag}] = {s.value, s.seq}; },
                           [&](const StoredUser& u) { c.users[u.flag] = {u.devId, u.name}; }));
    return c;
}

// "" when the two hold the same, else the first few differences.
std::string Diff(const Contents& want, const Contents& got)
{
    std::string out;
    int shown = 0;
    auto note = [&](const std::string& s) {
        if (shown++ < 5)
            out += s + "; ";
    };
    if (want.boards != got.boards)
        note("boards differ");
    for (const auto& u : want.users) {
        auto g = got.users.find(u.first);
        if (g == got.users.end())
            note("player " + std::to_string(u.first) + " missing");
        else if (g->second != u.second)
            note("player " + std::to_string(u.first) + " named '" + g->second.second.substr(0, 20) + "'");
    }
    for (const auto& s : want.scores) {
        auto g = got.scores.find(s.first);
        if (g == got.scores.end())
            note("best of " + std::to_string(s.first.second) + " missing");
        else if (g->second != s.second)
            note("best of " + std::to_string(s.first.second) + " is " + std::to_string(g->second.first) + ", not " +
                 std::to_string(s.second.first));
    }
    if (got.users.size() != want.users.size() || got.scores.size() != want.scores.size())
        note(std::to_string(got.users.size()) + " players and " + std::to_string(got.scores.size()) +
             " bests, not " + std::to_string(want.users.size()) + " and " + std::to_string(want.scores.size()));
    return out;
}

// Batch `i` (from 1): `users` new players with flags from i * 1000 and a best value each, their
// names `nameBytes` long; from the second batch on also a new name and a better value for the
// first player of the batch before, so that replaying in the wrong order shows.
StoreBatch MakeBatch(int i, int users, size_t nameBytes = 8)
{
    StoreBatch b;
    if (i == 1)
        b.boards.push_back(StoredBoard{kBoard, kGame, "9_1_0_rank", '1'});
    for (int j = 0; j < users; ++j) {
        int32_t flag = i * 1000 + j;
        b.users.push_back(StoredUser{flag, kGame, "device-" + std::to_string(flag),
                                     std::string(nameBytes, static_cast<char>('a' + (flag % 26)))});
        b.scores.push_back(StoredScore{kBoard, flag, 100 + j, flag});
    }
    if (i > 1) {
        int32_t earlier = (i - 1) * 1000;
        b.names.emplace_back(earlier, "renamed in " + std::to_string(i));
        b.scores.push_back(StoredScore{kBoard, earlier, 100000 + i, i * 1000 + 999});
    }
    return b;
}

// Players in the file as another reader sees it, without the store's help.
int64_t PlayersInFile(const std::string& db) { return zt::countRows(db, "users"); }

// A child that did what it was to do kills itself: nothing is closed or flushed on the way
// out, as when the server is killed.
const int kKilled = 128 + SIGKILL;

[[noreturn]] void Die()
{
    kill(getpid(), SIGKILL);
    _exit(1);
}

// Runs `body` in a child process that ends with _exit(its result) unless it dies first. The
// child's exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: opens the store, writes the batches and dies the moment the last one is done,
// when they were all done in order with true. Else 2: the store did not open, 3: a done came
// wrong, 4: not all were done in time.
int WriteAndDie(const std::string& db, const std::vector<StoreBatch>& batches)
{
    CSqliteRankStore* store = new CSqliteRankStore();  // never closed
    std::string err;
    if (!store->Open(db, true, &err)) {
        fprintf(stderr, "open: %s\n", err.c_str());
        return 2;
    }
    std::atomic<size_t> done{0};
    std::atomic<bool> wrong{false};
    for (size_t k = 0; k < batches.size(); ++k) {
        store->Write(batches[k], [&, k](bool ok, const StoreBatch&) {
            if (!ok || done.load() != k)
                wrong = true;
            if (++done == batches.size()) {
                if (wrong)
                    _exit(3);
                Die();
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(20));
    return 4;
}

struct CrashCase {
    const char* what;
    int batches;  // a round
    int users;    // a batch
    size_t nameBytes;
    bool comesRound;  // the log reuses its first segment in a round
};

// Each round a child writes batches and is killed the moment they are answered; the second
// round's child first recovers the first round's, and then writes from the start of the log
// again. What every round answered must be there at the end.
TEST(RedoStore, KilledRightAfterAnsweringLosesNoAnsweredBatch)
{
    const CrashCase cases[] = {
        {"small batches", 12, 3, 8, false},
        // About 1 MiB a batch: each round goes round the log's two 8 MiB segments once.
        {"batches that take the log round its segments", 20, 4, 256 * 1024, true},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string db = zt::makeTempDir("zolt-redo-store") + "/rank.db";
        Contents want;
        int next = 1;
        for (int round = 0; round < 2; ++round) {
            std::vector<StoreBatch> batches;
            for (int i = 0; i < c.batches; ++i) {
                batches.push_back(MakeBatch(next++, c.users, c.nameBytes));
                want.Apply(batches.back());
            }
            ASSERT_EQ(kKilled, InChild([&] { return WriteAndDie(db, batches); })) << "round " << round;
            if (c.comesRound) {
                // The first record of segment 0 (its number at bytes 8-15) is no longer the
                // round's first.
                std::string head = Bytes(db + "-redo.0").substr(8, 8);
                ASSERT_NE(U64(static_cast<uint64_t>(round * c.batches + 1)), head) << "the log did not come round";
            }
            // The last batch was answered just before the kill, long before the applier's turn.
            int64_t inFile = PlayersInFile(db);
            EXPECT_GE(inFile, 0);
            EXPECT_LT(inFile, static_cast<int64_t>(want.users.size())) << "round " << round;
        }
        CSqliteRankStore store;
        std::string err;
        ASSERT_TRUE(store.Open(db, true, &err)) << err;
        EXPECT_EQ("", Diff(want, Loaded(store)));
    }
}

// Three sessions of three batches each, closed cleanly. The log then holds only the third
// session's batches 7-9 (every open starts it again from its beginning). A copy of the
// database taken after the second session plus the log is the whole history; a copy taken
// after the first one lacks 4-6 for good.
TEST(RedoStore, DatabasePutBackFromAnOlderCopy)
{
    std::string dir = zt::makeTempDir("zolt-redo-restore"), db = dir + "/rank.db";
    Contents want;
    std::vector<std::string> copies;  // the database after each session
    for (int session = 0, i = 1; session < 3; ++session) {
        CSqliteRankStore store;
        std::string err;
        ASSERT_TRUE(store.Open(db, true, &err)) << err;
        for (int k = 0; k < 3; ++k, ++i) {
            StoreBatch b = MakeBatch(i, 2);
            want.Apply(b);
            store.Write(b, [](bool ok, const StoreBatch&) { EXPECT_TRUE(ok); });
        }
        store.Close();
        ASSERT_FALSE(Bytes(db).empty());
        ASSERT_TRUE(Bytes(db + "-wal").empty()) << "closing left a WAL: copying the file alone is not a copy";
        copies.push_back(Bytes(db));
    }
    const std::string log0 = Bytes(db + "-redo.0"), log1 = Bytes(db + "-redo.1");

    auto putBack = [&](const std::string& copy) {
        PutBytes(db, copy);
        unlink((db + "-wal").c_str());
        unlink((db + "-shm").c_str());
        PutBytes(db + "-redo.0", log0);
        PutBytes(db + "-redo.1", log1);
    };

    {
        SCOPED_TRACE("copy after the first session");
        putBack(copies[0]);
        for (int attempt = 0; attempt < 2; ++attempt) {
            CSqliteRankStore store;
            std::string err;
            EXPECT_FALSE(store.Open(db, true, &err));
            EXPECT_NE(std::string::npos, err.find("does not follow")) << err;
            EXPECT_TRUE(Bytes(db + "-redo.0") == log0 && Bytes(db + "-redo.1") == log1)
                << "a refused open wrote over the log";
        }
    }
    for (int which : {1, 2}) {
        SCOPED_TRACE(which == 1 ? "copy after the second session" : "the database as it was");
        putBack(copies[static_cast<size_t>(which)]);
        CSqliteRankStore store;
        std::string err;
        ASSERT_TRUE(store.Open(db, true, &err)) << err;
        EXPECT_EQ("", Diff(want, Loaded(store)));
    }
}

// Calls of done, in the order they finished (as a caller's answers go out at the end of its
// done), each with "!" when another done was still running as it began.
struct DoneOrder {
    std::mutex lock;
    std::condition_variable cv;
    std::string events;
    int inside = 0, entered = 0, done = 0;

    // `work` stands for what the caller does with its answers before done returns.
    IRankStore::WriteDone Expect(const std::string& name, std::function<void()> work = nullptr)
    {
        return [this, name, work](bool ok, const StoreBatch&) {
            bool overlap;
            {
                std::lock_guard<std::mutex> g(lock);
                overlap = inside++ > 0;
                ++entered;
            }
            cv.notify_all();
            if (work)
                work();
            std::lock_guard<std::mutex> g(lock);
            events += (events.empty() ? "" : " ") + name + (ok ? "" : "(false)") + (overlap ? "!" : "");
            --inside;
            ++done;
            cv.notify_all();
        };
    }
    bool WaitFor(int n, int seconds = 30)
    {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::seconds(seconds), [&] { return done >= n && inside == 0; });
    }
};

// One writer thread posting a few thousand batches as fast as it can, every fifth one empty
// (a group of posts none of which beat the stored value): four sync threads finish them in
// any order, and the answers must still come in the order of the writes.
TEST(RedoStore, QuickWritesAreDoneInTheirOrder)
{
    std::string db = zt::makeTempDir("zolt-redo-order") + "/rank.db";
    CSqliteRankStore store;
    std::string err;
    ASSERT_TRUE(store.Open(db, true, &err)) << err;
    const int kWrites = 3000;
    DoneOrder order;
    std::string expected;
    Contents want;
    for (int i = 1; i <= kWrites; ++i) {
        StoreBatch b = i % 5 == 0 ? StoreBatch() : MakeBatch(i, 1);
        want.Apply(b);
        expected += (i == 1 ? "" : " ") + std::to_string(i);
        store.Write(std::move(b), order.Expect(std::to_string(i)));
    }
    ASSERT_TRUE(order.WaitFor(kWrites));
    EXPECT_TRUE(order.events == expected) << "first differences in: " << order.events.substr(0, 400);
    EXPECT_EQ("", Diff(want, Loaded(store)));
}

// Flush (Close, Load and a batch too large for the log go through it) asks the applier to
// write at once. Called while the batch before it is still being synced, it must not end up
// waiting for the applier's own next round, which is a second away.
TEST(RedoStore, FlushRightAfterAWriteAppliesAtOnce)
{
    std::string db = zt::makeTempDir("zolt-redo-flush") + "/rank.db";
    CSqliteRankStore store;
    std::string err;
    ASSERT_TRUE(store.Open(db, true, &err)) << err;
    store.Write(MakeBatch(1, 1), [](bool ok, const StoreBatch&) { EXPECT_TRUE(ok); });
    int64_t t0 = zt::nowMs();
    ASSERT_TRUE(store.Flush());
    int64_t took = zt::nowMs() - t0;
    EXPECT_EQ(0, store.Unapplied());
    EXPECT_LT(took, 500) << "Flush took " << took << " ms";
}

// A batch over a log segment (9 MB as a record) goes straight into the file, once what came
// before it is there. Its done must come after every done before it, also after that of an
// empty batch whose caller takes a while over its answers; then the process is killed.
TEST(RedoStore, BatchLargerThanALogSegmentIsDoneInItsTurnAndKept)
{
    std::string dir = zt::makeTempDir("zolt-redo-large"), db = dir + "/rank.db";
    StoreBatch large;
    for (int32_t j = 0; j < 140; ++j)
        large.users.push_back(StoredUser{1000000 + j, kGame, "device-large-" + std::to_string(j),
                                         std::string(64 * 1024, static_cast<char>('A' + j % 26))});
    const StoreBatch before = MakeBatch(1, 2), after = MakeBatch(2, 2);
    Contents want;
    want.Apply(before);
    want.Apply(large);
    want.Apply(after);

    const std::string eventsFile = dir + "/events";
    int code = InChild([&] {
        CSqliteRankStore* store = new CSqliteRankStore();  // never closed
        std::string err;
        if (!store->Open(db, true, &err))
            return 2;
        DoneOrder order;
        store->Write(before, order.Expect("before"));
        // The empty batch's caller takes its time: until another done begins (none may
        // before this one returns), or 1.5 s.
        store->Write(StoreBatch(), order.Expect("empty", [&] {
            std::unique_lock<std::mutex> g(order.lock);
            int upToThis = order.entered;
            order.cv.wait_for(g, std::chrono::milliseconds(1500), [&] { return order.entered > upToThis; });
        }));
        // Time for the empty batch's done to start, on a sync thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        store->Write(large, order.Expect("large"));
        store->Write(after, [&](bool ok, const StoreBatch& b) {
            order.Expect("after")(ok, b);
            std::string events;
            {
                std::lock_guard<std::mutex> g(order.lock);
                events = order.events;
            }
            int fd = open(eventsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0 && write(fd, events.data(), events.size()) == static_cast<ssize_t>(events.size()))
                Die();
            _exit(3);
        });
        std::this_thread::sleep_for(std::chrono::seconds(20));
        return 4;
    });
    ASSERT_EQ(kKilled, code);
    EXPECT_EQ("before empty large after", Bytes(eventsFile)) << "(\"!\": began while another done ran)";
    EXPECT_GE(PlayersInFile(db), static_cast<int64_t>(2 + large.users.size())) << "the large batch is not in the file";
    CSqliteRankStore store;
    std::string err;
    ASSERT_TRUE(store.Open(db, true, &err)) << err;
    EXPECT_EQ("", Diff(want, Loaded(store)));
}

}  // namespace
