// Shared set-up of the widget tests: a running scene, touch helpers and small pictures on disk.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ze.h"

namespace zetest {

// Records the touch events a widget reports.
struct TouchLog {
    std::vector<ze::ui::TouchEventType> events;
    ze::ui::Widget::TouchCallback callback() {
        return [this](ze::Ref*, ze::ui::TouchEventType t) { events.push_back(t); };
    }
};

using ze::ui::TouchEventType;
using Events = std::vector<TouchEventType>;

class UiTest : public ::testing::Test {
protected:
    // Pictures written once per run: btn_n.png 100x40, btn_p.png 100x40, btn_d.png 80x30,
    // green.png 10x10.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void frames(int n = 1);
    void down(float x, float y, int id = 1);
    void move(float x, float y, int id = 1);
    void up(float x, float y, int id = 1);
    // down at the start, moves in steps, up at the end.
    void drag(float x1, float y1, float x2, float y2, int steps = 6, int id = 1);

    static std::string s_dir;
    ze::Scene* m_scene = nullptr;
};

// Writes a w x h PNG of one colour.
bool writePng(const std::string& path, int w, int h, ze::Color4B c);

}  // namespace zetest
