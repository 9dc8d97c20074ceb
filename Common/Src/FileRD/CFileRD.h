// The saved-game file: a length-prefixed payload closed by the end mark "over", in the writable
// folder, written either at once or by a background writer that keeps only the newest save.
// Every write reports to the storage notices, so a failing disk is told to the player.
#pragma once
#include <pthread.h>

#include <cstdio>
#include <string>

#include "PubFunc/PUB_Function.h"

class CFileRD {
public:
    // No saved game comes near this; a larger one is damaged.
    static const unsigned MAX_PAYLOAD = 1024 * 1024;

    // Opens (or creates) writable path + name and takes the payload length from its first
    // 4 bytes (0 when they cannot be read). A file larger than a container of MAX_PAYLOAD, or
    // whose header announces more, is damaged: it is kept aside as name + ".broken" without being
    // read and an empty file takes its place. The writer thread starts with the first Write_v2.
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
    // Writes the save still waiting for the writer thread now, after any write in progress, and
    // returns when it is on disk: true when the file holds the newest save. The object stays
    // usable.
    bool Flush();
    // A NUL-terminated copy of the payload when the file holds a valid container; release it
    // with ReleaseBuff. False (and no buffer) otherwise.
    bool Read(char** buf, unsigned* n);
    // Whether bytes are one whole container (length, payload of at most MAX_PAYLOAD, end mark);
    // on success the payload's offset and length.
    static bool CheckContainer(const unsigned char* data, size_t size, size_t* payloadAt, unsigned* payloadLen);
    void ReleaseBuff(char* buf);
    // The current payload length; returns 0.
    int getConfigLength(unsigned* n);

    static void* WriteThread(void* obj);

private:
    CFileRD(const CFileRD&) = delete;
    CFileRD& operator=(const CFileRD&) = delete;
    void WriteThreadRun();
    // Takes the waiting save, if any, and writes it; the caller holds m_writeOrderLock, so that an
    // older save can never land after a newer one.
    bool WritePending(bool* wrote);

    FILE* m_pFile = nullptr;
    unsigned m_nLength = 0;
    CPUB_Lock m_fileLock;
    CPUB_Lock m_pendingLock;
    // Held around taking a save and writing it (writer thread, Flush).
    CPUB_Lock m_writeOrderLock;
    bool m_bLastWriteOk = true;
    bool m_bPending = false;
    char* m_pPendingBuf = nullptr;
    unsigned m_nPendingLen = 0;
    pthread_t m_threadId = 0;
    bool m_bRunning = false;

    std::string m_path;
    std::string m_dir;
    unsigned m_nPendingCap = 0;
};
