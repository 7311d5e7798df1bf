/*
 * Wraps POSIX calls on IPv4 sockets so that callers see Winsock-style results. Addresses travel as
 * 16-byte records and become a sockaddr_in just for the system call. A failing socket call stores
 * errno per thread through fail and returns SOCKET_ERROR, and lastError later translates the
 * stored value. Success does not clear it, so lastError means something only right after a
 * failure. The name look-ups, interface listing and thread priority calls report failure through
 * their results alone.
 */
#include "port/net/NetSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ePortNet {
namespace {
thread_local int t_lastErrno = 0;

// Must run before any other library call can overwrite errno.
int fail() {
  t_lastErrno = errno;
  return SOCKET_ERROR;
}

// Passes handles and byte counts through unchanged; SOCKET_ERROR equals INVALID_HANDLE, so it
// serves calls that return either.
int check(int result) { return result < 0 ? fail() : result; }

// The record's family field is ignored in favour of AF_INET. Port and address are copied without
// swapping, since both sides hold network order; memcpy avoids unaligned access.
sockaddr_in toSockaddr(const Address& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  memcpy(&s.sin_port, a.bytes + 2, 2);
  memcpy(&s.sin_addr, a.bytes + 4, 4);
  return s;
}

Address fromSockaddr(const sockaddr_in& s) {
  Address a;
  const uint16_t family = FAMILY_INET;
  memcpy(a.bytes, &family, 2);
  memcpy(a.bytes + 2, &s.sin_port, 2);
  memcpy(a.bytes + 4, &s.sin_addr, 4);
  return a;
}

int setIntOption(Handle h, int level, int name, int value) {
  return check(setsockopt(h, level, name, &value, sizeof value));
}

int getIntOption(Handle h, int level, int name, int* value) {
  socklen_t length = sizeof *value;
  return check(getsockopt(h, level, name, value, &length));
}

// A Win32 priority step as nice units.
constexpr int NICE_PER_PRIORITY_STEP = 5;
}  // namespace

Address makeAddress(uint32_t hostOrderIp, uint16_t port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = htons(port);
  s.sin_addr.s_addr = htonl(hostOrderIp);
  return fromSockaddr(s);
}

// Leaves out untouched on failure. The address goes to host order and back because makeAddress
// expects host order.
bool parseDotted(const char* text, uint16_t port, Address* out) {
  in_addr ip{};
  if (!text || inet_pton(AF_INET, text, &ip) != 1) return false;
  *out = makeAddress(ntohl(ip.s_addr), port);
  return true;
}

uint16_t portOf(const Address& a) {
  uint16_t p;
  memcpy(&p, a.bytes + 2, 2);
  return ntohs(p);
}

void setPort(Address& a, uint16_t port) {
  const uint16_t p = htons(port);
  memcpy(a.bytes + 2, &p, 2);
}

// Unlike portOf, this does not swap, so the value needs ntohl before it can go to makeAddress.
uint32_t ipOf(const Address& a) {
  uint32_t ip;
  memcpy(&ip, a.bytes + 4, 4);
  return ip;
}

std::string dottedIp(uint32_t networkOrderIp) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr ip{};
  ip.s_addr = networkOrderIp;
  inet_ntop(AF_INET, &ip, text, sizeof text);
  return text;
}

std::string dotted(const Address& a) { return dottedIp(ipOf(a)); }

