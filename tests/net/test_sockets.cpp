// The socket layer: message framing and CRC, the one-message mailbox, the error codes, and the TCP driver, clock
// responder and discovery on loopback, with probe sockets sending what a peer should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/lang/Object.h"
#include "core/FatalMessage.h"
#include "core/math/Crc32.h"
#include "core/platform/Log.h"
#include "net/NetTestUtil.h"
#include "net/driver/TcpNetDrv.h"
#include "net/driver/Thread.h"

namespace {
// Fills the CRC table once, before the first test, because sealing and checking messages both
// depend on it.
class NetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }
};

// The message comes back unsealed, so a test can still change a field and then seal it, or seal it
// first and spoil it afterwards. bodyLength may go up to MAX_BODY; the size field counts the
// header too, so 20 body bytes give 36.
std::unique_ptr<eClientMessage> dataMessage(uint32_t value, int bodyLength, uint8_t fill) {
  auto m = std::make_unique<eClientMessage>();
  m->size = uint16_t(eClientMessage::HEADER_SIZE + bodyLength);
  m->type = eClientMessage::DATA;
  m->value = value;
  m->senderId = 0;
  memset(m->body, fill, size_t(bodyLength));
  return m;
}

// Connection reports of a driver.
struct Notes : eNetConnectNotify {
  // Ids are appended in the order they are reported and never removed, so a test can wait for a
  // count and see a repeated report.
  std::vector<int> connected, lost;
  std::vector<std::string> hosts;
  bool connection(int32_t id, const char* host) override {
    connected.push_back(id);
    hosts.push_back(host);
    // True admits the connection.
    return true;
  }
  void disconnection(int32_t id) override { lost.push_back(id); }
};

// A server driver on free loopback ports.
std::unique_ptr<eTcpNetDrv> startedServer() {
  auto server = std::make_unique<eTcpNetDrv>();
  // Port 0 lets the system choose a free port, so tests can run beside other programs. The real
  // number is known only after the start, through boundPort() and clockPort().
  server->ports() = eNetPorts{0, 0, 0, 0};
  EXPECT_TRUE(server->startServer());
  return server;
}

std::unique_ptr<eTcpNetDrv> connectedClient(eTcpNetDrv& server) {
  auto client = std::make_unique<eTcpNetDrv>();
  // The client is pointed at the ports the server really got; its own entries stay 0 for the
  // system to choose.
  client->ports() = eNetPorts{server.gameSocket()->boundPort(), 0, server.clockPort(), 0};
  EXPECT_TRUE(client->connect("127.0.0.1", false));
  return client;
}

// A short write counts as a failure. The ASSERT leaves only this helper, not the test that called
// it.
void sendRaw(ePortNet::Handle h, const void* data, int n) { ASSERT_EQ(ePortNet::sendBytes(h, data, n), n); }

// True when the peer closed the connection (recv answers 0 or a reset) within the wait limit.
bool peerClosed(ePortNet::Handle h) {
  uint8_t byte[64];
  for (;;) {
    // Bytes that still arrive, such as a welcome, are read and thrown away to reach the end behind
    // them. E_WOULDBLOCK means the wait ran out with the connection still open.
    const int n = ePortNet::recvBytes(h, byte, sizeof byte);
    if (n <= 0) return n == 0 || ePortNet::lastError() != ePortNet::E_WOULDBLOCK;
  }
}
}  // namespace

TEST_F(NetTest, CrcCoversHeaderAndPaddedBody) {
  // The lengths need different padding to a multiple of four: none for 0, three bytes for 1 and
  // 301, one for 3.
  for (int body : {0, 1, 3, 301}) {
    auto m = dataMessage(9, body, 0xA5);
    m->seal();
    auto copy = std::make_unique<eClientMessage>(*m);
    // Bytes behind the body are not sent, so the receiver may have anything there. The check must
    // come out the same whatever they hold.
    memset(copy->body + body, 0x77, 3);  // padding holds other bytes on the receiving side
    EXPECT_TRUE(copy->checkCrc()) << body;
    m->seal();
    // One flipped bit in the header, 9 becoming 8, must be enough to fail the check.
    m->value ^= 1;
    EXPECT_FALSE(m->checkCrc()) << body;
  }
}

