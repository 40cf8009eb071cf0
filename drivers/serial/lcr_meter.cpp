/*
 * Reads the Voltcraft LCR 4080 by polling. Each turn of MachEsJetzt either sends "N" CR LF or
 * collects the 39-byte answer, and DecodeRecord turns the first 37 characters into the pins made
 * in Create. FieldValue and the three static tables build each number from its digit field, range
 * code, test frequency and mode. Awaiting, Buffer and Request carry the state between turns, and
 * SimStart resets all three so that a run starts between answers.
 */
#include "drivers/serial/lcr_meter.h"

#include "drivers/pin_access.h"
#include "drivers/serial/meters/multimeter.h"
#include "platform/clock.h"

namespace {

// These are pin indexes. Each name must keep the position of its row in Create, because pins are
// set by index and two rows share the name "R".
enum : size_t {
  MV, MOL, ML, MC, MR, SV, SOL, SQ, SD, SR, QV, QOL, DV, DOL, AB, PS, AM, SET, FUSE, HOLD, VT,
  REL, LIM, TOL, BKL, AI, BAT
};

// The digits of a field (each a character's low four bits) with the point before position p
// (counted from 1; none outside 1 .. last), times ten to the exponent. False when a digit is
// above 9.
bool FieldValue(const QByteArray& field, int32_t p, int32_t last, int32_t exponent, Extended& value) {
  // Example: field "12345" with p = 3, last = 5 and exponent 0. The exponent becomes 0 - (5 - 2) =
  // -3, and the text "12345e-3" reads 12.345. With p = 6 no point is placed, so the value is
  // 12345.
  QByteArray digits;
  for (char c : field) {
    // Any character whose low nibble is 0 to 9 passes as that digit. A nibble of 10 to 15 rejects
    // the field and, through DecodeRecord, the whole record.
    const int d = c & 0x0F;
    if (d > 9) return false;
    digits.append(char('0' + d));
  }
  // The scale goes into the text, so that the decimal value is read in one rounding.
  if (p >= 1 && p <= last) exponent -= int32_t(digits.size()) - (p - 1);
  value = (digits + 'e' + QByteArray::number(exponent)).toDouble();
  return true;
}

}  // namespace

void TLCR4080DataPort::Create() {
  TSerialPort::Create();
  Name = QStringLiteral("Data");
  AddPinRows(*this, {
                     {"MV", "Main value", nullptr, nullptr, 0, 10000},
                     {"MOL", "Main value OL", nullptr, nullptr, 0, 5},
                     {"L", "L  mode", nullptr, nullptr, 0, 5},
                     {"C", "C  mode", nullptr, nullptr, 0, 5},
                     {"R", "R  mode", nullptr, nullptr, 0, 5},
                     {"SV", "Sub value", nullptr, nullptr, 0, 1000},
                     {"SOL", "Sub value OL", nullptr, nullptr, 0, 5},
                     {"Q", "Q  mode", nullptr, nullptr, 0, 5},
                     {"D", "D  mode", nullptr, nullptr, 0, 5},
                     {"R", "R  mode", nullptr, nullptr, 0, 5},
                     {"QV", "Q value", nullptr, nullptr, 0, 1000},
                     {"QOL", "Q value OL", nullptr, nullptr, 0, 5},
                     {"DV", "D value", nullptr, nullptr, 0, 1000},
                     {"DOL", "D value OL", nullptr, nullptr, 0, 5},
                     {"A/B", "A(1kHz)/B(120Hz)", nullptr, nullptr, 0, 5},
                     {"P/S", "PAL/SER", nullptr, nullptr, 0, 5},
                     {"A/M", "AUTO/MENU", nullptr, nullptr, 0, 5},
                     {"SET", "SET", nullptr, nullptr, 0, 5},
                     {"FUSE", "FUSE", nullptr, nullptr, 0, 5},
                     {"HOLD", "HOLD", nullptr, nullptr, 0, 5},
                     {"VT", "VALUE TYPE", nullptr, nullptr, 0, 5},
                     {"REL", "REL", nullptr, nullptr, 0, 5},
                     {"LIM", "LIMITS", nullptr, nullptr, 0, 5},
                     {"TOL", "TOL", nullptr, nullptr, 0, 5},
                     {"BKL", "BACKLIGHT", nullptr, nullptr, 0, 5},
                     {"AI", "ADAPTER INSERT", nullptr, nullptr, 0, 5},
                     {"BAT", "LOW BAT", nullptr, nullptr, 0, 5},
                 });
  SetInputPort(true);
}

