/*
 * Drives a serial counter module by polling. Each turn either sends a 5-byte request or, once one
 * is out, waits for and decodes a 30-byte reply; AwaitingReply switches between the two, and
 * Request.Turn decides when a turn runs. The request is built from the gate pin, four
 * digital-output pins and the PWM port's four pins. The reply fills the counter, A/D and
 * digital-input ports, but only while Request reports replies as trusted. TTezmelFreq::Create
 * installs the five port classes in the order the index enum assumes.
 */
#include "drivers/ports_hid/freq_counter_module.h"

#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "drivers/pin_access.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kReplySize = 30;
// The gate codes with a divisor of their own: 1.137625 / 64, / 32, ... / 1.
constexpr uint8_t kGates[] = {3, 7, 15, 31, 63, 127, 255};
// Indices into Ports; they hold only while they follow the type order passed to ReplacePorts in
// TTezmelFreq::Create.
enum : size_t { pCounter, pAD, pDI, pDO, pPWM };

// Rounded to the nearest integer (ties to even) and held within a byte.
uint8_t ByteOf(Extended x) {
  // Example: a PWM pin at 50 % gives 50 / 100 * 255 = 127.5, which rounds to the even 128.
  const Extended r = std::nearbyint(x);
  // The negated test also sends NaN to 0.
  if (!(r > 0)) return 0;
  return r > 255 ? 255 : uint8_t(r);
}

// Assembles n bytes least significant first: {0x34, 0x12} with n = 2 gives 0x1234. n must not
// exceed 8.
uint64_t Little(const uint8_t* bytes, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

}  // namespace

void TCounterPort::Create() {
  TSerialPort::Create();
  Name = Translate(QStringLiteral("Zähler"));
  AddPin(Translate(QStringLiteral("Zähler")), QStringLiteral("Z"), 0, 5, false).Direction = 0;
  // Pin 1 of this port is what MachEsJetzt reads as the gate code.
  AddPin(Translate(QStringLiteral("Torzeit")), QStringLiteral("GT"), 0, 5, false).Direction = 1;
}

void TADPort::Create() {
  TSerialPort::Create();
  // The upper bound of 1.1 matches DecodeReply, which scales a reading of 1023 to 1.1.
  MakeNumberedPort(*this, Translate(QStringLiteral("A/D")), true,
                   Translate(QStringLiteral("A/D")) + QLatin1Char(' '), QStringLiteral("AD"), 1, 6,
                   0, 1.1L);
}

void TDIPort::Create() {
  TSerialPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Digital IN"), true, QStringLiteral("Digital IN "),
                   QStringLiteral("DI"), 1, 3);
}

void TDOPort::Create() {
  TSerialPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Digital OUT"), false, QStringLiteral("Digital OUT "),
                   QStringLiteral("DO"), 1, 4);
}

void TPWMPort::Create() {
  TSerialPort::Create();
  Name = QStringLiteral("PWM");
  // These two percent pins are scaled to 0..255 by SendRequest; the two byte pins go out as they
  // are.
  AddPin(QStringLiteral("PWM OUT 1"), QStringLiteral("PW1%"), 0, 100, false);
  AddPin(QStringLiteral("PWM OUT 2"), QStringLiteral("PW2%"), 0, 100, false);
  AddPin(QStringLiteral("Byte 1"), QStringLiteral("B1"), 0, 255, false);
  AddPin(QStringLiteral("Byte 2"), QStringLiteral("B2"), 0, 255, false);
  SetInputPort(false);
}

void TTezmelFreq::Create() {
  TComIntegerDevice::Create();
  Name = Lang3("Frequenzzähler", "Frequency counter", "Compteur de fréquence");
  // This type order fixes the Ports indices pCounter to pPWM.
  ReplacePorts<TCounterPort, TADPort, TDIPort, TDOPort, TPWMPort>(*this);
  HelpContext = 37000;
}

void TTezmelFreq::InitLineSettings(TCate& comm) {
  TComIntegerDevice::InitLineSettings(comm);
  SetLine(comm, _115200, _8, None, _1, false);
  comm.BisteGDM = false;
}

void TTezmelFreq::SimStart() {
  TComIntegerDevice::SimStart();
  // Clearing the flag makes a run's first turn send a request rather than wait for a reply.
  AwaitingReply = false;
  Request.Clear();
}

void TTezmelFreq::MachEsJetzt() {
  if (IsWaiting() || !Comm() || Comm()->Port() == NoPort) return;
  const TPin* gate = PinAt(*Ports[pCounter], 1);
  // A missing gate pin sends gate code 0; the rounded value is cut to a byte.
  GateCode = gate ? uint8_t(gate->RoundValue()) : 0;
  // A module that sends part of a reply and falls silent is asked again; until it is asked
  // afresh, the replies read are not shown, as that part may have joined them (see
  // TSerialRequest).
  Request.Turn(*Comm(), AwaitingReply, [this] { AwaitingReply ? CheckReply() : SendRequest(); },
               [] {});
}

