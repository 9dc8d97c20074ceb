// The common utility library: number parsing, string splitting and formatting, wall and tick time and
// their text forms, random numbers, sleeping, threads and a lock with a condition. No game rule.
#include "PubFunc/PUB_Function.h"

#include <errno.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Log.h"

// Thin helpers over the C library, the engine clock and pthreads, nearly all without state of
// their own. What is shared is the seeded flag behind PUB_Rand and one CPUB_Lock inside
// PUB_GetTickCount. The current time comes from ze::Clock, and the default random seed and
// PUB_StrToTm read it through PUB_GetCurrentTime. A thread made by PUB_CreateThread stays joinable
// until PUB_ExitThread lowers its flag and waits for it to end.
int PUB_atoi(const char* text, int* out) {
    if (text == nullptr) return -1;
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p < '0' || *p > '9') {
        return -1;
    }
    // Accumulated unsigned so that an overlong number wraps instead of being undefined.
    unsigned value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10u + unsigned(*p - '0');
    }
    // Negated while still unsigned, so "-2147483648" reaches the lowest int without a signed
    // overflow.
    if (negative) value = 0u - value;
    // A null out turns the call into a plain check of the text.
    if (out) *out = int(value);
    return 0;
}

std::string PUB_vecto2str(std::vector<std::string>& list, const std::string& sep) {
    if (list.empty()) return "";
    std::string s;
    for (const std::string& e : list) {
        s += e;
        s += sep;
    }
    if (!s.empty()) s.erase(s.size() - 1);
    return s;
}

void PUB_Split(const std::string& text, const std::string& sep, std::vector<std::string>& list) {
    list.clear();
    if (sep.empty()) {
        // An empty separator would match everywhere without moving on: the text is one piece.
        list.push_back(text);
        return;
    }
    // The last start the loop accepts. For "a," split at "," it is 2, so after "a" the search runs
    // once more at the end of the text and adds the empty last piece.
    const long last = long(text.size()) - long(sep.size()) + 1;
    long p = 0;
    while (p <= last) {
        size_t hit = text.find(sep, size_t(p));
        if (hit == std::string::npos) {
            list.push_back(text.substr(size_t(p)));
            return;
        }
        list.push_back(text.substr(size_t(p), hit - size_t(p)));
        p = long(hit + sep.size());
    }
}

std::string PUB_strreplace(std::string src, std::string pattern, std::string replacement) {
    // An empty pattern would be found at position 0 and the replacement put in front of the text.
    if (pattern.empty()) return src;
    size_t hit = src.find(pattern);
    if (hit == std::string::npos) return src;
    src.replace(hit, pattern.size(), replacement);
    return src;
}

std::string PUB_strformat(const char* format, ...) {
    if (format == nullptr) return "";
    size_t size = strlen(format) * 2;
    // An empty format still needs one byte for the terminator.
    if (size < 1) size = 1;
    std::vector<char> buf;
    for (;;) {
        buf.resize(size);
        // vsnprintf uses up the argument list, so each attempt starts a new one.
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf.data(), size, format, ap);
        va_end(ap);
        if (n >= 0 && size_t(n) < size) return std::string(buf.data(), size_t(n));
        // The result is the full length without the terminator. "%s" with "hello" starts at 4
        // bytes, gets 5 back and succeeds on the second pass with 6.
        if (n >= 0)
            size = size_t(n) + 1;
        else
            size *= 2;
    }
}

