// Recommended apps: the records of the server's list and of the picture cache, the app-list
// exchange, and the background question whether the more-apps wall is open for this app.
#pragma once
#include <list>
#include <string>

struct app_info {
    char AppName[256];
    char AppSize[32];
    char AppDescribe[256];
    char PicUrl[256];
    char AppUrl[256];
};

// One row of the picture cache: the app's record and the file its picture was saved to.
struct CCommendApp {
    char AppName[256];
    char AppSize[32];
    char AppDescribe[256];
    char PicUrl[256];
    char AppUrl[256];
    char LocalPicName[256];
};

// Each list owns its records.
typedef std::list<app_info*> AppInfoList;
typedef std::list<CCommendApp*> CommendAppList;

// Default port of the recommendation server; the settings "RecommendServerHost" (default
// 127.0.0.1) and "RecommendServerPort" choose another server.
const unsigned short COMMEND_SERVER_PORT = 6505;
// Name of the one-word cache file of the open flag in the writable folder.
#define COMMEND_OPEN_FILE "GetOpenAppInfo"

// Reads the recommendation server's address from the settings (engine thread only); the
// exchanges below use the address read last (127.0.0.1:6505 before the first read).
void CommendApp_LoadServer();

// One app-list exchange; appends one record per entry. 0, or -1 with the list unchanged.
// Engine thread only (it reads the server address from the settings); waits for the network.
int GetAppInfo(AppInfoList& list, const char* pkgName, const char* channel);
// The same exchange without reading the settings, for a worker thread: the server address is the
// one CommendApp_LoadServer read last.
int GetAppInfo_Pri(AppInfoList& list, const char* pkgName, const char* channel);
void ReleaseAppList(AppInfoList& list);
void ReleaseCommendList(CommendAppList& list);

// Whether the wall is open according to the cache file; refreshes the file in the background.
bool GetOpenAppInfo(const char* pkgName, float version);
// The exchange itself (background thread): the flag, 0 on any failure.
int GetOpenAppInfo_Pri(const char* pkgName, float version, const char* path);
// Thread body: runs GetOpenAppInfo_Pri on its parameters and frees them.
void* GetOpenInfoThread(void* param);
// Waits for the last background query to end (shutdown, tests).
void GetOpenAppInfo_Join();
// Forgets the recorded answer of this process (tests: a fresh run).
void GetOpenAppInfo_ResetMemory();
