// What one zolt-server listener serves: the frame length bounds and the handling of one
// unscrambled request message.
#ifndef ZOLT_REQUEST_HANDLER_H
#define ZOLT_REQUEST_HANDLER_H

#include <vector>

class IRequestHandler {
public:
    virtual ~IRequestHandler() {}
    // A frame length outside these bounds is refused before anything is read.
    virtual int MinRequestLen() const = 0;
    virtual int MaxRequestLen() const = 0;  // at most NET_MAX_REQUEST_LEN (NetServer.h)
    // The reply message; empty means "close without a reply". `cmd` and `code` receive
    // what the log line reports.
    virtual std::vector<unsigned char> Handle(const unsigned char* msg, int len, int* cmd, int* code) = 0;
};

#endif
