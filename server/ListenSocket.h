// A non-blocking IPv4 listening socket, the one way zolt-server's listeners (ranking, apps and
// the operator's HTTP endpoint) open their port.
#ifndef ZOLT_LISTEN_SOCKET_H
#define ZOLT_LISTEN_SOCKET_H

#include <string>

// Binds addr:port (port 0: the system's choice) and listens; the descriptor, with the port had
// in *boundPort, or -1 with a reason.
int SRV_ListenTcp(const std::string& addr, int port, int backlog, int* boundPort, std::string* error);

#endif
