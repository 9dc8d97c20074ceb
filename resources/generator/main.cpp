// zolt-resgen: draws every picture and synthesises every sound of the game into a folder.
// Usage: zolt-resgen OUTPUT_DIR   |   zolt-resgen --list
#include "Catalogue.h"
#include "Sounds.h"
#include "Text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Builds the whole catalogue before SDL starts, so --list needs neither SDL nor fonts. A wrong
// argument count or --help exits with 2, a failed start or any failed item with 1.
int main(int argc, char** argv)
{
    using namespace resgen;
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: zolt-resgen OUTPUT_DIR | --list\n");
        return 2;
    }
    Catalogue cat;
    addPictures(cat);
    addGuides(cat);
    addSounds(cat);
    addIcons(cat);
    addPlaceholders(cat);
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const Output& o : cat.items()) {
            std::printf("%s\n", o.path.c_str());
            // An item with two extra paths prints three lines, one per file that a full run
            // creates.
            for (const std::string& extra : o.alsoAt) std::printf("%s\n", extra.c_str());
        }
        return 0;
    }

    // No video subsystem: surfaces only, so this runs on machines without a display.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "zolt-resgen: SDL: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (!initFonts()) return 1;

    auto t0 = std::chrono::steady_clock::now();
    std::filesystem::path root(argv[1]);
    // Only the presence of the variable counts, so even an empty value turns the timings on.
    bool timing = std::getenv("ZOLT_RESGEN_TIMES") != nullptr;
    const std::vector<Output>& items = cat.items();
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex printMutex;
    // Every file is independent, so the pictures are drawn by a few worker threads.
    auto worker = [&] {
        // fetch_add gives each index to exactly one worker. With 3 items and 2 workers, indexes 0
        // to 2 are drawn, and 3 and 4 each end a loop.
        for (size_t i; (i = next.fetch_add(1)) < items.size();) {
            const Output& o = items[i];
            auto ti = std::chrono::steady_clock::now();
            std::filesystem::path full = root / o.path;
            // Filesystem errors land in ec instead of being thrown, because an exception leaving a
            // thread function would end the program.
            std::error_code ec;
            std::filesystem::create_directories(full.parent_path(), ec);
            bool ok = !ec && o.write(full.string());
            // Extra paths are copies of the file just written, so the item is produced once. The
            // first failure stops the copying.
            for (const std::string& extra : o.alsoAt) {
                if (!ok) break;
                std::filesystem::path to = root / extra;
                std::filesystem::create_directories(to.parent_path(), ec);
                ok = !ec && std::filesystem::copy_file(full, to, std::filesystem::copy_options::overwrite_existing, ec);
            }
            // Taken after the slow work and held to the end of the iteration, so only the printing
            // is serialised.
            std::lock_guard<std::mutex> lock(printMutex);
            if (!ok) {
                std::fprintf(stderr, "zolt-resgen: failed to write %s %s\n", full.string().c_str(),
                             ec ? ec.message().c_str() : SDL_GetError());
                ++failed;
            }
            if (timing)
                std::printf("%6.0f ms  %s\n",
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ti).count(),
                            o.path.c_str());
        }
        // Runs on the worker's own thread after its last item, and so before the join and
        // closeFonts.
        releaseThreadFonts();
    };
    // hardware_concurrency may return 0, which becomes 1 thread; 16 cores give 8.
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
    // The workers use this function's locals by reference, so they must end before those go away.
    // After the join, failed is final.
    for (std::thread& t : pool) t.join();
    size_t count = 0;
    for (const Output& o : items) count += 1 + o.alsoAt.size();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("zolt-resgen: %zu files (sounds as %s) into %s in %.1f s\n", count - failed.load(),
                soundFormat(), root.string().c_str(), secs);
    closeFonts();
    IMG_Quit();
    SDL_Quit();
    return failed.load() ? 1 : 0;
}
