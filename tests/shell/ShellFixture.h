// Shared set-up of the shell tests: generated resources, a settings store in a temporary folder,
// the headless director, a fake host that records its calls, and helpers for taps and frames.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HeadlessSceneTest.h"
#include "platform/HostMethods.h"

namespace ze {
class Node;
class Scene;
}  // namespace ze

struct HostCall {
    std::string method;
    std::vector<ze::HostValue> args;
};

class ShellTest : public zt::HeadlessSceneTest {
protected:
    ShellTest() { m_tapTouch = 3; }
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Every host method the shell calls, recording into calls.
    void installHost();
    int count(const std::string& method) const;
    std::vector<HostCall> callsOf(const std::string& method) const;
    // "event|label" of every two-text analytics event, in order.
    std::vector<std::string> labelledEvents() const;

    void key(int code);
    // The host answers the open share menu (1 shared, 0 cancelled).
    void answerShare(int choice);
    int gold() const;

    static std::string s_dir;
    std::vector<HostCall> calls;
    std::map<std::string, std::string> params;
    std::string edition;
    int shareMenuAnswer = 1;
};
