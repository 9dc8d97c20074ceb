// Transport client: one length-prefixed, scrambled request/reply exchange over TCP,
// the transport scrambler, and the process-wide transport settings.
#include "VEZClient.h"

#include <netdb.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "VEZ_CLIENT_LIB.h"

namespace {

std::atomic<uint32_t> s_scrambleKey{0};
std::atomic<bool> s_keySet{false};
std::mutex s_fallbackMutex;
char s_fallback[20] = VEZ_DEFAULT_FALLBACK_SERVER;

uint32_t DefaultKey()
{
    uint32_t k = 0;
    VEZ_ParseScrambleKeyHex(VEZ_DEFAULT_SCRAMBLE_KEY_HEX, &k);
    return k;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Little-endian 32-bit words, byte by byte: the key, the scrambled words and the length prefix.
uint32_t LoadLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void StoreLE32(unsigned char* p, uint32_t w)
{
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
    p[2] = static_cast<unsigned char>(w >> 16);
    p[3] = static_cast<unsigned char>(w >> 24);
}

// The two steps of the scrambler; a trailing partial word is only inverted.
void XorWords(unsigned char* buf, int len, uint32_t key)
{
    int words = len / 4;
    for (int i = 0; i < words; ++i) {
        unsigned char* p = buf + 4 * i;
        StoreLE32(p, LoadLE32(p) ^ key);
    }
}

void InvertBytes(unsigned char* buf, int len)
{
    for (int i = 0; i < len; ++i)
        buf[i] = static_cast<unsigned char>(~buf[i]);
}

const int kConnectLimitMs = 5000;
const int kLengthSendLimitMs = 3000;
const int kMinPayloadLimitMs = 5000;

}  // namespace

int VEZ_ParseScrambleKeyHex(const char* hex, uint32_t* key)
{
    if (!hex || strlen(hex) != 8)
        return -1;
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) {
        int hi = HexDigit(hex[2 * i]);
        int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return -1;
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    if (key)
        *key = LoadLE32(bytes);
    return 0;
}

int VEZ_SetScrambleKey(const unsigned char* key, size_t len)
{
    if (!key || len != 4)
        return -1;
    s_scrambleKey.store(LoadLE32(key));
    s_keySet.store(true);
    return 0;
}

int VEZ_SetScrambleKeyHex(const char* hex)
{
    uint32_t k = 0;
    if (VEZ_ParseScrambleKeyHex(hex, &k) != 0)
        return -1;
    s_scrambleKey.store(k);
    s_keySet.store(true);
    return 0;
}

uint32_t VEZ_GetScrambleKey()
{
    if (!s_keySet.load())
        return DefaultKey();
    return s_scrambleKey.load();
}

int VEZ_SetFallbackServer(const char* addr)
{
    if (SWL_inet_aton(addr, static_cast<unsigned long*>(nullptr)) != 0)
        return -1;
    std::lock_guard<std::mutex> guard(s_fallbackMutex);
    size_t n = strcspn(addr, " \t\r\n");
    if (n > 15)
        n = 15;
    memcpy(s_fallback, addr, n);
    s_fallback[n] = '\0';
    return 0;
}

void VEZ_GetFallbackServer(char* out, size_t size)
{
    if (!out || size == 0)
        return;
    std::lock_guard<std::mutex> guard(s_fallbackMutex);
    strncpy(out, s_fallback, size - 1);
    out[size - 1] = '\0';
}

void SPEncrypt2_0_EncryptKey(unsigned char* buf, int len, uint32_t key)
{
    if (!buf || len <= 0)
        return;
    XorWords(buf, len, key);
    InvertBytes(buf, len);
}

void SPEncrypt2_0_DecodeKey(unsigned char* buf, int len, uint32_t key)
{
    if (!buf || len <= 0)
        return;
    InvertBytes(buf, len);
    XorWords(buf, len, key);
}

int SPEncrypt2_0_Encrypt(unsigned char* buf, int len)
{
    SPEncrypt2_0_EncryptKey(buf, len, VEZ_GetScrambleKey());
    return 0;
}

void SPEncrypt2_0_Decode(unsigned char* buf, int len)
{
    SPEncrypt2_0_DecodeKey(buf, len, VEZ_GetScrambleKey());
}

VEZClient::VEZClient(const char* host, unsigned short port)
    : m_pHandle(nullptr), m_bConnected(false), m_pHost(nullptr), m_port(port), m_bResolved(false)
{
    const char* h = host ? host : "";
    size_t n = strlen(h);
    m_pHost = new char[n + 1];
    memcpy(m_pHost, h, n + 1);
    memset(m_serverIp, 0, sizeof(m_serverIp));
}

VEZClient::~VEZClient()
{
    if (m_pHandle) {
        m_pHandle->Release();
        m_pHandle = nullptr;
    }
    delete[] m_pHost;
}

const char* VEZClient::GetServerIp()
{
    if (m_bResolved)
        return m_serverIp;
    if (SWL_inet_aton(m_pHost, static_cast<unsigned long*>(nullptr)) == 0) {
        strncpy(m_serverIp, m_pHost, sizeof(m_serverIp) - 1);
        m_serverIp[sizeof(m_serverIp) - 1] = '\0';
    } else {
        // The reentrant resolver: the ranking worker and the more-apps thread may
        // resolve at the same time.
        hostent entry;
        hostent* result = nullptr;
        char work[2048];
        int herr = 0;
        bool found = gethostbyname_r(m_pHost, &entry, work, sizeof(work), &result, &herr) == 0 &&
                     result && result->h_addrtype == AF_INET && result->h_length == 4 &&
                     result->h_addr_list && result->h_addr_list[0];
        if (found) {
            in_addr a;
            memcpy(&a, result->h_addr_list[0], 4);
            SWL_inet_ntoa_r(a, m_serverIp);
        } else {
            VEZ_GetFallbackServer(m_serverIp, sizeof(m_serverIp));
        }
    }
    m_bResolved = true;
    return m_serverIp;
}

int VEZClient::Connect()
{
    if (m_bConnected)
        return 1;
    if (m_pHandle) {
        m_pHandle->Release();
        m_pHandle = nullptr;
    }
    m_pHandle = SWL_TCP_Connect1(m_port, GetServerIp(), 0, kConnectLimitMs);
    m_bConnected = m_pHandle != nullptr;
    return m_bConnected ? 1 : 0;
}

int VEZClient::SendAllData(const char* data, int len)
{
    unsigned char prefix[4];
    StoreLE32(prefix, static_cast<uint32_t>(len));
    int payloadLimit = len / 5 >= kMinPayloadLimitMs ? len / 5 : kMinPayloadLimitMs;
    if (!m_pHandle || m_pHandle->SendAll(reinterpret_cast<const char*>(prefix), 4, kLengthSendLimitMs) != 4 ||
        m_pHandle->SendAll(data, len, payloadLimit) != len) {
        m_bConnected = false;
        return 0;
    }
    return 1;
}

int VEZClient::RecvAllData(char** reply, int* replyLen)
{
    unsigned char prefix[4];
    if (!m_pHandle || m_pHandle->RecvAll(reinterpret_cast<char*>(prefix), 4, kMinPayloadLimitMs) != 4) {
        m_bConnected = false;
        return 0;
    }
    int32_t n = static_cast<int32_t>(LoadLE32(prefix));
    *replyLen = n;
    // A negative or absurd length is a broken or hostile peer: refuse it before
    // allocating anything.
    if (n < 0 || n > VEZ_MAX_REPLY_LEN) {
        m_bConnected = false;
        return 0;
    }
    char* buf = new char[n > 0 ? n : 1];
    int limit = n / 10 >= kMinPayloadLimitMs ? n / 10 : kMinPayloadLimitMs;
    if (m_pHandle->RecvAll(buf, n, limit) != n) {
        m_bConnected = false;
        delete[] buf;
        return 0;
    }
    *reply = buf;
    return 1;
}

int VEZClient::SendAndRecv(char* request, int requestLen, char** reply, int* replyLen)
{
    if (!request || requestLen < 0 || !reply || !replyLen)
        return 0;
    if (!Connect())
        return 0;
    SPEncrypt2_0_Encrypt(reinterpret_cast<unsigned char*>(request), requestLen);
    if (!SendAllData(request, requestLen))
        return 0;
    if (!RecvAllData(reply, replyLen))
        return 0;
    SPEncrypt2_0_Decode(reinterpret_cast<unsigned char*>(*reply), *replyLen);
    return 1;
}
