// Intrusive reference counting and the auto-release pool that the director drains after every frame.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace ze {

class Ref {
public:
    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Hands one reference to the pool: it is released when the pool is drained.
    Ref* autorelease();
    int getReferenceCount() const { return m_refCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    int m_refCount = 1;
};

class AutoreleasePool {
public:
    static void add(Ref* obj);
    // Releases every pooled reference (objects added while draining wait for the next drain).
    static void drain();
    static size_t pending();
};

// Holds one reference for its lifetime.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr& operator=(const RefPtr& o) { reset(o.m_p); return *this; }
    ~RefPtr() { if (m_p) m_p->release(); }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (m_p) m_p->release();
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace ze

// The static create() of a node kind: allocate, construct, run init(); on success the object goes
// to the auto-release pool, on failure it is destroyed and null comes back.
#define ZE_CREATE_FUNC(T)                         \
    static T* create() {                          \
        T* p = new (std::nothrow) T();            \
        if (p && p->init()) {                     \
            p->autorelease();                     \
            return p;                             \
        }                                         \
        delete p;                                 \
        return nullptr;                           \
    }