// Several errno values can share one code, and unlisted ones become E_INVAL. EWOULDBLOCK has no
// label because on Linux it equals EAGAIN, and a second label would not compile.
int lastError() {
  switch (t_lastErrno) {
    case 0: return E_NONE;
    case EINTR: return E_INTR;
    case EBADF: return E_BADF;
    case EACCES: return E_ACCES;
    case EFAULT: return E_FAULT;
    case EINVAL: return E_INVAL;
    case EMFILE: case ENFILE: return E_MFILE;
    case EAGAIN: return E_WOULDBLOCK;
    case EINPROGRESS: return E_INPROGRESS;
    case EALREADY: return E_ALREADY;
    case ENOTSOCK: return E_NOTSOCK;
    case EDESTADDRREQ: return E_DESTADDRREQ;
    case EMSGSIZE: return E_MSGSIZE;
    case EPROTOTYPE: return E_PROTOTYPE;
    case ENOPROTOOPT: return E_NOPROTOOPT;
    case EPROTONOSUPPORT: return E_PROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return E_SOCKTNOSUPPORT;
    case EOPNOTSUPP: return E_OPNOTSUPP;
    case EPFNOSUPPORT: return E_PFNOSUPPORT;
    case EAFNOSUPPORT: return E_AFNOSUPPORT;
    case EADDRINUSE: return E_ADDRINUSE;
    case EADDRNOTAVAIL: return E_ADDRNOTAVAIL;
    case ENETDOWN: return E_NETDOWN;
    case ENETUNREACH: return E_NETUNREACH;
    case ENETRESET: return E_NETRESET;
    case ECONNABORTED: return E_CONNABORTED;
    case ECONNRESET: return E_CONNRESET;
    case ENOBUFS: case ENOMEM: return E_NOBUFS;
    case EISCONN: return E_ISCONN;
    case ENOTCONN: return E_NOTCONN;
    case EPIPE: case ESHUTDOWN: return E_SHUTDOWN;
    case ETOOMANYREFS: return E_TOOMANYREFS;
    case ETIMEDOUT: return E_TIMEDOUT;
    case ECONNREFUSED: return E_CONNREFUSED;
    case ELOOP: return E_LOOP;
    case ENAMETOOLONG: return E_NAMETOOLONG;
    case EHOSTDOWN: return E_HOSTDOWN;
    case EHOSTUNREACH: return E_HOSTUNREACH;
    case ENOTEMPTY: return E_NOTEMPTY;
    case EUSERS: return E_USERS;
    case EDQUOT: return E_DQUOT;
    case ESTALE: return E_STALE;
    case EREMOTE: return E_REMOTE;
    default: return E_INVAL;
  }
}

const char* lastErrorText() { return strerror(t_lastErrno); }

// SOCK_CLOEXEC keeps the handle from leaking into programs started with exec.
Handle openStream() { return check(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)); }
Handle openDatagram() { return check(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)); }

int bindTo(Handle h, const Address& a) {
  const sockaddr_in s = toSockaddr(a);
  return check(bind(h, reinterpret_cast<const sockaddr*>(&s), sizeof s));
}

int listenOn(Handle h, int backlog) { return check(listen(h, backlog)); }

// Retries when a signal interrupts the wait. The accepted handle gets its own close-on-exec flag,
// as it does not inherit the listener's; peer may be null and is written only on success.
Handle acceptFrom(Handle h, Address* peer) {
  sockaddr_in s{};
  socklen_t length = sizeof s;
  int result;
  do result = accept4(h, reinterpret_cast<sockaddr*>(&s), &length, SOCK_CLOEXEC);
  while (result < 0 && errno == EINTR);
  if (result < 0) return fail();
  if (peer) *peer = fromSockaddr(s);
  return result;
}

// Not retried after EINTR, because the connection attempt carries on in the background and a
// second connect would fail with EALREADY.
int connectTo(Handle h, const Address& a) {
  const sockaddr_in s = toSockaddr(a);
  return check(connect(h, reinterpret_cast<const sockaddr*>(&s), sizeof s));
}

