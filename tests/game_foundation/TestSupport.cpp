// Shared fixtures of the game foundation tests.
#include "TestSupport.h"

#include <stdlib.h>

#include "platform/Clock.h"
#include "platform/Language.h"
#include "platform/Settings.h"

namespace {

// Opens the settings store on a fresh temporary folder once, before the first test runs, and
// closes it after the last one. The close comes before the folder is deleted, so nothing can be
// written into a folder that is gone.
class StoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/zolt-found-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_dir = dir;
        ASSERT_TRUE(ze::Settings::getInstance()->open(m_dir));
    }
    void TearDown() override {
        ze::Settings::getInstance()->close();
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)system(cmd.c_str());
    }

private:
    std::string m_dir;
};

// gtest takes ownership of the environment and deletes it. Registering it from a static
// initializer puts it in place before the tests start.
const ::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new StoreEnvironment);

}  // namespace

void resetWorld() {
    ze::Settings* st = ze::Settings::getInstance();
    for (const std::string& k : st->keys()) st->deleteValueForKey(k);
    ze::HostMethods::getInstance()->clear();
    ze::Clock::resetOffset();
    ze::Language::setOverride(0);
}
