// The recommendation service of zolt-server: the recommended-apps list per package (and,
// optionally, per channel) and the more-apps open flag, read from a JSON apps file.
#ifndef ZOLT_APP_SERVICE_H
#define ZOLT_APP_SERVICE_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppProto.h"
#include "ReloadableFile.h"
#include "RequestHandler.h"

// The parsed apps file.
struct SAppCatalog {
    std::map<std::string, bool> open;
    std::map<std::string, std::vector<SAppEntry>> apps;
    // (package, channel) lists that take the place of the package's list for that channel.
    std::map<std::pair<std::string, std::string>, std::vector<SAppEntry>> channels;
};

// Parses an apps file. A missing file gives an empty catalog (every list empty, the wall
// closed) and true; any other failure gives false and a reason, and leaves out untouched.
bool AP_LoadCatalogFile(const std::string& path, SAppCatalog* out, std::string* error);
// Parses the text of an apps file.
bool AP_ParseCatalog(const char* text, size_t len, SAppCatalog* out, std::string* error);

class CAppService : public IRequestHandler {
public:
    CAppService();
    // Loads the apps file; an empty path serves an empty catalog.
    bool Load(const std::string& path, std::string* error);
    // Async-signal-safe: the file is read again before the next request is answered; a
    // file that no longer parses keeps the old catalog and logs why.
    void RequestReload() { m_file.RequestReload(); }

    int MinRequestLen() const override { return AP_PREFIX_LEN; }
    int MaxRequestLen() const override { return AP_APPLIST_REQUEST_LEN; }
    // cmd is the message type (-1 without a valid prefix); code is 0 when served, else
    // the code of the refusal that was sent.
    std::vector<unsigned char> Handle(const unsigned char* msg, int len, int* cmd, int* code) override;

private:
    std::shared_ptr<const SAppCatalog> Current() { return m_file.Current(); }

    CReloadableFile<SAppCatalog> m_file;
};

#endif
