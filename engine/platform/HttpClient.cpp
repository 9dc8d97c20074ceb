// HTTP GET: requests run on a few worker threads with libcurl's easy interface; every answer,
// including an immediate refusal, reaches its callback through the engine thread's queue.
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "core/Director.h"
#include "platform/Log.h"

namespace ze {

namespace {

// Queues requests for a small set of worker threads and sends each answer back through Director.
// send checks the scheme and queues the request, workerLoop takes it, perform runs the transfer
// without the lock, and deliver posts the callback. Pool's mutex guards the queue and both
// counters, which decide when a thread is added and when waitAll may return.
constexpr int kWorkers = 4;

struct Pool {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<HttpRequest> queue;
    int running = 0;  // requests taken by a worker and not finished
    int threads = 0;
};

Pool& pool() {
    // Never freed, because detached workers may still be using the mutex while the process shuts
    // down. The static initialiser runs curl_global_init exactly once.
    static Pool* p = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new Pool;
    }();
    return *p;
}

bool allowedScheme(const std::string& url) {
    auto starts = [&](const char* prefix) {
        size_t n = strlen(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower((unsigned char)url[i]) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

struct Transfer {
    HttpResponse* resp;
    size_t limit;
    bool overLimit = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    // Checked before appending, so the stored body never exceeds the limit. This also covers
    // servers that announce no length, which the size option in perform cannot refuse up front.
    if (t->resp->body.size() + len > t->limit) {
        t->overLimit = true;
        return 0;  // aborts the transfer
    }
    t->resp->body.insert(t->resp->body.end(), data, data + len);
    return len;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    std::string line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A new status line starts the headers of the next response (after a redirect or a 100).
    if (line.compare(0, 5, "HTTP/") == 0) t->resp->headers.clear();
    // The status line is kept as the first entry; the blank line that ends the headers is left
    // out.
    if (!line.empty()) t->resp->headers.push_back(line);
    return len;
}

void deliver(const HttpRequest& req, HttpResponse resp) {
    if (!req.callback) return;
    // The callback is copied because the request is gone by the time the engine thread runs it.
    auto cb = req.callback;
    Director::getInstance()->runOnEngineThread([cb, resp = std::move(resp)] { cb(resp); });
}

HttpResponse perform(const HttpRequest& req) {
    HttpResponse resp;
    resp.tag = req.tag;
    resp.userData = req.userData;
    CURL* curl = curl_easy_init();
    if (!curl) {
        resp.error = "cannot start a transfer";
        return resp;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Transfer t{&resp, req.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own list, since send checks only the first address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, (long)(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, (long)(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for timeouts
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, req.timeoutSeconds > 0 ? req.timeoutSeconds : 30L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, req.timeoutSeconds > 0 ? req.timeoutSeconds : 30L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)req.maxBodyBytes);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zolt");

    CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    resp.responseCode = code;
    // onBody's abort reaches curl as a plain write error, so overLimit is what identifies it. A
    // partial body is discarded on any failure.
    if (rc != CURLE_OK) {
        if (t.overLimit || rc == CURLE_FILESIZE_EXCEEDED)
            resp.error = "body larger than " + std::to_string(req.maxBodyBytes) + " bytes";
        else
            resp.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        resp.body.clear();
    }
    // A 404 is a completed transfer: succeed is false, but the body is kept and error stays empty.
    resp.succeed = rc == CURLE_OK && code >= 200 && code < 300;
    curl_easy_cleanup(curl);
    return resp;
}

void workerLoop() {
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
        p.wake.wait(lock, [&] { return !p.queue.empty(); });
        HttpRequest req = std::move(p.queue.front());
        p.queue.pop_front();
        ++p.running;
        lock.unlock();
        HttpResponse resp = perform(req);
        deliver(req, std::move(resp));
        lock.lock();
        // Lowered only after deliver, so waitAll cannot return before the answer has been posted.
        --p.running;
        if (p.queue.empty() && p.running == 0) p.idle.notify_all();
    }
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient* s = [] {
        pool();  // global curl set-up before any worker exists
        return new HttpClient;
    }();
    return s;
}

void HttpClient::send(const HttpRequest& req) {
    if (!allowedScheme(req.url)) {
        HttpResponse resp;
        resp.tag = req.tag;
        resp.userData = req.userData;
        resp.error = "unsupported protocol (only http and https)";
        logText("http: refused " + req.url);
        deliver(req, std::move(resp));
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.queue.push_back(req);
    // Workers are detached and live for the process: a blocked transfer ends at its timeout.
    if (p.threads < kWorkers && p.threads < (int)p.queue.size() + p.running) {
        ++p.threads;
        std::thread(workerLoop).detach();
    }
    p.wake.notify_one();
}

// Waits for the transfers, not the callbacks, which may still be waiting for the engine thread.
void HttpClient::waitAll() {
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    p.idle.wait(lock, [&] { return p.queue.empty() && p.running == 0; });
}

}  // namespace ze