void TTezmelFreq::SendRequest() {
  const TIOPort& out = *Ports[pDO];
  const TIOPort& pwm = *Ports[pPWM];
  // Bit 7 is set, the gate code is added, and each high DO pin i adds 8 << i. Example: gate 3 with
  // outputs 0 and 2 high gives 128 + 3 + 8 + 32 = 171.
  int32_t control = 128 + GateCode;
  for (size_t i = 0; i < 4; ++i) control += PinHigh(out, i) ? 8 << i : 0;
  const char request[5] = {char(control & 0xFF), char(ByteOf(PinValue(pwm, 0) / 100 * 255)),
                           char(ByteOf(PinValue(pwm, 1) / 100 * 255)),
                           char(ByteOf(PinValue(pwm, 2))), char(ByteOf(PinValue(pwm, 3)))};
  ::SendRequest(*Comm(), QByteArray(request, 5));
  AwaitingReply = true;
}

void TTezmelFreq::CheckReply() {
  const int64_t now = QueryPerformanceCounter();
  // A clock that went backwards resets LastPoll, so the elapsed time is never negative.
  if (now < LastPoll) LastPoll = now;
  if (double(now - LastPoll) / double(QueryPerformanceFrequency()) * 1000.0 < 15) return;
  TCate& comm = *Comm();
  // A partial reply stays queued and the 15 ms wait starts again.
  if (comm.InQueCount() < kReplySize) {
    LastPoll = now;
    return;
  }
  char reply[kReplySize];
  if (comm.Read(reply, kReplySize) != kReplySize) return;
  if (Request.Trusted()) DecodeReply(reinterpret_cast<const uint8_t*>(reply));
  // A full reply always ends the wait, even when it was not decoded, so the next turn sends a new
  // request.
  AwaitingReply = false;
  LastPoll = now;
}

int32_t TTezmelFreq::Digits(Extended f, uint8_t t) {
  // Rows from 0.1 up by decades to 1,000,000; columns the gate codes above.
  static constexpr int32_t kTable[8][7] = {
      {5, 5, 5, 5, 5, 5, 5}, {4, 4, 4, 4, 4, 4, 4}, {3, 3, 3, 3, 3, 3, 3},
      {2, 2, 2, 2, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 4}, {3, 3, 3, 4, 4, 4, 5},
      {3, 3, 4, 4, 5, 5, 6}, {3, 3, 4, 4, 4, 5, 7}};
  // Below 0.1, NaN and the -1 from a failed period measure all give 7 digits. Gate 0 turns
  // rounding off, and an unlisted gate gives 7.
  if (!(f >= 0.1L)) return 7;
  if (t == 0) return 0;
  const auto gate = std::find(std::begin(kGates), std::end(kGates), t);
  if (gate == std::end(kGates)) return 7;
  int row = 0;
  // The row counts how many of 1, 10, …, 1,000,000 f reaches. Example: f = 2500 passes 1, 10, 100
  // and 1000, giving row 4; with gate 255 (column 6) that is 4 digits.
  for (Extended threshold = 1; row < 7 && f >= threshold; threshold *= 10) ++row;
  return kTable[row][gate - std::begin(kGates)];
}

void TTezmelFreq::DecodeReply(const uint8_t* b) {
  const uint8_t t = b[15];
  // The count is decoded only on every (t / 2 + 1)-th reply, while the inputs below are decoded on
  // every reply. Example: t = 15 sets CounterSkip to 7.
  if (CounterSkip > 0) {
    --CounterSkip;
  } else {
    CounterSkip = t / 2;
    Extended g = 1.137625L;
    if (t == 0) {
      g = 1;
    } else {
      // Listed code i divides 1.137625 by 64 >> i; for example, 15 gives 1.137625 / 16. Code 0
      // divides by 1, and an unlisted code keeps 1.137625.
      for (int i = 0; i < 7; ++i)
        if (t == kGates[i]) g = 1.137625L / Extended(64 >> i);
    }
    // Bytes 10 to 13, read as a signed 32-bit count.
    const int32_t n = int32_t(uint32_t(Little(b + 10, 4)));
    Extended f = std::nearbyint(Extended(n) / g);
    // At 100 or below with a gate set, the result is replaced by 14745600 divided by the
    // difference between the 5-byte values at 5–9 and 0–4. A difference of zero or less gives -1.
    if (f <= 100 && t != 0) {
      const Extended d = Extended(Little(b + 5, 5)) - Extended(Little(b, 5));
      f = d > 0 ? 14745600.0L / d : -1.0L;
    }
    const int32_t digits = Digits(f, t);
    // When Digits returns 0, the value is set unrounded.
    SetPinValue(*Ports[pCounter], 0, digits ? RoundSignificant(digits, f) : f);
  }
  for (size_t i = 0; i < 6; ++i)
    SetPinValue(*Ports[pAD], i, Extended(b[16 + 2 * i] * 256 + b[17 + 2 * i]) * 1.1L / 1023);
  // The three inputs are bits 0, 1 and 4 of byte 14.
  SetPinDigital(*Ports[pDI], 0, b[14] & 1);
  SetPinDigital(*Ports[pDI], 1, b[14] & 2);
  SetPinDigital(*Ports[pDI], 2, b[14] & 16);
}
