// The start-menu check of the packaging tests.
#include "StartMenuCheck.h"

#include <SDL_image.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <set>

namespace zt {

// Writes the driver script and judges the run that followed it. The button's reply is checked
// first, then its coordinates select a pixel in the saved screenshot, so both functions need the
// same png path. The first problem found is the one returned.
std::string StartMenuScript(const std::string& png)
{
    return "frames 70\nget btn_mclassic\nscreenshot " + png + "\nquit\n";
}

std::string StartMenuProblem(const RunResult& r, const std::string& png)
{
    std::vector<std::string> lines = r.lines();
    if (lines.empty())
        return "no answer from the driver; stderr: " + r.err;
    rapidjson::Document d;
    d.Parse(lines[0].c_str());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("found") || !d["found"].IsBool() ||
        !d["found"].GetBool() || !d["visible"].GetBool())
        return "the start menu's first button is not there: " + lines[0];
    int bx = static_cast<int>(d["x"].GetDouble());
    int by = static_cast<int>(d["y"].GetDouble());

    SDL_Surface* s = IMG_Load(png.c_str());
    if (!s)
        return "no readable screenshot at " + png;
    // Four bytes per pixel, whatever the file held, is what px relies on.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c)
        return "screenshot cannot be converted";
    std::set<uint32_t> colours;
    auto px = [c](int x, int yFromTop) {
        return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + yFromTop * c->pitch + x * 4);
    };
    // The mask drops the low four bits of each channel, so 0x12 and 0x1F count as one shade.
    for (int y = 0; y < c->h; y += 3)
        for (int x = 0; x < c->w; x += 3)
            colours.insert(px(x, y) & 0xF0F0F0F0u);
    // px counts rows from the top and checks no bounds, so the range tests must precede it; by =
    // 100 reads row 1179.
    std::string problem;
    // Design units are the picture's pixels (720 x 1280), origin at the bottom left.
    if (c->w != 720 || c->h != 1280)
        problem = "screenshot is " + std::to_string(c->w) + "x" + std::to_string(c->h);
    else if (colours.size() < 64)
        problem = "screenshot has only " + std::to_string(colours.size()) + " colours";
    else if (bx < 0 || bx >= c->w || by < 0 || by >= c->h || px(bx, c->h - 1 - by) == px(2, 2))
        problem = "the first button is not drawn at its place";
    SDL_FreeSurface(c);
    return problem;
}

}  // namespace zt
