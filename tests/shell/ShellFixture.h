// Shared set-up of the shell tests: generated resources, a settings store in a temporary folder,
// the headless director, a fake host that records its calls, and helpers for taps and frames.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/HostMethods.h"
#include "platform/Log.h"

namespace ze {
class Node;
class Scene;
}  // namespace ze

struct HostCall {
    std::string method;
    std::vector<ze::HostValue> args;
};

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Every host method the shell calls, recording into calls.
    void installHost();
    int count(const std::string& method) const;
    std::vector<HostCall> callsOf(const std::string& method) const;
    // "event|label" of every two-text analytics event, in order.
    std::vector<std::string> labelledEvents() const;

    void frames(int n = 1);
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }
    void run(ze::Scene* scene);
    void tapAt(float x, float y);
    // Taps the centre of the front-most visible node with that name; false when there is none.
    bool tapName(const std::string& name);
    void key(int code);
    // The host answers the open share menu (1 shared, 0 cancelled).
    void answerShare(int choice);
    bool toasted(const std::string& text) const { return m_log->contains("showHint=" + text); }
    int gold() const;

    static std::string s_dir;
    std::vector<HostCall> calls;
    std::map<std::string, std::string> params;
    std::string edition;
    int shareMenuAnswer = 1;
    ze::LogCapture* m_log = nullptr;
};
