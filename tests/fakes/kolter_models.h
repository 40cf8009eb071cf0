#pragma once
// The Kolter and ELV plug-in cards on the simulated register map, each as its register map says
// it behaves: latches that take what is written, converters that need a start and get ready
// after a number of status reads (or never), outputs that change only when the card's update
// comes. Every model answers for base .. base + span - 1 from its construction on.
#include <array>
#include <cstdint>
#include <random>
#include <utility>

#include "tests/fakes/register_model.h"

class TCardModel : public TRegisterModel {
 public:
  TCardModel(uint16_t base, uint16_t span) : TRegisterModel(base, span) {}
  uint8_t Read(uint16_t port) override { return ReadAt(uint16_t(port - Base)); }
  void Write(uint16_t port, uint8_t value) override { WriteAt(uint16_t(port - Base), value); }
  virtual uint8_t ReadAt(uint16_t offset) = 0;
  virtual void WriteAt(uint16_t offset, uint8_t value) = 0;
};

// A card that answers every read with a random byte and ignores what is written.
class TRandomCardModel : public TCardModel {
 public:
  TRandomCardModel(uint16_t base, uint16_t span, uint32_t seed)
      : TCardModel(base, span), FRandom(seed) {}
  uint8_t ReadAt(uint16_t) override { return uint8_t(FRandom()); }
  void WriteAt(uint16_t, uint8_t) override {}

 private:
  std::mt19937 FRandom;
};

// A converter that gets ready a number of status polls after its start; -1 never.
struct TModelConverter {
  int32_t ReadyAfter = 0;
  bool Converting = false;
  int32_t Polls = 0;
  int32_t Starts = 0;
  void Start() {
    Converting = true;
    Polls = 0;
    ++Starts;
  }
  bool Ready() {
    if (!Converting) return true;
    if (ReadyAfter < 0 || Polls++ < ReadyAfter) return false;
    Converting = false;
    return true;
  }
};

// PCI digital cards: the output word at +0, the input bytes at +4 and +5.
class TKolterDigitalModel : public TCardModel {
 public:
  explicit TKolterDigitalModel(uint16_t base) : TCardModel(base, 6) {}
  uint8_t ReadAt(uint16_t offset) override {
    return offset == 4 || offset == 5 ? Inputs[offset - 4] : 0xFF;
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset < 2)
      Outputs = uint16_t(offset ? (Outputs & 0xFF) | value << 8 : (Outputs & 0xFF00) | value);
  }
  uint16_t Outputs = 0;
  std::array<uint8_t, 2> Inputs{};
};

// PCI analog cards: the converter (channel at +4, start pulse 1, 0 at +0, ready in bit 0 of +1,
// 1 or 3 at +0 selects the result byte read at +0), the D/A byte pairs that a read of +29 puts
// out, the digital output at +16 and input at +17.
class TKolterAnalogModel : public TCardModel {
 public:
  explicit TKolterAnalogModel(uint16_t base) : TCardModel(base, 61) {}
  uint8_t ReadAt(uint16_t offset) override {
    switch (offset) {
      case 0: return Command == 1 ? uint8_t(Results[Channel] >> 8) : uint8_t(Results[Channel]);
      case 1: return Converter.Ready() ? 1 : 0;
      case 17: return DigitalIn;
      case 29:
        for (int k = 0; k < 4; ++k) DacOut[k] = uint16_t(DacLow[k] | DacHigh[k] << 8);
        return 0;
      default: return 0;
    }
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 0) {
      if (Command == 1 && value == 0) Converter.Start();
      Command = value;
    } else if (offset == 4) {
      Channel = value & 15;
    } else if (offset == 16) {
      DigitalOut = value;
    } else if (offset >= 32 && (offset - 32) % 4 == 0) {
      const int k = (offset - 32) / 8;
      if (k < 4) ((offset - 32) % 8 ? DacHigh : DacLow)[k] = value;
    }
  }
  TModelConverter Converter;
  std::array<uint16_t, 16> Results{};
  uint8_t Channel = 0, Command = 0, DigitalOut = 0, DigitalIn = 0;
  std::array<uint8_t, 4> DacLow{}, DacHigh{};
  std::array<uint16_t, 4> DacOut{};
};

