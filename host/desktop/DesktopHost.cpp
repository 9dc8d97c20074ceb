// The desktop host's methods: analytics lines, remote parameters, the URL opener, app information,
// toasts and dialogs, and ads as logged no-ops.
#include "DesktopHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "HostOverlay.h"
#include "core/Director.h"
#include "platform/Clock.h"
#include "platform/FileUtils.h"
#include "platform/HostMethods.h"
#include "platform/Log.h"

// Exported by the game library; weak so that the host also links (and the tests run) without it.
extern "C" void Java_com_velmora_game_UserGameHelper_nativeAfterComment(void* env, void* cls)
    __attribute__((weak));
// A weak symbol that nothing defines has a null address, so the offer wall handler tests this name
// before calling it. The return value is logged there as the amount applied.
extern "C" int32_t Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(void* env, void* cls, int32_t delta)
    __attribute__((weak));

namespace zolt {
namespace desktop {

const char* const kActivityClass = "com/velmora/game/GameActivity";
// Used both to register showShareMenu and to look up onShareResult, so the receiver has to be
// registered under exactly this text.
const char* const kShareMenuClass = "com/velmora/common/ShareMenu";

namespace {

const char* const kHelperClass = "com/velmora/common/BaseActivityHelper";
const char* const kUserAppClass = "com/velmora/common/UserApp";
const char* const kAdsClass = "com/velmora/ad/AdsManager";
const char* const kPackage = "com.velmora.zolt";
const char* const kChannel = "desktop";
const char* const kSiteBase = "https://www.velmora.example/";
const int kDemoWallGold = 100;

// Joins with exactly one slash when dir ends in none or one: "data" and "data/" both give
// "data/params.json". An empty dir gives the bare name, which is then relative to the working
// directory.
std::string folderFile(const std::string& dir, const char* name) {
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    return d + name;
}

// A missing argument and one of another kind both come back as "", so callers cannot tell them
// from an empty text.
std::string argText(const std::vector<ze::HostValue>& args, size_t i) {
    if (i >= args.size() || args[i].kind != ze::HostValue::Kind::Text) return "";
    return args[i].s;
}

// Booleans count as 1 or 0; a missing argument or any other kind gives 0.
int argInt(const std::vector<ze::HostValue>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (args[i].kind == ze::HostValue::Kind::Int) return args[i].i;
    if (args[i].kind == ze::HostValue::Kind::Bool) return args[i].b ? 1 : 0;
    return 0;
}

// URL to open for one of the host's own pages: a remote parameter may move it.
std::string pageUrl(const HostConfig& cfg, const char* param, const std::string& fallback) {
    // A parameter set to "" counts as not set here, so the fallback is used. The result is not
    // checked at this point; openUrl does that.
    std::string v;
    if (lookupParam(cfg, param, &v) && !v.empty()) return v;
    return fallback;
}

}  // namespace

// Appends one JSON object as a line to analytics.jsonl. A null label or durationMs leaves its key
// out, while a pointer to an empty string still writes "label":"". With the label "menu" and 250
// ms the line ends in "label":"menu","ms":250}. The folder must already exist, because O_CREAT
// makes only the file. False means that the file could not be opened or the line not fully
// written.
bool writeAnalytics(const std::string& dataDir, const std::string& event, const std::string* label,
                    const long* durationMs) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("time");
    w.Int64(ze::Clock::wallSeconds());
    w.Key("event");
    // The length is passed along, so the text is not cut at an embedded zero byte.
    w.String(event.c_str(), (rapidjson::SizeType)event.size());
    if (label) {
        w.Key("label");
        w.String(label->c_str(), (rapidjson::SizeType)label->size());
    }
    if (durationMs) {
        w.Key("ms");
        w.Int64(*durationMs);
    }
    w.EndObject();
    // The writer escapes control characters inside strings and adds no line breaks of its own, so
    // the newline added here is the only one in the record. That keeps the file at one record per
    // line.
    std::string line = std::string(buf.GetString()) + "\n";

    std::string path = folderFile(dataDir, "analytics.jsonl");
    // O_CLOEXEC keeps this descriptor out of a program that openUrl might start at the same moment
    // from another thread.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        ze::log("host: cannot open analytics.jsonl: %s", std::strerror(errno));
        return false;
    }
    // One write per line with O_APPEND: lines never interleave.
    ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
    // A short write counts as a failure as well as an error return of -1.
    if (n != (ssize_t)line.size()) {
        ze::log("host: cannot write analytics.jsonl");
        return false;
    }
    return true;
}

