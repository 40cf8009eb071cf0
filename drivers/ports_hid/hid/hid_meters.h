#pragma once
// Protocol objects of multimeters on USB-HID. Three read a meter's serial output through a
// HID-to-serial adapter (input reports of up to seven received bytes, a feature report sets the
// adapter's baud rate); the M-3890D answers a request with readings in whole reports. Every
// 200 ms the poll timer sends the request and reads what is queued, without waiting.
#include <QByteArray>
#include <cstdint>
#include <functional>

#include "drivers/ports_hid/hid/hid_interface.h"
#include "drivers/serial/meters/multimeter.h"
#include "platform/clock_timer.h"

class THIDMultimeter : public TMultimeter {
 public:
  THIDMultimeter();
  void Create() override;
  // Channels named "Kanal " + i and "K" + i in every language.
  void SetKanalAnz(int32_t n) override;

  virtual void TimerTick();
  virtual void ParseFrame() { SetValue(1, 0); }
  virtual void SendRequest() {}
  virtual void ReadReports() {}
  virtual void SendFeatureReport() {}
  // Discards every input report queued so far.
  void FlushReports();

  THidHandle Handle = nullptr;
  TClockTimer PollTimer;
  QByteArray Frame;

 protected:
  // An input report as the meters send it: no report ID, then eight bytes.
  static constexpr int32_t ReportBytes = 8;
  // The next input report, without waiting: the bytes kept (the rest of a shorter one is 0), 0
  // when nothing waits, below 0 when the device failed (unplugged).
  int32_t ReadReport(uint8_t (&report)[ReportBytes]);
  // Hands take every report waiting (up to a bound per tick), with the bytes it kept.
  void ReadWaitingReports(const std::function<void(const uint8_t* report, int32_t n)>& take);
  // Writes the report whole; false when that failed or no device is open.
  bool WriteReport(const uint8_t* data, size_t length);
};

// A meter behind the HID-to-serial adapter: report byte 0 is F0h + the count of the data bytes
// that follow it. A frame is collected up to its end byte; a reading counts as lost 20 ticks
// after the last frame.
class THIDAdapterMeter : public THIDMultimeter {
 public:
  void SendRequest() override { CountDown(); }
  void ReadReports() override;
  void SendFeatureReport() override;

  uint8_t Countdown = 0;

 protected:
  virtual uint32_t Baud() const { return 2328; }
  // The byte just appended ends the frame.
  virtual bool FrameEnds(uint8_t byte) const = 0;
  // The ended frame is one to decode (otherwise it is dropped).
  virtual bool FrameUsable() const { return true; }
  void CountDown();
  // The data bytes of one report, in order.
  void TakeReport(const uint8_t* report, int32_t length);
};

class TMetexHID : public THIDMultimeter {
 public:
  void Create() override;
  void SendRequest() override;
  void ReadReports() override;
  void ParseFrame() override;
  // The unit of a display (1 .. 3) for the unit code; empty for codes not listed.
  static QString UnitText(int32_t display, uint8_t code);
};

class TVC9x0USB : public THIDAdapterMeter {
 public:
  void ParseFrame() override;

 protected:
  bool FrameEnds(uint8_t byte) const override { return byte == 0x0D; }
  bool FrameUsable() const override;
};

class TVC8x0USB : public THIDAdapterMeter {
 public:
  void ParseFrame() override;

 protected:
  bool FrameEnds(uint8_t byte) const override {
    return (byte == 0xE1 || byte == 0xE8) && Frame.size() > 13;
  }
};

class TVC1008 : public THIDAdapterMeter {
 public:
  void SendRequest() override;
  void ParseFrame() override;

  int32_t LastPointPos = 0;
  int32_t Settle = 0;
  int32_t OverloadCount = 0;

 protected:
  uint32_t Baud() const override { return 9600; }
  bool FrameEnds(uint8_t byte) const override { return byte == 0x5A; }
};
