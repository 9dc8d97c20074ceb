// Shared pieces of the ranking tests: a real zolt-server process on a loopback port, a fresh
// settings store and writable folder per test, the ranking service restarted against a port, and
// frames run until the worker has caught up.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "RankProto.h"
#include "ServerProcess.h"

class CRankServer {
public:
    // Starts zolt-server on the port with its store in db; waits until it listens. The server runs
    // one event loop, and leaves the port of the recommendation service alone.
    bool Start(unsigned short port, const std::string& db, const std::string& log);
    void Stop() { m_server.stop(SIGKILL); }
    bool Running() const { return m_server.running(); }
    // While paused, requests are accepted but not answered.
    bool Pause() const { return m_server.pause(); }
    bool Resume() const { return m_server.resume(); }
    // Request lines the server has logged for a command (0: any), one per exchange, counting every
    // exchange answered before the call: the server logs a request just after its reply, so this
    // first waits until the server has finished them (-1 when it does not).
    int RequestCount(int cmd = 0) const;

private:
    zt::ServerProcess m_server;
    std::string m_log;
    unsigned short m_port = 0;
};

// The ranking service restarted for a test: worker stopped and joined, protocol object replaced,
// result lists emptied, then CGameBaseInfo::Start with the port and game id 9.
void RestartService(unsigned short port);
// Stops the worker once it has nothing left to do.
void StopService();
// Runs engine frames until the worker has handled everything queued (and the engine thread has
// applied what it handed back); false after timeoutMs.
bool WaitIdle(int timeoutMs = 15000);
void RunFrames(int n);

// Device id answered by the fake host.
void SetDeviceId(const std::string& dev);

// Direct protocol access for checking what the server holds.
class CServerView {
public:
    explicit CServerView(unsigned short port);
    int32_t NewPlayer(const std::string& dev);
    // ModifyUserName's result (0: renamed).
    int Rename(const std::string& dev, int32_t flag, const std::string& name);
    int Post(const std::string& dev, int32_t flag, int mode, int value, char order = '1');
    // Top list of a mode's board; empty on failure.
    std::vector<SRankEntry> Top(int mode, int last = 7);
    int BestOf(const std::string& name, int mode);

private:
    unsigned short m_port;
};

// Rows of NetBestValue as "key|prop|value", in key order; {"<no file>"} when the file is absent.
std::vector<std::string> CacheRows(const std::string& path);

class RankWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string CachePath() const;
    std::string m_dir;
};
