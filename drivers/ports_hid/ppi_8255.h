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

class T8255PortA : public T8255Port {
 public:
  void Create() override;
};
class T8255PortB : public T8255Port {
 public:
  void Create() override;
};
class T8255PortCL : public T8255Port {
 public:
  void Create() override;
};
class T8255PortCH : public T8255Port {
 public:
  void Create() override;
};

inline constexpr TDeviceLabels k8255InterfaceLabels{"8255-", nullptr, "8255"};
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
  QString BiboName() override;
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
