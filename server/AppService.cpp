// The recommendation service: apps file parsing and the answers to the app-list and
// open-flag requests.
#include "AppService.h"

#include <string.h>

#include <rapidjson/document.h>

#include "JsonText.h"

namespace {

// 16 MiB, or 16777216 bytes, the size limit handed to JT_ReadFile for an apps file.
const long kMaxFileLen = 16L << 20;

// A JSON string member into a fixed field: no NUL inside, at most size-1 bytes.
bool TakeField(const rapidjson::Value& v, const char* what, char* field, int size, std::string* error)
{
    if (!v.IsString()) {
        *error = std::string(what) + " is not a string";
        return false;
    }
    size_t n = v.GetStringLength();
    // A length equal to size is refused as well, since one byte must stay for the terminator: a
    // 16-byte field takes at most 15. An inner NUL would make the field read as a shorter string.
    if (n >= static_cast<size_t>(size) || memchr(v.GetString(), 0, n)) {
        *error = std::string(what) + " is longer than " + std::to_string(size - 1) + " bytes or holds a NUL";
        return false;
    }
    memcpy(field, v.GetString(), n);
    // Zeroing the rest terminates the string and also wipes the tail of a longer value when the
    // same member appears twice.
    memset(field + n, 0, static_cast<size_t>(size) - n);
    return true;
}

// Entries gather in a local list that is moved to out only when all of them pass, so a failure
// leaves out as it was. The where text grows into a path such as apps.NAME[2].PicUrl, which tells
// the user the exact place of the error.
bool TakeList(const rapidjson::Value& v, const std::string& where, std::vector<SAppEntry>* out, std::string* error)
{
    if (!v.IsArray()) {
        *error = where + ": not an array";
        return false;
    }
    if (v.Size() > static_cast<rapidjson::SizeType>(AP_MAX_APPS)) {
        *error = where + ": more than " + std::to_string(AP_MAX_APPS) + " apps";
        return false;
    }
    std::vector<SAppEntry> list;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        const rapidjson::Value& e = v[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!e.IsObject()) {
            *error = at + ": not an object";
            return false;
        }
        SAppEntry a;
        // Members the file leaves out stay empty strings; only AppName is required.
        memset(&a, 0, sizeof(a));
        bool named = false;
        for (auto m = e.MemberBegin(); m != e.MemberEnd(); ++m) {
            std::string key(m->name.GetString(), m->name.GetStringLength());
            std::string what = at + "." + key;
            bool ok;
            // A new field needs its own branch here, as a member that matches none of them fails
            // the whole file.
            if (key == "AppName") {
                ok = TakeField(m->value, what.c_str(), a.AppName, AP_APPNAME_LEN, error);
                // Stays false for an empty name, so "AppName": "" is refused below just like a
                // missing one.
                named = ok && a.AppName[0];
            } else if (key == "AppSize") {
                ok = TakeField(m->value, what.c_str(), a.AppSize, AP_APPSIZE_LEN, error);
            } else if (key == "AppDescribe") {
                ok = TakeField(m->value, what.c_str(), a.AppDescribe, AP_APPDESCRIBE_LEN, error);
            } else if (key == "PicUrl") {
                ok = TakeField(m->value, what.c_str(), a.PicUrl, AP_PICURL_LEN, error);
            } else if (key == "AppUrl") {
                ok = TakeField(m->value, what.c_str(), a.AppUrl, AP_APPURL_LEN, error);
            } else {
                *error = what + ": unknown member";
                ok = false;
            }
            if (!ok)
                return false;
        }
        if (!named) {
            *error = at + ": AppName missing or empty";
            return false;
        }
        list.push_back(a);
    }
    *out = std::move(list);
    return true;
}

// Package and channel names as the requests can carry them.
bool NameKey(const rapidjson::Value& name, const std::string& where, std::string* out, std::string* error)
{
    // Built with the explicit length, so a NUL inside the name stays in the string and fails the
    // character test below instead of cutting the name short.
    std::string s(name.GetString(), name.GetStringLength());
    // Strictly less, to leave room for the terminator in the request field.
    bool ok = !s.empty() && s.size() < static_cast<size_t>(AP_NAME_FIELD_LEN);
    // Bytes from 0x80 up fail whether char is signed or not: as negative numbers they miss the
    // lower bound, as positive ones the upper.
    for (char ch : s)
        ok = ok && ch >= 0x20 && ch <= 0x7E;
    if (!ok) {
        *error = where + " \"" + s + "\": a name must be 1 to 63 printable ASCII characters";
        return false;
    }
    *out = s;
    return true;
}

}  // namespace

