// Recommended-apps messages: every field is written and read byte by byte, little-endian,
// and every read is checked against the end of its buffer first.
#include "AppProto.h"

#include <string.h>

namespace {

// Encodes and decodes the app list and open flag messages for both ends of the exchange. An
// encoder sizes its output vector, writes the four-byte prefix through PutPrefix, then fills fixed
// offsets or appends texts. A decoder checks the length and has AP_MessageType check the prefix
// before it touches a field. The request and list decoders fill a local object first, so the
// caller's changes only when the whole message has passed. There is no shared state, and the
// number helpers check no bounds, so length checks must come before them.
void PutU16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

uint16_t GetU16(const unsigned char* p)
{
    // The bytes are promoted to int before the shift, so nothing is lost: bytes 0x02 0x10 give
    // 0x1002, which is 4098.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    p[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetU32(const unsigned char* p)
{
    // Each byte is widened to uint32_t first, because a top byte of 0x80 or more shifted by 24
    // would not fit in a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Writes the four bytes that AP_MessageType reads back; type 4098 comes out as 00 01 02 10.
void PutPrefix(unsigned char* p, uint16_t type)
{
    p[0] = 0;
    p[1] = 1;
    PutU16(p + 2, type);
}

// A name for a 64-byte field: present and at most 63 bytes.
bool NameFits(const char* name)
{
    // strnlen stops at 64, so a result of 64 means that no room is left for the NUL. Null is
    // refused before the call, and an empty name passes.
    return name && strnlen(name, AP_NAME_FIELD_LEN) < static_cast<size_t>(AP_NAME_FIELD_LEN);
}

// A name field as the server accepts it: NUL inside the field, printable ASCII before it.
bool ReadName(const unsigned char* field, char* out, bool mayBeEmpty)
{
    const void* nul = memchr(field, 0, AP_NAME_FIELD_LEN);
    if (!nul)
        return false;
    size_t n = static_cast<size_t>(static_cast<const unsigned char*>(nul) - field);
    if (n == 0 && !mayBeEmpty)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (field[i] < 0x20 || field[i] > 0x7E)
            return false;
    // n is at most 63 here, so clearing the rest leaves at least one NUL and no unset bytes in
    // out.
    memcpy(out, field, n);
    memset(out + n, 0, AP_NAME_FIELD_LEN - n);
    return true;
}

void AppendText(std::vector<unsigned char>& out, const char* field, int size)
{
    // The cap covers a field that has no NUL: a 256-byte field then gives 255 bytes of text plus
    // the NUL added below.
    size_t n = strnlen(field, static_cast<size_t>(size - 1));
    out.insert(out.end(), field, field + n);
    out.push_back(0);
}

// Reads one NUL-terminated text at *p (never past end) into a fixed field, cut to its
// size minus one; advances *p past the NUL.
bool TakeText(const unsigned char** p, const unsigned char* end, char* field, int size)
{
    const unsigned char* at = *p;
    // With at equal to end the search length is 0, so a missing text is refused just like one
    // without its NUL.
    const void* nul = memchr(at, 0, static_cast<size_t>(end - at));
    if (!nul)
        return false;
    size_t n = static_cast<size_t>(static_cast<const unsigned char*>(nul) - at);
    // Only the stored copy is cut. A 40-byte text for a 32-byte field keeps 31 bytes, yet *p moves
    // on by 41, so the next text still starts at the right place.
    size_t keep = n < static_cast<size_t>(size - 1) ? n : static_cast<size_t>(size - 1);
    memcpy(field, at, keep);
    memset(field + keep, 0, static_cast<size_t>(size) - keep);
    *p = static_cast<const unsigned char*>(nul) + 1;
    return true;
}

}  // namespace

int AP_MessageType(const unsigned char* buf, int len)
{
    // The order matters: the null and length tests must pass before the first two bytes are read.
    if (!buf || len < AP_PREFIX_LEN || buf[0] != 0 || buf[1] != 1)
        return -1;
    return GetU16(buf + 2);
}

int AP_EncodeAppListRequest(const char* package, const char* channel, std::vector<unsigned char>& out)
{
    out.clear();
    if (!NameFits(package) || !NameFits(channel))
        return -1;
    // The zero fill gives both names their NUL and padding, so the copies below need not write
    // one.
    out.assign(AP_APPLIST_REQUEST_LEN, 0);
    PutPrefix(out.data(), AP_TYPE_APPLIST_REQUEST);
    memcpy(out.data() + 4, package, strlen(package));
    memcpy(out.data() + 68, channel, strlen(channel));
    // bytes 132..135 stay zero
    return AP_APPLIST_REQUEST_LEN;
}

int AP_EncodeOpenFlagRequest(const char* package, float version, std::vector<unsigned char>& out)
{
    out.clear();
    if (!NameFits(package))
        return -1;
    out.assign(AP_OPENFLAG_REQUEST_LEN, 0);
    PutPrefix(out.data(), AP_TYPE_OPENFLAG_REQUEST);
    memcpy(out.data() + 4, package, strlen(package));
    uint32_t bits;
    // The float travels as its bit pattern, and PutU32 fixes the byte order: 1.0f is 0x3F800000
    // and is sent as 00 00 80 3F.
    memcpy(&bits, &version, sizeof(bits));
    PutU32(out.data() + 68, bits);
    return AP_OPENFLAG_REQUEST_LEN;
}

bool AP_DecodeAppListRequest(const unsigned char* buf, int len, SAppListRequest& out)
{
    // The exact length (prefix 4, two names of 64, then 4 more bytes) is what allows the fixed
    // offsets below to be read without further checks.
    if (len != AP_APPLIST_REQUEST_LEN || AP_MessageType(buf, len) != AP_TYPE_APPLIST_REQUEST)
        return false;
    SAppListRequest r;
    if (!ReadName(buf + 4, r.package, false) || !ReadName(buf + 68, r.channel, true))
        return false;
    out = r;
    return true;
}

bool AP_DecodeOpenFlagRequest(const unsigned char* buf, int len, SOpenFlagRequest& out)
{
    if (len != AP_OPENFLAG_REQUEST_LEN || AP_MessageType(buf, len) != AP_TYPE_OPENFLAG_REQUEST)
        return false;
    SOpenFlagRequest r;
    if (!ReadName(buf + 4, r.package, false))
        return false;
    uint32_t bits = GetU32(buf + 68);
    memcpy(&r.version, &bits, sizeof(bits));
    out = r;
    return true;
}

int AP_EncodeAppListReply(const std::vector<SAppEntry>& apps, std::vector<unsigned char>& out)
{
    out.clear();
    if (apps.size() > static_cast<size_t>(AP_MAX_APPS))
        return -1;
    // Only the head is sized here; the texts vary in length, so AppendText grows the vector behind
    // it.
    out.resize(AP_LIST_REPLY_HEAD_LEN);
    PutPrefix(out.data(), AP_TYPE_APPLIST_REPLY);
    PutU32(out.data() + 4, static_cast<uint32_t>(apps.size()));
    for (const SAppEntry& e : apps) {
        AppendText(out, e.AppName, AP_APPNAME_LEN);
        AppendText(out, e.AppSize, AP_APPSIZE_LEN);
        AppendText(out, e.AppDescribe, AP_APPDESCRIBE_LEN);
        AppendText(out, e.PicUrl, AP_PICURL_LEN);
        AppendText(out, e.AppUrl, AP_APPURL_LEN);
    }
    return static_cast<int>(out.size());
}

int AP_EncodeOpenFlagReply(bool open, std::vector<unsigned char>& out)
{
    out.assign(AP_OPENFLAG_REPLY_LEN, 0);
    PutPrefix(out.data(), AP_TYPE_OPENFLAG_REPLY);
    out[4] = open ? 1 : 0;
    return AP_OPENFLAG_REPLY_LEN;
}

int AP_EncodeCodeReply(int code, std::vector<unsigned char>& out)
{
    out.assign(AP_CODE_REPLY_LEN, 0);
    PutPrefix(out.data(), AP_TYPE_CODE_REPLY);
    // Just the low byte of the code is sent, and AP_DecodeCodeReply reads it back as 0 to 255.
    out[4] = static_cast<unsigned char>(code);
    return AP_CODE_REPLY_LEN;
}

int AP_DecodeAppListReply(const unsigned char* buf, int len, std::vector<SAppEntry>& out)
{
    if (len < AP_LIST_REPLY_HEAD_LEN || len > AP_MAX_LIST_REPLY_LEN ||
        AP_MessageType(buf, len) != AP_TYPE_APPLIST_REPLY)
        return -1;
    // Read as signed, so a count of 0x80000000 or more turns negative and is refused below. The
    // data also limits it: a 18-byte reply has 10 bytes after the head, so it can hold at most two
    // entries.
    int32_t count = static_cast<int32_t>(GetU32(buf + 4));
    // Each entry takes at least its five NULs: a count the data cannot hold is refused
    // before anything is allocated.
    if (count < 0 || count > AP_MAX_APPS || count > (len - AP_LIST_REPLY_HEAD_LEN) / 5)
        return -1;
    // Entries are collected apart from out, because a bad text in a later entry must not leave the
    // earlier ones behind.
    std::vector<SAppEntry> got(static_cast<size_t>(count));
    const unsigned char* p = buf + AP_LIST_REPLY_HEAD_LEN;
    const unsigned char* end = buf + len;
    for (SAppEntry& e : got) {
        if (!TakeText(&p, end, e.AppName, AP_APPNAME_LEN) || !TakeText(&p, end, e.AppSize, AP_APPSIZE_LEN) ||
            !TakeText(&p, end, e.AppDescribe, AP_APPDESCRIBE_LEN) || !TakeText(&p, end, e.PicUrl, AP_PICURL_LEN) ||
            !TakeText(&p, end, e.AppUrl, AP_APPURL_LEN))
            return -1;
    }
    if (p != end)
        return -1;
    // Appends, so entries already in out stay; a caller that wants a fresh list has to clear it
    // first.
    out.insert(out.end(), got.begin(), got.end());
    return 0;
}

int AP_DecodeOpenFlagReply(const unsigned char* buf, int len)
{
    if (len < AP_OPENFLAG_REPLY_LEN || AP_MessageType(buf, len) != AP_TYPE_OPENFLAG_REPLY)
        return -1;
    return buf[4] != 0 ? 1 : 0;
}

int AP_DecodeCodeReply(const unsigned char* buf, int len)
{
    if (len < AP_CODE_REPLY_LEN || AP_MessageType(buf, len) != AP_TYPE_CODE_REPLY)
        return -1;
    // The byte is unsigned, so a real code can never be mistaken for the -1 of a failed decode.
    return buf[4];
}
