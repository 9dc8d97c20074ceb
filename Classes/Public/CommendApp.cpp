// The recommendation server's two exchanges (app list, open flag), the server address taken from
// the settings, and the open flag's day-long memory and cache file with its background query. The
// list's worker thread is AppListQuery's; the screen and its picture cache are MoreExcitingScene's.
#include "Public/CommendApp.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "AppProto.h"
#include "BaseHelper/BaseHelper.h"
#include "PubFunc/PUB_Function.h"
#include "SWL_Public.h"
#include "VEZClient.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

// The server address is read from the settings on the engine thread and handed to the
// background query through here, since the settings store belongs to the engine thread.
// Never destroyed: a query still running when the program exits may read it.
std::mutex s_serverLock;
std::string& s_serverHost = *new std::string("127.0.0.1");
unsigned short s_serverPort = COMMEND_SERVER_PORT;

// State of the open query: the time of the last successful answer (0 before it), its flag, and
// the last background thread.
std::mutex s_openLock;
long s_openTime = 0;
int s_openFlag = 0;
pthread_t s_openThread;
bool s_openThreadStarted = false;

struct OpenQueryParam {
    char* pkgName;
    float version;
    char* path;
};

void serverAddress(std::string* host, unsigned short* port) {
    std::lock_guard<std::mutex> lock(s_serverLock);
    *host = s_serverHost;
    *port = s_serverPort;
}

// One exchange on a new client; the reply (new[]) is the caller's. False on transport failure.
bool exchange(std::vector<unsigned char>& request, char** reply, int* replyLen) {
    std::string host;
    unsigned short port;
    serverAddress(&host, &port);
    VEZClient* client = new VEZClient(host.c_str(), port);
    int ok = client->SendAndRecv(reinterpret_cast<char*>(request.data()), int(request.size()), reply, replyLen);
    delete client;
    return ok == 1;
}

void copyText(char* dst, size_t size, const char* src) {
    snprintf(dst, size, "%s", src ? src : "");
}

// Package and channel names travel in 64-byte fields: longer names are cut to 63 bytes.
std::string fieldText(const char* s) {
    std::string t = s ? s : "";
    if (t.size() > 63) t.resize(63);
    return t;
}

}  // namespace

void CommendApp_LoadServer() {
    ze::Settings* st = ze::Settings::getInstance();
    std::string host = st->getStringForKey("RecommendServerHost", "");
    int port = st->getIntegerForKey("RecommendServerPort", COMMEND_SERVER_PORT);
    std::lock_guard<std::mutex> lock(s_serverLock);
    s_serverHost = host.empty() ? "127.0.0.1" : host;
    s_serverPort = port > 0 && port <= 65535 ? (unsigned short)port : COMMEND_SERVER_PORT;
}

int GetAppInfo(AppInfoList& list, const char* pkgName, const char* channel) {
    CommendApp_LoadServer();  // engine thread: the settings may be read here
    return GetAppInfo_Pri(list, pkgName, channel);
}

int GetAppInfo_Pri(AppInfoList& list, const char* pkgName, const char* channel) {
    std::vector<unsigned char> request;
    if (AP_EncodeAppListRequest(fieldText(pkgName).c_str(), fieldText(channel).c_str(), request) < 0) return -1;
    char* reply = nullptr;
    int replyLen = 0;
    if (!exchange(request, &reply, &replyLen)) return -1;
    const unsigned char* buf = reinterpret_cast<const unsigned char*>(reply);
    std::vector<SAppEntry> entries;
    // A reply of another type (the server's refusal included) or a malformed list counts as a failure.
    int rc = AP_MessageType(buf, replyLen) == AP_TYPE_APPLIST_REPLY ? AP_DecodeAppListReply(buf, replyLen, entries) : -1;
    delete[] reply;
    if (rc != 0) return -1;
    for (const SAppEntry& e : entries) {
        app_info* info = static_cast<app_info*>(calloc(1, sizeof(app_info)));
        if (!info) break;
        copyText(info->AppName, sizeof info->AppName, e.AppName);
        copyText(info->AppSize, sizeof info->AppSize, e.AppSize);
        copyText(info->AppDescribe, sizeof info->AppDescribe, e.AppDescribe);
        copyText(info->PicUrl, sizeof info->PicUrl, e.PicUrl);
        copyText(info->AppUrl, sizeof info->AppUrl, e.AppUrl);
        list.push_back(info);
    }
    return 0;
}

