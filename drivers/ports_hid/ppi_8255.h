#pragma once
// A card built around an 8255 peripheral interface at an I/O base address: port A, port B and
// the two halves of port C, each an input or an output group. Start programs the chip's mode-0
// control word; every cycle then reads or writes the four groups in the order A, B, CL, CH.
#include <QStringList>
#include <array>

#include "drivers/device_labels.h"
#include "io/device.h"

class TComboProp;

namespace ppi8255 {

// One group of lines. The C halves sit at the control register (base + 3): as outputs they set
// each line with a bit set/reset command, as inputs they read port C one address below.
class T8255Port : public TIOPort {
 public:
  virtual void SetInput();
  virtual void SetOutput();
  void MachEsJetzt() override;

 protected:
  // letter 'A', 'B' or 'C'; firstBit 0 or 4 (the C halves); count 8 or 4.
  void MakeGroup(char letter, int32_t firstBit, int32_t count);
  void SetDirection(bool input);

 private:
  char FLetter = 'A';
  int32_t FFirstBit = 0;
  bool FHalfOfC = false;
};

template <char Letter, int32_t FirstBit, int32_t Count>
class T8255Group : public T8255Port {
 public:
  void Create() override {
    T8255Port::Create();
    MakeGroup(Letter, FirstBit, Count);
  }
};
using T8255PortA = T8255Group<'A', 0, 8>;
using T8255PortB = T8255Group<'B', 0, 8>;
using T8255PortCL = T8255Group<'C', 0, 4>;
using T8255PortCH = T8255Group<'C', 4, 4>;

inline constexpr TDeviceLabels k8255InterfaceLabels{
    "8255-", {"8255-Port", "8255 port", "Port 8255"}, "8255"};
class T8255Interface : public TLabelled<TIOInterface, k8255InterfaceLabels> {
 public:
  void Create() override;
  void PropagateBaseAddress() override;
  int32_t RequestPortAccess() override;
  void SimStart() override;
  void ResetOutputs() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // Applies the direction rows to the groups while the dialog is open.
  void DirectionChanged();

  uint8_t ControlWord = 0x8A;
  // 0 input, 1 output; the order of the groups A, B, CL, CH.
  std::array<int32_t, 4> Dirs{};
  QStringList DirectionItems;

 private:
  T8255Port& Group(size_t i) { return static_cast<T8255Port&>(*Ports[i]); }
  std::array<TComboProp*, 4> FDirectionRows{};
};

}  // namespace ppi8255
