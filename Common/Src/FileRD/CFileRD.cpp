// The saved-game file container and its background writer. Each write builds the whole
// container in a temporary file beside the real one and renames it over, so a process killed at
// any moment leaves either the previous or the new complete save.
#include "FileRD/CFileRD.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "BaseHelper/BaseHelper.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace {

// The player hears of the storage notices through a toast in their language. The stores report on
// their writer threads; the toast is shown on the engine thread.
void ShowStorageNotice(ze::StorageNotice notice) {
    ze::Director::getInstance()->runOnEngineThread([notice]() {
        if (!Ln_SaveFailed || !Ln_SettingsRestored) initAppPubLangDict();  // a notice before the launch texts
        velmora::common::showToast(notice == ze::StorageNotice::WriteFailed ? Ln_SaveFailed : Ln_SettingsRestored);
    });
}

struct CStorageNoticeInstaller {
    CStorageNoticeInstaller() { ze::FileUtils::setStorageListener(&ShowStorageNotice); }
} s_storageNoticeInstaller;

unsigned GetU32(const unsigned char* b) {
    return unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[2]) << 16 | unsigned(b[3]) << 24;
}

bool syncFolder(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

CFileRD::CFileRD(const char* name) {
    m_path = ze::FileUtils::getInstance()->getWritablePath() + (name ? name : "");
    size_t slash = m_path.rfind('/');
    m_dir = slash == std::string::npos ? std::string(".") : m_path.substr(0, slash + 1);
    m_pFile = fopen(m_path.c_str(), "rb+");
    if (m_pFile != nullptr) {
        unsigned char b[4];
        unsigned announced = fread(b, 1, 4, m_pFile) == 4 ? GetU32(b) : 0;
        struct stat st;
        bool tooLarge = fstat(fileno(m_pFile), &st) == 0 && uint64_t(st.st_size) > uint64_t(MAX_PAYLOAD) + 8;
        if (tooLarge || announced > MAX_PAYLOAD) {
            // Kept for whoever wants to look at it, but never read: its size alone says it is damaged.
            fclose(m_pFile);
            m_pFile = nullptr;
            std::string aside = m_path + ".broken";
            if (rename(m_path.c_str(), aside.c_str()) == 0)
                ze::log("CFileRD: %s is damaged (larger than 1 MiB); kept aside as %s", m_path.c_str(), aside.c_str());
            else
                ze::log("CFileRD: %s is damaged (larger than 1 MiB) and cannot be kept aside: %s", m_path.c_str(),
                        strerror(errno));
        } else {
            m_nLength = announced;
        }
    }
    if (m_pFile == nullptr) m_pFile = fopen(m_path.c_str(), "wb+");
    if (m_pFile == nullptr) ze::log("CFileRD: cannot open %s", m_path.c_str());
}

CFileRD::~CFileRD() {
    // The flag is cleared under the pending lock, where the writer reads it, so PUB_ExitThread
    // only joins.
    m_pendingLock.Lock();
    m_bRunning = false;
    m_pendingLock.UnLock();
    PUB_ExitThread(&m_threadId, nullptr);
    if (m_bPending && m_pPendingBuf) Write(m_pPendingBuf, m_nPendingLen);
    m_bPending = false;
    delete[] m_pPendingBuf;
    m_pPendingBuf = nullptr;
    if (m_pFile) fclose(m_pFile);
    m_pFile = nullptr;
}

bool CFileRD::Write(const char* data, unsigned n) {
    if (data == nullptr && n > 0) return false;
    m_fileLock.Lock();
    if (m_pFile == nullptr) {
        m_fileLock.UnLock();
        ze::FileUtils::reportStorageWrite(false);
        return false;
    }
    const std::string tmp = m_path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb+");
    bool ok = f != nullptr;
    if (ok) {
        const unsigned char len[4] = {
            (unsigned char)(n & 0xff), (unsigned char)((n >> 8) & 0xff),
            (unsigned char)((n >> 16) & 0xff), (unsigned char)((n >> 24) & 0xff)};
        ok = fwrite(len, 1, 4, f) == 4 && (n == 0 || fwrite(data, 1, n, f) == n) &&
             fwrite(OVER_FLAG, 1, 4, f) == 4 && fflush(f) == 0 && fsync(fileno(f)) == 0 &&
             rename(tmp.c_str(), m_path.c_str()) == 0;
        if (!ok) {
            fclose(f);
            unlink(tmp.c_str());
        }
    }
    if (ok) {
        // The rename is what makes the new save the file; without the folder sync a power loss
        // could still bring back the old name's contents.
        if (!syncFolder(m_dir)) ze::log("CFileRD: folder sync failed for %s", m_path.c_str());
        fclose(m_pFile);
        m_pFile = f;  // the renamed stream is now the file
        m_nLength = n;
    } else {
        ze::log("CFileRD: write of %s failed", m_path.c_str());
    }
    m_bLastWriteOk = ok;
    m_fileLock.UnLock();
    ze::FileUtils::reportStorageWrite(ok);
    return ok;
}

bool CFileRD::Write_v2(const char* data, unsigned n) {
    if (data == nullptr && n > 0) return false;
    m_pendingLock.Lock();
    if (m_threadId == 0) m_threadId = PUB_CreateThread(&CFileRD::WriteThread, this, &m_bRunning);
    if (!m_bPending) {
        m_bPending = true;
        delete[] m_pPendingBuf;
        m_pPendingBuf = new char[n ? n : 1];
        m_nPendingCap = n;
    } else if (m_nPendingCap < n) {
        delete[] m_pPendingBuf;
        m_pPendingBuf = new char[n];
        m_nPendingCap = n;
    }
    m_nPendingLen = n;
    if (n) memcpy(m_pPendingBuf, data, n);
    m_pendingLock.UnLock();
    return true;
}

void* CFileRD::WriteThread(void* obj) {
    static_cast<CFileRD*>(obj)->WriteThreadRun();
    return nullptr;
}

bool CFileRD::WritePending(bool* wrote) {
    m_pendingLock.Lock();
    if (!m_bPending) {
        m_pendingLock.UnLock();
        *wrote = false;
        return true;
    }
    char* buf = m_pPendingBuf;
    unsigned n = m_nPendingLen;
    m_pPendingBuf = nullptr;
    m_nPendingCap = 0;
    m_bPending = false;
    m_pendingLock.UnLock();
    *wrote = true;
    bool ok = Write(buf, n);
    delete[] buf;
    return ok;
}

void CFileRD::WriteThreadRun() {
    for (;;) {
        m_pendingLock.Lock();
        bool running = m_bRunning;
        m_pendingLock.UnLock();
        if (!running) return;
        m_writeOrderLock.Lock();
        bool wrote = false;
        WritePending(&wrote);
        m_writeOrderLock.UnLock();
        if (!wrote) PUB_Sleep(30);
    }
}

bool CFileRD::Flush() {
    m_writeOrderLock.Lock();
    bool wrote = false;
    bool ok = WritePending(&wrote);
    if (!wrote) {
        // Nothing waited: the file holds the newest save when the last write went through.
        m_fileLock.Lock();
        ok = m_bLastWriteOk;
        m_fileLock.UnLock();
    }
    m_writeOrderLock.UnLock();
    return ok;
}

bool CFileRD::CheckContainer(const unsigned char* data, size_t size, size_t* payloadAt, unsigned* payloadLen) {
    if (data == nullptr || size < 8) return false;
    unsigned n = GetU32(data);
    if (n > MAX_PAYLOAD || size < size_t(n) + 8 || memcmp(data + 4 + n, OVER_FLAG, 4) != 0) return false;
    if (payloadAt) *payloadAt = 4;
    if (payloadLen) *payloadLen = n;
    return true;
}

bool CFileRD::Read(char** buf, unsigned* n) {
    if (buf) *buf = nullptr;
    if (buf == nullptr || n == nullptr) return false;
    m_fileLock.Lock();
    bool ok = m_pFile != nullptr && m_nLength != 0;
    // A length beyond the file's end (a damaged header) fails without a huge allocation.
    struct stat st;
    if (ok) ok = fstat(fileno(m_pFile), &st) == 0 && uint64_t(st.st_size) >= uint64_t(m_nLength) + 8;
    char* out = nullptr;
    if (ok) {
        out = static_cast<char*>(malloc(size_t(m_nLength) + 1));
        ok = out != nullptr && fseek(m_pFile, 4, SEEK_SET) == 0 &&
             fread(out, 1, m_nLength, m_pFile) == m_nLength;
    }
    if (ok) {
        out[m_nLength] = '\0';
        char mark[4];
        ok = fread(mark, 1, 4, m_pFile) == 4 && memcmp(mark, OVER_FLAG, 4) == 0;
    }
    if (ok) {
        *buf = out;
        *n = m_nLength;
    } else {
        free(out);
    }
    m_fileLock.UnLock();
    return ok;
}

void CFileRD::ReleaseBuff(char* buf) { free(buf); }

int CFileRD::getConfigLength(unsigned* n) {
    m_fileLock.Lock();
    if (n) *n = m_nLength;
    m_fileLock.UnLock();
    return 0;
}
