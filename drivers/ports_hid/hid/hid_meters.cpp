#include "drivers/ports_hid/hid/hid_meters.h"

#include <QString>
#include <cstring>

#include "drivers/serial/meters/digit_decoders.h"
#include "drivers/serial/meters/segment_decoders.h"
#include "drivers/serial/meters/segment_meters.h"
#include "platform/hid_library.h"

namespace {

// Reports read in one tick at most: the device queues no more, and a device that floods must
// not hold the main thread.
constexpr int32_t kReportsPerTick = 100;
// A frame that never meets its end byte keeps no more than this.
constexpr qsizetype kFrameCap = 256;
constexpr uint8_t kLostAfterTicks = 20;

}  // namespace

// ---- the base ----

THIDMultimeter::THIDMultimeter() { PollTimer.OnTimer = [this] { TimerTick(); }; }

void THIDMultimeter::Create() {
  SetKanalAnz(1);
  DataValid = false;
  PollTimer.SetInterval(200);
  PollTimer.SetEnabled(true);
}

void THIDMultimeter::SetKanalAnz(int32_t n) {
  ResizeChannels(n);
  for (int32_t i = 1; i <= FKanalAnz; ++i) {
    LongNames << QStringLiteral("Kanal %1").arg(i);
    ShortNames << QStringLiteral("K%1").arg(i);
  }
}

void THIDMultimeter::TimerTick() {
  SendRequest();
  ReadReports();
}

int32_t THIDMultimeter::ReadReport(uint8_t (&report)[ReportBytes]) {
  if (!Handle || !HidAvailable()) return -1;
  // Room for a longer report than the meters send: its tail is not taken.
  uint8_t buffer[64];
  const int n = Hid().ReadTimeout(Handle, buffer, sizeof buffer, 0);
  if (n <= 0) return n;
  std::memset(report, 0, sizeof report);
  const int32_t kept = n < ReportBytes ? n : ReportBytes;
  std::memcpy(report, buffer, size_t(kept));
  return kept;
}

bool THIDMultimeter::WriteReport(const uint8_t* data, size_t length) {
  return Handle && HidAvailable() && Hid().Write(Handle, data, length) == int(length);
}

void THIDMultimeter::ReadWaitingReports(const std::function<void(const uint8_t*, int32_t)>& take) {
  uint8_t report[ReportBytes];
  for (int32_t i = 0; i < kReportsPerTick; ++i) {
    const int32_t n = ReadReport(report);
    if (n <= 0) return;
    take(report, n);
  }
}

void THIDMultimeter::FlushReports() {
  ReadWaitingReports([](const uint8_t*, int32_t) {});
}

// ---- behind the HID-to-serial adapter ----

void THIDAdapterMeter::SendFeatureReport() {
  if (!Handle || !HidAvailable()) return;
  const uint32_t baud = Baud();
  const uint8_t report[9] = {0,    uint8_t(baud),       uint8_t(baud >> 8), uint8_t(baud >> 16),
                             uint8_t(baud >> 24), 0x03, 0, 0, 0};
  Hid().SendFeatureReport(Handle, report, sizeof report);
}

void THIDAdapterMeter::CountDown() {
  DataValid = Countdown > 0;
  if (Countdown > 0) --Countdown;
  else ZeroValues();
}

void THIDAdapterMeter::ReadReports() {
  ReadWaitingReports([this](const uint8_t* report, int32_t n) { TakeReport(report, n); });
}

void THIDAdapterMeter::TakeReport(const uint8_t* report, int32_t length) {
  // The count nibble may announce more than the report holds (noise): only bytes present count.
  int32_t count = report[0] & 0x0F;
  if (count > length - 1) count = length - 1;
  for (int32_t i = 1; i <= count; ++i) {
    Frame.append(char(report[i]));
    if (!FrameEnds(report[i])) {
      CapBuffer(Frame, kFrameCap);
      continue;
    }
    if (FrameUsable()) {
      ParseFrame();
      Countdown = kLostAfterTicks;
    }
    Frame.clear();
  }
}

bool TVC9x0USB::FrameUsable() const { return Frame.size() > 10 && uint8_t(Frame[0]) == 0x8A; }

void TVC9x0USB::ParseFrame() { TakeReading(*this, DecodeVC9x0(Frame.mid(1))); }

void TVC8x0USB::ParseFrame() { TakeReading(*this, DecodeVC8x0(Frame)); }

void TVC1008::SendRequest() {
  static constexpr uint8_t kRequest[9] = {0x00, 0x02, 0x5A, 0, 0, 0, 0, 0, 0};
  WriteReport(kRequest, sizeof kRequest);
  CountDown();
}