TEST_F(NetTest, MailboxKeepsTheNewestMessage) {
  struct Case {
    uint32_t first, second, kept;
  };
  // The higher value wins whichever came first. Values compare as unsigned: 0xFFFFFFFF beats 9,
  // while as a signed number it would be -1 and lose.
  for (const Case& c : {Case{7, 5, 7}, Case{5, 7, 7}, Case{0xFFFFFFFFu, 9, 0xFFFFFFFFu}, Case{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                        Case{3, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
    eSocket socket;
    socket.putMessage(*dataMessage(c.first, 4, 1));
    socket.putMessage(*dataMessage(c.second, 4, 2));
    uint32_t value = 0;
    uint8_t out[16];
    EXPECT_EQ(socket.takeMessage(&value, out, sizeof out), 4);
    EXPECT_EQ(value, c.kept);
    // Taking empties the mailbox, and the message that lost was not kept behind the winner.
    EXPECT_EQ(socket.takeMessage(&value, out, sizeof out), 0);
  }
}

TEST_F(NetTest, MailboxTruncatesToTheReadersBuffer) {
  eSocket socket;
  socket.putMessage(*dataMessage(1, 300, 0x42));
  uint32_t value = 0;
  std::vector<uint8_t> out(100);
  // The answer is the number of bytes copied, not the body's 300. The other 200 are gone: the
  // mailbox is empty afterwards, so a reader cannot fetch the rest with a second call.
  EXPECT_EQ(socket.takeMessage(&value, out.data(), 100), 100);
  EXPECT_EQ(out[99], 0x42);
  EXPECT_FALSE(socket.mailboxFull());
}

TEST_F(NetTest, ConnectionConditionsAreNotFatal) {
  // For these codes reportSocketError returns false and the caller can go on; for the second list
  // it throws eException. The nested macros check both the return value and the absence of a
  // throw.
  for (int code : {10004, 10038, 10048, 10050, 10053, 10054, 10057, 10060, 10061, 10064, 10065})
    EXPECT_NO_THROW(EXPECT_FALSE(reportSocketError(code))) << code;
  for (int code : {10009, 10014, 10022, 10024})
    EXPECT_THROW(reportSocketError(code), eException) << code;
}

// A client has a single connection, the one to its server, so lookups by index or id ignore their
// argument and answer the socket itself. Code written for the server's list of clients then works
// on either end.
TEST_F(NetTest, ClientSocketAnswersForEveryClient) {
  eTcpSocket client(0, false);
  client.setState(eSocket::CONNECTED);
  EXPECT_EQ(client.getClientAt(5), &client);
  EXPECT_EQ(client.findClient(9), &client);
  EXPECT_EQ(client.getClientStateAt(5), eSocket::CONNECTED);
}

TEST_F(NetTest, ServerAndClientExchangeDataAndSeeTheEnd) {
  auto server = startedServer();
  auto client = connectedClient(*server);
  Notes serverNotes, clientNotes;
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&serverNotes);
    return !serverNotes.connected.empty();
  }));
  // Id 1 stands for the server, as the client's own report below shows, so the first client gets
  // 2.
  EXPECT_EQ(serverNotes.connected[0], 2);
  client->checkConnections(&clientNotes);
  ASSERT_EQ(clientNotes.connected.size(), 1u);
  EXPECT_EQ(clientNotes.connected[0], 1);
  EXPECT_EQ(clientNotes.hosts[0], "server");
  // The client learns its id from the server, which may come after the connection is reported,
  // hence the wait.
  EXPECT_TRUE(waitFor([&] { return client->gameSocket()->id() == 2; }));

  const char hello[] = "hello server";
  // sizeof counts the closing zero, so the received bytes can be compared as a string.
  client->send(1, 11, hello, sizeof hello);
  int32_t from = 0;
  uint32_t value = 0;
  char buffer[64] = {};
  ASSERT_TRUE(waitFor([&] { return server->receive(&from, &value, buffer, sizeof buffer) > 0; }));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(value, 11u);
  EXPECT_STREQ(buffer, hello);

  server->send(2, 12, "hi", 3);
  // No client has id 7. Were this sent to client 2 by mistake, its higher value 13 would replace
  // 12 in the mailbox and the length would be 7 instead of 3.
  server->send(7, 13, "nobody", 7);
  ASSERT_TRUE(waitFor([&] { return client->receive(&from, &value, buffer, sizeof buffer) == 3; }));
  EXPECT_EQ(value, 12u);

  client->disconnect();
  EXPECT_TRUE(waitFor([&] {
    server->checkConnections(&serverNotes);
    return !serverNotes.lost.empty();
  }));
  EXPECT_EQ(serverNotes.lost[0], 2);
  EXPECT_EQ(server->gameSocket()->getNumClients(), 0);

  auto second = connectedClient(*server);
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&serverNotes);
    return serverNotes.connected.size() == 2;
  }));
  // Ids are not used again: the second client gets 3 although 2 has left, so a late reference to
  // the old client cannot mean the new one.
  EXPECT_EQ(serverNotes.connected[1], 3);
}

