#pragma once
// Meters that send their LCD segments: VC 820/840 in the reading window, VA18B polled by its
// watchdog, DT 4000 ZC and VC 608 on their own receive handlers. None of them is asked.
#include "drivers/serial/meters/multimeter.h"

class TVC8x0 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void ParseFrame() override;
};

// Shared by the two meters of 14 bytes with a sequence number in each high nibble.
class TSyncedSegmentMeter : public TSerialMultimeter {
 public:
  void SendRequest() override {}
  void ParseFrame() override;

 protected:
  // Appends what waits and drops bytes until one with sequence number 1 leads.
  void ReadAndSync();
  virtual bool IsDT4000() const = 0;
};

class TVA18B : public TSyncedSegmentMeter {
 public:
  void Create() override;
  void WatchdogTick() override;

 protected:
  bool IsDT4000() const override { return false; }
};

class TDT_4000ZC : public TSyncedSegmentMeter {
 public:
  void Create() override;
  void DataReceived() override;

 protected:
  bool IsDT4000() const override { return true; }
};

class THC608 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void DataReceived() override;
  void ParseFrame() override;

  QByteArray Pending;
  int32_t LastPointState = 0;
};

// Sets channel 1 and the display from a reading; a dropped frame changes nothing.
void TakeReading(TMultimeter& meter, const struct TMeterReading& reading);
