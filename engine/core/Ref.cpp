// Reference counting and the auto-release pool.
#include "core/Ref.h"

namespace ze {

namespace {
// Engine thread only, like every node; the director drains it after each frame.
std::vector<Ref*>& pool() {
    static std::vector<Ref*>* p = new std::vector<Ref*>();
    return *p;
}
std::vector<Ref*>& drainBuffer() {
    static std::vector<Ref*>* p = new std::vector<Ref*>();
    return *p;
}
bool s_draining = false;
}  // namespace

Ref::~Ref() = default;

void Ref::retain() { ++m_refCount; }

void Ref::release() {
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) {
    if (obj) pool().push_back(obj);
}

void AutoreleasePool::drain() {
    if (s_draining) return;  // a destructor that drains again would release twice
    s_draining = true;
    // Swap into a reused buffer: objects autoreleased by destructors wait for the next drain, and
    // no frame allocates once both buffers have grown.
    std::vector<Ref*>& work = drainBuffer();
    work.swap(pool());
    for (Ref* r : work) r->release();
    work.clear();
    s_draining = false;
}

size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace ze
