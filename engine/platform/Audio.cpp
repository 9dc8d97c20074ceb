// Sound effects: the process-wide audio engine, the recording (silent) backend and the SDL_mixer
// backend, which opens the device on the first play and stays silent when there is none.
#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace ze {

namespace {
std::unique_ptr<AudioEngine>& slot() {
    static auto* s = new std::unique_ptr<AudioEngine>(new RecordingAudio);
    return *s;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() { return slot().get(); }

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    if (!engine) engine.reset(new RecordingAudio);
    if (slot()) slot()->end();
    slot() = std::move(engine);
}

// --- recording --------------------------------------------------------------------------------

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Pitch, pan and gain are written only when they differ from the defaults, so the usual line
    // stays short: "play sounds/move.mp3 loop=0".
    std::string line = "play " + file + " loop=" + (loop ? "1" : "0");
    auto add = [&line](const char* name, float v, float def) {
        if (v == def) return;
        char buf[48];
        std::snprintf(buf, sizeof buf, " %s=%g", name, double(v));
        line += buf;
    };
    add("pitch", pitch, 1.0f);
    add("pan", pan, 0.0f);
    add("gain", gain, 1.0f);
    calls.push_back(line);
    return (unsigned)calls.size();
}
void RecordingAudio::stopAllEffects() { calls.push_back("stopAll"); }
void RecordingAudio::pauseAllEffects() { calls.push_back("pauseAll"); }
void RecordingAudio::resumeAllEffects() { calls.push_back("resumeAll"); }
void RecordingAudio::resumeBackgroundMusic() { calls.push_back("resumeMusic"); }
void RecordingAudio::end() { calls.push_back("end"); }

// --- SDL_mixer --------------------------------------------------------------------------------

namespace {

class MixerAudio : public AudioEngine {
public:
    ~MixerAudio() override { end(); }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override {
        // Pitch is not supported by the mixer; effects play at their own rate.
        if (!openDevice()) return 0;
        Mix_Chunk* chunk = chunkFor(file);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) return 0;  // every channel busy
        float g = std::min(1.0f, std::max(0.0f, gain));
        Mix_Volume(ch, (int)(g * MIX_MAX_VOLUME + 0.5f));
        float p = std::min(1.0f, std::max(-1.0f, pan));
        Uint8 left = (Uint8)(255 * std::min(1.0f, 1.0f - p));
        Uint8 right = (Uint8)(255 * std::min(1.0f, 1.0f + p));
        Mix_SetPanning(ch, left, right);
        return ++m_nextId;
    }

    void stopAllEffects() override {
        if (m_open) Mix_HaltChannel(-1);
    }
    void pauseAllEffects() override {
        if (m_open) Mix_Pause(-1);
    }
    void resumeAllEffects() override {
        if (m_open) Mix_Resume(-1);
    }

    void end() override {
        if (!m_open) return;
        Mix_HaltChannel(-1);
        for (auto& kv : m_chunks)
            if (kv.second) Mix_FreeChunk(kv.second);
        m_chunks.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_open = false;
    }

private:
    bool openDevice() {
        if (m_open) return true;
        if (m_failed) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            // No device (CI, a headless box): say it once, then stay silent.
            logText(std::string("audio: no audio device, effects are silent (") + SDL_GetError() + ")");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_failed = true;
            return false;
        }
        Mix_AllocateChannels(16);
        m_open = true;
        return true;
    }

    Mix_Chunk* chunkFor(const std::string& file) {
        auto it = m_chunks.find(file);
        if (it != m_chunks.end()) return it->second;
        Mix_Chunk* chunk = nullptr;
        std::string full = FileUtils::getInstance()->fullPathForFilename(file);
        if (full.empty()) {
            logText("audio: no sound file " + file);
        } else if (SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb")) {
            chunk = Mix_LoadWAV_RW(rw, 1);
            if (!chunk) logText("audio: cannot decode " + file + ": " + Mix_GetError());
        }
        m_chunks[file] = chunk;  // a missing file is remembered too, so it is logged once
        return chunk;
    }

    bool m_open = false;
    bool m_failed = false;
    unsigned m_nextId = 0;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
};

}  // namespace

std::unique_ptr<AudioEngine> createMixerAudio() { return std::unique_ptr<AudioEngine>(new MixerAudio); }

}  // namespace ze
