// A suite that runs the whole engine headless, set up once on a temporary data folder, the way the
// desktop host starts it. Header only: the engine it talks to is the one the test executable links
// (on its own, or the one inside the game library).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "platform/Application.h"

namespace zt {

class HeadlessEngineSuite : public ::testing::Test {
protected:
    // A new data folder /tmp/<prefix>-XXXXXX and the engine set up headless on it and resRoot.
    static void setUpEngine(const std::string& prefix, const std::string& resRoot) {
        dataDir() = makeTempDir(prefix);
        ASSERT_FALSE(dataDir().empty());
        ze::EngineConfig ec;
        ec.resourceRoot = resRoot;
        ec.dataDir = dataDir();
        ec.headless = true;
        ASSERT_TRUE(ze::Engine::getInstance()->setup(ec));
    }
    static std::string& dataDir() {
        static std::string d;
        return d;
    }
};

}  // namespace zt
