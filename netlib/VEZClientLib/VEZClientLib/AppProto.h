// Recommended-apps messages (app list, open flag) and their wire codec, shared by the
// game's more-apps wall and the recommendation service of zolt-server.
#ifndef APP_PROTO_H
#define APP_PROTO_H

#include <stdint.h>

#include <vector>

// Message types; a reply carries its request's type plus 0x1000.
const uint16_t AP_TYPE_APPLIST_REQUEST = 2;
const uint16_t AP_TYPE_APPLIST_REPLY = 4098;
const uint16_t AP_TYPE_OPENFLAG_REQUEST = 3;
const uint16_t AP_TYPE_OPENFLAG_REPLY = 4099;
// Type of the server's refusal: prefix, this type, then one code byte (AP_CODE_*). It is
// neither 4098 nor 4099, so a client that checks the reply type reads it as a failure.
const uint16_t AP_TYPE_CODE_REPLY = 4096;

const unsigned short AP_DEFAULT_PORT = 6505;

const int AP_PREFIX_LEN = 4;
const int AP_APPLIST_REQUEST_LEN = 136;
const int AP_OPENFLAG_REQUEST_LEN = 72;
const int AP_OPENFLAG_REPLY_LEN = 5;
const int AP_CODE_REPLY_LEN = 5;
const int AP_LIST_REPLY_HEAD_LEN = 8;  // prefix + entry count
const int AP_NAME_FIELD_LEN = 64;      // package and channel fields: at most 63 bytes of text

// Field sizes of one entry (the wall's app_info record has the same sizes); a decoded
// text is cut to its field size minus one.
const int AP_APPNAME_LEN = 256;
const int AP_APPSIZE_LEN = 32;
const int AP_APPDESCRIBE_LEN = 256;
const int AP_PICURL_LEN = 256;
const int AP_APPURL_LEN = 256;

// Bounds that both sides enforce: a list reply with more entries, or a list that would
// not fit in this many bytes, is refused (the transport refuses replies above 1 MiB).
const int AP_MAX_APPS = 256;
const int AP_MAX_LIST_REPLY_LEN = 1 << 20;

// Refusal codes of AP_TYPE_CODE_REPLY.
enum eAppCode : int {
    AP_CODE_UNSUPPORTED = 1,  // message type not served on this port
    AP_CODE_BAD_REQUEST = 2,  // wrong length, bad prefix, a text without NUL or not valid
};

struct SAppEntry {
    char AppName[AP_APPNAME_LEN];
    char AppSize[AP_APPSIZE_LEN];
    char AppDescribe[AP_APPDESCRIBE_LEN];
    char PicUrl[AP_PICURL_LEN];
    char AppUrl[AP_APPURL_LEN];
};

struct SAppListRequest {
    char package[AP_NAME_FIELD_LEN];
    char channel[AP_NAME_FIELD_LEN];
};

struct SOpenFlagRequest {
    char package[AP_NAME_FIELD_LEN];
    float version;
};

// The message type of a buffer: -1 when it is shorter than the prefix or its first two
// bytes are not 0 and 1.
int AP_MessageType(const unsigned char* buf, int len);

// Requests. Encode fills out (resized to exactly the request length) and returns its
// length, or -1 (out left empty) when a name is null or longer than 63 bytes.
int AP_EncodeAppListRequest(const char* package, const char* channel, std::vector<unsigned char>& out);
int AP_EncodeOpenFlagRequest(const char* package, float version, std::vector<unsigned char>& out);
// Decode takes one whole request message; false on a wrong length, prefix or type, a name
// field without NUL, a name that is not printable ASCII, or an empty package name (the
// channel may be empty). out is only written on success.
bool AP_DecodeAppListRequest(const unsigned char* buf, int len, SAppListRequest& out);
bool AP_DecodeOpenFlagRequest(const unsigned char* buf, int len, SOpenFlagRequest& out);

// Replies. The list encoder writes each text up to its NUL (a field without NUL is cut
// to its size minus one); it returns the length, or -1 (out empty) when there are more
// than AP_MAX_APPS entries.
int AP_EncodeAppListReply(const std::vector<SAppEntry>& apps, std::vector<unsigned char>& out);
int AP_EncodeOpenFlagReply(bool open, std::vector<unsigned char>& out);
int AP_EncodeCodeReply(int code, std::vector<unsigned char>& out);

// Decode of a whole reply message; never reads past buf + len. Returns 0 and appends the
// entries, or -1 and appends nothing: wrong prefix or type, a count that is negative,
// above AP_MAX_APPS or larger than the data, a text without its NUL, or bytes left over
// after the last entry.
int AP_DecodeAppListReply(const unsigned char* buf, int len, std::vector<SAppEntry>& out);
// Returns 1 (open) or 0 (closed) from byte 4, or -1 on a wrong prefix, type or length
// (at least 5 bytes; extra bytes are ignored).
int AP_DecodeOpenFlagReply(const unsigned char* buf, int len);
// The code of a refusal, or -1 when the buffer is not one.
int AP_DecodeCodeReply(const unsigned char* buf, int len);

#endif
