#pragma once
// Cards and parallel-port modules on the simulated register map, built from their register
// descriptions: each attaches itself to its address range and answers as the hardware would.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/port_io.h"
#include "tests/fakes/register_model.h"

// An 8255 in mode 0: ports A, B and C at base .. base + 2, the control register at base + 3. A
// control byte with bit 7 set programs the directions; one with bit 7 clear sets or resets one
// line of port C. Input ports answer with the Pins the test sets.
class T8255Model : public TRegisterModel {
 public:
  explicit T8255Model(uint16_t base) : TRegisterModel(base, 4) {}
  uint8_t Read(uint16_t port) override {
    const unsigned k = unsigned(port - Base);
    if (k > 2) return 0xFF;
    if (k == 2) {
      const uint8_t in = uint8_t((Control & 0x01 ? 0x0F : 0) | (Control & 0x08 ? 0xF0 : 0));
      return uint8_t((Pins[2] & in) | (Latch[2] & ~in));
    }
    if (k == 1 && CableAToB && InputPort(1)) return Latch[0];
    return InputPort(k) ? Pins[k] : Latch[k];
  }
  void Write(uint16_t port, uint8_t value) override {
    const unsigned k = unsigned(port - Base);
    if (k < 3) {
      Latch[k] = value;
    } else if (value & 0x80) {
      Control = value;
      Latch = {0, 0, 0};  // programming the mode clears the outputs
    } else {
      const uint8_t bit = uint8_t(1u << ((value >> 1) & 7));
      Latch[2] = value & 1 ? uint8_t(Latch[2] | bit) : uint8_t(Latch[2] & ~bit);
    }
  }
  bool InputPort(unsigned k) const { return Control & (k == 0 ? 0x10 : 0x02); }
  // What the card drives on port C's output lines.
  uint8_t PortC() const { return Latch[2]; }

  uint8_t Control = 0x9B;  // all inputs after a reset
  std::array<uint8_t, 3> Latch{};
  std::array<uint8_t, 3> Pins{};  // levels at the connector of the input ports
  bool CableAToB = false;         // port A's lines wired to port B's
};

// An HD44780 character display on a parallel port: data at base, at base + 2 the strobe line as
// E, autofeed as R/W (both inverted by the port) and init as RS. A byte is taken on the falling
// edge of E while R/W is low: a command with RS low, a character at the address counter with RS
// high. Text(row) gives what a row shows; Latched lists every byte with its tick time.
class THD44780Model : public TRegisterModel {
 public:
  struct TLatch {
    bool Rs;
    uint8_t Byte;
    uint32_t Tick;
    bool operator==(const TLatch&) const = default;
  };
  explicit THD44780Model(uint16_t base) : TRegisterModel(base, 4) { Ram.fill(' '); }
  uint8_t Read(uint16_t port) override {
    if (port == Base) return Data;
    if (port == Base + 2) return Control;
    return 0xFF;
  }
  void Write(uint16_t port, uint8_t value) override {
    if (port == Base) Data = value;
    if (port != Base + 2) return;
    const bool wasEnabled = !(Control & 0x01);
    Control = value;
    const bool enabled = !(Control & 0x01), reading = !(Control & 0x02), rs = Control & 0x04;
    if (wasEnabled && !enabled && !reading) Take(rs, Data);
  }
  // The characters at the row's start address (0x00, 0x40, then as the display type places
  // rows 3 and 4), as many as asked.
  QString Text(uint8_t address, int32_t count) const {
    QString s;
    for (int32_t i = 0; i < count; ++i) s += QChar(Ram[size_t((address + i) & 0x7F)]);
    return s;
  }
  bool Backlight() const { return !(Control & 0x08); }

  uint8_t Data = 0;
  uint8_t Control = 0x01;  // E low
  uint8_t Address = 0;
  std::array<char16_t, 128> Ram{};
  std::vector<TLatch> Latched;

