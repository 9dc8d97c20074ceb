// The local backend decides a batch while the writes before it are still on their way to
// the disk. Its answers come in order, and an answer that rests on an earlier write still in
// flight fails when that write fails.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include "LocalRankBackend.h"
#include "RankProto.h"

namespace {

// A store that holds every write until the test ends it, oldest first, as done or failed.
class CHeldStore : public IRankStore {
public:
    bool Load(const std::function<void(const StoredBoard&)>&, const std::function<void(const StoredScore&)>&,
              const std::function<void(const StoredUser&)>&) override
    {
        return true;
    }
    bool CountRows(size_t* users, size_t* scores) override
    {
        *users = *scores = 0;
        return true;
    }
    bool InsertBoard(StoredBoard&) override { return true; }
    bool BulkInsert(const std::vector<StoredUser>&, const std::vector<StoredScore>&) override { return true; }
    bool Write(StoreBatch batch, WriteDone done) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_held.push_back(Held{std::move(batch), std::move(done)});
        m_cv.notify_all();
        return true;
    }

    // Waits until `n` writes are held (so that what the test does next is decided after them).
    void WaitHeld(size_t n)
    {
        std::unique_lock<std::mutex> g(m_lock);
        EXPECT_TRUE(m_cv.wait_for(g, std::chrono::seconds(5), [&] { return m_held.size() >= n; })) << "no write came";
    }

    // Waits for the next write to be handed over, then ends it; the batch's row count.
    size_t EndNext(bool ok)
    {
        std::unique_lock<std::mutex> g(m_lock);
        EXPECT_TRUE(m_cv.wait_for(g, std::chrono::seconds(5), [&] { return !m_held.empty(); })) << "no write came";
        if (m_held.empty())
            return 0;
        Held h = std::move(m_held.front());
        m_held.pop_front();
        g.unlock();
        h.done(ok, h.batch);
        return h.batch.boards.size() + h.batch.users.size() + h.batch.names.size() + h.batch.scores.size();
    }

private:
    struct Held {
        StoreBatch batch;
        WriteDone done;
    };
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<Held> m_held;
};

bool Ready(const std::future<int>& f) { return f.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready; }

class PipelinedWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(m_backend.Load(&err)) << err;
    }
    // A creation's answer: the flag, or minus the code.
    std::future<int> Create(const std::string& dev)
    {
        auto p = std::make_shared<std::promise<int>>();
        m_backend.CreateUser(9, dev, [p](int code, int32_t flag) { p->set_value(code == SRV_CODE_OK ? flag : -code); });
        return p->get_future();
    }
    // A one-item post's answer code.
    std::future<int> Post(int32_t flag, int32_t value)
    {
        auto p = std::make_shared<std::promise<int>>();
        m_backend.Post(9, flag, {SPostItem{"9_1_0_rank", '1', value}},
                       [p](std::vector<unsigned char> codes) { p->set_value(codes.size() == 1 ? codes[0] : -1); });
        return p->get_future();
    }
    int32_t StoredPlayer(const std::string& dev)
    {
        std::future<int> f = Create(dev);
        EXPECT_EQ(1u, m_store.EndNext(true));
        return f.get();
    }

    CHeldStore m_store;
    CLocalRankBackend m_backend{&m_store};
};

}  // namespace

// A device asked for twice while its first creation is in flight gets the same flag, and
// neither answer goes out before that creation is done.
TEST_F(PipelinedWrites, AnswersWaitForTheWritesBeforeThem)
{
    std::future<int> first = Create("phone");
    m_store.WaitHeld(1);
    std::future<int> again = Create("phone");
    m_store.WaitHeld(2);
    EXPECT_FALSE(Ready(first));
    EXPECT_FALSE(Ready(again));
    EXPECT_EQ(1u, m_store.EndNext(true));  // the new player
    ASSERT_TRUE(Ready(first));
    EXPECT_EQ(0u, m_store.EndNext(true));  // nothing to write: the flag was decided already
    int32_t flag = first.get();
    ASSERT_GT(flag, 0);
    EXPECT_EQ(flag, again.get());

    std::future<int> high = Post(flag, 100);
    m_store.WaitHeld(1);
    std::future<int> lower = Post(flag, 90);  // loses against the 100 still in flight
    m_store.WaitHeld(2);
    EXPECT_EQ(2u, m_store.EndNext(true));   // the board and the value
    EXPECT_EQ(0u, m_store.EndNext(true));
    EXPECT_EQ(SRV_CODE_OK, high.get());
    EXPECT_EQ(SRV_CODE_NOT_BETTER, lower.get());
    std::vector<SRankRow> rows;
    ASSERT_TRUE(m_backend.Top(9, "9_1_0_rank", 0, 5, &rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(100, rows[0].value);
}

// When a write in flight fails, the answers decided against it fail too: no flag that was
// never stored, no "not better" against a value that was never stored.
TEST_F(PipelinedWrites, AnswersLeaningOnAFailedWriteFailWithIt)
{
    std::future<int> first = Create("tablet");
    m_store.WaitHeld(1);
    std::future<int> again = Create("tablet");
    m_store.WaitHeld(2);
    m_store.EndNext(false);
    m_store.EndNext(false);
    EXPECT_EQ(-SRV_CODE_STORE_FAILED, first.get());
    EXPECT_EQ(-SRV_CODE_STORE_FAILED, again.get());

    int32_t flag = StoredPlayer("tablet");
    ASSERT_GT(flag, 0);
    std::future<int> high = Post(flag, 100);
    m_store.WaitHeld(1);
    std::future<int> lower = Post(flag, 90);
    m_store.WaitHeld(2);
    m_store.EndNext(false);
    m_store.EndNext(false);
    EXPECT_EQ(SRV_CODE_STORE_FAILED, high.get());
    EXPECT_EQ(SRV_CODE_STORE_FAILED, lower.get());

    // Nothing of it stayed behind: the 90 is an improvement now.
    std::future<int> retry = Post(flag, 90);
    EXPECT_EQ(2u, m_store.EndNext(true));
    EXPECT_EQ(SRV_CODE_OK, retry.get());
    std::vector<SRankRow> rows;
    ASSERT_TRUE(m_backend.Top(9, "9_1_0_rank", 0, 5, &rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(90, rows[0].value);
}
