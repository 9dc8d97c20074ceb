// What a move costs the engine thread: one classic slide on 4x4 and 5x5 boards, and the save
// that follows it (board text, document, hand-over to the saved-game writer).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "Board/Rules/BoardRules.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "platform/FileUtils.h"

namespace {

// Boards as they look mid-game: mostly small tiles, a few empty cells.
std::vector<BoardGrid> boards(int cols, int rows, int count) {
    std::mt19937 rng(42);
    std::vector<BoardGrid> out;
    for (int i = 0; i < count; ++i) {
        BoardGrid g(cols, rows);
        for (int& v : g.cells) v = rng() % 4 == 0 ? -1 : 1 + int(rng() % 6);
        out.push_back(g);
    }
    return out;
}

void BM_Slide(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::vector<BoardGrid> pool = boards(side, side, 1024);
    BoardGrid g(side, side);
    SlideResult r;
    size_t i = 0;
    long moved = 0;
    for (auto _ : state) {
        const BoardGrid& src = pool[i & 1023];
        std::copy(src.cells.begin(), src.cells.end(), g.cells.begin());
        moved += BoardRules_Slide(g, MOVE_DIR(i & 3), r);
        benchmark::DoNotOptimize(g.cells.data());
        ++i;
    }
    state.counters["steps/slide"] = double(moved) / double(i ? i : 1);
}
BENCHMARK(BM_Slide)->Arg(4)->Arg(5);

void BM_BoardText5x5(benchmark::State& state) {
    const std::vector<BoardGrid> pool = boards(5, 5, 64);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BoardRules_ToText(pool[i++ & 63]));
}
BENCHMARK(BM_BoardText5x5);

// The whole save on the engine thread, as after every move of a 5x5 game, while the writer
// thread keeps writing the newest save to a real file.
void BM_SaveGame5x5(benchmark::State& state) {
    char tmpl[] = "/tmp/zolt-bench-save-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string saved = ze::FileUtils::getInstance()->getWritablePath();
    ze::FileUtils::getInstance()->setWritablePath(std::string(tmpl) + "/");
    {
        const std::vector<BoardGrid> pool = boards(5, 5, 64);
        CFileRD file("model5.data");
        BoardSaveData d;
        d.position = BoardRules_ToText(pool[0]);
        size_t i = 0;
        for (auto _ : state) {
            d.positionPre.swap(d.position);
            d.position = BoardRules_ToText(pool[i & 63]);
            d.curScore += 4;
            d.stepCount += 2;
            d.costTime += 0.5f;
            const std::string doc = BoardSave_Write(GAME_SET_MODE_55, d);
            file.Write_v2(doc.data(), unsigned(doc.size()));
            ++i;
        }
        state.counters["doc_bytes"] = double(BoardSave_Write(GAME_SET_MODE_55, d).size());
    }
    ze::FileUtils::getInstance()->setWritablePath(saved);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveGame5x5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