// A largest message read alone goes into the mailbox with the connection's buffer: the reads after it, of a message
// the mailbox refuses and of a newer one, land elsewhere and leave each kept body whole.
TEST_F(NetTest, MailboxKeepsWhatItTookWhileTheConnectionReadsOn) {
  auto server = startedServer();
  auto client = connectedClient(*server);
  Notes notes;
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    return !notes.connected.empty();
  }));
  ASSERT_TRUE(waitFor([&] { return client->gameSocket()->id() == 2; }));
  const eTcpSocket& connection = *client->gameSocket();
  // Messages that came before, such as the welcome, may already be counted, so the waits below are
  // relative to this number.
  const int before = connection.packetsReceived();
  const std::vector<uint8_t> kept(eClientMessage::MAX_BODY, 0x5A), refused(eClientMessage::MAX_BODY, 0xC3);
  const std::vector<uint8_t> newer(301, 0x96);
  server->send(2, 9, kept.data(), int(kept.size()));
  // The wait watches the counter because calling receive would empty the mailbox, and the next
  // message would then be accepted.
  ASSERT_TRUE(waitFor([&] { return connection.packetsReceived() == before + 1; }));
  // Value 3 is older than the waiting 9, so the mailbox refuses it. It still counts as received,
  // which shows that the connection has read it.
  server->send(2, 3, refused.data(), int(refused.size()));
  ASSERT_TRUE(waitFor([&] { return connection.packetsReceived() == before + 2; }));
  std::vector<uint8_t> got(eClientMessage::MAX_BODY);
  int32_t from = 0;
  uint32_t value = 0;
  ASSERT_EQ(client->receive(&from, &value, got.data(), int(got.size())), int(kept.size()));
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(got, kept);

  // The shorter body has another fill, so bytes left from either earlier message would show in the
  // length or the content.
  server->send(2, 11, newer.data(), int(newer.size()));
  int n = 0;
  ASSERT_TRUE(waitFor([&] { return (n = client->receive(&from, &value, got.data(), int(got.size()))) > 0; }));
  EXPECT_EQ(value, 11u);
  got.resize(size_t(n));
  EXPECT_EQ(got, newer);
}

TEST_F(NetTest, ServerStartFailsOnATakenPort) {
  auto first = startedServer();
  eTcpNetDrv second;
  second.ports() = eNetPorts{first->gameSocket()->boundPort(), 0, 0, 0};
  EXPECT_FALSE(second.startServer());
}

TEST_F(NetTest, ConnectionsPastTheTenthAreClosed) {
  auto server = startedServer();
  const uint16_t port = server->gameSocket()->boundPort();
  std::vector<ePortNet::Handle> peers;
  for (int i = 0; i < eTcpSocket::MAX_CONNECTIONS; ++i) peers.push_back(greetedConnect(port));
  Notes notes;
  // All places must be taken before the extra peer connects, or it could be admitted in place of
  // one of them.
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    return int(notes.connected.size()) == eTcpSocket::MAX_CONNECTIONS;
  }));
  // Connecting succeeds even with the server full, because the system accepts the connection
  // first. The refusal shows only as the end of the stream.
  const ePortNet::Handle extra = rawConnect(port);
  ASSERT_NE(extra, ePortNet::INVALID_HANDLE);
  eClientMessage header;
  // Every admitted peer first gets its welcome; the extra one gets nothing and sees the end.
  EXPECT_TRUE(peerClosed(extra));
  EXPECT_EQ(server->gameSocket()->getNumClients(), eTcpSocket::MAX_CONNECTIONS);
  ASSERT_EQ(ePortNet::recvBytes(peers[0], &header, eClientMessage::HEADER_SIZE), eClientMessage::HEADER_SIZE);
  EXPECT_EQ(header.type, eClientMessage::WELCOME);
  for (ePortNet::Handle h : peers) ePortNet::closeHandle(h);
  ePortNet::closeHandle(extra);
}

