// Timing, locking, thread and small helper utilities of the network client library,
// plus the library's log hook (the game points it at the engine log).
#ifndef VEZ_CLIENT_LIB_H
#define VEZ_CLIENT_LIB_H

#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>

// Where the library's report lines go; null restores the default (standard error).
void VEZ_SetLogSink(void (*sink)(const char* line));
// Hands one line to the current sink.
void VEZ_Log(const char* line);
// printf-style front of VEZ_Log.
void VEZ_Logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace VEZ_CLIENT_LIB {

class CPUB_Lock {
public:
    CPUB_Lock();
    ~CPUB_Lock();
    void Lock();
    void UnLock();
    int TryLock();          // 0 = taken, -1 = busy
    void CondWait();        // caller holds the lock
    void CondSignal();
    int TimeLock(int ms);   // kept for callers of the old interface: returns 0, does nothing

private:
    CPUB_Lock(const CPUB_Lock&) = delete;
    CPUB_Lock& operator=(const CPUB_Lock&) = delete;
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
};

// Locks on construction, unlocks on destruction.
class CPUB_LockAction {
public:
    explicit CPUB_LockAction(pthread_mutex_t* mutex);
    ~CPUB_LockAction();

private:
    pthread_mutex_t* m_pMutex;
};

class CPUB_Sem {
public:
    explicit CPUB_Sem(unsigned int initial = 0);
    ~CPUB_Sem();
    int Wait();
    int Post();

private:
    sem_t m_sem;
};

unsigned long GetTickCount();
bool PUB_IsTimeOut(unsigned long startTick, unsigned long limit, unsigned long* nowTick);
void PUB_Sleep(unsigned int ms);
int PUB_inttostr(char* out, unsigned long value, int base);

int PUB_InitLock(pthread_mutex_t* mutex);
int PUB_DestroyLock(pthread_mutex_t* mutex);

long PUB_CreateThread(void* (*func)(void*), void* arg, bool* running);
void PUB_ExitThread(long* threadId, bool* running);

bool PUB_HasBit32(uint32_t word, int bit);
void PUB_SetBit32(uint32_t* word, int bit);
void PUB_ClearBit32(uint32_t* word, int bit);
bool PUB_HasBit64(uint64_t word, int bit);
void PUB_SetBit64(uint64_t* word, int bit);
void PUB_ClearBit64(uint64_t* word, int bit);
bool PUB_IsEmptyBit64(uint64_t word);

long long PUB_llround(double value);
long PUB_Rand();
int PUB_GetRand(int centre, unsigned int spread);
unsigned short PUB_Get16BitRandom();
unsigned short PUB_GetRandomPort();

void PUB_PrintError(const char* file, const char* tag, int line);

}  // namespace VEZ_CLIENT_LIB

#endif
