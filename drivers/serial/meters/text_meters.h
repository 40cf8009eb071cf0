#pragma once
// Meters that answer in readable text lines: the Metex family (one 14-character line per value
// channel), VC 630/650/670, ME-22/32/42 (request delayed by 400 ms), Protek 506, VC 350 and
// VC 635/655/675 (line ended by LF, sent unasked). TypeCode chooses settings and channels.
#include "drivers/serial/meters/multimeter.h"

class TMetex : public TSerialMultimeter {
 public:
  void Create() override;
  void SetComPort(uint8_t n) override;
  void ParseFrame() override;
};

class TVC6x0 : public TMetex {
 public:
  void Create() override;
  void ParseFrame() override;
};

class TME32 : public TMetex {
 public:
  void Create() override;
  void SendRequest() override;
  void RequestTick();

  TClockTimer RequestTimer;
};

class TPR506 : public TSerialMultimeter {
 public:
  void Create() override;
  void ParseFrame() override;
};

class TVC350 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override;
  void ParseFrame() override;
  uint8_t MeterVariant = 0;
};

class TVC6x5 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void DataReceived() override;
  void ParseFrame() override;
};