TEST_F(NetTest, ProtocolBreaksDropOnlyThatConnection) {
  auto server = startedServer();
  const uint16_t port = server->gameSocket()->boundPort();
  Notes notes;
  // This client stays connected through every break and must still get its data through at the
  // end.
  auto good = connectedClient(*server);

  std::vector<std::vector<uint8_t>> breaks;
  {
    auto tooShort = dataMessage(1, 0, 0);
    tooShort->seal();
    // Changed after sealing to a size smaller than the header itself, which no message can have.
    tooShort->size = 8;
    breaks.emplace_back(reinterpret_cast<uint8_t*>(tooShort.get()), reinterpret_cast<uint8_t*>(tooShort.get()) + 16);
    auto wrongCrc = dataMessage(1, 20, 3);
    wrongCrc->seal();
    wrongCrc->crc ^= 0x1234;
    breaks.emplace_back(reinterpret_cast<uint8_t*>(wrongCrc.get()), reinterpret_cast<uint8_t*>(wrongCrc.get()) + 36);
    auto welcome = dataMessage(1, 0, 0);
    welcome->type = eClientMessage::WELCOME;  // only data comes from clients
    // Sealed after the type is set, so the CRC is right and the type alone is the break.
    welcome->seal();
    breaks.emplace_back(reinterpret_cast<uint8_t*>(welcome.get()), reinterpret_cast<uint8_t*>(welcome.get()) + 16);
    auto tooLong = dataMessage(1, 0, 0);
    tooLong->size = 0xFFFF;
    // Only the 16 header bytes are sent. The server has to refuse the size as soon as it reads it;
    // waiting for 0xFFFF bytes would leave the connection open and peerClosed would answer false.
    breaks.emplace_back(reinterpret_cast<uint8_t*>(tooLong.get()), reinterpret_cast<uint8_t*>(tooLong.get()) + 16);
  }
  // Connecting and being reported before the probes gives the good client id 2, which the last
  // check relies on.
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    return notes.connected.size() == 1;
  }));
  for (const std::vector<uint8_t>& bytes : breaks) {
    const ePortNet::Handle probe = greetedConnect(port);
    ASSERT_NE(probe, ePortNet::INVALID_HANDLE);
    // The game hears of the probe before it breaks the protocol, and then of its loss.
    const size_t known = notes.connected.size();
    ASSERT_TRUE(waitFor([&] {
      server->checkConnections(&notes);
      return notes.connected.size() > known;
    }));
    sendRaw(probe, bytes.data(), int(bytes.size()));
    EXPECT_TRUE(peerClosed(probe));
    ePortNet::closeHandle(probe);
  }
  EXPECT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    // One loss for each broken probe, and the exchange below shows that the good client is not
    // among them.
    return notes.lost.size() == breaks.size();
  }));
  good->send(1, 5, "still", 6);
  int32_t from = 0;
  uint32_t value = 0;
  char buffer[16];
  EXPECT_TRUE(waitFor([&] { return server->receive(&from, &value, buffer, sizeof buffer) == 6; }));
  EXPECT_EQ(from, 2);
}

