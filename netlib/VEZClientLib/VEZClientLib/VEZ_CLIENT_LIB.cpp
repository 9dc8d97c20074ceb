// Timing, locking, thread and small helper utilities of the network client library.
#include "VEZ_CLIENT_LIB.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

void DefaultSink(const char* line)
{
    // One write per line so that lines of concurrent threads do not interleave.
    char buf[1024];
    size_t n = strlen(line);
    if (n > sizeof(buf) - 2)
        n = sizeof(buf) - 2;
    memcpy(buf, line, n);
    buf[n++] = '\n';
    ssize_t w = write(2, buf, n);
    (void)w;
}

std::atomic<void (*)(const char*)> s_logSink{&DefaultSink};

}  // namespace

void VEZ_SetLogSink(void (*sink)(const char* line))
{
    s_logSink.store(sink ? sink : &DefaultSink);
}

void VEZ_Log(const char* line)
{
    s_logSink.load()(line ? line : "");
}

void VEZ_Logf(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    VEZ_Log(buf);
}

namespace VEZ_CLIENT_LIB {

CPUB_Lock::CPUB_Lock()
{
    PUB_InitLock(&m_mutex);
    pthread_cond_init(&m_cond, nullptr);
}

CPUB_Lock::~CPUB_Lock()
{
    pthread_cond_destroy(&m_cond);
    PUB_DestroyLock(&m_mutex);
}

void CPUB_Lock::Lock() { pthread_mutex_lock(&m_mutex); }
void CPUB_Lock::UnLock() { pthread_mutex_unlock(&m_mutex); }
int CPUB_Lock::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0 ? 0 : -1; }
void CPUB_Lock::CondWait() { pthread_cond_wait(&m_cond, &m_mutex); }
void CPUB_Lock::CondSignal() { pthread_cond_signal(&m_cond); }
int CPUB_Lock::TimeLock(int) { return 0; }

CPUB_LockAction::CPUB_LockAction(pthread_mutex_t* mutex) : m_pMutex(mutex)
{
    pthread_mutex_lock(m_pMutex);
}

CPUB_LockAction::~CPUB_LockAction() { pthread_mutex_unlock(m_pMutex); }

CPUB_Sem::CPUB_Sem(unsigned int initial) { sem_init(&m_sem, 0, initial); }
CPUB_Sem::~CPUB_Sem() { sem_destroy(&m_sem); }

int CPUB_Sem::Wait()
{
    int r;
    while ((r = sem_wait(&m_sem)) != 0 && errno == EINTR) {
    }
    return r;
}

int CPUB_Sem::Post() { return sem_post(&m_sem); }

int PUB_InitLock(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int r = pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return r;
}

int PUB_DestroyLock(pthread_mutex_t* mutex) { return pthread_mutex_destroy(mutex); }

namespace {

// The tick lock lives as long as the process: a function-local static is built on first
// use and torn down at exit, after every thread that could read the clock is gone.
CPUB_Lock& TickLock()
{
    static CPUB_Lock s_tickLock;
    return s_tickLock;
}

}  // namespace

unsigned long GetTickCount()
{
    CPUB_Lock& lock = TickLock();
    lock.Lock();
    uint32_t tick = 0;
    for (;;) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        tick = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
        if (tick != 0)
            break;
        // 0 is reserved for "no tick taken"; the next reading is 10 ms later.
        usleep(10 * 1000);
    }
    lock.UnLock();
    return tick;
}

bool PUB_IsTimeOut(unsigned long startTick, unsigned long limit, unsigned long* nowTick)
{
    unsigned long now = GetTickCount();
    if (nowTick)
        *nowTick = now;
    uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(startTick);
    return elapsed >= static_cast<uint32_t>(limit);
}

