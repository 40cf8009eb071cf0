// The Modbus TCP client against a real libmodbus server on 127.0.0.1 (tests/fakes/modbus_peer)
// and against hand-written peers where a server must misbehave.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>

#include "core/property_dialog.h"
#include "io/net/modbus_link.h"
#include "tests/fakes/modbus_peer.h"
#include "tests/io/net/net_fixtures.h"

namespace {

using Modbus = NetTest;

// Indices of the device's own inputs, as read through DeviceInput. Error code, connected (5.0 when
// connected) and busy come first, and data pins start at 3.
enum { kERR = 0, kCN = 1, kBSY = 2, kData = 3 };  // device inputs
// The send clock is the device's output 0. Bench index 1 is therefore the first written data pin.
enum { kCLK = 0 };                                // device outputs; written data pins follow

// The device's port is set before any further set-up. Capturing by reference is fine because
// run.Add calls the set-up before it returns.
TModbusTCP& AddModbus(TLinkRun& run, const char* deviceClass, uint16_t port,
                      const std::function<void(TModbusTCP&)>& more = {}) {
  return run.Add<TModbusTCP>(QString::fromLatin1(deviceClass), [&](TModbusTCP& d) {
    d.Port = port;
    if (more) more(d);
  });
}

// Port 2 is the data port. SetKind gives it n pins of the kind for the device's function code, and
// RebuildPinList brings the component's pin list in line.
void SetChannels(TModbusTCP& d, int32_t n) {
  static_cast<TModbusTCPDataPort&>(*d.Ports[2]).SetKind(d.FunctionCode, n);
  d.RebuildPinList();
}
// n channels from the start address (as the record keeps it, one above the wire's).
std::function<void(TModbusTCP&)> Span(int32_t start, int32_t n) {
  // Copies start and n, since the returned function is called after Span has returned.
  return [=](TModbusTCP& d) {
    d.StartAddress = start;
    SetChannels(d, n);
  };
}

bool Connected(TLinkRun& run, size_t i) {
  // Connected means the CN input reads 5.0 within Until's limit.
  return run.Until([&] { return run[i].DeviceInput(kCN) == 5.0L; });
}

// A falling edge of the send clock, then cycles until the response was taken.
bool Request(TLinkRun& run, TDeviceHarness& h) {
  // One cycle high, then low. After two more cycles the device must already be busy, otherwise the
  // falling edge started nothing and the call fails at once.
  h.Bench.SetDigital(kCLK, true);
  run.Cycle();
  h.Bench.SetDigital(kCLK, false);
  run.Cycle(2);
  if (h.DeviceInput(kBSY) != 5.0L) return false;
  return run.Until([&] { return h.DeviceInput(kBSY) == 0.0L; });
}

QByteArray Bytes(const char* hex) { return QByteArray::fromHex(hex); }

// A peer that answers each request with what `answer` makes of it.
struct THandPeer {
  // Listens on a free loopback port that the device under test is pointed at.
  QTcpServer Server;
  std::unique_ptr<QTcpSocket> Socket;
  THandPeer() { Server.listen(QHostAddress::LocalHost, 0); }
  // The next request, whole.
  QByteArray Take(TLinkRun& run) {
    QByteArray got;
    run.Until([&] {
      Socket->waitForReadyRead(5);
      got += Socket->readAll();
      return got.size() >= 12;
    });
    return got;
  }
  // Returns once the socket took all bytes: the run's cycles handle no events on this thread,
  // so whatever the socket could not pass on at once would stay behind.
  void Write(const QByteArray& bytes) {
    Socket->write(bytes);
    // Blocks until the socket has no bytes left to write, or until a wait of three seconds fails.
    while (Socket->bytesToWrite() > 0 && Socket->waitForBytesWritten(3000)) {
    }
  }
};

// The answer to `request` carrying `pdu`, framed by the request's header.
QByteArray Answer(const QByteArray& request, const QByteArray& pdu) {
  // Keeps the transaction and protocol ids (bytes 0 to 3). The length counts the unit id plus the
  // PDU, and the unit id is copied from byte 6. A six-byte PDU such as 030400010002 gives a length
  // of 7.
  QByteArray frame = request.left(4);
  frame += char(0);
  frame += char(pdu.size() + 1);
  frame += request[6];
  return frame + pdu;
}

}  // namespace