// Messages of every padding length back to back in one write, a largest one first: each is checked where it lies
// in the connection's buffer or where it is copied to, and none loses a byte of the next.
TEST_F(NetTest, MessagesBackToBackInOneWriteArriveIntact) {
  auto server = startedServer();
  const ePortNet::Handle probe = greetedConnect(server->gameSocket()->boundPort());
  ASSERT_NE(probe, ePortNet::INVALID_HANDLE);
  Notes notes;
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    return !notes.connected.empty();
  }));
  std::vector<uint8_t> stream;
  // A body of 0 makes receive answer 0, the same as no message at all, so it must not come last.
  // The final body of 6 gives the wait something to find.
  const int bodies[] = {eClientMessage::MAX_BODY - 1, 1, 2, 3, 4, 4093, 0, 6};
  uint32_t value = 0;
  for (const int body : bodies) {
    ++value;
    auto m = dataMessage(value, body, uint8_t(value));
    m->seal();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m.get());
    // Only size bytes are written, without padding, so a 1-byte body puts the next header 17 bytes
    // further on. Padding written in place for the CRC would overwrite that header.
    stream.insert(stream.end(), bytes, bytes + m->size);
  }
  sendRaw(probe, stream.data(), int(stream.size()));
  int32_t from = 0;
  uint32_t got = 0;
  std::vector<uint8_t> buffer(eClientMessage::MAX_BODY);
  int n = 0;
  ASSERT_TRUE(waitFor([&] { return (n = server->receive(&from, &got, buffer.data(), int(buffer.size()))) > 0; }));
  // Values rise from 1 to 8, so the last message is the newest and replaces those before it.
  EXPECT_EQ(got, value);
  EXPECT_EQ(n, bodies[std::size(bodies) - 1]);
  eSocket* connection = server->gameSocket()->findClient(from);
  ASSERT_NE(connection, nullptr);
  // An empty text means that no message in the run was taken for a break of the protocol.
  EXPECT_EQ(connection->protocolBreak(), "");
  server->checkConnections(&notes);
  EXPECT_TRUE(notes.lost.empty());
  ePortNet::closeHandle(probe);
}

