// The saved-game file: a length-prefixed payload closed by the end mark "over", in the writable
// folder, written either at once or by a background writer that keeps only the newest save.
#pragma once
#include <pthread.h>

#include <cstdio>
#include <string>

#include "PubFunc/PUB_Function.h"

class CFileRD {
public:
    // Opens (or creates) writable path + name and takes the payload length from its first
    // 4 bytes (0 when they cannot be read). The writer thread starts with the first Write_v2.
    explicit CFileRD(const char* name);
    // Stops the writer, then writes what is still pending before closing the file.
    ~CFileRD();

    // Synchronous: replaces the file with the container of this payload (a temporary file in
    // the same folder, synced, renamed over the old one, folder synced), so the file holds
    // the old or the new complete container at every moment. False leaves the old one.
    bool Write(const char* data, unsigned n);
    // Asynchronous: copies the payload for the writer thread and returns true at once; a save
    // not yet picked up is replaced by the newer one.
    bool Write_v2(const char* data, unsigned n);
    // A NUL-terminated copy of the payload when the file holds a valid container; release it
    // with ReleaseBuff. False (and no buffer) otherwise.
    bool Read(char** buf, unsigned* n);
    void ReleaseBuff(char* buf);
    // The current payload length; returns 0.
    int getConfigLength(unsigned* n);

    static void* WriteThread(void* obj);

private:
    CFileRD(const CFileRD&) = delete;
    CFileRD& operator=(const CFileRD&) = delete;
    void WriteThreadRun();

    FILE* m_pFile = nullptr;
    unsigned m_nLength = 0;
    CPUB_Lock m_fileLock;
    CPUB_Lock m_pendingLock;
    bool m_bPending = false;
    char* m_pPendingBuf = nullptr;
    unsigned m_nPendingLen = 0;
    pthread_t m_threadId = 0;
    bool m_bRunning = false;

    std::string m_path;
    std::string m_dir;
    unsigned m_nPendingCap = 0;
};