// ModbusRequestFrame takes the transaction id, unit, function, record start address and values.
// The record address 1 goes on the wire as 0, so 65536 becomes ffff.
TEST(ModbusFrames, RequestsCarryThePartsBytes) {
  struct Case {
    const char* Name;
    uint8_t Code;
    int32_t Start;
    std::vector<Extended> Values;
    const char* Frame;
  };
  const std::vector<Extended> ten(10, 0.0L);
  std::vector<Extended> coils(10, 0.0L);
  coils[0] = coils[8] = coils[9] = 5.0L;
  // Coils above 2.5 are on. Coils 0, 8 and 9 pack into bytes 01 and 03 least significant bit
  // first, and coil 3 stays off.
  coils[3] = 2.5L;  // not above 2.5
  // Register values are clamped to 0..65535 and rounded half to even, with NaN sent as 0. The last
  // row sends 258 as 0102 and 3.49 as 3 from wire address 9. Its length 0b is unit, function,
  // address, count, byte count and four data bytes.
  const Case cases[] = {
      {"read 10 registers", 3, 1, ten, "000000000006ff030000000a"},
      {"start address 65536", 1, 65536, {0.0L}, "000000000006ff01ffff0001"},
      {"write 10 coils", 15, 1, coils, "000000000009ff0f0000000a020103"},
      {"single coil on", 5, 2, {2.6L}, "000000000006ff050001ff00"},
      {"single coil off", 5, 2, {2.5L}, "000000000006ff0500010000"},
      {"register above the range", 6, 1, {70000.0L}, "000000000006ff060000ffff"},
      {"register below 0", 6, 1, {-3.0L}, "000000000006ff0600000000"},
      {"register ties to even", 6, 1, {2.5L}, "000000000006ff0600000002"},
      {"register NaN", 6, 1, {Extended(NAN)}, "000000000006ff0600000000"},
      {"write 2 registers", 16, 10, {258.0L, 3.49L}, "00000000000bff10000900020401020003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ModbusRequestFrame(0, 255, c.Code, c.Start, c.Values).toHex(), QByteArray(c.Frame));
  }
  // The transaction id is written big-endian into the first two bytes.
  EXPECT_EQ(ModbusRequestFrame(0x1234, 7, 3, 1, {0.0L}).left(2), Bytes("1234"));
}

TEST_F(Modbus, TheEightFunctionsAgainstALibmodbusServer) {
  TModbusPeer peer;
  ASSERT_TRUE(peer.Listening());
  // The peer's addresses are wire addresses. Coils 4 and 6 are read by the device at record 4,
  // which starts at wire 3, so they land on data pins 1 and 3.
  peer.SetCoil(4, true);
  peer.SetCoil(6, true);
  peer.SetDiscreteInput(9, true);  // start address 10
  for (int i = 0; i < 10; ++i) peer.SetRegister(i, uint16_t(1000 + i));
  peer.SetInputRegister(20, 65535);
  peer.SetInputRegister(21, 7);
  TLinkRun run;
  // Run order: the requests reach the server in this order.
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), [](TModbusTCP& d) { SetChannels(d, 10); });
  AddModbus(run, "TModbus_ReadCoils", peer.Port(), Span(4, 4));  // wire address 3
  AddModbus(run, "TModbus_ReadDiscreteInputs", peer.Port(), Span(10, 2));
  AddModbus(run, "TModbus_ReadInputRegs", peer.Port(), Span(21, 2));
  AddModbus(run, "TModbus_WriteSingleCoil", peer.Port(), [](TModbusTCP& d) { d.StartAddress = 100; });
  AddModbus(run, "TModbus_WriteSingleReg", peer.Port(), [](TModbusTCP& d) { d.StartAddress = 200; });
  AddModbus(run, "TModbus_WriteCoils", peer.Port(), Span(300, 10));
  AddModbus(run, "TModbus_WriteRegs", peer.Port(), Span(400, 3));
  // Bench values feed the written data pins. 70000 for the single register goes out clamped, as
  // 65535 at wire 199.
  run[4].Bench.SetDigital(1, true);
  run[5].Bench.Set(1, 70000);
  for (int i = 0; i < 10; ++i) run[6].Bench.SetDigital(1 + i, i == 0 || i >= 8);
  // The three registers go to wire 399 to 401 as 1, 0 (clamped from -3) and 2 (2.5 rounded half to
  // even).
  run[7].Bench.Set(1, 1).Set(2, -3).Set(3, 2.5);
  run.Start();
  // All eight devices connect before any request. The requests are then made one at a time in run
  // order, so the peer sees transaction ids 0 to 7.
  for (size_t i = 0; i < 8; ++i) ASSERT_TRUE(Connected(run, i)) << i;
  for (size_t i = 0; i < 8; ++i) {
    ASSERT_TRUE(Request(run, run[i])) << i;
    EXPECT_EQ(run[i].DeviceInput(kERR), 0.0L) << i;
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(run[0].DeviceInput(kData + i), 1000 + i);
  const Extended coils[] = {0, 5, 0, 5};  // wire addresses 3..6
  for (int i = 0; i < 4; ++i) EXPECT_EQ(run[1].DeviceInput(kData + i), coils[i]) << i;
  EXPECT_EQ(run[2].DeviceInput(kData), 5.0L);
  EXPECT_EQ(run[2].DeviceInput(kData + 1), 0.0L);
  EXPECT_EQ(run[3].DeviceInput(kData), 65535.0L) << "unsigned";
  EXPECT_EQ(run[3].DeviceInput(kData + 1), 7.0L);
  EXPECT_TRUE(peer.Coil(99));
  EXPECT_EQ(peer.Register(199), 65535);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(peer.Coil(299 + i), i == 0 || i >= 8) << i;
  EXPECT_EQ(peer.Register(399), 1);
  EXPECT_EQ(peer.Register(400), 0);
  EXPECT_EQ(peer.Register(401), 2);

  const std::vector<QByteArray> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[0].toHex(), Bytes("000000000006ff030000000a").toHex());
  for (size_t i = 0; i < requests.size(); ++i)
    EXPECT_EQ(uint8_t(requests[i][0]) << 8 | uint8_t(requests[i][1]), int(i))
        << "transaction ids count from 0";
}

