// What a settings setter costs the engine thread while the writer persists in the background
// (target: under 5 microseconds a call).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <ftw.h>
#include <chrono>
#include <string>

#include "platform/Settings.h"

namespace {

struct Folder {
    Folder() {
        const char* base = getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/zolt-bench-XXXXXX";
        if (!mkdtemp(&path[0])) path.clear();
        auto* s = ze::Settings::getInstance();
        s->open(path);
        // A store of the size the game keeps (a few dozen keys).
        for (int i = 0; i < 60; ++i) s->setStringForKey("key." + std::to_string(i), "value " + std::to_string(i));
        s->flush();
    }
    ~Folder() {
        ze::Settings::getInstance()->close();
        nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    std::string path;
};

void BM_SetInteger(benchmark::State& state) {
    Folder f;
    auto* s = ze::Settings::getInstance();
    int i = 0;
    for (auto _ : state) s->setIntegerForKey("best.score", ++i);
    state.counters["disk_writes"] = (double)s->writeCount();
}
BENCHMARK(BM_SetInteger);

void BM_SetString(benchmark::State& state) {
    Folder f;
    auto* s = ze::Settings::getInstance();
    const std::string value = "最高分 12345 / a longer saved value";
    for (auto _ : state) s->setStringForKey("player.name", value);
}
BENCHMARK(BM_SetString);

void BM_SetBoolOverManyKeys(benchmark::State& state) {
    Folder f;
    auto* s = ze::Settings::getInstance();
    int i = 0;
    for (auto _ : state) {
        s->setBoolForKey("key." + std::to_string(i % 60), (i & 1) != 0);
        ++i;
    }
}
BENCHMARK(BM_SetBoolOverManyKeys);

// One setter right after the writer finished a write, as when a game saves once per event.
void BM_SetIntegerAfterAFlush(benchmark::State& state) {
    Folder f;
    auto* s = ze::Settings::getInstance();
    int i = 0;
    for (auto _ : state) {
        s->flush();
        auto t0 = std::chrono::steady_clock::now();
        s->setIntegerForKey("gold", ++i);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_SetIntegerAfterAFlush)->UseManualTime()->Iterations(2000);

void BM_GetInteger(benchmark::State& state) {
    Folder f;
    auto* s = ze::Settings::getInstance();
    s->setIntegerForKey("best.score", 5);
    for (auto _ : state) benchmark::DoNotOptimize(s->getIntegerForKey("best.score"));
}
BENCHMARK(BM_GetInteger);

}  // namespace

BENCHMARK_MAIN();
