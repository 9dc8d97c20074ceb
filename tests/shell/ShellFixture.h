// Shared set-up of the shell tests: generated resources, a settings store in a temporary folder,
// the headless director, a fake host that records its calls, and helpers for taps and frames.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "HeadlessSceneTest.h"

namespace ze {
class Node;
class Scene;
}  // namespace ze

class ShellTest : public zt::HeadlessSceneTest {
protected:
    ShellTest() { m_tapTouch = 3; }
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Every host method the shell calls, recording into host.
    void installHost();
    int count(const std::string& method) const { return host.count(method); }
    std::vector<HostCall> callsOf(const std::string& method) const { return host.callsOf(method); }
    // "event|label" of every two-text analytics event, in order.
    std::vector<std::string> labelledEvents() const { return host.labelledEvents(); }

    void key(int code);
    // The host answers the open share menu (1 shared, 0 cancelled).
    void answerShare(int choice);
    int gold() const;

    static std::string s_dir;
    FakeHost host;
};