// A request in flight goes on while another Modbus device on the same connection starts again
// with a new start address: its answer arrives without an error, and the other device's next
// request asks for the new address.
TEST_F(Modbus, ARequestInFlightOutlastsAnotherDevicesStartDuringTheRun) {
  TModbusPeer peer;
  peer.SetRegister(10, 4321);
  TLinkRun run;
  TModbusTCP& changed = AddModbus(run, "TModbus_ReadRegs", peer.Port());
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), Span(11, 1));
  run.Start();
  for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(Connected(run, i)) << i;
  // The delay keeps run[1]'s request in flight while device 0 is restarted with a new start
  // address.
  peer.SetDelayMs(300);
  run[1].Bench.SetDigital(kCLK, true);
  run.Cycle();
  run[1].Bench.SetDigital(kCLK, false);
  run.Cycle(2);
  ASSERT_EQ(run[1].DeviceInput(kBSY), 5.0L);
  // NoteSettings takes the settings before the change, so RestartIfChanged sees the new start
  // address and restarts device 0 during the run.
  run[0].Hardware().NoteSettings();
  changed.StartAddress = 5;
  ASSERT_TRUE(run[0].Hardware().RestartIfChanged());
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(kBSY) == 0.0L; }));
  // Record 11 reads wire 10, which holds 4321.
  EXPECT_EQ(run[1].DeviceInput(kData), 4321.0L);
  EXPECT_EQ(run[1].DeviceInput(kERR), 0.0L);
  peer.SetDelayMs(0);
  ASSERT_TRUE(Request(run, run[0]));
  // Bytes 8 and 9 are the wire start address: the new record 5 is sent as 0004.
  EXPECT_EQ(peer.Requests().back().mid(8, 2).toHex(), QByteArray("0004"));
  EXPECT_EQ(run[0].DeviceInput(kERR), 0.0L);
}

