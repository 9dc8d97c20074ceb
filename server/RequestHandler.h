// What one zolt-server listener serves: the frame length bounds and the handling of one
// unscrambled request message, answered at once or later (a write waits for its commit).
#ifndef ZOLT_REQUEST_HANDLER_H
#define ZOLT_REQUEST_HANDLER_H

#include <stdint.h>

#include <functional>
#include <vector>

// A reply message (empty: close without a reply) and what the log line reports of it.
struct SReply {
    std::vector<unsigned char> msg;
    int cmd;
    int code;
};
typedef std::function<void(SReply reply)> ReplyFn;

class IRequestHandler {
public:
    virtual ~IRequestHandler() {}
    // A frame length outside these bounds is refused before anything is read.
    virtual int MinRequestLen() const = 0;
    virtual int MaxRequestLen() const = 0;  // at most NET_MAX_REQUEST_LEN (NetServer.h)
    // The reply message, waiting for it when it comes later; empty means "close without
    // a reply". `cmd` and `code` receive what the log line reports. Never call it from a
    // thread that the handler's own completions run on.
    virtual std::vector<unsigned char> Handle(const unsigned char* msg, int len, int* cmd, int* code) = 0;
    // Answers through `done` exactly once: before returning, or later from another
    // thread. `msg` is only read during the call; `peer` is the client's IPv4 address in
    // host order. The event loops use this one.
    virtual void HandleAsync(const unsigned char* msg, int len, uint32_t peer, ReplyFn done)
    {
        (void)peer;
        SReply r;
        r.msg = Handle(msg, len, &r.cmd, &r.code);
        done(std::move(r));
    }
};

#endif
