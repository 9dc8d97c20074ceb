// Sound synthesis (noise swoosh, bell-like chime, falling tune) and MP3/WAV output.
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#ifdef ZOLT_HAVE_LAME
#include <lame/lame.h>
#endif

namespace resgen {

namespace {

const float kTwoPi = 6.28318531f;

float env(float t, float attack, float decay)
{
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Generator state shared by all calls, so a second swoosh continues the sequence and differs from
// the first. The seed must not be zero: shifts and xors of zero stay zero.
unsigned g_noise = 12345;
float noise()
{
    g_noise ^= g_noise << 13; g_noise ^= g_noise >> 17; g_noise ^= g_noise << 5;
    // The low 16 bits, 0..65535, map to -1 up to just under 1.
    return (g_noise & 0xffff) / 32768.0f - 1.0f;
}

// Scales the clip in place so its loudest sample equals peak. An all-silent clip skips the
// division by zero, and an empty one passes through untouched.
void normalise(std::vector<float>& s, float peak)
{
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
    // Short fades at both ends avoid clicks.
    size_t f = std::min<size_t>(s.size() / 2, 64);
    // The fades take at most half the clip each, so they cannot overlap. The outermost samples
    // become exactly 0, and 64 samples last about 1.5 ms.
    for (size_t i = 0; i < f; ++i) {
        s[i] *= static_cast<float>(i) / f;
        s[s.size() - 1 - i] *= static_cast<float>(i) / f;
    }
}

// Two-pole resonant band-pass, retuned per sample.
struct BandPass {
    // The previous two outputs. They carry the resonance from sample to sample, so each sound
    // needs its own BandPass, fed in time order.
    float z1 = 0, z2 = 0;
    // A higher q moves r closer to 1, which narrows the band and lengthens the ringing. At 700 Hz
    // and q 2.5, w is about 0.1 and r about 0.98; at 3300 Hz r drops to about 0.91.
    float run(float x, float freq, float q)
    {
        float w = kTwoPi * freq / kSampleRate;
        float r = 1.0f - w / (2 * q);
        float y = x * (1 - r) + 2 * r * std::cos(w) * z1 - r * r * z2;
        z2 = z1;
        z1 = y;
        return y;
    }
};

}  // namespace

std::vector<float> synthMove()
{
    // A soft swoosh: band-passed noise sweeping upwards, with a small wooden click at the start.
    const float dur = 0.16f;
    std::vector<float> s(static_cast<size_t>(dur * kSampleRate));
    BandPass bp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        // The centre frequency climbs linearly from 700 Hz to nearly 3300 Hz.
        float f = 700 + 2600 * (t / dur);
        // The half sine opens and closes the noise, loudest halfway through at 0.08 s.
        float sw = bp.run(noise(), f, 2.5f) * std::sin(3.14159f * std::min(1.0f, t / dur)) * 2.2f;
        float click = std::sin(kTwoPi * 1500 * t) * env(t, 0.001f, 0.006f) * 0.5f +
                      std::sin(kTwoPi * 420 * t) * env(t, 0.001f, 0.02f) * 0.35f;
        s[i] = sw * 0.6f + click;
    }
    // The mix above is not bounded to -1..1; scaling it here keeps toPcm from clipping it.
    normalise(s, 0.55f);
    return s;
}

std::vector<float> synthMerge()
{
    // A bright pop (quick downward pitch blip) followed by a two-note bell chime.
    const float dur = 0.5f;
    std::vector<float> s(static_cast<size_t>(dur * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float pf = 900 * std::exp(-t / 0.018f) + 320;
        // Phase is summed step by step because the pitch changes: sin(kTwoPi * pf * t) would apply
        // the current pitch to all past time and bend the blip wrongly. The pitch starts at 1220
        // Hz and settles towards 320 Hz.
        phase += kTwoPi * pf / kSampleRate;
        float pop = std::sin(phase) * env(t, 0.001f, 0.035f) * 0.8f;
        float bell = 0;
        const float notes[2] = {1046.5f, 1568.0f};  // C6 and G6
        for (int n = 0; n < 2; ++n) {
            // The two notes enter at 0.03 s and 0.09 s, each with its own clock starting at zero.
            float tn = t - 0.03f - n * 0.06f;
            if (tn < 0) continue;
            float e = env(tn, 0.003f, 0.16f);
            // Overtones at 2.01 and 3.02 times the note, not whole multiples, give the metallic
            // colour of a bell.
            bell += (std::sin(kTwoPi * notes[n] * tn) + 0.35f * std::sin(kTwoPi * notes[n] * 2.01f * tn) +
                     0.12f * std::sin(kTwoPi * notes[n] * 3.02f * tn)) * e * 0.45f;
        }
        s[i] = pop + bell;
    }
    normalise(s, 0.7f);
    return s;
}

std::vector<float> synthGameOver()
{
    // A gentle descending tune: G4, E4, C4, then a held low A3 with a slow vibrato.
    const float notes[4] = {392.0f, 329.6f, 261.6f, 220.0f};
    // Start times and hold lengths overlap slightly, so the tune has no gaps: the first note holds
    // until 0.24 s while the second enters at 0.22 s.
    const float starts[4] = {0.0f, 0.22f, 0.44f, 0.70f};
    const float lens[4] = {0.24f, 0.24f, 0.3f, 0.9f};
    const float dur = 1.7f;
    std::vector<float> s(static_cast<size_t>(dur * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        for (int n = 0; n < 4; ++n) {
            float tn = t - starts[n];
            if (tn < 0) continue;
            // A 10 ms ramp, a level hold until lens[n], then an exponential release. The next line
            // adds a steady decay on top, slower for the last note so that it lingers.
            float e = tn < 0.01f ? tn / 0.01f : (tn < lens[n] ? 1.0f : std::exp(-(tn - lens[n]) / 0.12f));
            e *= std::exp(-tn * (n == 3 ? 1.2f : 2.5f));
            float vib = n == 3 ? 1.0f + 0.006f * std::sin(kTwoPi * 5.0f * tn) * std::min(1.0f, tn * 2) : 1.0f;
            float f = notes[n] * vib;
            v += (std::sin(kTwoPi * f * tn) + 0.3f * std::sin(kTwoPi * 2 * f * tn) + 0.1f * std::sin(kTwoPi * 3 * f * tn)) * e;
        }
        // The held note dies away over the last 0.35 s instead of being cut.
        float left = dur - t;
        s[i] = v * (left < 0.35f ? left / 0.35f : 1.0f);
    }
    normalise(s, 0.6f);
    return s;
}

namespace {

#ifndef ZOLT_HAVE_LAME
// Low byte first, as WAV requires, whatever the host's byte order: 44100 (0xAC44) goes through
// put32 as 44 AC 00 00.
void put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(v & 0xff); b.push_back((v >> 8) & 0xff); }
void put32(std::vector<uint8_t>& b, uint32_t v) { put16(b, v & 0xffff); put16(b, v >> 16); }
#endif

// Clamps before scaling, since a value beyond 1 would not fit in 16 bits. 0.5 becomes 16384, and
// -1 becomes -32767.
std::vector<int16_t> toPcm(const std::vector<float>& s)
{
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::max(-1.0f, std::min(1.0f, s[i])) * 32767));
    return pcm;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so the file is closed even after a short write. Its result counts too,
    // because buffered bytes may fail to reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

#ifdef ZOLT_HAVE_LAME

const char* soundFormat() { return "mp3"; }

// Encodes the whole clip in memory before touching path, so an encoder failure leaves no partial
// file. Every exit after lame_init succeeds must close gf.
bool writeSound(const std::string& path, const std::vector<float>& samples)
{
    std::vector<int16_t> pcm = toPcm(samples);
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 96);
    lame_set_quality(gf, 2);
    // The tag frame would have to be filled in after encoding, which is not done here.
    lame_set_bWriteVbrTag(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    // Worst-case room for the encoded samples, plus 7200 bytes for the flush: 7056 samples reserve
    // 23220 bytes.
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(gf);
        return false;
    }
    // The encoder holds back samples until it has full frames, so the tail of the sound comes out
    // here, directly behind the first n bytes.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(gf);
    if (m < 0) return false;
    out.resize(static_cast<size_t>(n + m));
    return writeFile(path, out);
}

#else

const char* soundFormat() { return "wav"; }

// Builds a 44-byte header followed by 16-bit mono samples. The order of the calls is the file
// layout.
bool writeSound(const std::string& path, const std::vector<float>& samples)
{
    std::vector<int16_t> pcm = toPcm(samples);
    std::vector<uint8_t> b;
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // This size excludes the 8 bytes up to and including itself: 44 - 8 = 36 header bytes plus the
    // data.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, kSampleRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three must change
    // together with the channel count or sample width.
    put32(b, kSampleRate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (int16_t v : pcm) put16(b, static_cast<uint16_t>(v));
    return writeFile(path, b);
}

#endif

}  // namespace resgen
