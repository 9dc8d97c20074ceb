// 10,000 random swipes on each classic board (the real scene in the headless engine, two frames
// between moves, a new board whenever the board is dead). Reports moves per second, the engine's
// cost of a frame while tiles slide (scheduler, actions, scene changes) and, sampled, the cost of
// drawing such a frame in software; and the board's saveGame on a full 5x5 board.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <random>

#include "Board/NZoltScene.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "ze.h"

namespace {

using Clock = std::chrono::steady_clock;

void setUpEngineOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/zolt-bench-board-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    ze::FileUtils* fu = ze::FileUtils::getInstance();
    fu->setResourceRoot(ZOLT_RES_DIR);
    fu->setSearchPaths({"res-zolt/", "res-zolt/en/", "res-zolt/pub/", "PublicRes/en/", "PublicRes/pub/"});
    fu->setWritablePath(dir);
    ze::Settings::getInstance()->open(dir);
    ze::AudioEngine::setInstance(std::unique_ptr<ze::AudioEngine>(new ze::RecordingAudio()));
    ze::Language::setOverride(0);
    initAppLangDict();
    // A player who has scored: no guide; item buttons known: no pulsing.
    ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_44.keyBestScore, 1);
    ze::Settings::getInstance()->setIntegerForKey("BuyItemCount", 1);
    Is_OpenSound = true;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_RandomClassicMoves(benchmark::State& state) {
    setUpEngineOnce();
    const GAME_SET* modes[] = {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55};
    const GAME_SET& mode = *modes[state.range(0)];
    const int kMoves = 10000;
    ze::Director* d = ze::Director::getInstance();

    const ze::Vec2 from(360, 450);
    const ze::Vec2 delta[] = {{0, 90}, {0, -90}, {-90, 0}, {90, 0}};

    for (auto _ : state) {
        ze::Director::reset();
        PUB_SeedRand(99);
        srand48(99);
        CurGameSet = mode;
        d->runWithScene(NZoltScene::createScene());
        d->mainLoop(1.0 / 60);
        NZoltScene* board = NZoltScene::getInstance();
        std::mt19937 rng(5);
        ze::Canvas canvas(720, 1280);
        double frameTime = 0, drawTime = 0, swipeTime = 0;
        long frames = 0, draws = 0, restarts = 0, changed = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < kMoves; ++i) {
            if (board->getGameState() == ZOLT_STATE_OVER) {
                // A dead board: a fresh board of the same mode (its save says "no game").
                ze::Director::reset();
                d->runWithScene(NZoltScene::createScene());
                d->mainLoop(1.0 / 60);
                board = NZoltScene::getInstance();
                ++restarts;
            }
            int steps = board->getStepCount();
            ze::EventDispatcher* ev = d->getEventDispatcher();  // a reset makes a new one
            auto s0 = Clock::now();
            ev->dispatchTouchBegan(1, from);
            ev->dispatchTouchMoved(1, from + delta[rng() % 4]);
            ev->dispatchTouchEnded(1, from);
            swipeTime += seconds(Clock::now() - s0);
            changed += board->getStepCount() != steps;
            // Two frames: the 0.035 s slides run out, the new tile starts to grow.
            for (int f = 0; f < 2; ++f) {
                auto f0 = Clock::now();
                d->mainLoop(1.0 / 60);
                frameTime += seconds(Clock::now() - f0);
                ++frames;
            }
            if (i % 100 == 0) {
                auto g0 = Clock::now();
                d->drawScene(canvas);
                drawTime += seconds(Clock::now() - g0);
                ++draws;
            }
        }
        double total = seconds(Clock::now() - t0);
        state.counters["moves_per_s"] = kMoves / total;
        state.counters["swipe_us"] = swipeTime / kMoves * 1e6;
        state.counters["engine_frame_us"] = frameTime / frames * 1e6;
        state.counters["drawn_frame_ms"] = draws ? drawTime / draws * 1e3 : 0;
        state.counters["board_changed_pct"] = 100.0 * changed / kMoves;
        state.counters["restarts"] = double(restarts);
        ze::Director::reset();
    }
}

// NZoltUI::saveGame itself on a full 5x5 board on screen: the board text from the tiles, the
// document, the hand-over to the writer thread (which writes to a real file meanwhile).
void BM_BoardSceneSaveGame5x5(benchmark::State& state) {
    setUpEngineOnce();
    ze::Director::reset();
    PUB_SeedRand(3);
    srand48(3);
    CurGameSet = GAME_SET_MODE_55;
    ze::Director* d = ze::Director::getInstance();
    d->runWithScene(NZoltScene::createScene());
    d->mainLoop(1.0 / 60);
    NZoltScene* board = NZoltScene::getInstance();
    // Fill the board by swiping; every tile counts in the text, so a full board is the dearest.
    const ze::Vec2 from(360, 450);
    const ze::Vec2 delta[] = {{0, 90}, {90, 0}, {0, -90}, {-90, 0}};
    for (int i = 0; i < 400 && board->getGameState() == ZOLT_STATE_PLAYING &&
                    board->getPositionText().find("-1") != std::string::npos;
         ++i) {
        ze::EventDispatcher* ev = d->getEventDispatcher();
        ev->dispatchTouchBegan(1, from);
        ev->dispatchTouchMoved(1, from + delta[i % 4]);
        ev->dispatchTouchEnded(1, from);
        d->mainLoop(1.0 / 60);
    }
    for (auto _ : state) board->saveGame();
    // 0 would mean the board died while filling and the empty save of a finished game was timed.
    state.counters["text_bytes"] = double(board->getPositionText().size());
    ze::Director::reset();
}
BENCHMARK(BM_BoardSceneSaveGame5x5);

}  // namespace

BENCHMARK(BM_RandomClassicMoves)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
