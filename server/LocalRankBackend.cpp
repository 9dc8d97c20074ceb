// The one-machine ranking backend: flat in-memory index plus a group-committing writer.
#include "LocalRankBackend.h"

#include <time.h>

#include "RankProto.h"

namespace {

// Answers ranking reads from memory and passes writes through one thread that decides them in
// batches. A queued job goes from Submit to RunBatch, where Decide settles it against the index
// and the overlay; the store's callback then runs Apply, if the write succeeded, and Answer. Reads
// and Decide share m_state, while Load and Apply hold it alone. The overlay and the counters for
// board ids and sequence numbers have no lock, because only the writer thread touches them once
// Load is done, so Load has to finish before writes are submitted.
double NowSeconds()
{
    struct timespec ts;
    // The monotonic clock keeps durations right when the wall clock is set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Order '1' means the higher value wins, any other order the lower one. A tie does not beat: with
// order '1' and best 100, a post of 100 loses and 101 wins.
bool Beats(char order, int32_t value, int32_t best) { return order == '1' ? value > best : value < best; }

}  // namespace

// What the batches not yet done have decided: later batches see it as if it were stored.
// Each entry carries the number of the batch that made it, and goes once that batch is in
// the index (or has failed).
struct CLocalRankBackend::Overlay {
    template <class V>
    using Tagged = std::pair<V, uint64_t>;
    std::map<std::pair<int32_t, std::string>, Tagged<int32_t>> devices;  // new players: (game, device) -> flag
    std::map<int32_t, uint64_t> flags;                                    // flags taken by them
    std::map<std::pair<int32_t, std::string>, Tagged<StoredBoard>> boards;
    std::map<std::pair<int64_t, int32_t>, Tagged<int32_t>> bests;  // (board id, flag) -> value to beat

    // Two overloads let DropFrom treat the maps alike: most values are pairs with the tag second,
    // while in `flags` the value is the tag itself.
    template <class V>
    static uint64_t TagOf(const Tagged<V>& v) { return v.second; }
    static uint64_t TagOf(uint64_t tag) { return tag; }
    template <class M>
    static void DropFrom(M& m, uint64_t upTo)
    {
        for (auto it = m.begin(); it != m.end();)
            it = TagOf(it->second) <= upTo ? m.erase(it) : std::next(it);
    }

