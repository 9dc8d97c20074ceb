// The more-apps pictures decoded off the engine thread: the header is checked first (PNG or JPEG,
// at most 1024 x 1024, file at most 4 MiB), so a picture too large is refused without decoding,
// and the engine thread only makes a texture of finished pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Limits of a picture from outside.
const int PICTURE_MAX_SIDE = 1024;
const size_t PICTURE_MAX_BYTES = 4 * 1024 * 1024;

struct SDecodedPicture {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string why;  // the reason of a refusal, for the log
};

class CPictureLoader {
public:
    typedef std::function<void(SDecodedPicture&)> Done;
    static CPictureLoader* GetInstance();
    // Checks and decodes the bytes on the loader thread; done runs on the engine thread.
    void Decode(std::vector<uint8_t> bytes, Done done);
    // The same for a file, whose size is checked before it is read.
    void DecodeFile(const std::string& path, Done done);
    // Waits until every queued picture has been handed to the engine thread's queue (tests).
    void WaitIdle();

    // The check and decode themselves (any thread).
    static SDecodedPicture DecodeNow(const std::vector<uint8_t>& bytes);

private:
    CPictureLoader() = default;
    struct Impl;
    Impl* impl();
    Impl* m_impl = nullptr;
};