// Accepts the top-level members open, apps and channels, each optional, so an empty object gives
// an empty catalog. Everything is collected in a local catalog and moved to out at the very end,
// so an error halfway never exposes half a file.
bool AP_ParseCatalog(const char* text, size_t len, SAppCatalog* out, std::string* error)
{
    rapidjson::Document doc;
    if (!JT_ParseObject(text, len, &doc, error))
        return false;
    SAppCatalog cat;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string key(m->name.GetString(), m->name.GetStringLength());
        const rapidjson::Value& v = m->value;
        if (key != "open" && key != "apps" && key != "channels") {
            *error = "unknown member \"" + key + "\"";
            return false;
        }
        if (!v.IsObject()) {
            *error = key + ": not an object";
            return false;
        }
        for (auto p = v.MemberBegin(); p != v.MemberEnd(); ++p) {
            std::string pkg;
            if (!NameKey(p->name, key, &pkg, error))
                return false;
            std::string where = key + "." + pkg;
            if (key == "open") {
                if (!p->value.IsBool()) {
                    *error = where + ": not true or false";
                    return false;
                }
                // A package named twice keeps the later flag.
                cat.open[pkg] = p->value.GetBool();
            } else if (key == "apps") {
                // The index creates the package's entry even when its list is empty.
                if (!TakeList(p->value, where, &cat.apps[pkg], error))
                    return false;
            } else {
                if (!p->value.IsObject()) {
                    *error = where + ": not an object of channel lists";
                    return false;
                }
                for (auto c = p->value.MemberBegin(); c != p->value.MemberEnd(); ++c) {
                    std::string chan;
                    // The pair of names is the key that Handle looks up. An empty array still
                    // makes an entry, so a channel can be given no apps although its package has
                    // some.
                    if (!NameKey(c->name, where, &chan, error) ||
                        !TakeList(c->value, where + "." + chan, &cat.channels[std::make_pair(pkg, chan)], error))
                        return false;
                }
            }
        }
    }
    *out = std::move(cat);
    return true;
}

bool AP_LoadCatalogFile(const std::string& path, SAppCatalog* out, std::string* error)
{
    std::string text;
    bool missing = false;
    // The missing flag separates an absent file, which is a valid setup, from one that exists but
    // fails to read, which is an error.
    if (!JT_ReadFile(path, kMaxFileLen, &text, error, &missing)) {
        // No apps file is an empty catalog: nothing is recommended, every open flag is off.
        if (missing) {
            *out = SAppCatalog();
            return true;
        }
        return false;
    }
    // Kept apart from error so that the path can be put in front of the parser's reason.
    std::string why;
    if (!AP_ParseCatalog(text.data(), text.size(), out, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

// Hands the reloadable file its loader, a summary function and an empty catalog to begin with, so
// there is something to answer from before Load is called.
CAppService::CAppService()
    : m_file("apps file", AP_LoadCatalogFile,
             [](const SAppCatalog& c) {
                 return std::to_string(c.apps.size()) + " packages with lists, " + std::to_string(c.open.size()) +
                        " open flags";
             },
             std::make_shared<SAppCatalog>())
{
}

bool CAppService::Load(const std::string& path, std::string* error)
{
    return m_file.Load(path, error);
}

// A request that decodes returns from inside its branch. A known type that does not decode falls
// through to the bad-request reply at the end, as does type -1; any other type gets the
// unsupported code. So each path sets both cmd and code and encodes a reply.
std::vector<unsigned char> CAppService::Handle(const unsigned char* msg, int len, int* cmd, int* code)
{
    std::vector<unsigned char> out;
    int type = AP_MessageType(msg, len);
    *cmd = type;
    if (type == AP_TYPE_APPLIST_REQUEST) {
        SAppListRequest r;
        if (AP_DecodeAppListRequest(msg, len, r)) {
            // Holding the shared pointer keeps this catalog alive while list points into it, even
            // if a reload swaps in another.
            std::shared_ptr<const SAppCatalog> cat = Current();
            // Lets list always point at something: an unknown package is answered with an empty
            // list, not an error.
            static const std::vector<SAppEntry> kNone;
            const std::vector<SAppEntry>* list = &kNone;
            // A channel list replaces the package's list and is not merged with it. With 5 apps
            // for the package and 2 for the channel, that channel is sent 2.
            auto ch = cat->channels.find(std::make_pair(std::string(r.package), std::string(r.channel)));
            if (ch != cat->channels.end()) {
                list = &ch->second;
            } else {
                auto a = cat->apps.find(r.package);
                if (a != cat->apps.end())
                    list = &a->second;
            }
            // The loader keeps every list within AP_MAX_APPS, so this cannot be refused.
            if (AP_EncodeAppListReply(*list, out) > 0) {
                *code = 0;
                return out;
            }
        }
    } else if (type == AP_TYPE_OPENFLAG_REQUEST) {
        SOpenFlagRequest r;
        if (AP_DecodeOpenFlagRequest(msg, len, r)) {
            std::shared_ptr<const SAppCatalog> cat = Current();
            auto o = cat->open.find(r.package);
            // A package without an entry counts as closed.
            AP_EncodeOpenFlagReply(o != cat->open.end() && o->second, out);
            *code = 0;
            return out;
        }
    } else if (type >= 0) {
        *code = AP_CODE_UNSUPPORTED;
        AP_EncodeCodeReply(AP_CODE_UNSUPPORTED, out);
        return out;
    }
    *code = AP_CODE_BAD_REQUEST;
    AP_EncodeCodeReply(AP_CODE_BAD_REQUEST, out);
    return out;
}
