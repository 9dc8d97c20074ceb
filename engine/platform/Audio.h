// Sound effects: a process-wide audio engine with an SDL_mixer backend and a silent backend that
// records every call (tests, headless runs).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ze {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Returns an effect id (0 when nothing plays).
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void resumeBackgroundMusic() {}
    // Releases the device; a later play opens it again.
    virtual void end() = 0;

    static AudioEngine* getInstance();
    // Installs the backend (takes ownership).
    static void setInstance(std::unique_ptr<AudioEngine> engine);
};

// Silent: records calls as text lines such as "play sounds/move.mp3 loop=0" (pitch, pan and gain
// follow when not 1, 0 and 1: "play sounds/win.mp3 loop=1 pitch=1.2 pan=-0.5 gain=0.3").
class RecordingAudio : public AudioEngine {
public:
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void resumeBackgroundMusic() override;
    void end() override;
    std::vector<std::string> calls;
};

// Real sound through SDL_mixer; falls back to silence (with a log line) when no device opens.
std::unique_ptr<AudioEngine> createMixerAudio();

}  // namespace ze