// PCI-COUNTER: three signed 24-bit counts in blocks of 32 ports, cleared by a 0 at the block's
// first port; the clock source at F8h and the outputs at FCh.
class TKolterCounterModel : public TCardModel {
 public:
  explicit TKolterCounterModel(uint16_t base) : TCardModel(base, 256) {}
  uint8_t ReadAt(uint16_t offset) override {
    const int k = offset / 32, r = offset % 32;
    if (k > 2) return 0;
    const uint32_t magnitude = uint32_t(Counts[k] < 0 ? -Counts[k] : Counts[k]);
    switch (r) {
      case 4: return uint8_t(magnitude);
      case 8: return uint8_t(magnitude >> 8);
      case 12: return uint8_t(magnitude >> 16);
      case 16: return Counts[k] < 0 ? 1 : 0;
      default: return 0xFF;
    }
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 0xF8) Clock = value;
    if (offset == 0xFC) Outputs = value;
    if (offset % 32 == 0 && offset / 32 < 3 && value == 0) Counts[offset / 32] = 0;
  }
  std::array<int32_t, 3> Counts{};
  uint8_t Clock = 0, Outputs = 0;
};

// D/A cards: codes written as words at +step·k, put out together by the card's update (a write
// of 0 at +56 on the PCI-DAC, a read of +0 on the DAC-4); the PCI-DAC's digital outputs at +60.
class TKolterDacModel : public TCardModel {
 public:
  TKolterDacModel(uint16_t base, bool pci) : TCardModel(base, pci ? 81 : 9), Pci(pci) {}
  uint8_t ReadAt(uint16_t offset) override {
    if (!Pci && offset == 0) Outputs = Codes;
    return 0;
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    const uint16_t step = Pci ? 4 : 2;
    if (Pci && offset == 56 && value == 0) Outputs = Codes;
    if (Pci && offset == 60) Digital = value;
    const int k = offset / step;
    if (k < 4 && offset % step < 2) {
      uint16_t& code = Codes[k];
      code = uint16_t(offset % step ? (code & 0xFF) | value << 8 : (code & 0xFF00) | value);
    }
  }
  bool Pci;
  std::array<uint16_t, 4> Codes{}, Outputs{};
  uint8_t Digital = 0;
};

// ADGVT: a write takes effect once it has come six times in a row. The channel at +0; control
// 0, 2, 0 at +1 starts a conversion, 1, 3, 1 opens the read-out, then 3 puts the next bit (15
// first) on +0 as OneByte or ZeroByte and 1 moves on; outside the read-out bit 0 of +0 is clear
// when the result is ready.
class TAdgvtModel : public TCardModel {
 public:
  explicit TAdgvtModel(uint16_t base) : TCardModel(base, 2) {}
  uint8_t ReadAt(uint16_t offset) override {
    if (offset != 0) return 0xFF;
    if (Presenting) return (Results[Channel] >> Bit) & 1 ? OneByte : ZeroByte;
    return Converter.Ready() ? 0xFE : 0xFF;
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    ++Writes;
    if (Run > 0 && offset == FLastPort && value == FLastValue && Run < 6) {
      if (++Run == 6) Apply(offset, value);
      return;
    }
    if (Run != 6) ShortRuns += Run > 0;
    FLastPort = offset;
    FLastValue = value;
    Run = 1;
  }
  TModelConverter Converter;
  std::array<uint16_t, 16> Results{};
  uint8_t OneByte = 0xFF, ZeroByte = 0x00;
  uint8_t Channel = 0;
  int32_t Writes = 0;
  int32_t ShortRuns = 0;  // writes that did not come six times

 private:
  void Apply(uint16_t offset, uint8_t value) {
    if (offset == 0) {
      Channel = value & 15;
      return;
    }
    FControl = uint32_t(FControl << 8 | value) & 0xFFFFFF;
    if (FReadout) {
      if (value == 3) Presenting = true;
      if (value == 1 && Presenting) {
        Presenting = false;
        if (Bit-- == 0) FReadout = false;
      }
    } else if (FControl == 0x000200) {
      Converter.Start();
    } else if (FControl == 0x010301) {
      FReadout = true;
      Bit = 15;
    }
  }
  uint16_t FLastPort = 0xFFFF;
  uint8_t FLastValue = 0;
  int32_t Run = 0;
  uint32_t FControl = 0xFFFFFF;
  bool FReadout = false;
  bool Presenting = false;
  int Bit = 15;
};