    // Removes entries tagged upTo or lower. An entry overwritten by a later batch carries the
    // later tag and stays: if batch 4 set a best of 100 and batch 5 raised it to 120, Drop(4)
    // keeps the 120.
    void Drop(uint64_t upTo)
    {
        DropFrom(devices, upTo);
        DropFrom(flags, upTo);
        DropFrom(boards, upTo);
        DropFrom(bests, upTo);
    }
};

// The writer's thread starts inside this list and uses the other members, so m_writer has to stay
// the last member declared.
CLocalRankBackend::CLocalRankBackend(IRankStore* store)
    : m_store(store), m_scoreCount(0), m_nextSeq(1), m_nextBoardId(1), m_rng(SRV_RandomKey64()),
      m_overlay(new Overlay), m_batchTag(0), m_doneTag(0), m_inFlight(0),
      m_writer([this](std::vector<Job>& jobs) { RunBatch(jobs); })
{
}

CLocalRankBackend::~CLocalRankBackend()
{
    // The writer is joined first so that no new batch can start; then the wait covers batches the
    // store still holds, whose callbacks use this object.
    m_writer.Stop();
    std::unique_lock<std::mutex> g(m_flightLock);
    m_flightDone.wait(g, [&] { return m_inFlight == 0; });
}

bool CLocalRankBackend::Load(std::string* error)
{
    // Held for the whole load, so readers never see a half-built index. The builder thread works
    // under this same lock without taking it.
    std::unique_lock<std::shared_mutex> s(m_state);
    m_users = CUserTable();
    m_boards.clear();
    m_boardById.clear();
    m_playersPerGame.clear();
    m_boardsPerGame.clear();
    m_scoreCount = 0;
    std::unordered_map<int64_t, std::vector<CRankBoard::Row>> rows;
    size_t users = 0, scores = 0;
    m_store->CountRows(&users, &scores);
    m_users.Reserve(users, users * 12);
    // Scores arrive before users: the boards are built on a second thread while the
    // users stream in, which halves the start-up time of a large store.
    std::thread builder;
    auto buildBoards = [&]() {
        for (auto& r : rows)
            m_boardById.at(r.first)->BulkLoad(r.second);
    };
    bool ok = m_store->Load(
        [&](const StoredBoard& b) {
            auto board = std::make_unique<CRankBoard>(b.id, b.order);
            m_boardById[b.id] = board.get();
            m_boards[std::make_pair(b.gameId, b.key)] = std::move(board);
            ++m_boardsPerGame[b.gameId];
            // Keeps the next id above every stored one: after boards 3 and 7 it is 8. m_nextSeq
            // follows the same rule below.
            if (b.id >= m_nextBoardId)
                m_nextBoardId = b.id + 1;
        },
        [&](const StoredScore& sc) {
            // Scores of an unknown board are skipped, which also means the at() in buildBoards
            // finds each board it asks for.
            if (m_boardById.find(sc.board) == m_boardById.end())
                return;
            std::vector<CRankBoard::Row>& v = rows[sc.board];
            // When the first score arrives and only one board is known, that board is expected to
            // take the store's whole score count, so its rows are allocated once.
            if (v.empty() && m_boardById.size() == 1)
                v.reserve(scores);
            v.push_back(CRankBoard::Row{sc.flag, sc.value, sc.seq});
            if (sc.seq >= m_nextSeq)
                m_nextSeq = sc.seq + 1;
        },
        [&](const StoredUser& u) {
            // The first user marks the end of the scores. From here `rows` belongs to the builder,
            // so a store that delivered a score after a user would race with it.
            if (!builder.joinable() && !rows.empty())
                builder = std::thread(buildBoards);
            m_users.Add(u.flag, u.gameId, u.devId, u.name);
            ++m_playersPerGame[u.gameId];
        });
    // Joined even when the load failed, because destroying a joinable std::thread ends the
    // process. With no users in the store the builder never started, and the boards are built
    // here.
    if (builder.joinable())
        builder.join();
    else
        buildBoards();
    m_users.Shrink();
    for (auto& b : m_boards)
        m_scoreCount += b.second->Size();
    if (!ok && error)
        *error = "the store could not be read";
    return ok;
}

// Returns null for an unknown board. The caller holds m_state, and the pointer is for use under
// that lock.
CRankBoard* CLocalRankBackend::FindBoard(int32_t gameId, const std::string& key) const
{
    auto it = m_boards.find(std::make_pair(gameId, key));
    return it == m_boards.end() ? nullptr : it->second.get();
}

void CLocalRankBackend::Submit(Job&& job)
{
    job.wrote = false;
    job.leansOnPending = false;
    job.code = SRV_CODE_OK;
    m_writer.Submit(std::move(job));
}

void CLocalRankBackend::CreateUser(int32_t gameId, const std::string& devId, CreateDone done)
{
    {
        // A device seen before is answered at once, without the writer.
        std::shared_lock<std::shared_mutex> s(m_state);
        int32_t flag = m_users.FindDevice(gameId, devId.data(), devId.size());
        // Flag 0 stands for "no such device". The lock is released before the callback, so that
        // the callback may read from this backend and a slow one does not hold up Apply.
        if (flag != 0) {
            s.unlock();
            done(SRV_CODE_OK, flag);
            return;
        }
    }
    Job j;
    j.kind = JOB_CREATE;
    j.gameId = gameId;
    j.flag = 0;
    j.text = devId;
    j.create = std::move(done);
    Submit(std::move(j));
}

void CLocalRankBackend::Rename(int32_t flag, const std::string& name, RenameDone done)
{
    Job j;
    j.kind = JOB_RENAME;
    j.gameId = 0;
    j.flag = flag;
    j.text = name;
    j.rename = std::move(done);
    Submit(std::move(j));
}

void CLocalRankBackend::Post(int32_t gameId, int32_t flag, const std::vector<SPostItem>& items, PostDone done)
{
    {
        // Values that lose against the committed best lose against anything still queued
        // too (a queued write only raises the best): such a post needs no writer.
        std::shared_lock<std::shared_mutex> s(m_state);
        std::vector<unsigned char> codes(items.size(), static_cast<unsigned char>(SRV_CODE_OK));
        bool write = false;
        // Stops at the first item that may need a write; the whole post then goes to the writer,
        // which decides every item afresh, and these codes are dropped. An empty post is answered
        // at once with no codes.
        for (size_t i = 0; i < items.size() && !write; ++i) {
            const CRankBoard* board = FindBoard(gameId, items[i].key);
            int32_t best = 0;
            if (board && board->Order() != items[i].order)
                codes[i] = SRV_CODE_ORDER_MISMATCH;
            else if (board && board->Get(flag, &best) && !Beats(items[i].order, items[i].value, best))
                codes[i] = SRV_CODE_NOT_BETTER;
            else
                write = true;
        }
        if (!write) {
            s.unlock();
            done(codes);
            return;
        }
    }
    Job j;
    j.kind = JOB_POST;
    j.gameId = gameId;
    j.flag = flag;
    j.items = items;
    j.post = std::move(done);
    Submit(std::move(j));
}

// Settles one job on the writer thread, adding its rows to `writes` and its decisions to the
// overlay, so later jobs see them before they are stored. The caller holds m_state for reading.
void CLocalRankBackend::Decide(Job& job, StoreBatch& writes, uint64_t tag)
{
    Overlay& b = *m_overlay;
    if (job.kind == JOB_CREATE) {
        auto dk = std::make_pair(job.gameId, job.text);
        auto pendingDev = b.devices.find(dk);
        // Two creates for one device in the same batch get one flag: the second finds the first's
        // entry, writes nothing, and is marked so that it fails if the first one's write does.
        job.leansOnPending = pendingDev != b.devices.end();
        int32_t flag = job.leansOnPending ? pendingDev->second.first
                                          : m_users.FindDevice(job.gameId, job.text.data(), job.text.size());
        if (flag == 0) {
            // Random rather than sequential, so a flag tells nothing about how many players exist.
            do
                flag = static_cast<int32_t>(m_rng() & 0x7FFFFFFF);
            while (flag == 0 || m_users.HasFlag(flag) || b.flags.count(flag));
            b.devices[dk] = {flag, tag};
            b.flags[flag] = tag;
            writes.users.push_back(StoredUser{flag, job.gameId, job.text, ""});
            job.wrote = true;
        }
        job.flag = flag;
        job.code = SRV_CODE_OK;
        return;
    }
    if (job.kind == JOB_RENAME) {
        // Taken as it is, without looking the flag up. Renames keep their job order, so the later
        // of two for one flag is applied last.
        writes.names.emplace_back(job.flag, job.text);
        job.wrote = true;
        job.code = SRV_CODE_OK;
        return;
    }
    job.codes.assign(job.items.size(), static_cast<unsigned char>(SRV_CODE_OK));
    for (size_t i = 0; i < job.items.size(); ++i) {
        const SPostItem& it = job.items[i];
        auto bk = std::make_pair(job.gameId, it.key);
        CRankBoard* board = FindBoard(job.gameId, it.key);
        int64_t boardId;
        char order;
        if (board) {
            boardId = board->Id();
            order = board->Order();
        } else {
            auto nb = b.boards.find(bk);
            if (nb == b.boards.end()) {
                // The first post to a board creates it and fixes its order; a later item with the
                // same key and another order gets SRV_CODE_ORDER_MISMATCH.
                StoredBoard sb{m_nextBoardId++, job.gameId, it.key, it.order};
                writes.boards.push_back(sb);
                nb = b.boards.emplace(bk, std::make_pair(sb, tag)).first;
            }
            boardId = nb->second.first.id;
            order = nb->second.first.order;
            job.leansOnPending = true;
        }
        if (order != it.order) {
            job.codes[i] = SRV_CODE_ORDER_MISMATCH;
            continue;
        }
        // The value to beat: an earlier write of this batch, else the stored best.
        auto bestKey = std::make_pair(boardId, job.flag);
        // The overlay goes before the index because it is newer. With order '1', 100 in the index
        // and 120 pending, a post of 110 gets SRV_CODE_NOT_BETTER.
        auto pending = b.bests.find(bestKey);
        int32_t best = 0;
        bool have = pending != b.bests.end();
        if (have) {
            best = pending->second.first;
            job.leansOnPending = true;
        }
        else if (board)
            have = board->Get(job.flag, &best);
        if (have && !Beats(order, it.value, best)) {
            job.codes[i] = SRV_CODE_NOT_BETTER;
            continue;
        }
        b.bests[bestKey] = {it.value, tag};
        writes.scores.push_back(StoredScore{boardId, job.flag, it.value, m_nextSeq++});
        job.wrote = true;
    }
}

// Puts a stored batch into the index, on whichever thread the store runs its callback. Boards go
// in before scores, since a score may belong to a board created in the same batch and at() throws
// for an unknown id.
void CLocalRankBackend::Apply(const StoreBatch& w)
{
    std::unique_lock<std::shared_mutex> s(m_state);
    for (const StoredBoard& sb : w.boards) {
        auto board = std::make_unique<CRankBoard>(sb.id, sb.order);
        m_boardById[sb.id] = board.get();
        m_boards[std::make_pair(sb.gameId, sb.key)] = std::move(board);
        ++m_boardsPerGame[sb.gameId];
    }
    for (const StoredUser& u : w.users) {
        m_users.Add(u.flag, u.gameId, u.devId, u.name);
        ++m_playersPerGame[u.gameId];
    }
    for (const auto& n : w.names)
        m_users.SetName(n.first, n.second);
    for (const StoredScore& sc : w.scores) {
        CRankBoard* board = m_boardById.at(sc.board);
        // Counts a player once per board: when one batch holds two scores of a player new to the
        // board, the first raises the count and the second only replaces the value.
        if (!board->Get(sc.flag, nullptr))
            ++m_scoreCount;
        board->Set(sc.flag, sc.value, sc.seq);
    }
}

void CLocalRankBackend::RunBatch(std::vector<Job>& jobs)
{
    // Batches are done in order, so every entry up to the last done one is in the index now.
    m_overlay->Drop(m_doneTag.load());
    uint64_t tag = ++m_batchTag;
    // Shared with the callback, which may run after this method has returned and the writer has
    // cleared its own vector.
    auto batch = std::make_shared<std::vector<Job>>(std::move(jobs));
    StoreBatch writes;
    {
        // Only this thread decides, so deciding needs no more than a reader's lock.
        std::shared_lock<std::shared_mutex> s(m_state);
        for (Job& j : *batch)
            Decide(j, writes, tag);
    }
    size_t rows = writes.boards.size() + writes.users.size() + writes.names.size() + writes.scores.size();
    double t0 = NowSeconds();
    {
        // Raised before Write, as the callback that lowers it may run before Write returns.
        std::lock_guard<std::mutex> g(m_flightLock);
        ++m_inFlight;
    }
    // Every answer goes out after the write that made it durable (or failed it), and after
    // the batches before it: an answer may rest on what those decided.
    bool taken = m_store->Write(std::move(writes), [this, batch, tag, t0, rows](bool ok, const StoreBatch& w) {
        // A batch without rows still goes through the store, which keeps its answers in turn, but
        // it is not reported as a commit.
        if (m_onCommit && rows > 0)
            m_onCommit(NowSeconds() - t0, rows, ok);
        if (ok)
            Apply(w);
        Answer(*batch, ok);
        // Has to follow Apply: stored earlier, it would let the writer drop overlay entries the
        // index does not hold yet, and the same device could be given a second flag.
        m_doneTag.store(tag);
        std::lock_guard<std::mutex> g(m_flightLock);
        if (--m_inFlight == 0)
            m_flightDone.notify_all();
    });
    if (!taken) {
        // Refused: what the batches still in flight decided may fail with them, so let them
        // end and decide afresh from the index.
        std::unique_lock<std::mutex> g(m_flightLock);
        // This batch was counted above too, so the wait ends only if the store also runs the
        // callback of a batch it refuses.
        m_flightDone.wait(g, [&] { return m_inFlight == 0; });
        g.unlock();
        *m_overlay = Overlay();
    }
}

// Runs each job's callback once with its outcome. A job that neither wrote nor leaned on a pending
// write keeps its answer even when the batch failed, because it rests on stored data alone.
void CLocalRankBackend::Answer(std::vector<Job>& jobs, bool ok)
{
    for (Job& j : jobs) {
        // An answer that rests on a write of a batch before this one fails with it: that
        // write may be what failed.
        bool failed = !ok && (j.wrote || j.leansOnPending);
        if (j.kind == JOB_CREATE) {
            j.create(failed ? SRV_CODE_STORE_FAILED : SRV_CODE_OK, failed ? 0 : j.flag);
        } else if (j.kind == JOB_RENAME) {
            j.rename(failed ? SRV_CODE_STORE_FAILED : SRV_CODE_OK);
        } else {
            if (failed)
                for (unsigned char& c : j.codes)
                    if (c == SRV_CODE_OK || (j.leansOnPending && c != SRV_CODE_STORE_FAILED))
                        c = SRV_CODE_STORE_FAILED;
            j.post(std::move(j.codes));
        }
    }
}

int64_t CLocalRankBackend::FindFlag(int32_t gameId, const std::string& devId)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    // Gives 0 for an unknown device, and also for one whose create is still queued, since only the
    // index is read.
    return m_users.FindDevice(gameId, devId.data(), devId.size());
}