// One send may take only part: if 6 of 10 bytes go out, the next call starts at offset 6 with 4
// left. After a failure the count already sent is lost to the caller. On a non-blocking handle a
// full buffer counts as a failure.
int sendBytes(Handle h, const void* data, int n) {
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  while (sent < n) {
    const ssize_t r = send(h, p + sent, size_t(n - sent), MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail();
    sent += int(r);
  }
  return sent;
}

// MSG_DONTWAIT applies to this call alone, so the handle's own blocking mode does not matter.
int sendAvailable(Handle h, const void* data, int n) {
  ssize_t r;
  do r = send(h, data, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
  while (r < 0 && errno == EINTR);
  if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return r < 0 ? fail() : int(r);
}

// May return fewer than n bytes; 0 means the peer ended the stream. A timeout set by
// setRecvTimeoutMs shows up as E_WOULDBLOCK.
int recvBytes(Handle h, void* data, int n) {
  ssize_t r;
  do r = recv(h, data, size_t(n), 0);
  while (r < 0 && errno == EINTR);
  return r < 0 ? fail() : int(r);
}

int recvAvailable(Handle h, void* data, int n) {
  ssize_t r;
  do r = recv(h, data, size_t(n), MSG_DONTWAIT);
  while (r < 0 && errno == EINTR);
  return r < 0 ? fail() : int(r);
}

bool waitReadable(Handle h) {
  pollfd p{h, POLLIN, 0};
  int r;
  do r = poll(&p, 1, -1);
  while (r < 0 && errno == EINTR);
  // With no time limit poll cannot return 0, so anything else is a failure; the comma records
  // errno and yields false.
  return r > 0 || (fail(), false);
}

// Needs no loop over the remainder, since a datagram goes out whole or not at all.
int sendToAddress(Handle h, const void* data, int n, const Address& a) {
  const sockaddr_in s = toSockaddr(a);
  ssize_t r;
  do r = sendto(h, data, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&s), sizeof s);
  while (r < 0 && errno == EINTR);
  return r < 0 ? fail() : int(r);
}

// Returns one datagram per call; whatever exceeds n bytes is discarded.
int recvFromAddress(Handle h, void* data, int n, Address* from) {
  sockaddr_in s{};
  socklen_t length = sizeof s;
  ssize_t r;
  do r = recvfrom(h, data, size_t(n), 0, reinterpret_cast<sockaddr*>(&s), &length);
  while (r < 0 && errno == EINTR);
  if (r < 0) return fail();
  if (from) *from = fromSockaddr(s);
  return int(r);
}

int shutdownBoth(Handle h) { return check(shutdown(h, SHUT_RDWR)); }
// close is not repeated after EINTR: Linux has released the descriptor by then, and another thread
// may already have been given the same number.
int closeHandle(Handle h) { return check(close(h)); }

bool localAddressOf(Handle h, Address* out) {
  sockaddr_in s{};
  socklen_t length = sizeof s;
  if (getsockname(h, reinterpret_cast<sockaddr*>(&s), &length) < 0) return fail(), false;
  *out = fromSockaddr(s);
  return true;
}

int setNoDelay(Handle h, bool on) { return setIntOption(h, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }
int setRecvBufferSize(Handle h, int bytes) { return setIntOption(h, SOL_SOCKET, SO_RCVBUF, bytes); }
// Linux usually reports double the size that was set, as it adds room for its own bookkeeping.
int getRecvBufferSize(Handle h, int* bytes) { return getIntOption(h, SOL_SOCKET, SO_RCVBUF, bytes); }
int getSendBufferSize(Handle h, int* bytes) { return getIntOption(h, SOL_SOCKET, SO_SNDBUF, bytes); }
int setReuseAddress(Handle h, bool on) { return setIntOption(h, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }
int setBroadcast(Handle h, bool on) { return setIntOption(h, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }

// Reads the flags first so that the handle's other status flags survive.
int setNonBlocking(Handle h, bool on) {
  const int flags = fcntl(h, F_GETFL, 0);
  if (flags < 0) return fail();
  return check(fcntl(h, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

// Lingering is switched on with zero seconds, which makes close drop unsent data; l_onoff = 0
// would bring back the ordinary close.
int setLingerOff(Handle h) {
  linger l{};
  l.l_onoff = 1;
  l.l_linger = 0;
  return check(setsockopt(h, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

// 1500 ms becomes 1 s and 500000 µs; tv_usec must stay below one million.
int setRecvTimeoutMs(Handle h, int ms) {
  timeval t{};
  t.tv_sec = ms / 1000;
  t.tv_usec = (ms % 1000) * 1000;
  return check(setsockopt(h, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t));
}

// The AF_INET hint is what makes the cast to sockaddr_in valid. dottedOut is written only on
// success.
bool resolveHost(const char* name, std::string* dottedOut) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (!name || getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  *dottedOut = dottedIp(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

// NI_NAMEREQD turns a missing name into an error, so that case also ends in the dotted form.
std::string reverseLookup(uint32_t networkOrderIp) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = networkOrderIp;
  char name[NI_MAXHOST] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&s), sizeof s, name, sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
    return dottedIp(networkOrderIp);
  return name;
}

// One byte is held back so that a truncated name still ends in a zero; a failure gives an empty
// string.
std::string hostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::vector<uint32_t> localAddresses() {
  std::vector<uint32_t> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  // Interfaces without an address have a null ifa_addr. Loopback is included, and an interface
  // with several IPv4 addresses adds each of them.
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
      found.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  freeifaddrs(list);
  return found;
}

// The kernel's thread id, which setThreadPriority takes, not a pthread_t.
int64_t currentThreadId() { return int64_t(syscall(SYS_gettid)); }

// Linux applies PRIO_PROCESS to a single thread when given its id. The sign flips because a lower
// nice value means more CPU time: 2 gives -5, -2 gives 5, and 15 gives -37, which the kernel
// limits to -20. Going below the current nice value normally needs privileges.
bool setThreadPriority(int64_t threadId, int priority) {
  return setpriority(PRIO_PROCESS, id_t(threadId), -priority * NICE_PER_PRIORITY_STEP / 2) == 0;
}
}  // namespace ePortNet