double PUB_round(double x) { return x > 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

long PUB_GetCurrentTime() { return long(ze::Clock::wallSeconds()); }

std::string PUB_TmToStr(long t, const char* format) {
    char buf[256];
    buf[0] = '\0';
    time_t tt = time_t(t);
    struct tm* lt = localtime(&tt);
    if (lt == nullptr || format == nullptr) return "";
    // strftime returns 0 when the text doesn't fit, which gives an empty string instead of a cut
    // one.
    size_t n = strftime(buf, sizeof(buf), format, lt);
    return std::string(buf, n);
}

long PUB_StrToTm(const char* text, const char* format) {
    if (text == nullptr || format == nullptr) return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int n = sscanf(text, format, &year, &month, &day, &hour, &minute, &second);
    if (n == EOF) return 0;
    time_t now = time_t(PUB_GetCurrentTime());
    struct tm cur;
    memset(&cur, 0, sizeof(cur));
    localtime_r(&now, &cur);
    struct tm t;
    memset(&t, 0, sizeof(t));
    // struct tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = cur.tm_isdst;
    return long(mktime(&t));
}

int PUB_TimeIntervalMs(long start, long end) {
    const float diff = float(difftime(time_t(end), time_t(start)));
    // Beyond the int range the conversion would be undefined: such spans end at the limits.
    if (diff >= 2147483648.0f) return INT_MAX;
    if (diff <= -2147483648.0f) return INT_MIN;
    return int(diff);
}

int PUB_TimeIntervalDay(long start, long end) {
    // Counts day boundaries, not full days: from 86399 to 86400 is one second but gives 1.
    return int((unsigned long)end / 86400ul - (unsigned long)start / 86400ul);
}

int PUB_GetTickCount() {
    static CPUB_Lock* s_tickLock = new CPUB_Lock();
    s_tickLock->Lock();
    int ms = int(int64_t(ze::Clock::monotonicMs()));
    // Only the low 32 bits of the clock are kept, so 0 can also turn up when they wrap. The loop
    // waits 10 ms at a time until the value has moved on.
    while (ms == 0) {
        usleep(10 * 1000);
        ms = int(int64_t(ze::Clock::monotonicMs()));
    }
    s_tickLock->UnLock();
    return ms;
}

static bool s_randSeeded = false;

void PUB_SeedRand(unsigned long seed) {
    srand48(long(seed));
    s_randSeeded = true;
}

unsigned PUB_Rand() {
    if (!s_randSeeded) PUB_SeedRand((unsigned long)PUB_GetCurrentTime());
    return unsigned(lrand48());
}

unsigned PUB_GetRandWithRange(unsigned lo, unsigned hi) {
    // The span wraps to 0 when the range covers all unsigned values, and the modulo below would
    // then divide by zero. Otherwise, with 5 to 8 the span is 4, and a random 10 gives 5 + 2 = 7.
    unsigned span = hi - lo + 1u;
    if (span == 0) return lo + PUB_Rand();
    return lo + PUB_Rand() % span;
}

void PUB_Sleep(unsigned ms) {
    if (ms == 0) ms = 20;
    unsigned secs = ms / 1000;
    while (secs > 0) secs = sleep(secs);
    // Whole seconds go through sleep, repeated with what a signal left over, because usleep may
    // refuse 1000000 or more. 2500 ms becomes 2 s and then 500 ms.
    unsigned rest = ms % 1000;
    if (usleep(useconds_t(rest) * 1000) != 0) {
        // Reported through the engine log: standard output belongs to the automation driver.
        if (errno == EINTR)
            ze::log("the usleep Interrupted by a signal. pid = %d", int(getpid()));
        else if (errno == EINVAL)
            ze::log("the usleep param is not smaller than 1000000");
    }
}

pthread_t PUB_CreateThread(PUB_ThreadFunc fn, void* arg, bool* running) {
    // Raised before the thread exists, so that its function finds the flag set from its first line
    // on.
    if (running) *running = true;
    pthread_t th = 0;
    int rc = pthread_create(&th, nullptr, fn, arg);
    if (rc != 0) {
        if (running) *running = false;
        errno = rc;
        return 0;
    }
    return th;
}

int PUB_ExitThread(pthread_t* handle, bool* running) {
    if (handle == nullptr || *handle == 0) return 0;
    // The flag goes down before the join, since a function that loops on it would otherwise never
    // return and the join would block forever.
    if (running) *running = false;
    int rc = pthread_join(*handle, nullptr);
    *handle = 0;
    return rc;
}

CPUB_Lock::CPUB_Lock() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    pthread_cond_init(&m_cond, nullptr);
}

CPUB_Lock::~CPUB_Lock() {
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

void CPUB_Lock::Lock() { pthread_mutex_lock(&m_mutex); }
void CPUB_Lock::UnLock() { pthread_mutex_unlock(&m_mutex); }
// Gives up the mutex while waiting and holds it again on return. Wake-ups can come without a
// signal, so callers need to test their condition again.
void CPUB_Lock::Wait() { pthread_cond_wait(&m_cond, &m_mutex); }
void CPUB_Lock::Signal() { pthread_cond_signal(&m_cond); }
