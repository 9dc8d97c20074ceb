// zolt-resgen: draws every picture and synthesises every sound of the game into a folder.
// Usage: zolt-resgen OUTPUT_DIR   |   zolt-resgen --list
#include "Catalogue.h"
#include "Sounds.h"
#include "Text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const Output& o : cat.items()) std::printf("%s\n", o.path.c_str());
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
    int failed = 0;
    for (const Output& o : cat.items()) {
        std::filesystem::path full = root / o.path;
        std::error_code ec;
        std::filesystem::create_directories(full.parent_path(), ec);
        if (ec || !o.write(full.string())) {
            std::fprintf(stderr, "zolt-resgen: failed to write %s %s\n", full.string().c_str(),
                         ec ? ec.message().c_str() : SDL_GetError());
            ++failed;
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("zolt-resgen: %zu files (sounds as %s) into %s in %.1f s\n", cat.items().size() - failed,
                soundFormat(), root.string().c_str(), secs);
    closeFonts();
    IMG_Quit();
    SDL_Quit();
    return failed ? 1 : 0;
}