 private:
  void Take(bool rs, uint8_t byte) {
    Latched.push_back({rs, byte, GetTickCount()});
    if (rs) {
      Ram[Address & 0x7F] = byte;
      Address = uint8_t((Address + 1) & 0x7F);
    } else if (byte & 0x80) {
      Address = byte & 0x7F;
    } else if (byte == 0x01) {
      Ram.fill(' ');
      Address = 0;
    }
  }
};

// The ELV CSI 7001 on a parallel port: relays latched from the data register; the opto inputs
// loaded into a shift register by autofeed (control bit 1) and shifted by the strobe (control
// bit 0), the current bit shown inverted on acknowledge (status bit 6), IN8 first.
class TCsi7001Model : public TRegisterModel {
 public:
  explicit TCsi7001Model(uint16_t base) : TRegisterModel(base, 4) {}
  uint8_t Read(uint16_t port) override {
    if (port == Base) return Relays;
    if (port == Base + 1) return Shift & 0x80 ? 0x00 : 0x40;
    if (port == Base + 2) return Control;
    return 0xFF;
  }
  void Write(uint16_t port, uint8_t value) override {
    if (port == Base) Relays = value;
    if (port != Base + 2) return;
    if (value & 0x02 && !(Control & 0x02)) Shift = Inputs;
    if (value & 0x01 && !(Control & 0x01)) Shift = uint8_t(Shift << 1);
    Control = value;
  }
  uint8_t Relays = 0, Control = 0, Inputs = 0, Shift = 0;
};

// The ELV analyser: a control write of 06h after 00h latches the data register as the low
// output byte or as an input select byte; 06h after 05h latches the high output nibble and sets
// the twelve outputs. Acknowledge (status bit 6) is low while the selected input is high.
class TElvAnalyserModel : public TRegisterModel {
 public:
  explicit TElvAnalyserModel(uint16_t base) : TRegisterModel(base, 4) {}
  uint8_t Read(uint16_t port) override {
    if (port == Base) return Data;
    if (port == Base + 1) return Inputs >> Selected() & 1 ? 0x00 : 0x40;
    if (port == Base + 2) return Control;
    return 0xFF;
  }
  void Write(uint16_t port, uint8_t value) override {
    if (port == Base) Data = value;
    if (port != Base + 2) return;
    if (value == 0x06 && Control == 0x00) Pending = Data;
    if (value == 0x06 && Control == 0x05) Outputs = uint16_t(Pending | (Data & 0x0F) << 8);
    Control = value;
  }
  int32_t Selected() const {
    return Pending & 0x80 ? Pending & 7 : 8 + (Pending >> 4 & 3);
  }
  uint8_t Data = 0, Control = 0, Pending = 0;
  uint16_t Outputs = 0, Inputs = 0;
};

// The HYGROSENS relay card with watchdog: a strobe (control bit 0 rising) latches the data
// register into the relays; without a strobe for longer than Timeout ms the watchdog drops them.
class TWatchdogCardModel : public TRegisterModel {
 public:
  explicit TWatchdogCardModel(uint16_t base) : TRegisterModel(base, 4) {}
  uint8_t Read(uint16_t port) override {
    if (port == Base) return Data;
    if (port == Base + 1) return Status;
    if (port == Base + 2) return Control;
    return 0xFF;
  }
  void Write(uint16_t port, uint8_t value) override {
    if (port == Base) Data = value;
    if (port != Base + 2) return;
    if (value & 1 && !(Control & 1)) {
      Latched = Data;
      LastStrobe = GetTickCount();
      ++Strobes;
    }
    Control = value;
  }
  uint8_t Relays() const { return GetTickCount() - LastStrobe > Timeout ? 0 : Latched; }
  uint8_t Data = 0, Control = 0, Status = 0, Latched = 0;
  uint32_t LastStrobe = 0, Timeout = 100;
  int32_t Strobes = 0;
};
