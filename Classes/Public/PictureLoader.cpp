// The picture loader thread: one queue of pictures, each checked from its header, decoded and
// handed to the engine thread with the director's queue.
#include "Public/PictureLoader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/ImageHeader.h"
#include "platform/Texture.h"

struct CPictureLoader::Impl {
    struct Job {
        std::vector<uint8_t> bytes;
        std::string path;  // read on the loader thread when set
        Done done;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    int busy = 0;
    bool started = false;

    void push(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!started) {
                // Detached and never stopped: it sleeps when there is nothing to decode.
                try {
                    std::thread([this] { loop(); }).detach();
                    started = true;
                } catch (const std::system_error&) {
                    // No thread to be had: the row keeps its placeholder; a later picture tries again.
                    return;
                }
            }
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            auto result = std::make_shared<SDecodedPicture>();
            if (!job.path.empty()) {
                std::string text;
                switch (ze::FileUtils::readFileBounded(job.path, PICTURE_MAX_BYTES, &text)) {
                    case ze::BoundedRead::Ok: job.bytes.assign(text.begin(), text.end()); break;
                    case ze::BoundedRead::TooLarge: result->why = "larger than 4 MiB"; break;
                    default: result->why = "cannot be read"; break;
                }
            }
            if (result->why.empty()) *result = DecodeNow(job.bytes);
            Done done = std::move(job.done);
            ze::Director::getInstance()->runOnEngineThread([result, done]() {
                if (done) done(*result);
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
            }
            idle.notify_all();
        }
    }
};

CPictureLoader* CPictureLoader::GetInstance() {
    static CPictureLoader* s = new CPictureLoader();  // never destroyed: the loader thread holds it
    return s;
}

CPictureLoader::Impl* CPictureLoader::impl() {
    static std::once_flag once;
    std::call_once(once, [this] { m_impl = new Impl(); });
    return m_impl;
}

void CPictureLoader::Decode(std::vector<uint8_t> bytes, Done done) {
    Impl::Job job;
    job.bytes = std::move(bytes);
    job.done = std::move(done);
    impl()->push(std::move(job));
}

void CPictureLoader::DecodeFile(const std::string& path, Done done) {
    Impl::Job job;
    job.path = path;
    job.done = std::move(done);
    impl()->push(std::move(job));
}

void CPictureLoader::WaitIdle() {
    Impl* d = impl();
    std::unique_lock<std::mutex> lock(d->mutex);
    d->idle.wait(lock, [d] { return d->jobs.empty() && d->busy == 0; });
}

SDecodedPicture CPictureLoader::DecodeNow(const std::vector<uint8_t>& bytes) {
    SDecodedPicture out;
    if (!ze::imageWithinLimits(bytes.data(), bytes.size(), PICTURE_MAX_BYTES, PICTURE_MAX_SIDE, &out.why))
        return out;
    if (!ze::decodeImage(bytes, out.width, out.height, out.rgba)) {
        out.why = "cannot be decoded";
        return out;
    }
    // The decoder must agree with the header; a picture that grew on the way is refused too.
    if (out.width > PICTURE_MAX_SIDE || out.height > PICTURE_MAX_SIDE) {
        out.rgba.clear();
        out.why = "decoded larger than its header";
        return out;
    }
    out.ok = true;
    return out;
}