TEST_F(Modbus, AddressEndsExceptionsAndNoServer) {
  TModbusPeer peer;
  peer.SetRegister(65535, 4242);
  peer.SetRegister(0, 17);
  TLinkRun run;
  // Record 65536 reads wire 65535, the last register, which holds 4242.
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), [](TModbusTCP& d) { d.StartAddress = 65536; });
  AddModbus(run, "TModbus_ReadRegs", peer.Port());
  // Two registers from 65536 run past the end: exception 2, illegal data address.
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), Span(65536, 2));
  AddModbus(run, "TModbus_ReadRegs", FreePort());  // nobody listens
  run.Start();
  // Only the first three are waited for; the fourth has no server to reach.
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(Connected(run, i));
  ASSERT_TRUE(Request(run, run[0]));
  EXPECT_EQ(run[0].DeviceInput(kData), 4242.0L);
  ASSERT_TRUE(Request(run, run[1]));
  EXPECT_EQ(run[1].DeviceInput(kData), 17.0L);
  // A value is planted on the data pin so it can be seen to survive the exception answer.
  run[2].Device().Ports[2]->Pins[0]->Value = 99;
  ASSERT_TRUE(Request(run, run[2]));
  EXPECT_EQ(run[2].DeviceInput(kERR), 258.0L);
  EXPECT_EQ(run[2].DeviceInput(kData), 99.0L) << "an exception leaves the pins";
  EXPECT_EQ(run[3].DeviceInput(kERR), Extended(ModbusNotConnected));
  EXPECT_EQ(run[3].DeviceInput(kCN), 0.0L);
}

TEST_F(Modbus, ALateAnswerIsDroppedAndOneRequestIsInFlightAtATime) {
  TModbusPeer peer;
  peer.SetRegister(0, 1111);
  peer.SetRegister(100, 2222);
  TLinkRun run;
  // A 150 ms time-out against a 600 ms delay makes this request end with ModbusNoResponse and
  // leaves its data at 0.
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), [](TModbusTCP& d) { d.ResponseTimeout = 150; });
  AddModbus(run, "TModbus_ReadRegs", peer.Port(), [](TModbusTCP& d) { d.StartAddress = 101; });
  run.Start();
  ASSERT_TRUE(Connected(run, 0) && Connected(run, 1));
  peer.SetDelayMs(600);
  ASSERT_TRUE(Request(run, run[0]));
  EXPECT_EQ(run[0].DeviceInput(kERR), Extended(ModbusNoResponse));
  EXPECT_EQ(run[0].DeviceInput(kData), 0.0L);
  peer.SetDelayMs(0);
  // The answer to the first request arrives while the second waits: it is not the second's.
  ASSERT_TRUE(Request(run, run[1]));
  EXPECT_EQ(run[1].DeviceInput(kERR), 0.0L);
  EXPECT_EQ(run[1].DeviceInput(kData), 2222.0L);

  // Both clocked in one cycle: the first in run order sends, the second once that was answered.
  peer.SetDelayMs(100);
  for (size_t i = 0; i < 2; ++i) run[i].Bench.SetDigital(kCLK, true);
  run.Cycle();
  for (size_t i = 0; i < 2; ++i) run[i].Bench.SetDigital(kCLK, false);
  run.Cycle(2);
  EXPECT_EQ(run[0].DeviceInput(kBSY), 5.0L);
  EXPECT_EQ(run[1].DeviceInput(kBSY), 0.0L) << "waits for the slot";
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(kBSY) == 5.0L; }));
  EXPECT_EQ(run[0].DeviceInput(kData), 1111.0L) << "the first was answered before";
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(kBSY) == 0.0L; }));
  EXPECT_EQ(run[1].DeviceInput(kERR), 0.0L);
  const std::vector<QByteArray> requests = peer.Requests();
  // Four requests in all, one per clock per device: the wait neither repeats nor drops a request.
  // The last two ask for wire addresses 0 and 100 (0064).
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].mid(8, 2), Bytes("0000"));
  EXPECT_EQ(requests[3].mid(8, 2), Bytes("0064"));
}

