// Socket handles: the abstract base and the TCP stream/listener handle, with the
// factory functions that create them.
#ifndef SWL_TCP_HANDLE_H
#define SWL_TCP_HANDLE_H

#include "SWL_Public.h"

enum SWL_SOCK_HANDLE_TYPE { SWL_SOCK_HANDLE_TCP = 1 };
enum SWL_TCP_STATUS { SWL_TCP_STATUS_LISTEN = 0, SWL_TCP_STATUS_CONNECTED = 1 };
enum SWL_SOCK_HANDLE_EVENT { SWL_SOCK_EVENT_READ = 1, SWL_SOCK_EVENT_WRITE = 2, SWL_SOCK_EVENT_ERROR = 4 };

class CSWL_Sock_Notify;

class CSWL_Sock_Handle {
public:
    CSWL_Sock_Handle(int sock, SWL_SOCK_HANDLE_TYPE kind) : m_sock(sock), m_kind(kind), m_bBroken(false) {}

    virtual int GetSockName(unsigned long* addr, unsigned short* port);
    virtual int GetSockName(char* text);
    virtual void Release() = 0;
    virtual int HandleEvent(SWL_SOCK_HANDLE_EVENT event, void* param, CSWL_Sock_Notify* notify) = 0;
    virtual ~CSWL_Sock_Handle() {}

    int GetSocket() const { return m_sock; }
    SWL_SOCK_HANDLE_TYPE GetKind() const { return m_kind; }
    bool IsBroken() const { return m_bBroken; }

protected:
    int m_sock;
    SWL_SOCK_HANDLE_TYPE m_kind;
    bool m_bBroken;
};

class CSWL_TCP_Handle : public CSWL_Sock_Handle {
public:
    CSWL_TCP_Handle(int sock, SWL_TCP_STATUS status);

    void Release() override;
    int HandleEvent(SWL_SOCK_HANDLE_EVENT event, void* param, CSWL_Sock_Notify* notify) override;
    ~CSWL_TCP_Handle() override {}

    virtual int Send(const char* data, int len);
    virtual int SendAll(const char* data, int len, int limitMs);
    virtual int Recv(char* buf, int len);
    virtual int RecvAll(char* buf, int want, int idleLimitMs);
    virtual int GetPeerName(unsigned long* addr, unsigned short* port);
    virtual int GetPeerName(char* text);

    CSWL_TCP_Handle* Accept(unsigned long* addr, unsigned short* port);
    SWL_TCP_STATUS GetStatus() const { return m_status; }

private:
    SWL_TCP_STATUS m_status;
};

CSWL_TCP_Handle* SWL_TCP_Connect(unsigned short remotePort, unsigned long remoteAddr,
                                 unsigned short localPort, int limitMs);
CSWL_TCP_Handle* SWL_TCP_Connect1(unsigned short remotePort, const char* remoteAddr,
                                  unsigned short localPort, int limitMs);
CSWL_TCP_Handle* SWL_TCP_Connect(const char* addrPort, unsigned short localPort, int limitMs);

CSWL_TCP_Handle* SWL_TCP_Listen(unsigned short port, unsigned long addr, int backlog);
CSWL_TCP_Handle* SWL_TCP_Listen1(unsigned short port, const char* addr, int backlog);
CSWL_TCP_Handle* SWL_TCP_Listen(const char* addrPort, int backlog);

#endif
