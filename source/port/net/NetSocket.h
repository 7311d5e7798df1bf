#pragma once
// The socket layer over POSIX sockets: IPv4 stream and datagram handles, their options, name look-ups, and the
// Winsock error codes that the network code tests, mapped from errno.
#include <cstdint>
#include <string>
#include <vector>

namespace ePortNet {
using Handle = int;
constexpr Handle INVALID_HANDLE = -1;
constexpr int SOCKET_ERROR = -1;

// Winsock error codes as the network code names them.
enum ErrorCode : int {
  E_NONE = 0,
  E_INTR = 10004,
  E_BADF = 10009,
  E_ACCES = 10013,
  E_FAULT = 10014,
  E_INVAL = 10022,
  E_MFILE = 10024,
  E_WOULDBLOCK = 10035,
  E_INPROGRESS = 10036,
  E_ALREADY = 10037,
  E_NOTSOCK = 10038,
  E_DESTADDRREQ = 10039,
  E_MSGSIZE = 10040,
  E_PROTOTYPE = 10041,
  E_NOPROTOOPT = 10042,
  E_PROTONOSUPPORT = 10043,
  E_SOCKTNOSUPPORT = 10044,
  E_OPNOTSUPP = 10045,
  E_PFNOSUPPORT = 10046,
  E_AFNOSUPPORT = 10047,
  E_ADDRINUSE = 10048,
  E_ADDRNOTAVAIL = 10049,
  E_NETDOWN = 10050,
  E_NETUNREACH = 10051,
  E_NETRESET = 10052,
  E_CONNABORTED = 10053,
  E_CONNRESET = 10054,
  E_NOBUFS = 10055,
  E_ISCONN = 10056,
  E_NOTCONN = 10057,
  E_SHUTDOWN = 10058,
  E_TOOMANYREFS = 10059,
  E_TIMEDOUT = 10060,
  E_CONNREFUSED = 10061,
  E_LOOP = 10062,
  E_NAMETOOLONG = 10063,
  E_HOSTDOWN = 10064,
  E_HOSTUNREACH = 10065,
  E_NOTEMPTY = 10066,
  E_PROCLIM = 10067,
  E_USERS = 10068,
  E_DQUOT = 10069,
  E_STALE = 10070,
  E_REMOTE = 10071,
  E_SYSNOTREADY = 10091,
  E_VERNOTSUPPORTED = 10092,
  E_NOTINITIALISED = 10093,
  E_DISCON = 10101,
};

// A 16-byte IPv4 socket address as it travels in records: family (u16, machine order), port (network order),
// address (4 bytes, network order), 8 zero bytes.
struct Address {
  uint8_t bytes[16] = {};
};
constexpr uint16_t FAMILY_INET = 2;

Address makeAddress(uint32_t hostOrderIp, uint16_t port);
// False when the text is no dotted IPv4 address.
bool parseDotted(const char* dotted, uint16_t port, Address* out);
uint16_t portOf(const Address& a);
void setPort(Address& a, uint16_t port);
// The 4 address bytes as one value in network order.
uint32_t ipOf(const Address& a);
std::string dotted(const Address& a);
std::string dottedIp(uint32_t networkOrderIp);

// The Winsock code of the last failed call on this thread.
int lastError();
// The C library's text for the errno of the last failed call.
const char* lastErrorText();

Handle openStream();
Handle openDatagram();
int bindTo(Handle h, const Address& a);
int listenOn(Handle h, int backlog);
// Blocks; INVALID_HANDLE on failure (also when the handle was shut down).
Handle acceptFrom(Handle h, Address* peer);
int connectTo(Handle h, const Address& a);
// Sends never raise SIGPIPE; a closed peer is an error. Blocks until all n bytes are taken.
int sendBytes(Handle h, const void* data, int n);
// Sends what the system takes at once, without waiting: the bytes taken (0 when its buffer is full), or
// SOCKET_ERROR.
int sendAvailable(Handle h, const void* data, int n);
int recvBytes(Handle h, void* data, int n);
// Receives what is there without waiting: the bytes read, 0 at the end of the stream, or SOCKET_ERROR
// (E_WOULDBLOCK when nothing is waiting).
int recvAvailable(Handle h, void* data, int n);
// Waits until the handle has something to read, its end, or an error (also after a shutdown); false when the
// wait itself fails.
bool waitReadable(Handle h);
// A datagram the system has no room for at once is not sent (E_WOULDBLOCK).
int sendToAddress(Handle h, const void* data, int n, const Address& a);
int recvFromAddress(Handle h, void* data, int n, Address* from);
// Wakes every thread blocked on the handle.
int shutdownBoth(Handle h);
int closeHandle(Handle h);
// The local address a bound handle got (its port after binding port 0).
bool localAddressOf(Handle h, Address* out);

int setNoDelay(Handle h, bool on);
int setRecvBufferSize(Handle h, int bytes);
int getRecvBufferSize(Handle h, int* bytes);
int getSendBufferSize(Handle h, int* bytes);
int setReuseAddress(Handle h, bool on);
int setBroadcast(Handle h, bool on);
int setNonBlocking(Handle h, bool on);
// A close then resets the connection at once.
int setLingerOff(Handle h);
// Bounds a blocking receive; 0 waits without limit.
int setRecvTimeoutMs(Handle h, int ms);

// The first IPv4 address of a host name, dotted; false when it does not resolve.
bool resolveHost(const char* name, std::string* dottedOut);
// The name of a network-order IPv4 address, or its dotted form when the look-up fails.
std::string reverseLookup(uint32_t networkOrderIp);
std::string hostName();
// The IPv4 addresses of this machine's interfaces, network order.
std::vector<uint32_t> localAddresses();
}  // namespace ePortNet

namespace ePortNet {
// The calling thread's system id.
int64_t currentThreadId();
// Win32-scale priority (-2 lowest .. 15 time-critical) as a nice value for one thread; false when refused.
bool setThreadPriority(int64_t threadId, int priority);
}  // namespace ePortNet