void PUB_Sleep(unsigned int ms)
{
    unsigned int secs = ms / 1000;
    unsigned int rest = ms % 1000;
    while (secs > 0)
        secs = sleep(secs);  // sleep returns what a signal left unslept
    if (usleep(rest * 1000) != 0) {
        if (errno == EINTR)
            printf("the usleep Interrupted by a signal. pid = %d\n", static_cast<int>(getpid()));
        else if (errno == EINVAL)
            printf("the usleep param is not smaller than 1000000");
    }
}

int PUB_inttostr(char* out, unsigned long value, int base)
{
    if (base < 2 || base > 36) {
        out[0] = '\0';
        return 0;
    }
    char tmp[72];
    int n = 0;
    do {
        int d = static_cast<int>(value % static_cast<unsigned long>(base));
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= static_cast<unsigned long>(base);
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    out[n] = '\0';
    return n;
}

long PUB_CreateThread(void* (*func)(void*), void* arg, bool* running)
{
    if (running)
        *running = true;
    pthread_t tid;
    int err = pthread_create(&tid, nullptr, func, arg);
    errno = err;  // the thread error number, 0 on success, as the process error number
    if (err != 0) {
        if (running)
            *running = false;
        return 0;
    }
    return static_cast<long>(tid);
}

void PUB_ExitThread(long* threadId, bool* running)
{
    if (!threadId || *threadId == 0)
        return;
    if (running)
        *running = false;
    pthread_join(static_cast<pthread_t>(*threadId), nullptr);
    *threadId = 0;
}

bool PUB_HasBit32(uint32_t word, int bit) { return (word >> bit) & 1u; }
void PUB_SetBit32(uint32_t* word, int bit) { *word |= (1u << bit); }
void PUB_ClearBit32(uint32_t* word, int bit) { *word &= ~(1u << bit); }
bool PUB_HasBit64(uint64_t word, int bit) { return (word >> bit) & 1ull; }
void PUB_SetBit64(uint64_t* word, int bit) { *word |= (1ull << bit); }
void PUB_ClearBit64(uint64_t* word, int bit) { *word &= ~(1ull << bit); }
bool PUB_IsEmptyBit64(uint64_t word) { return word == 0; }

long long PUB_llround(double value) { return llround(value); }

namespace {

pthread_mutex_t s_randMutex = PTHREAD_MUTEX_INITIALIZER;
bool s_randSeeded = false;
unsigned short s_randState[3];

}  // namespace

long PUB_Rand()
{
    pthread_mutex_lock(&s_randMutex);
    if (!s_randSeeded) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        s_randState[0] = static_cast<unsigned short>(ts.tv_nsec);
        s_randState[1] = static_cast<unsigned short>(ts.tv_sec);
        s_randState[2] = static_cast<unsigned short>(getpid());
        s_randSeeded = true;
    }
    long r = nrand48(s_randState);
    pthread_mutex_unlock(&s_randMutex);
    return r;
}

int PUB_GetRand(int centre, unsigned int spread)
{
    if (spread == 0)
        return centre;
    long span = 2L * static_cast<long>(spread) + 1;
    return centre + static_cast<int>(PUB_Rand() % span) - static_cast<int>(spread);
}

unsigned short PUB_Get16BitRandom() { return static_cast<unsigned short>(PUB_Rand() & 0xFFFF); }

unsigned short PUB_GetRandomPort() { return static_cast<unsigned short>(10000 + PUB_Rand() % 55535); }

void PUB_PrintError(const char* file, const char* tag, int line)
{
    int err = errno;
    // The prefix has a zeroed 256-byte buffer of its own; the error text follows it the
    // way the system's error printer adds it (": " and the text), so a long source path
    // can cut the prefix but never the error text.
    char prefix[256];
    memset(prefix, 0, sizeof(prefix));
    snprintf(prefix, sizeof(prefix), "%s %s %d ", file ? file : "", tag ? tag : "", line);
    VEZ_Logf("%s: %s", prefix, strerror(err));
    errno = err;
}

}  // namespace VEZ_CLIENT_LIB