int32_t TLCR4080DataPort::MainPointPosition(char frequency, char mode, int32_t range) {
  static constexpr int32_t kCapacityInductance1k[] = {5, 3, 4, 5, 3, 4, 5};
  static constexpr int32_t kResistance[] = {3, 4, 5, 3, 4, 5, 3};
  static constexpr int32_t kInductance120[] = {3, 4, 5, 3, 4, 5, 6};
  // Range codes outside 0 .. 6 and unlisted frequency and mode pairs return 1, which puts the
  // point before the first digit.
  if (range < 0 || range > 6) return 1;
  // The order of the tests matters. A with C is taken here, so the resistance table below serves
  // only A R, B R and B C. Example: A, C, range 0 gives 5, and with exponent -12 the digits 12345
  // read 1234.5e-12.
  if (frequency == 'A' && (mode == 'C' || mode == 'L')) return kCapacityInductance1k[range];
  if (frequency == 'B' && mode == 'L') return kInductance120[range];
  if ((frequency == 'A' || frequency == 'B') && (mode == 'R' || mode == 'C'))
    return kResistance[range];
  return 1;
}

int32_t TLCR4080DataPort::MainUnitExponent(char frequency, char mode, int32_t range) {
  if (frequency != 'A' && frequency != 'B') return 0;
  if (mode == 'R') return range >= 3 && range <= 5 ? 3 : range == 6 ? 6 : 0;
  if (frequency == 'A' && mode == 'C')
    return range == 0 ? -12 : range >= 1 && range <= 3 ? -9 : range >= 4 && range <= 6 ? -6 : 0;
  if (frequency == 'A' && mode == 'L') return range == 0 ? -6 : range >= 1 && range <= 3 ? -3 : 0;
  if (frequency == 'B' && mode == 'C')
    return range >= 0 && range <= 2 ? -9 : range >= 3 && range <= 5 ? -6 : range == 6 ? -3 : 0;
  if (frequency == 'B' && mode == 'L') return range >= 0 && range <= 2 ? -3 : 0;
  return 0;
}

// The position is within a four-digit field. Range 1 gives 4, so "1234" reads 123.4. Any code
// outside 1 .. 3 gives 1, so the same digits read 0.1234.
int32_t TLCR4080DataPort::SubPointPosition(int32_t range) {
  switch (range) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    default: return 1;
  }
}

