#pragma once
// Models of the modules clocked on a COM port's lines, built from their bit protocols. A model
// sees the three lines the computer drives (DTR, RTS, the break state of TXD), reacts to their
// edges as the module's shift registers do, and answers on CTS and DSR. It runs behind a
// simulated serial line (TModuleLine, installed through TSimulatedLines) or behind a UART's
// registers on the simulated port map (TModuleUart: MCR and LCR in, MSR out). Every model logs
// what it decoded, so tests compare bit sequences, not wall time; line edges carry the manual
// clock's counter for the few timings that matter.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/port_io.h"
#include "platform/serial_line.h"
#include "tests/fakes/register_model.h"

enum class TEdge : uint8_t { DtrUp, DtrDown, RtsUp, RtsDown, BreakUp, BreakDown, Byte };

class TLineModule {
 public:
  virtual ~TLineModule() = default;
  struct TEvent {
    TEdge Edge;
    int64_t Ns;  // the counter when it happened
  };
  // The driven lines now; edges are worked out against the last call.
  void Drive(bool dtr, bool rts, bool brk) {
    if (rts != Rts) Happen(rts ? TEdge::RtsUp : TEdge::RtsDown, [&] { Rts = rts; });
    if (dtr != Dtr) Happen(dtr ? TEdge::DtrUp : TEdge::DtrDown, [&] { Dtr = dtr; });
    if (brk != Brk) Happen(brk ? TEdge::BreakUp : TEdge::BreakDown, [&] { Brk = brk; });
  }
  // One character written (the USB modules' clock).
  void ByteWritten() {
    Happen(TEdge::Byte, [] {});
  }
  int32_t Count(TEdge edge) const {
    int32_t n = 0;
    for (const TEvent& e : Events) n += e.Edge == edge;
    return n;
  }

  bool Dtr = false, Rts = false, Brk = false;
  bool Cts = false, Dsr = false;
  std::vector<TEvent> Events;

 protected:
  virtual void Edge(TEdge edge) = 0;

 private:
  template <class F>
  void Happen(TEdge edge, F set) {
    set();
    Events.push_back({edge, QueryPerformanceCounter()});
    Edge(edge);
  }
};

// A module on a simulated serial line: the line's modem status follows the model.
template <class M>
class TModuleLine : public TSimulatedLine, public M {
 public:
  int32_t SetDTR(bool on) override { return After(TSimulatedLine::SetDTR(on)); }
  int32_t SetRTS(bool on) override { return After(TSimulatedLine::SetRTS(on)); }
  int32_t SetBreak(bool on) override { return After(TSimulatedLine::SetBreak(on)); }
  int32_t Write(const char* data, int32_t count) override {
    const int32_t n = TSimulatedLine::Write(data, count);
    for (int32_t i = 0; i < n; ++i) M::ByteWritten();
    return n;
  }
  uint32_t ModemStatus() const override {
    if (!IsOpen()) return 0;
    return (M::Cts ? msCTS : 0u) | (M::Dsr ? msDSR : 0u);
  }

 private:
  int32_t After(int32_t code) {
    if (code == 0) M::Drive(TSimulatedLine::Dtr, TSimulatedLine::Rts, TSimulatedLine::Break);
    return code;
  }
};

// A module behind the UART registers base .. base + 7 of the simulated port map.
template <class M>
class TModuleUart : public TRegisterModel, public M {
 public:
  explicit TModuleUart(uint16_t base) : TRegisterModel(base, 8) {}
  uint8_t Read(uint16_t port) override {
    switch (port - Base) {
      case 3: return Lcr;
      case 4: return Mcr;
      case 6: return uint8_t((M::Cts ? 0x10 : 0) | (M::Dsr ? 0x20 : 0));
      default: return 0;
    }
  }
  void Write(uint16_t port, uint8_t value) override {
    Writes.push_back({uint16_t(port - Base), value});
    if (port == Base + 3) Lcr = value;
    if (port == Base + 4) Mcr = value;
    M::Drive(Mcr & 0x01, Mcr & 0x02, Lcr & 0x40);
  }
  struct TWrite {
    uint16_t Offset;
    uint8_t Value;
    bool operator==(const TWrite&) const = default;
  };
  uint8_t Lcr = 0, Mcr = 0;
  std::vector<TWrite> Writes;
};

// A module whose data line is stuck: CTS and DSR hold whatever the test sets.
class TStuckModule : public TLineModule {
 protected:
  void Edge(TEdge) override {}
};

// --- Kolter modules ---