// Looks in the configuration first and then in params.json, so a configured value hides the one in
// the file. The file is read again on each call that gets that far, so edits to it show up during
// a run. *value is written only when the result is true.
bool lookupParam(const HostConfig& cfg, const std::string& name, std::string* value) {
    auto it = cfg.params.find(name);
    // Being present is enough: a configured empty string is returned as found, and the file is not
    // consulted.
    if (it != cfg.params.end()) {
        *value = it->second;
        return true;
    }
    std::ifstream in(folderFile(cfg.dataDir, "params.json"));
    // Having no params.json is a normal case, so nothing is logged for it.
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // FindMember below may be called only on an object, so a valid document of another type, such
    // as an array, has to be turned away here too.
    if (doc.HasParseError() || !doc.IsObject()) {
        ze::log("host: params.json is not a JSON object; parameters from it are ignored");
        return false;
    }
    auto m = doc.FindMember(name.c_str());
    // A JSON null is treated like a missing key.
    if (m == doc.MemberEnd() || m->value.IsNull()) return false;
    const rapidjson::Value& v = m->value;
    // Scalars are turned into text: true becomes "true", 5 becomes "5". The integer test has to
    // come before the general number test, which would accept integers as well.
    if (v.IsString()) {
        value->assign(v.GetString(), v.GetStringLength());
    } else if (v.IsBool()) {
        *value = v.GetBool() ? "true" : "false";
    } else if (v.IsInt64()) {
        *value = std::to_string(v.GetInt64());
    } else if (v.IsNumber()) {
        // Reached by fractions and by integers too large for int64_t. Writing them back as JSON
        // gives their text, so 1.5 becomes "1.5".
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        v.Accept(w);
        *value = b.GetString();
    } else {
        // Arrays and objects have no text form here and count as not found.
        return false;
    }
    return true;
}

// Returns the id kept in the device_id file, or makes and stores a new one when the file is
// missing or malformed. The id is 16 random bytes written as 32 hex digits. An empty result means
// that no id could be made or stored.
std::string deviceId(const std::string& dataDir) {
    std::string path = folderFile(dataDir, "device_id");
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id)) {
            bool ok = id.size() == 32;
            // The cast matters: isxdigit is undefined for negative values, which a plain char can
            // hold when the file contains bytes above 0x7f.
            for (char c : id) ok = ok && std::isxdigit((unsigned char)c);
            if (ok) return id;
            ze::log("host: device_id is malformed; making a new one");
        }
    }
    unsigned char bytes[16];
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    // Anything less than the full 16 bytes is a failure, so no id is built from partly filled
    // memory.
    bool got = fd >= 0 && ::read(fd, bytes, sizeof bytes) == (ssize_t)sizeof bytes;
    if (fd >= 0) ::close(fd);
    if (!got) {
        ze::log("host: /dev/urandom is not readable; no device id");
        return "";
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High half first, then low half: the byte 0xa7 adds "a7".
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    // The id is handed out only once it is stored. Otherwise the next run would make a different
    // one for the same device.
    if (!ze::FileUtils::writeFileAtomically(path, id + "\n")) {
        ze::log("host: cannot keep the device id in the data folder");
        return "";
    }
    return id;
}

bool isOpenableUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += (char)std::tolower((unsigned char)c);
    size_t schemeLen = 0;
    if (lower.compare(0, 7, "http://") == 0) schemeLen = 7;
    else if (lower.compare(0, 8, "https://") == 0) schemeLen = 8;
    if (schemeLen == 0 || url.size() == schemeLen) return false;
    for (unsigned char c : url) {
        // c is unsigned, so bytes from 0x80 up, as in UTF-8 text, compare above the space and are
        // let through.
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

// Starts the opener in a separate process and returns without waiting for it to finish. True means
// that the URL was accepted and the first fork worked; how the opener itself fared is not
// reported. The URL travels as a single argv entry, so no shell command line is built from it.
bool openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        // The URL is remote data: control bytes are shown escaped so that it stays one log line.
        std::string shown;
        for (unsigned char c : url) {
            if (c < 0x20 || c == 0x7f) {
                // Each escape takes four characters and a terminator: a line feed is shown as
                // \x0a.
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02x", c);
                shown += esc;
            } else {
                shown += (char)c;
            }
        }
        ze::logText("host: refused to open a URL that is not http or https: " + shown);
        return false;
    }
    // The environment variable replaces xdg-open; set but empty, it counts as unset. A name
    // without a slash is searched for in PATH by execvp.
    const char* opener = std::getenv("ZOLT_URL_OPENER");
    std::string program = opener && *opener ? opener : "xdg-open";
    // Everything the children need is prepared before fork: only async-signal-safe calls follow.
    std::vector<char> prog(program.begin(), program.end());
    // The range copied from the string leaves out its terminator, which execvp needs. The vectors
    // also provide the writable char pointers that argv asks for.
    prog.push_back('\0');
    std::vector<char> arg(url.begin(), url.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};

    pid_t child = ::fork();
    if (child < 0) {
        ze::log("host: cannot start the URL opener: %s", std::strerror(errno));
        return false;
    }
    if (child == 0) {
        // A grandchild runs the opener, so that nobody has to wait for it and no zombie is left.
        pid_t grandchild = ::fork();
        // The middle process ends at once, which lets the parent's waitpid return quickly. _exit
        // skips the exit handlers and the flushing of stdio buffers that were copied from the
        // parent.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            // If the host was started with one of descriptors 0 to 2 closed, open may return that
            // number. Closing it then would undo the redirection.
            if (devnull > 2) ::close(devnull);
        }
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    // Collects the middle process so that it does not stay a zombie. A signal can interrupt the
    // wait, in which case it is repeated.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // ze::log takes a printf-style format, and a URL may hold percent signs such as %20, so the
    // text goes through logText.
    ze::logText("host: opening " + url);
    return true;
}

