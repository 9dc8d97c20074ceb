// Transport client: one length-prefixed, scrambled request/reply exchange over TCP,
// the transport scrambler, and the process-wide transport settings.
#ifndef VEZ_CLIENT_H
#define VEZ_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#include "SWL_TCP_Handle.h"

// Built-in scrambler key (the 4 key bytes in the order they cover each word of a message,
// i.e. the little-endian bytes of the 32-bit key 0x5A17C3E9). Settings key "NetScrambleKey".
#define VEZ_DEFAULT_SCRAMBLE_KEY_HEX "e9c3175a"
// Built-in address used when the server's host name cannot be resolved.
// Settings key "NetFallbackServer".
#define VEZ_DEFAULT_FALLBACK_SERVER "127.0.0.1"

// A reply longer than this is refused before anything is allocated for it.
const int VEZ_MAX_REPLY_LEN = 1 << 20;

// Sets the scrambler key from its 4 bytes. Returns 0, or -1 (key unchanged) when len != 4.
int VEZ_SetScrambleKey(const unsigned char* key, size_t len);
// Sets the key from 8 hex digits (the 4 bytes in order). Returns 0 or -1 (unchanged).
int VEZ_SetScrambleKeyHex(const char* hex);
// Parses 8 hex digits into the 32-bit key value; returns 0 or -1.
int VEZ_ParseScrambleKeyHex(const char* hex, uint32_t* key);
// The key as the little-endian 32-bit word that is combined with each message word.
uint32_t VEZ_GetScrambleKey();
// Sets the fallback server; it must be a dotted quad. Returns 0 or -1 (unchanged).
int VEZ_SetFallbackServer(const char* addr);
// Copies the fallback server text (at least 16 bytes of room).
void VEZ_GetFallbackServer(char* out, size_t size);

int SPEncrypt2_0_Encrypt(unsigned char* buf, int len);
void SPEncrypt2_0_Decode(unsigned char* buf, int len);
// The same two operations with an explicit key (the server keeps its own key).
void SPEncrypt2_0_EncryptKey(unsigned char* buf, int len, uint32_t key);
void SPEncrypt2_0_DecodeKey(unsigned char* buf, int len, uint32_t key);

class VEZClient {
public:
    VEZClient(const char* host, unsigned short port);
    ~VEZClient();

    // 1 when a whole reply arrived (*reply is new[]-allocated and the caller's), else 0.
    int SendAndRecv(char* request, int requestLen, char** reply, int* replyLen);
    int Connect();
    const char* GetServerIp();
    int SendAllData(const char* data, int len);
    int RecvAllData(char** reply, int* replyLen);

private:
    VEZClient(const VEZClient&) = delete;
    VEZClient& operator=(const VEZClient&) = delete;

    CSWL_TCP_Handle* m_pHandle;
    bool m_bConnected;
    char* m_pHost;
    unsigned short m_port;
    bool m_bResolved;
    char m_serverIp[20];
};

#endif
