// Engine update cost per frame: a scene of 200 nodes, each running endless move and scale
// actions, a quarter of them with a per-frame update and a timer, driven by the director's loop.
#include <benchmark/benchmark.h>

#include "ze.h"

namespace {

// Times the director's main loop under two loads: a steady scene whose actions repeat forever, and
// a small scene that gets new short actions in each iteration. Ticker gives some nodes of the
// steady scene a per-frame update to run. Both benchmarks reset the director before and after, so
// neither inherits the other's scene.
class Ticker : public ze::Node {
public:
    static Ticker* make() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void update(float dt) override { m_sum += dt; }
    float m_sum = 0;
};

ze::Scene* buildScene(int count) {
    ze::Scene* scene = ze::Scene::create();
    for (int i = 0; i < count; ++i) {
        ze::Node* n = (i % 4 == 0) ? Ticker::make() : ze::Node::create();
        n->setContentSize(ze::Size(60, 60));
        n->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        n->setPosition(float(i % 10) * 70 + 40, float(i / 10) * 60 + 40);
        scene->addChild(n, i % 3);
        // Durations run from 0.20 to 0.36 s in 17 steps, so the repeats don't all restart in the
        // same frame.
        float d = 0.2f + 0.01f * float(i % 17);
        // The two moves cancel out, so nodes stay near their place however long the benchmark
        // runs.
        n->runAction(ze::RepeatForever::create(ze::Sequence::create(ze::MoveBy::create(d, ze::Vec2(10, 0)),
                                                                    ze::MoveBy::create(d, ze::Vec2(-10, 0)))));
        n->runAction(ze::RepeatForever::create(ze::Sequence::create(ze::ScaleTo::create(d, 1.2f), ze::ScaleTo::create(0, 1.0f),
                                                                    ze::DelayTime::create(0.05f))));
        if (i % 4 == 0) {
            n->scheduleUpdate();
            n->schedule([](float) {}, 0.1f, "tick");
        }
    }
    return scene;
}

void BM_EngineUpdate200(benchmark::State& state) {
    ze::Director::reset();
    ze::Director* d = ze::Director::getInstance();
    d->runWithScene(buildScene(int(state.range(0))));
    d->mainLoop(0);
    // 120 frames are 2 s. The longest move cycle takes 0.72 s and the longest scale cycle 0.41 s,
    // so each has repeated before timing starts.
    for (int i = 0; i < 120; ++i) d->mainLoop(1.0 / 60);  // past every start-up allocation
    for (auto _ : state) d->mainLoop(1.0 / 60);
    state.counters["nodes"] = double(state.range(0));
    ze::Director::reset();
}
BENCHMARK(BM_EngineUpdate200)->Arg(200)->Unit(benchmark::kMicrosecond);

// Short actions started and finished every frame, as the boards do on every move.
void BM_ShortActionChurn(benchmark::State& state) {
    ze::Director::reset();
    ze::Director* d = ze::Director::getInstance();
    ze::Scene* scene = ze::Scene::create();
    d->runWithScene(scene);
    d->mainLoop(0);
    std::vector<ze::Node*> tiles;
    for (int i = 0; i < 25; ++i) {
        ze::Node* n = ze::Node::create();
        scene->addChild(n);
        tiles.push_back(n);
    }
    for (auto _ : state) {
        for (ze::Node* n : tiles)
            n->runAction(ze::Sequence::create(ze::ScaleTo::create(0, 1.2f), ze::ScaleTo::create(0.1f, 1.0f)));
        // Seven frames last about 0.117 s, longer than the 0.1 s scale, so the sequences end
        // before the next iteration adds new ones.
        for (int f = 0; f < 7; ++f) d->mainLoop(1.0 / 60);
    }
    // One item is one tile's sequence, from start to finish.
    state.SetItemsProcessed(int64_t(state.iterations()) * 25);
    ze::Director::reset();
}
BENCHMARK(BM_ShortActionChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