int CLocalRankBackend::CheckOwner(int32_t gameId, const std::string& devId, int32_t flag)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    if (flag == 0 || !m_users.Owns(flag, gameId, devId.data(), devId.size()))
        return SRV_CODE_FOREIGN_FLAG;
    return SRV_CODE_OK;
}

// Appends to *out without clearing it. The caller holds m_state, which the name lookup needs.
void CLocalRankBackend::FillRows(const std::vector<CRankBoard::Item>& items, std::vector<SRankRow>* out) const
{
    for (const CRankBoard::Item& it : items)
        out->push_back(SRankRow{it.flag, it.value, it.rank, m_users.Name(it.flag)});
}

bool CLocalRankBackend::Top(int32_t gameId, const std::string& key, size_t from, size_t to, std::vector<SRankRow>* out)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    const CRankBoard* board = FindBoard(gameId, key);
    if (board) {
        std::vector<CRankBoard::Item> items;
        board->Range(from, to, items);
        FillRows(items, out);
    }
    // An unknown board is no error: it adds no rows and still returns true.
    return true;
}

int CLocalRankBackend::Near(int32_t gameId, const std::string& key, int32_t flag, int count, std::vector<SRankRow>* out)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    const CRankBoard* board = FindBoard(gameId, key);
    long pos = board ? board->Position(flag) : -1;
    if (pos < 0)
        return SRV_CODE_NOT_RANKED;
    // Centre the window on the player; near either end it slides to stay full.
    long size = static_cast<long>(board->Size());
    long k = count;
    // With 10 rows, count 5 and position 9, start is 9 - 2 = 7 and slides back to 5, giving rows 5
    // to 9. The check against 0 comes last because a board of 3 rows makes size - k equal -2; the
    // range asked for is then 0 to 5.
    long start = pos - k / 2;
    if (start > size - k)
        start = size - k;
    if (start < 0)
        start = 0;
    std::vector<CRankBoard::Item> items;
    board->Range(static_cast<size_t>(start), static_cast<size_t>(start + k), items);
    FillRows(items, out);
    return SRV_CODE_OK;
}

