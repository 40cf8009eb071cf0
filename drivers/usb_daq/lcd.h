#pragma once
// A character LCD with the HD44780 bus (data D0..D7, RS, R/W, E). Up to 256 screens of inserts;
// eight select inputs choose the one shown. The chosen screen becomes a queue of bus steps, one
// executed per exchange and each followed by its own delay, so that writing the display never
// holds the run. The steps drive the device's bus pins and, at a base address of 256 or more, a
// parallel port (data register at the base, E, R/W, RS and the backlight at base + 2).
#include <array>
#include <memory>
#include <vector>

#include "io/device.h"
#include "io/lcd/lcd_screen.h"

namespace char_lcd {

struct TOutputCommand {
  enum TKind : uint8_t { E, RS, RW, Data };
  uint8_t Kind = E;
  uint8_t Value = 0;   // the line level 0 or 1, or the data byte
  int32_t Delay = 0;   // milliseconds after the step
};

// The bus: its pins are inputs of the circuit.
class TLCDControlPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  void Enqueue(uint8_t kind, uint8_t value, int32_t delay);
  // False when the queue is empty.
  bool Dequeue(TOutputCommand& command);
  bool QueueEmpty() const { return FCount == 0; }
  void PulseEnable();
  void WriteByte(uint8_t value, int32_t delay);
  void SetAddress(uint8_t address);
  void WriteText(const QString& text);
  void InitDisplay();
  uint8_t RowAddress(int32_t row) const;
  void ShowScreen(TLCDScreen& screen);

  uint8_t DisplayType = 11;
  bool Backlight = false;
  TLCDScreen Shadow;
  TLCDScreen* CurrentScreen = nullptr;

 private:
  void Execute(const TOutputCommand& command);
  // Read-modify-write of the control register: set or clear mask.
  void SetControlBits(uint8_t mask, bool set);
  bool Wired() const;
  // A ring: the queue keeps its storage from one screen to the next.
  std::vector<TOutputCommand> FQueue = std::vector<TOutputCommand>(256);
  size_t FHead = 0;
  size_t FCount = 0;
};

class TLCDSelectScreenPort : public TDOutPort {
 public:
  void Create() override;
};

class TLCDAnalogPort : public TDOutPort {
 public:
  void Create() override;
};

class TLCD : public TIOInterface {
 public:
  static constexpr size_t kScreens = 256;
  void Create() override;
  QDialog* CreateConfigDialog() override;
  void getKonfigData() override;
  int32_t ShowConfigDialog() override;
  void AddRuntimeAdjustable(bool& runtimeAdjustable) override;
  void SetKonfigData() override;
  int32_t RequestPortAccess() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  QString Praefix() override { return QStringLiteral("LCD"); }
  QString BiboName() override;
  QString Beschriftung() override { return BiboName(); }

  std::array<std::unique_ptr<TLCDScreen>, kScreens> Screens;
  bool ClearAtStop = false;
  int32_t DialogScreen = 0;
  int32_t Reserved = 0;
  TLCDControlPort* Control = nullptr;
  TLCDSelectScreenPort* Select = nullptr;
  TLCDAnalogPort* Analog = nullptr;

 private:
  // Points every insert at its input's value and text, or at nothing.
  void BindInserts(bool bind);
};

}  // namespace char_lcd