void ReleaseAppList(AppInfoList& list) {
    for (app_info* p : list) free(p);
    list.clear();
}

void ReleaseCommendList(CommendAppList& list) {
    for (CCommendApp* p : list) free(p);
    list.clear();
}

int GetOpenAppInfo_Pri(const char* pkgName, float version, const char* path) {
    long now = PUB_GetCurrentTime();
    {
        std::lock_guard<std::mutex> lock(s_openLock);
        if (s_openTime > 0 && now - s_openTime <= 86399) return s_openFlag;
    }
    std::vector<unsigned char> request;
    if (AP_EncodeOpenFlagRequest(fieldText(pkgName).c_str(), version, request) < 0) return 0;
    char* reply = nullptr;
    int replyLen = 0;
    if (!exchange(request, &reply, &replyLen)) return 0;
    const unsigned char* buf = reinterpret_cast<const unsigned char*>(reply);
    int flag = AP_MessageType(buf, replyLen) == AP_TYPE_OPENFLAG_REPLY ? AP_DecodeOpenFlagReply(buf, replyLen) : -1;
    delete[] reply;
    if (flag < 0) return 0;
    {
        std::lock_guard<std::mutex> lock(s_openLock);
        s_openTime = PUB_GetCurrentTime();
        s_openFlag = flag;
    }
    // The engine thread may read the file while it is written; a short read counts as closed.
    FILE* f = fopen(path, "wb");
    if (f) {
        unsigned char word[4] = {(unsigned char)(flag ? 1 : 0), 0, 0, 0};
        fwrite(word, 1, sizeof word, f);
        fclose(f);
    } else {
        ze::log("GetOpenAppInfo: cannot write %s", path);
    }
    return flag;
}

void* GetOpenInfoThread(void* param) {
    OpenQueryParam* p = static_cast<OpenQueryParam*>(param);
    if (!p) return nullptr;
    GetOpenAppInfo_Pri(p->pkgName, p->version, p->path);
    free(p->pkgName);
    free(p->path);
    delete p;
    return nullptr;
}

void GetOpenAppInfo_Join() {
    if (!s_openThreadStarted) return;
    pthread_join(s_openThread, nullptr);
    s_openThreadStarted = false;
}

void GetOpenAppInfo_ResetMemory() {
    std::lock_guard<std::mutex> lock(s_openLock);
    s_openTime = 0;
    s_openFlag = 0;
}

bool GetOpenAppInfo(const char* pkgName, float version) {
    if (velmora::common::isHiddenMoreApp()) return false;
    std::string path = ze::FileUtils::getInstance()->getWritablePath() + COMMEND_OPEN_FILE;
    int cached = 0;
    FILE* f = fopen(path.c_str(), "rb");
    if (f) {
        unsigned char word[4];
        if (fread(word, 1, sizeof word, f) == sizeof word)
            cached = int((uint32_t)word[0] | (uint32_t)word[1] << 8 | (uint32_t)word[2] << 16 | (uint32_t)word[3] << 24);
        fclose(f);
    }
    GetOpenAppInfo_Join();
    CommendApp_LoadServer();
    // The thread gets its own copies: the caller's texts need not outlive this call.
    OpenQueryParam* p = new OpenQueryParam;
    p->pkgName = strdup(pkgName ? pkgName : "");
    p->version = version;
    p->path = strdup(path.c_str());
    if (pthread_create(&s_openThread, nullptr, &GetOpenInfoThread, p) == 0) {
        s_openThreadStarted = true;
        // The query ends before the process does, since nothing it touches may be torn down
        // under it; its exchange is cut short so that a silent server cannot hold the quit up.
        ze::Engine::getInstance()->addShutdownHook("more-apps query", []() {
            SWL_CancelWaits(true);
            GetOpenAppInfo_Join();
        });
    } else {
        ze::log("GetOpenAppInfo: cannot start the query thread");
        free(p->pkgName);
        free(p->path);
        delete p;
    }
    return cached != 0;
}
