// Shared fixtures: a settings store in a temporary folder, emptied before each test, and a fake
// host that records every call made to it.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/HostMethods.h"

// Empties the settings store and the host table, and puts the clock back.
void resetWorld();

struct HostCall {
    std::string method;
    std::vector<ze::HostValue> args;
};

// Registers a method that records its calls and answers with a fixed value.
class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    void add(const std::string& classPath, const std::string& method, const std::string& signature,
             ze::HostValue reply = ze::HostValue::none());
    // Every method the game may call, answering the texts below.
    void addAll();
    int count(const std::string& method) const;
    const std::vector<HostCall>& calls() const { return m_calls; }

    std::map<std::string, ze::HostValue> params;  // remote parameters by name (absent: null)
    std::string editionFlags;
    bool adsWall = false;

private:
    std::vector<HostCall> m_calls;
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { resetWorld(); }
    void TearDown() override { resetWorld(); }
};