void TVC1008::ParseFrame() {
  QString number = QString::fromLatin1(Chars(Frame, 21, 26));
  if (number.contains(QLatin1Char('L'))) {
    // A passing overload shows for a frame or two: only the fourth in a row counts.
    if (OverloadCount < 3) {
      ++OverloadCount;
      return;
    }
    number = QStringLiteral(" O.L");
  }
  OverloadCount = 0;
  // The meter sends a few unsettled readings after it changed its range.
  const int32_t point = int32_t(number.indexOf(QLatin1Char('.'))) + 1;
  if (point != LastPointPos) {
    LastPointPos = point;
    Settle = 5;
    return;
  }
  if (Settle >= 1) {
    --Settle;
    return;
  }
  const QString unit = QString::fromLatin1(Chars(Frame, 27, 29));
  QString shown = unit;
  shown.replace(QLatin1Char('?'), QStringLiteral("Ohm")).replace(QLatin1Char('u'), QChar(0xB5));
  SetValue(1, double(MeterNumber(number) * PrefixFactor(unit)));
  SetDisplayText(number + QLatin1Char(' ') + shown);
}

// ---- the M-3890D ----

namespace {

struct TMetexDisplay {
  int32_t SignBit;
  int32_t FirstByte;  // two bytes of two digit nibbles each
  int32_t PointBit;   // this and the next
};
constexpr TMetexDisplay kMetexDisplays[3] = {{16, 3, 14}, {48, 7, 46}, {88, 12, 86}};
constexpr qsizetype kMetexFrame = 18;

}  // namespace

void TMetexHID::Create() {
  THIDMultimeter::Create();
  SetKanalAnz(4);
  NameOverrange(4);
}

void TMetexHID::SendRequest() {
  static constexpr uint8_t kRequest[3] = {0x00, 0x41, 0x41};
  if (!Handle) return;
  if (WriteReport(kRequest, sizeof kRequest)) return;
  DataValid = false;
  ZeroValues();
}

void TMetexHID::ReadReports() {
  // Every report waiting: the meter may answer each request, and a reading takes two reports.
  ReadWaitingReports([this](const uint8_t* report, int32_t) {
    // Kept as the meter's frame counts it: a report ID byte (0) before the report.
    Frame.append('\0');
    Frame.append(reinterpret_cast<const char*>(report), ReportBytes);
    if (Frame.size() > 20) Frame.clear();
    if (report[ReportBytes - 1] != 0xFA) return;
    if (Frame.size() >= kMetexFrame) ParseFrame();
    Frame.clear();
  });
}

void TMetexHID::ParseFrame() {
  const auto bit = [&](int32_t n) { return VC8x0SegmentBit(Frame, n); };
  const uint8_t code = uint8_t(Frame.at(6));
  for (int32_t k = 0; k < 3; ++k) {
    const TMetexDisplay& d = kMetexDisplays[k];
    QString text = bit(d.SignBit) ? QStringLiteral("-") : QString();
    const bool first = bit(d.PointBit), second = bit(d.PointBit + 1);
    for (int32_t c = 0; c < 4; ++c) {
      const uint8_t byte = uint8_t(Frame.at(d.FirstByte + c / 2));
      text += QChar(u'0' + ((c % 2 == 0 ? byte >> 4 : byte) & 0x0F));
      if ((c == 0 && first && second) || (c == 1 && first && !second) ||
          (c == 2 && second && !first))
        text += QLatin1Char('.');
    }
    const QString unit = UnitText(k + 1, code);
    if (k == 0) {
      SetDisplayText(text + QLatin1Char(' ') + unit);
      SetValue(4, text.contains(QLatin1Char('?')) ? 5.0 : 0.0);
    }
    SetValue(k + 1, double(MeterNumber(text) * PrefixFactor(unit)));
  }
  DataValid = true;
}

QString TMetexHID::UnitText(int32_t display, uint8_t code) {
  struct TUnits {
    uint8_t Code;
    const char* Display[3];
  };
  static constexpr TUnits kUnits[] = {
      {0x00, {"mV", " ", "mV"}},    {0x01, {"V", " ", "V"}},        {0x20, {"Ohm", " ", "Ohm"}},
      {0x21, {"kOhm", " ", "kOhm"}}, {0x22, {"MOhm", " ", "MOhm"}}, {0x30, {"uA", " ", "uA"}},
      {0x31, {"mA", " ", "mA"}},    {0x40, {"mA", " ", "mA"}},      {0x50, {"A", " ", "A"}},
      {0x60, {"uA", "uA", "kHz"}},  {0x61, {"mA", "mA", "kHz"}},    {0x70, {"mA", "mA", "kHz"}},
      {0x80, {"A", "A", "kHz"}},    {0x90, {"kHz", "kHz", "V"}},    {0x91, {"MHz", "MHz", "V"}},
      {0xA0, {"nF", " ", "nF"}},    {0xA1, {"uF", " ", "uF"}},      {0xB0, {"Hz", " ", "V"}},
      {0xE1, {"mV", "mV", " "}},    {0xE2, {"hFE", " ", "hFE"}},    {0xE3, {"°C", "°C", "°F"}},
      {0xE4, {" ", " ", "V"}},      {0xF6, {"V", "db", "kHz"}},
  };
  if (display < 1 || display > 3) return {};
  for (const TUnits& u : kUnits)
    if (u.Code == code) return QString::fromUtf8(u.Display[display - 1]);
  return {};
}