// Registers each handler under its class, name and signature, which must match what the game asks
// for. Changing the caller's config afterwards has no effect on the handlers.
void registerDesktopHost(const HostConfig& config) {
    ze::HostMethods* hm = ze::HostMethods::getInstance();
    // The methods keep their own copy of the configuration for the rest of the run.
    auto cfg = std::make_shared<HostConfig>(config);
    using V = ze::HostValue;
    using Args = std::vector<V>;

    // --- analytics and remote parameters ------------------------------------------------------
    hm->registerMethod(kHelperClass, "onEvent", "(Ljava/lang/String;)V", [cfg](const Args& a) {
        writeAnalytics(cfg->dataDir, argText(a, 0), nullptr, nullptr);
        return V::none();
    });
    // Same name as the method above; only the signature tells the two apart.
    hm->registerMethod(kHelperClass, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V", [cfg](const Args& a) {
        std::string label = argText(a, 1);
        writeAnalytics(cfg->dataDir, argText(a, 0), &label, nullptr);
        return V::none();
    });
    hm->registerMethod(kHelperClass, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V",
                       [cfg](const Args& a) {
                           // The label is passed even when it is empty, so records from this
                           // method carry both "label" and "ms".
                           std::string label = argText(a, 1);
                           long ms = argInt(a, 2);
                           writeAnalytics(cfg->dataDir, argText(a, 0), &label, &ms);
                           return V::none();
                       });
    hm->registerMethod(kHelperClass, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;",
                       [cfg](const Args& a) {
                           std::string value;
                           // Null tells the game that the parameter does not exist, as distinct
                           // from one set to an empty text.
                           if (!lookupParam(*cfg, argText(a, 0), &value)) return V::null();
                           return V::text(value);
                       });
    hm->registerMethod(kHelperClass, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V",
                       [](const Args& a) {
                           // Argument 0 is the Android context of the signature, so the URL is
                           // argument 1.
                           openUrl(argText(a, 1));
                           return V::none();
                       });

    // --- app information ----------------------------------------------------------------------
    hm->registerMethod(kUserAppClass, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;",
                       [](const Args&) { return V::text(kPackage); });
    hm->registerMethod(kUserAppClass, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;",
                       [cfg](const Args&) { return V::text(cfg->version); });
    hm->registerMethod(kUserAppClass, "getAppChannelStatic", "()Ljava/lang/String;",
                       [](const Args&) { return V::text(kChannel); });
    // Shared by the handler's calls, so that the file is read once and later calls return the same
    // id. Empty means no id yet: after a failure the next call tries again.
    auto idCache = std::make_shared<std::string>();
    hm->registerMethod(kUserAppClass, "getDeviceId", "(Z)Ljava/lang/String;", [cfg, idCache](const Args&) {
        if (idCache->empty()) *idCache = deviceId(cfg->dataDir);
        if (idCache->empty()) return V::null();
        return V::text(*idCache);
    });
    hm->registerMethod(kUserAppClass, "getAppVerType", "()Ljava/lang/String;",
                       [cfg](const Args&) { return V::text(cfg->edition); });

    // --- the activity -------------------------------------------------------------------------
    hm->registerMethod(kActivityClass, "initGame", "()V", [](const Args&) {
        ze::log("host: game started");
        return V::none();
    });
    hm->registerMethod(kActivityClass, "showFeedback", "()V", [cfg](const Args&) {
        openUrl(pageUrl(*cfg, "FeedbackUrl", std::string(kSiteBase) + "feedback?app=" + kPackage));
        return V::none();
    });
    hm->registerMethod(kActivityClass, "showCommentForResult", "()V", [cfg](const Args&) {
        std::string url = pageUrl(*cfg, "RateUrl", std::string(kSiteBase) + "apps/" + kPackage + "/rate");
        // A refused URL or a failed fork ends here, so the game hears of a visit only when the
        // opener was launched.
        if (!openUrl(url)) return V::none();
        // The phone host reports the visit when the player comes back from the store page.
        ze::Director::getInstance()->runOnEngineThread([]() {
            // The weak symbol is null when the game library is not linked in, and calling it then
            // would crash.
            if (Java_com_velmora_game_UserGameHelper_nativeAfterComment) {
                Java_com_velmora_game_UserGameHelper_nativeAfterComment(nullptr, nullptr);
            } else {
                ze::log("host: the game library has no nativeAfterComment");
            }
        });
        return V::none();
    });
    hm->registerMethod(kActivityClass, "showHintStatic", "(Ljava/lang/String;)V", [](const Args& a) {
        showToast(argText(a, 0));
        return V::none();
    });
    hm->registerMethod(kActivityClass, "showExitGameStatic", "()V", [](const Args&) {
        showExitDialog();
        return V::none();
    });

    // --- ads: none on desktop -----------------------------------------------------------------
    hm->registerMethod(kAdsClass, "showBannerStatic", "(I)V", [](const Args& a) {
        ze::log("host: no banner on desktop (position %d)", argInt(a, 0));
        return V::none();
    });
    hm->registerMethod(kAdsClass, "hideBannerStatic", "()V", [](const Args&) {
        ze::log("host: no banner on desktop to hide");
        return V::none();
    });
    hm->registerMethod(kAdsClass, "showInterstitialStatic", "()V", [](const Args&) {
        ze::log("host: no interstitial on desktop");
        return V::none();
    });
    // The same flag decides the answer here and the behaviour of showAdsWallStatic, so the two
    // agree.
    hm->registerMethod(kAdsClass, "isSupportAdsWallStatic", "()Z",
                       [cfg](const Args&) { return V::boolean(cfg->demoOfferWall); });
    hm->registerMethod(kAdsClass, "showAdsWallStatic", "()V", [cfg](const Args&) {
        if (!cfg->demoOfferWall) {
            ze::log("host: no offer wall on desktop");
            return V::none();
        }
        // The demo wall "completes an offer" at once, through the same native call a real wall uses.
        ze::Director::getInstance()->runOnEngineThread([]() {
            // Tested inside the task, right before the call, because the symbol is null without
            // the game library.
            if (!Java_com_velmora_game_UserGameHelper_nativeChangeUserGold) {
                ze::log("host: the game library has no nativeChangeUserGold");
                return;
            }
            // There is no Java environment or class to hand over on desktop, so both are null.
            int applied = Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(nullptr, nullptr, kDemoWallGold);
            ze::log("host: demo offer wall granted %d gold (applied %d)", kDemoWallGold, applied);
        });
        return V::none();
    });
    hm->registerMethod(kAdsClass, "openPubLogoUrl", "()V", [cfg](const Args&) {
        openUrl(pageUrl(*cfg, "PubLogoUrl", kSiteBase));
        return V::none();
    });

    // --- the share menu of our own share layer ------------------------------------------------
    // Returns 1 when the dialog is shown; the player's choice (1 copied, 0 cancelled) goes to the
    // game's "onShareResult" "(I)V" of the same class, on the engine thread.
    hm->registerMethod(kShareMenuClass, "showShareMenu", "(Ljava/lang/String;Ljava/lang/String;)I",
                       [](const Args& a) {
                           bool shown = showShareDialog(argText(a, 0), argText(a, 1), [](int result) {
                               const ze::HostMethod* cb =
                                   ze::HostMethods::getInstance()->find(kShareMenuClass, "onShareResult", "(I)V");
                               // The receiver is looked up when the choice arrives, not when the
                               // dialog opens, so it may be registered in between. With none
                               // registered the result is logged and dropped.
                               if (!cb) {
                                   ze::log("host: share result %d has no receiver", result);
                                   return;
                               }
                               ze::HostMethod receiver = *cb;  // it may unregister itself
                               receiver({V::integer(result)});
                           });
                           return V::integer(shown ? 1 : 0);
                       });
}

}  // namespace desktop
}  // namespace zolt
