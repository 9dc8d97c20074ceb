// Shared fixtures: a settings store in a temporary folder, emptied before each test; the fake host
// that records every call made to it is the tests' common one (FakeHost.h).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeHost.h"

// Empties the settings store and the host table, and puts the clock back.
void resetWorld();

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { resetWorld(); }
    void TearDown() override { resetWorld(); }
};
