// Synthesised sound effects, written as MP3 (LAME) or, without LAME, as WAV data.
#pragma once

#include <string>
#include <vector>

namespace resgen {

constexpr int kSampleRate = 44100;

std::vector<float> synthMove();
std::vector<float> synthMerge();
std::vector<float> synthGameOver();

// Writes mono samples (-1..1) to path. MP3 when built with LAME, otherwise RIFF WAV
// (the audio loader detects the format by content, so the .mp3 name still works).
bool writeSound(const std::string& path, const std::vector<float>& samples);
const char* soundFormat();

}  // namespace resgen
