#pragma once
// One card of the Velleman K8000 system on a printer port, reached through the maker's
// "K8D.dll", which does the port I/O itself: 16 I/O lines, 4 analog inputs, 8 six-bit and one
// eight-bit analog output. The device exchanges at most every 500 ms. BaseAddress holds the
// printer port index in bits 0..3 and the card number in bits 4..7.
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/run_share.h"

class TVendorLibrary;

inline constexpr TDeviceLabels kK8000Labels{
    "K8000-", "Velleman K8000\rInterface", "Velleman K8000"};
class TK8000 : public TLabelled<TDeviceKeyInterface, kK8000Labels> {
 public:
  void Create() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  int32_t RequestPortAccess() override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  // The last card on the last printer port: the card is the high digit, the port the low one.
  uint16_t HighestBaseAddress() const override;
  // A card and a printer port that there are: a port digit past LPT 3 selects nothing.
  bool TakesBaseAddress(uint16_t number) const override;

  int32_t CardSetting = 0;
  uint32_t LastExchange = 0;

 protected:
  QString DeviceKey() const override;

 private:
  QStringList FPortList, FCardList;
  TRunShare<int>::THold FStarted;  // the library's start this card took part in
};

// The card's ports take its number from bits 4..7 of their copy of the selection.
class TK8000Port : public TIOPort {
 protected:
  int32_t Card() const { return (BaseAddress >> 4) & 15; }
};
// Each chip's byte goes out when it changed, and both at the first exchange of a run.
class TK8000_DOutPort : public TK8000Port {
 public:
  void Create() override;
  void MachEsJetzt() override;
  TLastWritten<uint8_t> LastLow{Starts}, LastHigh{Starts};
};
class TK8000_DInPort : public TK8000Port {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TK8000_AInPort : public TK8000Port {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
// A code goes out when it changed, and every one at the first exchange of a run.
class TK8000_AOutPort : public TK8000Port {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

// The module-wide binding of "K8D.dll"; never freed by the program.
TVendorLibrary& K8000Library();
