// The table of every generated file: its path under the output root and how to make it.
#pragma once

#include "Canvas.h"
#include "Text.h"

#include <functional>
#include <string>
#include <vector>

namespace resgen {

struct Output {
    std::string path;                                   // relative to the output root
    std::function<bool(const std::string& full)> write;  // writes the file, false on failure
    std::vector<std::string> alsoAt;                     // further paths that get a copy of the file
};

class Catalogue {
public:
    void png(const std::string& path, std::function<Canvas()> draw);
    void jpg(const std::string& path, std::function<Canvas()> draw, int quality = 90);
    // One picture per language: every "%L" in the pattern becomes "zh" or "en".
    void pngBoth(const std::string& pattern, std::function<Canvas(Lang)> draw);
    // Like pngBoth, and the same file is also copied to a second pattern.
    void pngBoth(const std::string& pattern, const std::string& copyPattern, std::function<Canvas(Lang)> draw);
    void sound(const std::string& path, std::function<std::vector<float>()> synth);

    const std::vector<Output>& items() const { return m_items; }

private:
    std::vector<Output> m_items;
};

std::string forLang(const std::string& pattern, Lang l);

void addPictures(Catalogue& cat);
void addGuides(Catalogue& cat);
void addSounds(Catalogue& cat);
void addIcons(Catalogue& cat);
void addPlaceholders(Catalogue& cat);

}  // namespace resgen
