// The common utility library: number parsing, text helpers, time stamps and intervals, the
// millisecond tick, random numbers, sleeping, threads and a recursive lock.
#pragma once
#include <pthread.h>

#include <string>
#include <vector>

// Strict decimal parse: an optional leading '-' then digits only. Returns 0 and writes *out on
// success, -1 (out untouched) otherwise. "-" alone gives 0.
int PUB_atoi(const char* text, int* out);
// Each element followed by the separator, then the last character dropped; "" for an empty list.
std::string PUB_vecto2str(std::vector<std::string>& list, const std::string& sep);
// Splits at every separator, keeping empty pieces (a trailing one included).
void PUB_Split(const std::string& text, const std::string& sep, std::vector<std::string>& list);
// The source with the first occurrence of the pattern replaced.
std::string PUB_strreplace(std::string src, std::string pattern, std::string replacement);
std::string PUB_strformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Halves go away from zero.
double PUB_round(double x);

// Seconds since the epoch, from the engine clock (which tests and the driver can move).
long PUB_GetCurrentTime();
// Local time of t formatted with strftime (at most 255 bytes).
std::string PUB_TmToStr(long t, const char* format);
// Reads year, month, day, hour, minute, second with a scanf format of six int fields and
// converts that local time to seconds since the epoch; 0 when the text is empty.
long PUB_StrToTm(const char* text, const char* format);
// Whole seconds from start to end.
int PUB_TimeIntervalMs(long start, long end);
// Number of UTC midnights passed from start to end.
int PUB_TimeIntervalDay(long start, long end);
// Milliseconds of the monotonic clock (never 0).
int PUB_GetTickCount();

// lrand48, seeded with the current time on first use unless PUB_SeedRand ran before.
unsigned PUB_Rand();
void PUB_SeedRand(unsigned long seed);
// lo + PUB_Rand() mod (hi - lo + 1) in unsigned 32-bit arithmetic.
unsigned PUB_GetRandWithRange(unsigned lo, unsigned hi);

// 0 sleeps 20 ms.
void PUB_Sleep(unsigned ms);

typedef void* (*PUB_ThreadFunc)(void*);
// A joinable thread; 0 on failure (the system's code is left in errno).
pthread_t PUB_CreateThread(PUB_ThreadFunc fn, void* arg, bool* running = nullptr);
// Joins and clears the handle; does nothing for a 0 handle.
int PUB_ExitThread(pthread_t* handle, bool* running = nullptr);

// A recursive mutex with a condition variable.
class CPUB_Lock {
public:
    CPUB_Lock();
    ~CPUB_Lock();
    void Lock();
    void UnLock();
    // Waits on the condition (the lock must be held once).
    void Wait();
    void Signal();

private:
    CPUB_Lock(const CPUB_Lock&) = delete;
    CPUB_Lock& operator=(const CPUB_Lock&) = delete;
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
};
