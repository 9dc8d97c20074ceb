// Thin IPv4 layer over BSD sockets: process set-up, raw send and receive, address
// parsing and printing, and the listen/accept/UDP helpers.
#ifndef SWL_PUBLIC_H
#define SWL_PUBLIC_H

#include <netinet/in.h>
#include <sys/socket.h>

int SWL_Init();
int SWL_Quit();
int SWL_UserCount();  // how many SWL_Init calls are not yet matched by SWL_Quit

// Socket creation and the connect path.
int _SWL_TCP_CreateSocket();
int _SWL_Bind(int sock, unsigned long addr, unsigned short port);
// 0 connected, 1 not connected within the call, -1 failed.
int _SWL_TCP_Connect(int sock, unsigned long addr, unsigned short port, int limitMs);

int SWL_TCP_Send(int sock, const char* data, int len);
int SWL_TCP_Recv(int sock, void* buf, int len);
int SWL_EWOULDBLOCK();
int SWL_Closesocket(int sock);
int SWL_TCP_Shutdown(int sock, int how);

// Waits until the socket is ready for `events` (POLLIN / POLLOUT) or `limitMs` passed.
// Returns >0 ready, 0 time-out, -1 error. Used instead of spinning on would-block.
int SWL_WaitSocket(int sock, short events, int limitMs);

// While cancelled (a process about to end), every wait of this layer - connect, send, receive -
// fails at once with ECANCELED, those already waiting included, so exchanges on other threads
// end without their time limits. SWL_CancelWaits(false) lets waits run again.
void SWL_CancelWaits(bool cancel);
bool SWL_WaitsCancelled();

void SWL_PrintError(const char* file, const char* tag, int line);

int SWL_inet_aton(const char* text, unsigned long* addr);
int SWL_inet_aton(const char* text, in_addr* addr);
int SWL_inet_ntoa_r(unsigned long addr, char* out);
int SWL_inet_ntoa_r(in_addr addr, char* out);
unsigned long SWL_inet_addr(const char* text);

int SWL_StringAddrToDigit(const char* text, unsigned long* addr, unsigned short* port);
int SWL_DigitToStringAddr(unsigned long addr, unsigned short port, char* out);

int SWL_Accept(int sock, unsigned long* addr, unsigned short* port);
int SWL_Accept(int sock, char* addrText, unsigned short* port);

int _SWL_UDP_CreateSocket();
int SWL_UDP_Bind(unsigned short port, unsigned long addr);
int SWL_UDP_Bind1(unsigned short port, const char* addr);
int SWL_UDP_Bind(const char* addrPort);
int SWL_UDP_Sendto(int sock, const void* data, int len, unsigned long addr, unsigned short port);
int SWL_UDP_Recvfrom(int sock, void* buf, int len, unsigned long* addr, unsigned short* port);

int SWL_GetSockName(int sock, sockaddr* out);
int SWL_GetSockName(int sock, unsigned long* addr, unsigned short* port);

#endif