// The shift registers of the Kolter modules: while RTS is on, each clock takes DTR as the next
// bit, least significant first, and RTS falling ends the frame; DTR falling while RTS is off
// loads the module's answer, which CTS then shows bit by bit, least significant first, moving
// on at each clock. The clock is the break rising, or a written character (USB forms).
class TKolterModule : public TLineModule {
 public:
  struct TFrame {
    uint32_t Value;
    int32_t Bits;
    bool operator==(const TFrame&) const = default;
  };
  bool ByteClock = false;
  bool InvertedCts = false;
  uint32_t Inputs = 0;  // what a load gives unless Answer says otherwise
  std::vector<TFrame> Frames;
  // Frames with bits (the strobes of a reset have none).
  std::vector<TFrame> Transfers() const {
    std::vector<TFrame> t;
    for (const TFrame& f : Frames)
      if (f.Bits > 0) t.push_back(f);
    return t;
  }

 protected:
  // The word a load gives after the frames so far.
  virtual uint32_t Answer() { return Inputs; }
  void Edge(TEdge edge) override {
    switch (edge) {
      case TEdge::RtsUp: FFrame = {0, 0}; break;
      case TEdge::RtsDown: Frames.push_back(FFrame); break;
      case TEdge::DtrDown:
        if (!Rts) FShift = Answer();
        break;
      case TEdge::BreakUp:
        if (!ByteClock) Clock();
        break;
      case TEdge::Byte:
        if (ByteClock) Clock();
        break;
      default: break;
    }
    Cts = bool(FShift & 1) != InvertedCts;
  }

 private:
  void Clock() {
    if (Rts) {
      if (Dtr) FFrame.Value |= 1u << FFrame.Bits;
      ++FFrame.Bits;
    } else {
      FShift >>= 1;
    }
  }
  TFrame FFrame{0, 0};
  uint32_t FShift = 0;
};

// The mini counter: a command 0000h asks for the low half, 8000h for the high half.
class TKolterCounter : public TKolterModule {
 public:
  uint32_t Count = 0;

 protected:
  uint32_t Answer() override {
    if (Frames.empty()) return 0;
    return Frames.back().Value == 0x8000 ? Count >> 16 : Count & 0xFFFF;
  }
};

// The VModul A/D: a request frame of 8 bits names channel + 1; the next load gives that
// channel's conversion.
class TVModulADModule : public TKolterModule {
 public:
  std::array<uint16_t, 16> Channels{};

 protected:
  uint32_t Answer() override {
    if (Frames.empty() || Frames.back().Bits != 8) return 0;
    const uint32_t channel = Frames.back().Value - 1;
    return channel < 16 ? Channels[channel] : 0;
  }
};

// --- A/D converters ---

// The ELV ADS12: the break state is the select line (off = selected), RTS the clock, DTR the
// data in, CTS the inverted data out. A selection first takes a control byte (bit 7 first, on
// the rising clock), the next one shifts out 12 result bits and 4 trailing bits, most
// significant first, each after a falling clock.
class TAds12Module : public TLineModule {
 public:
  std::array<uint16_t, 8> Channels{};
  uint8_t Trailing = 0;  // the four bits after the result; a healthy module sends 0
  std::vector<uint8_t> Controls;

 protected:
  void Edge(TEdge edge) override {
    switch (edge) {
      case TEdge::BreakDown:
        FCount = 0;
        if (FPhase == Armed) {
          FPhase = Reading;
          FOut = uint16_t(Channels[FChannel] << 4 | (Trailing & 15));
        } else {
          FPhase = Control;
        }
        break;
      case TEdge::BreakUp:
        if (FPhase != Armed) FPhase = Idle;
        break;
      case TEdge::RtsUp:
        if (FPhase != Control) break;
        FControl = uint8_t(FControl << 1 | Dtr);
        if (++FCount == 8) {
          Controls.push_back(FControl);
          FChannel = ((FControl >> 6) & 1) | ((FControl >> 3) & 6);
          FPhase = Armed;
        }
        break;
      case TEdge::RtsDown:
        if (FPhase != Reading || FCount >= 16) break;
        Cts = !(FOut & (0x8000 >> FCount));
        ++FCount;
        break;
      default: break;
    }
  }

 private:
  enum { Idle, Control, Armed, Reading } FPhase = Idle;
  int32_t FCount = 0;
  uint8_t FControl = 0;
  int32_t FChannel = 0;
  uint16_t FOut = 0;
};

// A module that takes a command one bit per clock, most significant first.
class TCommandModule : public TLineModule {
 protected:
  void ShiftIn(bool bit) {
    FCommand = uint16_t(FCommand << 1 | bit);
    ++FCount;
  }
  // The next command starts from no bits.
  void Restart() {
    FCount = 0;
    FCommand = 0;
  }
  int32_t FCount = 0;
  uint16_t FCommand = 0;
};

// The Conrad 8-channel interface: DTR rising clocks RTS in as the next of 12 command bits and
// shows the previous conversion on inverted CTS, most significant first; RTS rising while DTR
// is on ends the command: the last twelve bits clocked in, as a shift register holds them.
class TConrad8Module : public TCommandModule {
 public:
  std::array<uint16_t, 8> Channels{};
  uint16_t Previous = 0;  // the conversion a first command reads
  std::vector<uint16_t> Commands;

