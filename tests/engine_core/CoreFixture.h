// Shared fixture of the engine core tests: a clean director before and after every test, and a
// running scene to hang nodes on.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ze.h"

namespace zetest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ze::Director::reset();
        m_baseNodes = ze::Node::liveCount();
    }
    void TearDown() override { ze::Director::reset(); }

    ze::Director* director() { return ze::Director::getInstance(); }

    // Runs a fresh scene and applies it with one zero-length frame.
    ze::Scene* startScene() {
        ze::Scene* s = ze::Scene::create();
        director()->runWithScene(s);
        director()->mainLoop(0);
        return s;
    }
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) director()->mainLoop(dt);
    }
    // Frames of length 1/fps until `done` holds; returns how many ran (or limit + 1).
    template <class F>
    int framesUntil(int fps, F done, int limit = 10000) {
        for (int i = 1; i <= limit; ++i) {
            director()->mainLoop(1.0 / fps);
            if (done()) return i;
        }
        return limit + 1;
    }
    // The frame on which a chain of `seconds` ends at `fps`.
    static int expectedFrame(double seconds, int fps) { return int(std::ceil(seconds * fps - 1e-6)); }

    size_t m_baseNodes = 0;
    // Lifecycle log of LogLayers: a member, because layers still alive at TearDown write to it.
    std::vector<std::string> m_events;
};

// A layer that writes its lifecycle hooks and its destruction into a shared log.
class LogLayer : public ze::Layer {
public:
    static LogLayer* create(const std::string& name, std::vector<std::string>* log) {
        auto* l = new LogLayer();
        l->m_label = name;
        l->m_log = log;
        if (!l->init()) {
            delete l;
            return nullptr;
        }
        l->autorelease();
        return l;
    }
    void onEnter() override {
        ze::Layer::onEnter();
        m_log->push_back(m_label + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        ze::Layer::onEnterTransitionDidFinish();
        m_log->push_back(m_label + ":enterDone");
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(m_label + ":exitStart");
        ze::Layer::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(m_label + ":exit");
        ze::Layer::onExit();
    }

protected:
    ~LogLayer() override { m_log->push_back(m_label + ":dtor"); }
    std::string m_label;
    std::vector<std::string>* m_log = nullptr;
};

// A scene holding one LogLayer.
inline ze::Scene* logScene(const std::string& name, std::vector<std::string>* log) {
    ze::Scene* s = ze::Scene::create();
    s->addChild(LogLayer::create(name, log));
    return s;
}

}  // namespace zetest
