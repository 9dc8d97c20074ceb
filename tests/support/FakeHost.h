// The fake host of the game tests: every host method the game calls, registered in the engine's
// host-method table, recording each call and answering with the values the test sets.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/HostMethods.h"

struct HostCall {
    std::string method;
    std::vector<ze::HostValue> args;
};

class FakeHost {
public:
    // An empty host table; addAll() fills it.
    FakeHost();
    ~FakeHost();
    // Registers a method that records its calls and answers with a fixed value.
    void add(const std::string& classPath, const std::string& method, const std::string& signature,
             ze::HostValue reply = ze::HostValue::none());
    // Every method the game may call, answering with the values below.
    void addAll();

    const std::vector<HostCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int count(const std::string& method) const;
    std::vector<HostCall> callsOf(const std::string& method) const;
    // "event|label" of every two-text analytics event, in order.
    std::vector<std::string> labelledEvents() const;

    std::map<std::string, ze::HostValue> params;  // remote parameters by name (absent: null)
    std::string editionFlags;
    bool adsWall = false;
    int shareMenuAnswer = 1;  // the share menu's answer: 1 shared, 0 cancelled

private:
    std::vector<HostCall> m_calls;
};