// AD12LC: the 8255's port A at +0 (Lines as the card's inputs, LinesOut as written), the channel
// at +1 (port B), ready as a clear bit 7 of +2 (port C), the control word at +3; a read of +4
// starts a conversion whose 12-bit result +6 (bits 11..4) and +7 (bits 3..0 high) give.
class TAd12lcModel : public TCardModel {
 public:
  explicit TAd12lcModel(uint16_t base) : TCardModel(base, 8) {}
  uint8_t ReadAt(uint16_t offset) override {
    switch (offset) {
      case 0: return Lines;
      case 2: return Converter.Ready() ? 0x00 : 0x80;
      case 4: Converter.Start(); return 0xFF;
      case 6: return uint8_t(Results[Channel] >> 4);
      case 7: return uint8_t(Results[Channel] << 4 | 0x0F);
      default: return 0xFF;
    }
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 0) LinesOut = value;
    if (offset == 1) Channel = value & 15;
    if (offset == 3) ControlWord = value;
  }
  TModelConverter Converter;
  std::array<uint16_t, 16> Results{};
  uint8_t Channel = 0, ControlWord = 0, Lines = 0, LinesOut = 0;
};

// Opto-3: outputs as a word at +2, inverted inputs at +0 and +1; every output write and every
// input read must follow a 0 written to +4.
class TOpto3Model : public TCardModel {
 public:
  explicit TOpto3Model(uint16_t base) : TCardModel(base, 7) {}
  uint8_t ReadAt(uint16_t offset) override {
    if (offset == 0) Unarmed += !std::exchange(FArmed, false);
    return offset < 2 ? Inputs[offset] : 0xFF;
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 4) FArmed = value == 0;
    if (offset == 2) Unarmed += !std::exchange(FArmed, false);
    if (offset == 2 || offset == 3)
      Outputs = uint16_t(offset == 3 ? (Outputs & 0xFF) | value << 8 : (Outputs & 0xFF00) | value);
  }
  uint16_t Outputs = 0;
  std::array<uint8_t, 2> Inputs{0xFF, 0xFF};
  int32_t Unarmed = 0;

 private:
  bool FArmed = false;
};

// ADA16-2: output channel × 16 + bits 8..11 at +2, then bits 0..7 at +1 put out that channel;
// the command at +0 starts a conversion whose status (+2) and result (+1 high, +0 low) the test
// sets.
class TAda162Model : public TCardModel {
 public:
  explicit TAda162Model(uint16_t base) : TCardModel(base, 7) {}
  uint8_t ReadAt(uint16_t offset) override {
    switch (offset) {
      case 0: return uint8_t(Result);
      case 1: return uint8_t(Result >> 8);
      case 2: return Converter.Ready() ? Status : uint8_t(Status & ~1);
      default: return 0xFF;
    }
  }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 0) {
      LastCommand = value;
      Converter.Start();
    }
    if (offset == 2) FHigh = value;
    if (offset == 1) Outputs[FHigh >> 4 & 7] = uint16_t((FHigh & 15) << 8 | value);
  }
  TModelConverter Converter;
  uint8_t Status = 0x05;
  uint16_t Result = 0;
  uint8_t LastCommand = 0;
  std::array<uint16_t, 8> Outputs{};

 private:
  uint8_t FHigh = 0;
};

// ADA8: the control register at +3 (bit 6 the output strobe, bits 0..2 the output channel,
// bits 3..5 the input channel); data at +2 reaches the output channel when the strobe falls; a
// 0 at +0 converts the input channel, whose result +0 reads.
class TAda8Model : public TCardModel {
 public:
  explicit TAda8Model(uint16_t base) : TCardModel(base, 7) {}
  uint8_t ReadAt(uint16_t offset) override { return offset == 0 ? FResult : 0xFF; }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset == 3) {
      if ((Control & 0x40) && !(value & 0x40)) Outputs[Control & 7] = Data;
      Control = value;
    }
    if (offset == 2) Data = value;
    if (offset == 0) FResult = Inputs[Control >> 3 & 7];
  }
  uint8_t Control = 0, Data = 0;
  std::array<uint8_t, 8> Inputs{}, Outputs{};

 private:
  uint8_t FResult = 0;
};

// PIO-32: outputs as words at +0 and +2, inputs as the bytes at +0 .. +3.
class TPio32Model : public TCardModel {
 public:
  explicit TPio32Model(uint16_t base) : TCardModel(base, 5) {}
  uint8_t ReadAt(uint16_t offset) override { return offset < 4 ? Inputs[offset] : 0xFF; }
  void WriteAt(uint16_t offset, uint8_t value) override {
    if (offset < 4) Outputs = (Outputs & ~(0xFFu << 8 * offset)) | uint32_t(value) << 8 * offset;
  }
  uint32_t Outputs = 0;
  std::array<uint8_t, 4> Inputs{};
};
