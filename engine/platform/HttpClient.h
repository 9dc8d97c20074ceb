// HTTP GET on libcurl, on a worker thread; the callback runs on the engine thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ze {

struct HttpResponse {
    std::string tag;
    void* userData = nullptr;
    long responseCode = 0;  // 0 when no answer
    bool succeed = false;   // 2xx answer received
    std::vector<std::string> headers;
    std::vector<char> body;
    std::string error;  // transport error text
};

struct HttpRequest {
    std::string url;
    std::string tag;
    void* userData = nullptr;
    long timeoutSeconds = 30;
    size_t maxBodyBytes = 16 * 1024 * 1024;  // a longer body fails the request
    std::function<void(const HttpResponse&)> callback;
};

class HttpClient {
public:
    static HttpClient* getInstance();
    // Only http and https URLs are fetched; others fail at once (callback with an error).
    void send(const HttpRequest& req);
    // Waits for every pending request (shutdown, tests); their callbacks are still queued.
    void waitAll();

private:
    HttpClient() = default;
};

}  // namespace ze