bool CLocalRankBackend::Counts(int32_t gameId, const std::string& key, int32_t value, SRankCounts* out)
{
    *out = SRankCounts{0, 0, 0};
    std::shared_lock<std::shared_mutex> s(m_state);
    const CRankBoard* board = FindBoard(gameId, key);
    if (board) {
        board->Counts(value, &out->better, &out->equal);
        // The remainder: 10 scores with 3 better and 2 equal leave 5 worse.
        out->worse = static_cast<int64_t>(board->Size()) - out->better - out->equal;
    }
    return true;
}

int64_t CLocalRankBackend::PlayerCount(int32_t gameId)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    // Uses find rather than operator[], which would insert a missing game while other readers
    // share the lock.
    auto it = m_playersPerGame.find(gameId);
    return it == m_playersPerGame.end() ? 0 : it->second;
}

int64_t CLocalRankBackend::BoardCount(int32_t gameId)
{
    std::shared_lock<std::shared_mutex> s(m_state);
    auto it = m_boardsPerGame.find(gameId);
    return it == m_boardsPerGame.end() ? 0 : it->second;
}

int64_t CLocalRankBackend::TotalPlayers()
{
    std::shared_lock<std::shared_mutex> s(m_state);
    return static_cast<int64_t>(m_users.Size());
}

int64_t CLocalRankBackend::TotalScores()
{
    std::shared_lock<std::shared_mutex> s(m_state);
    // Counts pairs of player and board, not posts: a better score replaces the old one.
    return static_cast<int64_t>(m_scoreCount);
}

size_t CLocalRankBackend::IndexBytes() const
{
    std::shared_lock<std::shared_mutex> s(m_state);
    size_t b = m_users.Bytes();
    // Walks every board under the reader's lock, so the cost grows with the number of boards and
    // Apply waits meanwhile.
    for (const auto& e : m_boards)
        b += e.second->Bytes();
    return b;
}