// The main thread reads a connection's bytes into the caller's buffer while its mailbox is empty: whatever the
// bytes are, each receive answers what filing them and taking the mailbox would have. Two probe peers write
// whole runs of messages; a receive answers the first connection with a message.
TEST_F(NetTest, ReceiveAnswersAsTheMailboxWouldWhateverArrives) {
  auto server = startedServer();
  const uint16_t port = server->gameSocket()->boundPort();
  const ePortNet::Handle first = greetedConnect(port), second = greetedConnect(port);
  ASSERT_NE(first, ePortNet::INVALID_HANDLE);
  ASSERT_NE(second, ePortNet::INVALID_HANDLE);
  Notes notes;
  ASSERT_TRUE(waitFor([&] {
    server->checkConnections(&notes);
    return notes.connected.size() == 2;
  }));
  // Every body byte equals the value, so the answer's value is enough to know what the buffer
  // should hold.
  auto sealed = [](uint32_t value, int body) {
    auto m = dataMessage(value, body, uint8_t(value));
    m->seal();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m.get());
    return std::vector<uint8_t>(bytes, bytes + m->size);
  };
  auto joined = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Answer {
    int32_t from;
    uint32_t value;
    int length;
  };
  // Less than MAX_BODY, so the longest case also checks that the body is cut to the caller's
  // buffer.
  constexpr int BUFFER_BYTES = 4096;
  std::vector<uint8_t> buffer(BUFFER_BYTES);
  auto receiveOne = [&](Answer* a) {
    return waitFor([&] { return (a->length = server->receive(&a->from, &a->value, buffer.data(), BUFFER_BYTES)) > 0; });
  };
  int32_t from = 0;
  uint32_t value = 0;
  server->receive(&from, &value, buffer.data(), BUFFER_BYTES);

  const struct Case {
    const char* what;
    std::vector<uint8_t> firstBytes, secondBytes;
    // Counts the messages written, which can exceed the answers: values 7 and 5 together give two
    // events but one answer, since only 7 is kept.
    int messages;
    std::vector<Answer> answers;
  } cases[] = {
      {"a lone message", sealed(1, 300), {}, 1, {{2, 1, 300}}},
      {"a newer message after an older one", joined(sealed(7, 30), sealed(5, 40)), {}, 2, {{2, 7, 30}}},
      {"an older message after a newer one", joined(sealed(5, 40), sealed(7, 30)), {}, 2, {{2, 7, 30}}},
      {"a body longer than the buffer", sealed(40, eClientMessage::MAX_BODY), {}, 1, {{2, 40, BUFFER_BYTES}}},
      {"messages on both connections", sealed(9, 12), sealed(8, 20), 2, {{2, 9, 12}, {3, 8, 20}}},
      {"a message on the second connection only", {}, sealed(3, 64), 1, {{3, 3, 64}}},
  };
  // Values need not rise from case to case: 9 follows 40. A message is compared only with one
  // still waiting, and each case leaves the mailboxes empty.
  for (const Case& c : cases) {
    const int events = server->gameSocket()->packetsReceived();
    // The second connection is written first, yet the case with both expects the first
    // connection's answer first: the order of connections decides, not that of arrival.
    if (!c.secondBytes.empty()) sendRaw(second, c.secondBytes.data(), int(c.secondBytes.size()));
    if (!c.firstBytes.empty()) sendRaw(first, c.firstBytes.data(), int(c.firstBytes.size()));
    for (const Answer& expected : c.answers) {
      Answer got{};
      ASSERT_TRUE(receiveOne(&got)) << c.what;
      EXPECT_EQ(got.from, expected.from) << c.what;
      EXPECT_EQ(got.value, expected.value) << c.what;
      ASSERT_EQ(got.length, expected.length) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + got.length),
                std::vector<uint8_t>(size_t(got.length), uint8_t(expected.value)))
          << c.what;
    }
    // Nothing may be left over, neither an older message nor the tail of a body that was cut.
    EXPECT_EQ(server->receive(&from, &value, buffer.data(), BUFFER_BYTES), 0) << c.what;
    EXPECT_EQ(server->gameSocket()->packetsReceived(), events + c.messages) << c.what << ": one event per message";
  }

  // A message cut in two writes is answered once it is whole.
  const std::vector<uint8_t> cut = sealed(11, 1000);
  // 600 of 1016 bytes: the whole header and 584 bytes of body. The receives in between must answer
  // 0 and still keep this part, for the other 416 bytes carry no header of their own.
  sendRaw(first, cut.data(), 600);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(server->receive(&from, &value, buffer.data(), BUFFER_BYTES), 0);
  sendRaw(first, cut.data() + 600, int(cut.size()) - 600);
  Answer got{};
  ASSERT_TRUE(receiveOne(&got));
  EXPECT_EQ(got.value, 11u);
  EXPECT_EQ(got.length, 1000);
  EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 1000, uint8_t(11)), 1000);
  server->checkConnections(&notes);
  EXPECT_TRUE(notes.lost.empty());
  ePortNet::closeHandle(first);
  ePortNet::closeHandle(second);
}

TEST_F(NetTest, ClientSeesAnUnknownTypeAsABreak) {
  // A bare listening socket: the test accepts by hand and sends no welcome, so the odd message is
  // the first thing the client reads.
  eTcpSocket listener(0, true);
  ASSERT_TRUE(listener.open());
  ASSERT_TRUE(listener.bindAndListen());
  eTcpSocket client(0, false);
  client.setRemotePort(listener.boundPort());
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.connect("127.0.0.1"));
  ePortNet::Address peer;
  const ePortNet::Handle h = ePortNet::acceptFrom(listener.handle(), &peer);
  auto odd = dataMessage(1, 4, 0);
  odd->type = 9;
  // The CRC matches, which leaves the type as the only thing to object to.
  odd->seal();
  sendRaw(h, odd.get(), odd->size);
  // The check only looks at the state and never asks for data: the client reads on its own and
  // notices the break without a receive.
  EXPECT_TRUE(waitFor([&] { return client.state() == eSocket::LOST; }));
  EXPECT_EQ(client.protocolBreak(), "[NET] unknown message ! [9]");
  ePortNet::closeHandle(h);
}