 protected:
  void Edge(TEdge edge) override {
    if (edge == TEdge::DtrUp) {
      ShiftIn(Rts);
      Cts = FCount <= 12 && !(Previous & (1u << (12 - FCount)));
    } else if (edge == TEdge::RtsUp && Dtr) {
      if (FCount >= 12) {
        FCommand &= 0xFFF;
        Commands.push_back(FCommand);
        const int32_t channel = ((FCommand >> 10) & 1) | ((FCommand >> 8) & 1) << 1 |
                                ((FCommand >> 9) & 1) << 2;
        Previous = Channels[size_t(channel)];
      }
      Restart();
    }
  }
};

// The SERAI 8-12: 24 DTR clocks a conversion, the control byte in on RTS (taken at the rising
// clock, bit 7 first), then the 12-bit result out on CTS after each falling clock of the last
// 16, most significant first. The break rising (the port's idle state at start) starts afresh.
class TSerai812Module : public TLineModule {
 public:
  std::array<uint16_t, 8> Channels{};
  std::vector<uint8_t> Controls;

 protected:
  void Edge(TEdge edge) override {
    if (edge == TEdge::BreakUp) {
      FCount = 0;
    } else if (edge == TEdge::DtrUp) {
      if (FCount < 8) FControl = uint8_t(FControl << 1 | Rts);
      ++FCount;
    } else if (edge == TEdge::DtrDown && FCount > 0) {
      if (FCount == 8) {
        Controls.push_back(FControl);
        static constexpr uint8_t k[8] = {7, 3, 6, 2, 5, 1, 4, 0};
        for (int c = 0; c < 8; ++c)
          if (0x8E + (k[c] << 4) == FControl) FOut = Channels[size_t(c)];
      }
      const int32_t bit = FCount - 9;  // the result bit now shown
      Cts = bit >= 0 && bit < 12 && (FOut & (2048u >> bit));
      if (FCount == 24) FCount = 0;
    }
  }

 private:
  int32_t FCount = 0;
  uint8_t FControl = 0;
  uint16_t FOut = 0;
};

// The SERAI 6-10: ten DTR clocks a conversion; each rising clock takes RTS as the next address
// bit and shows the next bit of the previous conversion on CTS, most significant first. DSR is
// the ready line. The break rising starts afresh.
class TSerai610Module : public TCommandModule {
 public:
  std::array<uint16_t, 6> Channels{};
  uint16_t Previous = 0;
  std::vector<uint8_t> Addresses;  // the four address bits of each conversion

 protected:
  void Edge(TEdge edge) override {
    if (edge == TEdge::BreakUp) {
      FCount = 0;
    } else if (edge == TEdge::DtrUp && FCount < 10) {
      ShiftIn(Rts);
      Cts = Previous & (1u << (10 - FCount));
    } else if (edge == TEdge::DtrDown && FCount == 10) {
      const uint8_t address = uint8_t(FCommand >> 6);
      Addresses.push_back(address);
      Previous = address < 6 ? Channels[address] : 0;
      Restart();
    }
  }
};

// The SERAI 1-8: RTS falling starts a conversion, which CTS shows bit 7 first; each DTR falling
// moves to the next bit.
class TSerai18Module : public TLineModule {
 public:
  uint8_t Value = 0;
  int32_t Conversions = 0;

 protected:
  void Edge(TEdge edge) override {
    if (edge == TEdge::RtsDown) {
      FShift = Value;
      ++Conversions;
    } else if (edge == TEdge::DtrDown) {
      FShift = uint8_t(FShift << 1);
    }
    Cts = FShift & 0x80;
  }

 private:
  uint8_t FShift = 0;
};

// The LTC 2400: CTS is on while a conversion runs; with one finished, RTS falling starts the
// output word, which CTS shows bit 31 first, moving on at each DTR falling; after 32 bits the
// next conversion runs until the test offers another word.
class TLtc2400Module : public TLineModule {
 public:
  TLtc2400Module() { Cts = true; }
  void Offer(uint32_t word) {
    Word = word;
    FReady = true;
    Cts = Word & 0x80000000u;
  }
  uint32_t Word = 0;
  int32_t Readings = 0;

 protected:
  void Edge(TEdge edge) override {
    if (!FReady) {
      Cts = true;
      return;
    }
    if (edge == TEdge::RtsDown) {
      FBit = 31;
    } else if (edge == TEdge::DtrDown && FBit >= 0) {
      if (--FBit < 0) {
        FReady = false;
        ++Readings;
        Cts = true;
        return;
      }
    }
    Cts = Word & (1u << (FBit < 0 ? 31 : FBit));
  }

 private:
  bool FReady = false;
  int32_t FBit = -1;
};
