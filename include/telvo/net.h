/* Socket layer of the network library (libtelvonet.so) and the NAT check.
   Addresses are IPv4 in network order (octets in transmission order); each
   function says whether its port is in host or network order. Socket handles
   above zero are valid; 0 and negative values mean "no socket". */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Socket error numbers as callers test them: 10000 plus the BSD number. */
#define ICQ_SOCKERR_BASE 10000
#define ICQ_SOCKERR_INTERRUPTED 10004 /* blocked call ended by ICQCancelSocket */
#define ICQ_SOCKERR_BADF 10009
#define ICQ_SOCKERR_WOULDBLOCK 10035
#define ICQ_SOCKERR_NETDOWN 10050
#define ICQ_SOCKERR_NETUNREACH 10051
#define ICQ_SOCKERR_NOBUFS 10055
#define ICQ_SOCKERR_TIMEDOUT 10060
#define ICQ_SOCKERR_CONNREFUSED 10061
#define ICQ_SOCKERR_HOSTUNREACH 10065

/* ICQVerifySocket results. */
#define ICQ_SOCKET_READABLE 0x0001
#define ICQ_SOCKET_WRITABLE 0x0002
#define ICQ_SOCKET_POLLFAILED 0x8000

/* Datagram socket; handle, or negative on failure. */
int32_t ICQOpenUDP(void);
/* Stream socket with lingering off; negative when creation failed, -1 when the
   option could not be set (the socket is closed then). */
int32_t ICQOpenTCP(void);
/* Binds to all local addresses; port in host order, 0 = any. 0 or -1. */
int ICQBindSocket(int32_t socket, uint16_t port);
/* Backlog 5. 0 or -1. */
int ICQListen(int32_t socket);
/* New handle or -1; *address network order, *port network order (not converted).
   Either out pointer may be null. */
int32_t ICQAcceptConnct(int32_t socket, uint32_t* address, uint16_t* port);
/* address network order (0 fails at once), port host order. 0 or -1. */
int ICQConnect(int32_t socket, uint32_t address, uint16_t port);
/* SO_KEEPALIVE on. 0 or -1. */
int ICQSetTCPOpt(int32_t socket);
/* Receive time-out in whole seconds, read with ICQLoadLong(session, key, seconds)
   when key is given. 0, or -1 after "Error setting socket timeout" in the system log. */
int ICQSetSockTimeout(int32_t socket, ICQSession* session, const char* key, int seconds);
/* One send; length -1 = strlen(data). Bytes sent or -1. Never raises SIGPIPE. */
int ICQSend(int32_t socket, const void* data, int length);
/* One receive. Bytes, 0 at orderly close, -1 on error (10004 after a cancel). */
int ICQRecv(int32_t socket, void* buffer, int size);
/* One datagram; address and port in network order. 0 on success, else the socket error number. */
int ICQSendTo(int32_t socket, uint32_t address, uint16_t port, const void* data, int length);
/* One datagram; *address network order, *port host order (both 0 on failure). Bytes or -1. */
int ICQRecvFrom(int32_t socket, uint32_t* address, uint16_t* port, void* buffer, int size);
/* The calling thread's last socket error number (100xx). */
int ICQGetSockError(void);
/* Wakes every call blocked on the socket in other threads: they return -1 with
   error 10004. The socket stays open (its owner closes it). 0 for handles <= 0. */
int ICQCancelSocket(int32_t socket);
/* Shuts down and closes (always closes). 0 for handles <= 0, else the close result. */
int ICQCloseSocket(int32_t socket);
/* Local port in host order; 0 for handles below 1; -1 when the query fails. */
int32_t ICQGetPort(int32_t socket);
/* The own address (network order): the local address of a UDP socket connected
   towards the login server, else the first non-loopback interface address, else
   127.0.0.1. Never 0. */
uint32_t ICQGetHostID(void);
/* Same, with an explicit login server address (network order, 0 = none known). */
uint32_t ICQGetHostIDFor(uint32_t serverAddress);
/* First IPv4 address of the name (network order), or 0. */
uint32_t ICQGetHostByName(const char* name);
/* Always 1. */
int ICQCheckVersion(ICQSession* session);
/* Zero time-out poll: 0x8000 poll failed (or bad handle), else bit 0 readable, bit 1 writable. */
int ICQVerifySocket(ICQSession* session, int32_t socket);

/* 1 when address (network order) belongs to none of the interfaces named in
   "Interfaces" (behind NAT); 0 when it belongs to one, or the list is empty. */
int chkForNat(ICQSession* session, uint32_t address);
/* Same, with the interface list given (comma-separated names). */
int ICQCheckNatList(const char* interfaces, uint32_t address);

/* The library sits below the core and the tools library; the core gives it the
   two services it needs (profile numbers and the system log) when it loads. */
typedef int32_t (*ICQNetLoadLong)(ICQSession* session, const char* key, int32_t defaultValue);
typedef int (*ICQNetLoadString)(ICQSession* session, const char* key, const char* defaultValue,
                                char* buffer, int size);
typedef void (*ICQNetWriteLog)(ICQSession* session, const char* line);
void ICQNetSetServices(ICQNetLoadLong loadLong, ICQNetLoadString loadString,
                       ICQNetWriteLog writeLog);

#ifdef __cplusplus
}
#endif
