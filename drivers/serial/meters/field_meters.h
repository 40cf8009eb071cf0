#pragma once
// Instruments whose readings stand in fixed text fields: the GDM bench meters (two displays
// between STX bytes, polled every 10 ms), the Sartorius scale (asked with ESC "P" CR LF), the
// HYGROSENS hand-held meters (manometer family, thermometers, hygrometer, anemometer) and the
// LX 1108 light meter. Only the scale is asked; the others send on their own.
#include "drivers/serial/meters/multimeter.h"

class TGDM70x : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  // The 10 ms poll: reads what waits and decodes the newest complete STX-to-STX frame.
  void WatchdogTick() override;
  // Received bytes (a zero byte ends them) joined to the waiting text, then framed.
  void TakeBytes(const QByteArray& chunk);
  void ParseFrame() override;

  uint8_t MeterVariant = 0;
  int32_t IdleCount = 0;
  QByteArray Pending;
};

class TSartoriusWaage : public TSerialMultimeter {
 public:
  void Create() override;
  void SetKanalAnz(int32_t n) override;
  void SetComPort(uint8_t n) override;
  void SendRequest() override;
  void ParseFrame() override;
};

class TManometer82xxx : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void ParseFrame() override;
};

class TThermometer8851 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void ParseFrame() override;
};

// The hygrometer and the anemometer ask twice when the port opens; their asking sends nothing.
class THygrometer8711 : public TSerialMultimeter {
 public:
  void Create() override;
  void SetComPort(uint8_t n) override;
  void SendRequest() override {}
  void ParseFrame() override;
};

class TAnemometer8903 : public TSerialMultimeter {
 public:
  void Create() override;
  void SetComPort(uint8_t n) override;
  void SendRequest() override {}
  void ParseFrame() override;
};

class TLX1108 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void ParseFrame() override;
};