TEST_F(NetTest, ClockResponderAnswersPingsOnly) {
  auto server = startedServer();
  const ePortNet::Handle probe = rawDatagram(400);
  const ePortNet::Address responder = ePortNet::makeAddress(LOOPBACK, server->clockPort());
  eClockDatagram d{};
  memcpy(d.magic, "velm", 4);
  memcpy(d.kind, "ping", 4);
  d.sendTime = 1234;
  eClockDatagram answer{};
  // Both lengths cut the datagram short while its magic and kind are right, so length alone
  // explains the silence.
  for (int n : {10, 23}) {
    ASSERT_EQ(ePortNet::sendToAddress(probe, &d, n, responder), n);
    EXPECT_LT(ePortNet::recvFromAddress(probe, &answer, sizeof answer, nullptr), 0) << n;
  }
  eClockDatagram foreign = d;
  memcpy(foreign.magic, "xxxx", 4);
  ePortNet::sendToAddress(probe, &foreign, sizeof foreign, responder);
  EXPECT_LT(ePortNet::recvFromAddress(probe, &answer, sizeof answer, nullptr), 0);
  ePortNet::sendToAddress(probe, &d, sizeof d, responder);
  ASSERT_EQ(ePortNet::recvFromAddress(probe, &answer, sizeof answer, nullptr), eClockDatagram::SIZE);
  EXPECT_EQ(memcmp(answer.kind, "pong", 4), 0);
  // The responder sends back the sender's own time, which lets the sender work out the round trip
  // from the answer alone.
  EXPECT_EQ(answer.sendTime, 1234);
  EXPECT_GT(answer.serverTime, 0);
  ePortNet::closeHandle(probe);

  // A round trip left untouched would stay at -1 and fail the check below.
  int64_t offset = -1, roundTrip = -1;
  eTcpNetDrv client;
  client.ports().clockServer = server->clockPort();
  client.ports().clockClient = 0;
  eTcpSocket game(0, false);
  // This socket is never opened. It only supplies the server's address; the port to ask comes from
  // clockServer, so 0 is enough here.
  game.setRemoteAddress(ePortNet::makeAddress(LOOPBACK, 0));
  ASSERT_TRUE(client.pingServer(&offset, &roundTrip, &game));
  EXPECT_LT(std::abs(offset), 50000);  // one clock on both ends: only scheduling separates them
  EXPECT_GE(roundTrip, 0);
}

TEST_F(NetTest, DiscoveryListsEachHostOnceAndDropsBrokenDatagrams) {
  eDiscoveryServer server(0);
  // On loopback both ends share one host, so this end and the client below must stop ignoring
  // their own machine or nothing would be found.
  server.setIgnoreOwnHost(false);
  ASSERT_TRUE(server.open());
  server.start();
  const uint8_t info[5] = {1, 2, 3, 4, 5};
  server.setInfo(info, sizeof info);
  const ePortNet::Address serverAddress = ePortNet::makeAddress(LOOPBACK, server.boundPort());

  // Garbage and a request whose size field lies are dropped; the server still answers afterwards.
  const ePortNet::Handle probe = rawDatagram(300);
  const char junk[3] = {9, 9, 9};
  ePortNet::sendToAddress(probe, junk, sizeof junk, serverAddress);
  eClientMessage request{};
  request.size = eDiscoveryServer::REQUEST_SIZE;
  memcpy(request.body, "DISCOVER", 9);
  request.seal();
  // The size is changed after sealing, so the field says 200 while only REQUEST_SIZE bytes are
  // sent.
  request.size = 200;
  ePortNet::sendToAddress(probe, &request, eDiscoveryServer::REQUEST_SIZE, serverAddress);
  eClientMessage reply;
  EXPECT_LT(ePortNet::recvFromAddress(probe, &reply, sizeof reply, nullptr), 0);
  ePortNet::closeHandle(probe);

  struct Found : eNetDiscoverNotify {
    std::vector<int> lengths;
    void serverFound(const uint8_t*, int length, const char*, float) override { lengths.push_back(length); }
  } found;
  eDiscoveryClient client;
  client.setIgnoreOwnAddresses(false);
  client.setRequestAddress(serverAddress);
  ASSERT_TRUE(client.open());
  client.start();
  // Enough polls for two broadcasts, so the server can be asked twice; the list must still hold it
  // once.
  for (int poll = 0; poll < 2 * eDiscoveryClient::POLLS_PER_BROADCAST; ++poll) client.poll(&found);
  ASSERT_TRUE(waitFor([&] {
    client.poll(&found);
    return !found.lengths.empty();
  }));
  EXPECT_EQ(found.lengths, std::vector<int>{5});
  EXPECT_EQ(client.serverCount(), 1);

  // With no info set the server does not answer. The known server is cleared first, so only a new
  // reply could bring the count back up.
  server.setInfo(nullptr, 0);
  client.clearServers();
  client.broadcastDiscover();
  // An answer that must not come cannot be waited for with a condition, so a fixed pause gives it
  // time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(client.serverCount(), 0);
}