bool TLCR4080DataPort::DecodeRecord(const QByteArray& record) {
  if (record.size() < 37) return false;
  // Positions below are 1-based, as in the record layout. at(n) is record[n - 1], and code(n) is a
  // range digit's value, with '0' giving 0.
  const auto at = [&](qsizetype n) { return record[n - 1]; };
  const auto code = [&](qsizetype n) { return int32_t(at(n)) - '0'; };
  const char mainMode = at(1), subMode = at(2), frequency = at(3);
  // The characters at 11, 16, 22 and 27 are range codes. At 16, 22 and 27 a '9' also marks the
  // matching overload.
  const int32_t mainRange = code(11), subRange = code(16), dRange = code(22), qRange = code(27);
  // The sub value is scaled to kilo only for R in ranges 3 .. 5. D and Q carry no unit exponent.
  const int32_t subExponent = subMode == 'R' && subRange >= 3 && subRange <= 5 ? 3 : 0;
  Extended main, sub, d, q;
  // The main field is read first, and the first failure stops the rest. The pins below are written
  // only after all four fields succeed.
  if (!FieldValue(Chars(record, 6, 10), MainPointPosition(frequency, mainMode, mainRange), 5,
                  MainUnitExponent(frequency, mainMode, mainRange), main) ||
      !FieldValue(Chars(record, 12, 15), SubPointPosition(subRange), 4, subExponent, sub) ||
      !FieldValue(Chars(record, 18, 21), SubPointPosition(dRange), 4, 0, d) ||
      !FieldValue(Chars(record, 23, 26), SubPointPosition(qRange), 4, 0, q))
    return false;
  SetPinValue(*this, MV, main);
  // The main overload is a low nibble of 9 in the first character of the main field, not a range
  // code.
  SetPinDigital(*this, MOL, (at(6) & 0x0F) == 9);
  SetPinDigital(*this, ML, mainMode == 'L');
  SetPinDigital(*this, MC, mainMode == 'C');
  SetPinDigital(*this, MR, mainMode == 'R');
  SetPinValue(*this, SV, sub);
  SetPinDigital(*this, SOL, at(16) == '9');
  SetPinDigital(*this, SQ, subMode == 'Q');
  SetPinDigital(*this, SD, subMode == 'D');
  SetPinDigital(*this, SR, subMode == 'R');
  SetPinValue(*this, QV, q);
  SetPinDigital(*this, QOL, at(27) == '9');
  SetPinValue(*this, DV, d);
  SetPinDigital(*this, DOL, at(22) == '9');
  SetPinDigital(*this, AB, frequency == 'A');
  SetPinDigital(*this, PS, at(4) == 'P');
  SetPinDigital(*this, AM, at(5) == 'A');
  SetPinDigital(*this, SET, at(28) == 'S');
  SetPinDigital(*this, FUSE, at(29) == 'F');
  SetPinDigital(*this, HOLD, at(30) == 'H');
  SetPinValue(*this, VT, uint8_t(at(31)));
  SetPinValue(*this, REL, uint8_t(at(32)));
  SetPinDigital(*this, LIM, at(33) == 'L');
  SetPinValue(*this, TOL, uint8_t(at(34)));
  SetPinDigital(*this, BKL, at(35) == 'B');
  SetPinDigital(*this, AI, at(36) == 'A');
  SetPinDigital(*this, BAT, at(37) == 'B');
  return true;
}

void TLCR4080DataPort::SendRequest() {
  // Request.Begin runs before the bytes go out. The send after it is the free function
  // ::SendRequest, which needs the scope because this member of the same name hides it inside the
  // class.
  Request.Begin(Buffer);
  ::SendRequest(*Comm, "N\r\n");
  Awaiting = true;
}

void TLCR4080DataPort::ReceiveRecord() {
  if (Comm->InQueCount() <= 0) return;
  // Two seconds count from the last byte heard.
  Request.Heard();
  // The record and its CR LF; what follows begins the next answer.
  ReadWaiting(*Comm, Buffer, 39 - int32_t(Buffer.size()));
  if (Buffer.size() < 39) return;
  // An answer that Request does not trust is still consumed and cleared, so the next request
  // starts with an empty buffer.
  if (Request.Trusted()) DecodeRecord(Buffer.left(37));
  Buffer.clear();
  Awaiting = false;
  WaitMs(100);
}

void TLCR4080DataPort::MachEsJetzt() {
  if (!ComSet(*this)) return;
  // Awaiting picks the step: read toward the pending answer, or send a new request.
  Request.Turn(*Comm, Awaiting, [this] { Awaiting ? ReceiveRecord() : SendRequest(); }, [] {});
}

void TLCR4080DataPort::SimStart() {
  TSerialPort::SimStart();
  Awaiting = false;
  Request.Clear();
  Buffer.clear();
  if (Comm) PurgeAtStart(*Comm);
}

void TLCR4080::Create() {
  CreateWithPort<TLCR4080DataPort>(QStringLiteral("Voltcraft LCR 4080"));
}

void TLCR4080::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  // The base settings come first. SetLine then sets 1200 baud, 7 data bits, even parity and 1 stop
  // bit for this meter.
  SetLine(comm, ___1200, _7, Even, _1, false);
}
