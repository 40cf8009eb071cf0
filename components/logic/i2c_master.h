#pragma once
// The I2C master: on a falling edge of "|NOW" it runs its program of bus operations as single
// line actions, one per step or per change of "CLK", driving "/SCL" and "/SDA" as open-drain
// outputs (high pulls the line low) and collecting the bytes read from "SDA" on "$RD".
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "components/logic/gates.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// Set while a transaction of any I2C master runs.
inline bool BusBusy = false;

class TBT_I2C_Master : public TBTLogic {
 public:
  enum TOperation : int32_t {
    opStart, opReadAddress, opWriteAddress, opDataByte, opReceive, opStop, opAck, opWaitAck,
    opNoAck, opLoopStart, opLoopEnd, opCount
  };
  enum TAction : uint8_t {
    acClockLow, acClockRelease, acDataLow, acDataRelease, acSample0, acSample7 = 11, acWaitAck
  };
  // The list texts of the operations.
  static QString OperationText(int32_t code);

  TBT_I2C_Master();
  void Step() override;
  void SimStart() override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  // The line actions still to come of the current transaction, in order (for tests).
  std::vector<uint8_t> PendingActions();

  std::vector<int32_t> Program;
  bool InternalClock = true;
  int32_t LoopCount = 1;
  int32_t LoopCounter = 0;
  bool LastClock = false;
  bool LastNow = false;
  uint8_t ShiftByte = 0;
  QString Received;
  // "$WR" at the trigger, one byte per character (WriteData names the record writer).
  QByteArray WriteBytes;
  int32_t WriteIndex = 1;
  uint32_t AckStart = 0;

 private:
  void Trigger();
  // Expands program items until an action is queued or the program is done. The program is
  // expanded as the actions are used, so a long loop never builds a long queue.
  void Refill();
  void Expand(int32_t code);
  void AddByte(uint8_t byte);
  void Perform(uint8_t action);

  std::vector<uint8_t> FQueue;  // actions of the current item; FHead is the next
  size_t FHead = 0;
  size_t FItem = 0;        // next program item to expand
  bool FExpanding = false;  // program items remain
  bool FJumped = false;     // a loop end jumped back in this transaction
  bool FEmitted = false;    // actions were queued since that jump
  uint8_t FAddress = 0;
  bool FRdDirty = true;     // "$RD" differs from Received
};

// The program dialog.
class TI2C_Dlg : public QDialog {
 public:
  explicit TI2C_Dlg(QWidget* parent = nullptr);

  std::vector<int32_t> Program;
  int32_t HelpContext = 0;

  QGroupBox* GroupBox;
  QListWidget* lbProgramm;
  std::vector<QPushButton*> Buttons;  // by tag 0 .. 13
  QLabel* LoopLabel;
  QSpinBox* LoopSpin;
  QCheckBox* cb_CLK;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // The handler of every button, by its tag.
  void ButtonClick(int32_t tag);
  void RefreshList();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Select(int32_t index);
  int32_t Selected() const;
};

void RegisterI2CClasses();