TEST_F(NetTest, DatagramConnectionsWelcomeCarryDataAndSayGoodbye) {
  eUDPSocket server(0, true);
  ASSERT_TRUE(server.open());
  const uint16_t port = server.boundPort();
  std::atomic<bool> pumping{true};
  // connect waits for the server's welcome, and the server socket only reads when it is called.
  // Without a second thread to pump it, the connects below would have nobody to answer them.
  std::thread pump([&] {
    auto buffer = std::make_unique<eClientMessage>();
    while (pumping) {
      server.recvDataFromAny(*buffer);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  eUDPSocket first(0, false), second(0, false);
  for (eUDPSocket* c : {&first, &second}) {
    c->setRemotePort(port);
    ASSERT_TRUE(c->open());
    ASSERT_TRUE(c->connect("127.0.0.1"));
  }
  // The pump must have ended before this thread reads from the server, or it could take the data
  // meant for receiveAny.
  pumping = false;
  pump.join();
  // Datagram clients are numbered from 3, unlike the TCP clients above, which start at 2.
  EXPECT_EQ(first.id(), 3);
  EXPECT_EQ(second.id(), 4);
  EXPECT_EQ(server.getNumClients(), 2);

  // A datagram whose size field lies is dropped; the data behind it arrives in the same call.
  auto liar = dataMessage(1, 8, 0);
  liar->seal();
  liar->size = 99;
  // Sends the 24 bytes of a header and an 8-byte body, although the size field claims 99.
  ePortNet::sendToAddress(first.handle(), liar.get(), 24, ePortNet::makeAddress(LOOPBACK, port));
  auto data = dataMessage(42, 4, 7);
  first.send(*data);
  int32_t from = 0;
  uint32_t value = 0;
  uint8_t body[16];
  ASSERT_TRUE(waitFor([&] { return server.receiveAny(&from, &value, body, sizeof body) == 4; }));
  EXPECT_EQ(from, 3);
  EXPECT_EQ(value, 42u);

  // Closing the server tells its clients and forgets them; the first client learns of it only by
  // reading, hence the loop below.
  EXPECT_TRUE(server.close());
  EXPECT_EQ(server.getNumClients(), 0);
  auto buffer = std::make_unique<eClientMessage>();
  ASSERT_TRUE(waitFor([&] {
    first.recvDataFromAny(*buffer);
    return first.saidGoodbye();
  }));
}

TEST(Thread, ExitEndsTheRoutineWithExitCodeZeroAndOnlyFromItsOwnThread) {
  struct Run {
    eThread thread;
    bool pastExit = false;
  } run;
  // The routine is a plain function pointer, so the lambda captures nothing and reaches the run
  // through its argument. The run is on the stack, and the join keeps it alive until the thread is
  // done.
  run.thread.init([](void* p) {
    auto* r = static_cast<Run*>(p);
    r->thread.exit();
    r->pastExit = true;
    return 7;
  }, &run);
  run.thread.start();
  run.thread.join();
  // exit does not return: the code is 0 and not the 7 the routine would have returned, and
  // pastExit stays false.
  EXPECT_EQ(run.thread.exitCode(), 0);
  EXPECT_FALSE(run.pastExit);

  eThread idle;
  idle.init([](void*) { return 3; }, nullptr);
  idle.start();
  idle.join();
  EXPECT_EQ(idle.exitCode(), 3);
  // The idle thread has ended with its own result, 3. This call comes from the test's thread,
  // which exit refuses with a fatal message.
  EXPECT_EQ(fatalMessageOf([&] { idle.exit(); }), "[thread] ExitThread failed.");
}