TEST_F(Modbus, ForeignShortAndBrokenAnswersLeaveThePins) {
  THandPeer hand;
  TModbusPeer good;
  good.SetRegister(0, 5);
  TLinkRun run;
  // No response time-out at first: only the right answer can end the request, however long
  // the flood takes.
  TModbusTCP& device =
      AddModbus(run, "TModbus_ReadRegs", hand.Server.serverPort(), [](TModbusTCP& d) {
        d.ResponseTimeout = 0;
        SetChannels(d, 2);
      });
  AddModbus(run, "TModbus_ReadRegs", good.Port());
  run.Start();
  // The device connects during its own cycles, so the hand peer accepts while the run goes on.
  hand.Socket.reset(AcceptDuring(run, hand.Server));
  ASSERT_TRUE(hand.Socket);
  ASSERT_TRUE(Connected(run, 0) && Connected(run, 1));
  TDeviceHarness& h = run[0];

  // A flood of well-framed answers to other requests, then the right one.
  h.Bench.SetDigital(kCLK, true);
  run.Cycle();
  h.Bench.SetDigital(kCLK, false);
  run.Cycle(2);
  QByteArray request = hand.Take(run);
  ASSERT_EQ(request.size(), 12);
  QByteArray flood;
  // Each wrong answer changes one header field in rotation and carries ffff data. That data would
  // show on the pins if any of the wrong answers were taken.
  for (int i = 0; i < 10000; ++i) {
    QByteArray wrong = Answer(request, Bytes("0304ffffffff"));
    switch (i % 3) {
      case 0: wrong[1] = char(wrong[1] + 1); break;  // another transaction
      case 1: wrong[6] = char(wrong[6] + 1); break;  // another unit
      case 2: wrong[7] = 4; break;                  // another function
    }
    flood += wrong;
  }
  // Only the last answer matches the request, and it carries registers 1 and 2.
  hand.Write(flood + Answer(request, Bytes("030400010002")));
  ASSERT_TRUE(run.Until([&] { return h.DeviceInput(kBSY) == 0.0L; }));
  EXPECT_EQ(h.DeviceInput(kERR), 0.0L);
  EXPECT_EQ(h.DeviceInput(kData), 1.0L);
  EXPECT_EQ(h.DeviceInput(kData + 1), 2.0L);

  // An answer too short for the request ends it by itself; the others end with the time-out.
  struct Case {
    const char* Name;
    int32_t ResponseTimeout;
    std::function<QByteArray(const QByteArray&)> Reply;
  };
  // Only the answer that is too short for two registers ends the request by itself. The broken
  // header and the nine-byte half frame need the 1.5 s time-out. The data pins keep the 1 from
  // before.
  const Case cases[] = {
      {"too short for two registers", 0, [&](const QByteArray& r) { return Answer(r, Bytes("030200ff")); }},
      {"header out of step", 1500, [&](const QByteArray& r) { return Bytes("00000007000000") + r; }},
      {"half a frame", 1500, [&](const QByteArray& r) { return Answer(r, Bytes("030400ff00ff")).left(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    device.ResponseTimeout = c.ResponseTimeout;
    h.Bench.SetDigital(kCLK, true);
    run.Cycle();
    h.Bench.SetDigital(kCLK, false);
    run.Cycle(2);
    request = hand.Take(run);
    hand.Write(c.Reply(request));
    ASSERT_TRUE(run.Until([&] { return h.DeviceInput(kBSY) == 0.0L; }));
    EXPECT_EQ(h.DeviceInput(kERR), Extended(ModbusNoResponse));
    EXPECT_EQ(h.DeviceInput(kData), 1.0L);
    // Clears whatever the device sent meanwhile, so the next Take starts at a fresh request.
    hand.Socket->readAll();
  }

  // The peer leaves in the middle of an answer: the slot is freed for the other device.
  h.Bench.SetDigital(kCLK, true);
  run.Cycle();
  h.Bench.SetDigital(kCLK, false);
  run.Cycle(2);
  request = hand.Take(run);
  // Ten bytes of a longer answer: the header and part of the PDU, and never the whole frame.
  hand.Write(Answer(request, Bytes("0304ffff")).left(10));
  // It stops listening first: the device retries at once in seconds 0 and 30 of a minute, and
  // a retry taken at once would hide the loss.
  hand.Server.close();
  hand.Socket->abort();
  ASSERT_TRUE(run.Until([&] { return h.DeviceInput(kCN) == 0.0L; }));
  EXPECT_EQ(h.DeviceInput(kERR), Extended(ModbusNotConnected));
  EXPECT_EQ(h.DeviceInput(kData), 1.0L);
  // Once the hand peer has gone, the other device's request is answered, showing the request slot
  // was freed.
  ASSERT_TRUE(Request(run, run[1]));
  EXPECT_EQ(run[1].DeviceInput(kData), 5.0L);
}

// Each answer is followed by four stray bytes that belong to no request. The next request must
// still read its own answer, k, correctly in both rounds.
TEST_F(Modbus, BytesWaitingBeforeARequestAnswerNoRequest) {
  THandPeer hand;
  TLinkRun run;
  AddModbus(run, "TModbus_ReadRegs", hand.Server.serverPort());
  run.Start();
  hand.Socket.reset(AcceptDuring(run, hand.Server));
  ASSERT_TRUE(hand.Socket);
  ASSERT_TRUE(Connected(run, 0));
  TDeviceHarness& h = run[0];
  // The server sends four bytes more after every answer.
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    h.Bench.SetDigital(kCLK, true);
    run.Cycle();
    h.Bench.SetDigital(kCLK, false);
    run.Cycle(2);
    const QByteArray request = hand.Take(run);
    ASSERT_EQ(request.size(), 12);
    // The PDU 0302 plus two bytes carries one register whose value is k.
    hand.Write(Answer(request, Bytes("030200") + char(k)) + Bytes("deadbeef"));
    ASSERT_TRUE(run.Until([&] { return h.DeviceInput(kBSY) == 0.0L; }));
    EXPECT_EQ(h.DeviceInput(kERR), 0.0L);
    EXPECT_EQ(h.DeviceInput(kData), Extended(k));
  }
}

TEST_F(Modbus, ClassesPinsRecordAndDialog) {
  struct Case {
    const char* Class;
    const char* Name;
    const char* Bibo;
    const char* FirstData;
    bool DataIsOutput;
  };
  // Each function lists its device name, its two-line BIBO caption split by \r, and its first data
  // pin. Read functions have input data pins named with their number, and write functions have
  // output pins; the single writes have one unnumbered pin.
  const Case cases[] = {
      {"TModbus_ReadCoils", "Modbus/TCP-Read Coils", "Function 01\rRead Coils", "CL1", false},
      {"TModbus_ReadDiscreteInputs", "Modbus/TCP-Read Discrete Inputs",
       "Function 02\rRead Discrete Inputs", "IN1", false},
      {"TModbus_ReadRegs", "Modbus/TCP-Read Holding Registers",
       "Function 03\rRead Holding Registers", "REG1", false},
      {"TModbus_ReadInputRegs", "Modbus/TCP-Read Input Registers",
       "Function 04\rRead Input Registers", "REG1", false},
      {"TModbus_WriteSingleCoil", "Modbus/TCP-Write Single Coil", "Function 05\rWrite Single Coil",
       "CL", true},
      {"TModbus_WriteSingleReg", "Modbus/TCP-Write Single Register",
       "Function 06\rWrite Single Register", "REG", true},
      {"TModbus_WriteCoils", "Modbus/TCP-Write Multiple Coils",
       "Function 15\rWrite Multiple Coils", "CL1", true},
      {"TModbus_WriteRegs", "Modbus/TCP-Write Multiple Registers",
       "Function 16\rWrite Multiple Registers", "REG1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    auto& d = h.DeviceAs<TModbusTCP>();
    EXPECT_EQ(d.Name, c.Name);
    EXPECT_EQ(d.BiboName(), c.Bibo);
    EXPECT_EQ(d.Praefix(), "MBTCP-");
    // Every class starts at port 502, unit 255, record start address 1 and help context 36010.
    EXPECT_EQ(std::tuple(d.Port, d.UnitId, d.StartAddress, d.HelpContext),
              std::tuple(uint16_t(502), 255, 1, 36010));
    EXPECT_EQ(h.Hardware().Inputs[0].Name(), "|CLK");
    const auto& data = *d.Ports[2]->Pins[0];
    EXPECT_EQ(data.Name, c.FirstData);
    EXPECT_EQ(data.Direction, c.DataIsOutput ? 1 : 0);
    // With the default single channel, a read function's data pin adds one to the component's
    // outputs: ERR, CN, BSY and the data pin make 4, with CLK as the only input. A write function
    // moves the pin to the inputs, giving 2 inputs and 3 outputs.
    EXPECT_EQ(h.Hardware().InputCount, c.DataIsOutput ? 2 : 1);
    EXPECT_EQ(h.Hardware().OutputCount, c.DataIsOutput ? 3 : 4);
  }
  // Function codes without a name get a caption that carries the number.
  EXPECT_EQ(ModbusFunctionCaption(7), "Unsupported function 7");

  TDeviceHarness h(QStringLiteral("TModbus_ReadInputRegs"));
  auto& d = h.DeviceAs<TModbusTCP>();
  const int32_t result = h.Configure([&](TDefault_Dlg* dlg) {
    QStringList captions;
    for (const auto& row : dlg->Props->Props) captions << row->Caption;
    for (const char* caption : {"Host [IP]", "Port [TCP]", "Function 04 Read Input Registers",
                                "Start address", "Channels", "Unit ID", "Response timeout [ms]"})
      EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    // Finds a spin row by its caption, and yields null when no row matches or the row is not a
    // TSpinProp.
    auto spin = [&](const char* caption) {
      for (const auto& row : dlg->Props->Props)
        if (row->Caption == QString::fromUtf8(caption)) return dynamic_cast<TSpinProp*>(row.get());
      return static_cast<TSpinProp*>(nullptr);
    };
    ASSERT_TRUE(spin("Channels") && spin("Start address") && spin("Unit ID"));
    spin("Channels")->Ed()->Spin->setValue(5);
    spin("Start address")->Ed()->Spin->setValue(65536);
    spin("Unit ID")->Ed()->Spin->setValue(17);
    dlg->OKBtn->click();
  });
  // Configure returns 1 when the dialog closes with OK.
  ASSERT_EQ(result, 1);
  // Five channels make five data outputs after ERR, CN and BSY.
  EXPECT_EQ(h.Hardware().OutputCount, 3 + 5);
  // A written and read-back copy keeps the function code, unit 17, start address 65536 and port,
  // and rebuilds five pins named REG1 to REG5.
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TModbusTCP&>(*copy->Device);
  EXPECT_EQ(std::tuple(back.FunctionCode, back.UnitId, back.StartAddress, back.Port),
            std::tuple(d.FunctionCode, 17, 65536, uint16_t(502)));
  EXPECT_EQ(back.Ports[2]->PinCount(), 5);
  EXPECT_EQ(back.Ports[2]->Pins[4]->Name, "REG5");
}
