// Fuzz target: the picture header check that stands before every decode of a downloaded
// picture. Whatever it lets through must decode (if at all) to the dimensions it read, so a
// picture cannot pass the size limit with a header the decoder does not use.
#include <SDL.h>
#include <SDL_image.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/ImageHeader.h"

namespace {

const size_t kMaxBytes = 4u << 20;
const int kMaxSide = 1024;

struct Fixture {
    Fixture()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0)
            abort();
    }
};

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    // An exact-size copy, so that a read past the end is caught.
    std::vector<uint8_t> buf(data, data + size);
    const uint8_t* p = buf.empty() ? nullptr : buf.data();

    ze::ImageHeader h;
    bool known = ze::readImageHeader(p, size, &h);
    std::string why;
    bool allowed = ze::imageWithinLimits(p, size, kMaxBytes, kMaxSide, &why);
    if (allowed && (!known || h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide))
        abort();
    if (!allowed && why.empty())
        abort();
    if (known) {
        // The kinds are told apart by their signatures, and a PNG's size is its first chunk's.
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (h.kind == ze::ImageKind::Png &&
            (size < 24 || memcmp(p, kPng, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0 ||
             BigEndian32(p + 16) != uint32_t(h.width) || BigEndian32(p + 20) != uint32_t(h.height)))
            abort();
        if (h.kind == ze::ImageKind::Jpeg && (size < 4 || p[0] != 0xFF || p[1] != 0xD8))
            abort();
        if (h.kind == ze::ImageKind::Unknown)
            abort();
    }
    if (allowed) {
        // The decoder the game uses: what it makes of the bytes must be what the header said.
        SDL_RWops* rw = SDL_RWFromConstMem(p, static_cast<int>(size));
        // The reader of the kind the header found, as the game's decoder does (never SDL_image's
        // guess, which can take a damaged JPEG for an SVG).
        SDL_Surface* s = h.kind == ze::ImageKind::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
        if (s) {
            if (s->w != h.width || s->h != h.height) {
                fprintf(stderr, "header says %dx%d, the decoder made %dx%d\n", h.width, h.height, s->w, s->h);
                abort();
            }
            SDL_FreeSurface(s);
        }
    }
    return 0;
}
