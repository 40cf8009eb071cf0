/*
 * Implements an I²C bus master that runs a user-built program of operation codes. A falling level
 * on "|NOW" while the bus is free calls Trigger, which reads the 7-bit address from ADR and the
 * bytes from $WR. Refill then expands the program lazily into a queue of bus actions: pull or
 * release SCL and SDA, sample an SDA bit, or wait for an acknowledge. Each clocked Step performs
 * one action and refills only when the queue runs dry, so loops unfold one pass at a time.
 * Received bytes go out on $RD once idle. TI2C_Dlg edits the program, and WriteData and ReadData
 * store it.
 */
#include "components/logic/i2c_master.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <tuple>

#include "core/class_registry.h"
#include "core/context_help.h"
#include "core/globals.h"
#include "core/routines.h"
#include "core/stream.h"
#include "core/wheel_guard.h"
#include "platform/clock.h"
#include "platform/codec.h"

namespace {

// Pin order must match the inSDA.. and outERR.. enums below.
constexpr TLibraryInfo kI2CInfo{
    .Caption = {"I²C Master", "I²C Master", "I²C Master"}, .Prefix = {"I2CM", "I2CM", "I2CM"},
    .InputCount = 6, .InputNames = {"SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"}, .OutputCount = 5,
    .OutputNames = {"ERR", "BSY", "$RD", "/SCL", "/SDA"}, .HelpContext = 18757, .Editable = true,
    .BodyText = {"I²C Master", "I²C Master", "I²C Master"}};

enum : int32_t { inSDA, inSCL, inADR, inWR, inCLK, inNOW };
enum : int32_t { outERR, outBSY, outRD, outSCL, outSDA };

constexpr int32_t kHelp = 18757;

}  // namespace

QString TBT_I2C_Master::OperationText(int32_t code) {
  static const char* const texts[] = {"START",
                                      "  SEND READ ADDRESS",
                                      "  SEND WRITE ADDRESS",
                                      "  SEND DATA BYTE",
                                      "  RECEIVE DATA BYTE",
                                      "STOP",
                                      "  ACKNOWLEDE",
                                      "  WAIT ACKNOWLEDGE",
                                      "  NO ACKNOWLEDE",
                                      "----- LOOP START -----",
                                      "-----  LOOP END  -----"};
  // The table is indexed by operation code, the same numbers the dialog buttons use as tags; any
  // code outside 0 .. opCount-1 gives an empty text.
  return code >= 0 && code < opCount ? QString::fromLatin1(texts[code]) : QString();
}

TBT_I2C_Master::TBT_I2C_Master() : TBTLogic(kI2CInfo) {}

void TBT_I2C_Master::SimStart() {
  LastClock = false;
  LastNow = false;
  // The first two clocked steps release SCL and then SDA. FExpanding is false, so nothing more is
  // queued until Trigger.
  FQueue = {acClockRelease, acDataRelease};
  FHead = 0;
  FExpanding = false;
  SetDigitalOutput(outERR, false);
  SetDigitalOutput(outBSY, false);
  AckStart = 0;
  BusBusy = false;
  LoopCounter = 0;
  // Marks $RD as changed so the first idle step writes the empty received text.
  FRdDirty = true;
}

void TBT_I2C_Master::Trigger() {
  // With nothing to run the trigger does nothing: the bus is not taken.
  if (Program.empty()) return;
  BusBusy = true;
  Extended a = GetAnalogInput(inADR);
  // The negated test also catches NaN. Values are clamped to 0..127 and rounded half-even, then
  // shifted left one bit: ADR 80.5 rounds to 80 and gives 160, so the read address is 161.
  if (!(a >= 0)) a = 0;
  if (a > 127) a = 127;
  FAddress = uint8_t(RoundHalfEven(a) * 2);
  Received.clear();
  FRdDirty = true;
  WriteBytes = ToAnsi(GetInputString(inWR));
  // WriteIndex is 1-based, and Expand reads WriteBytes[WriteIndex - 1].
  WriteIndex = 1;
  FItem = 0;
  FExpanding = true;
  FJumped = false;
  FEmitted = false;
  // Expands program items until one of them queues an action or the program ends.
  Refill();
  if (FHead == FQueue.size()) BusBusy = false;  // a program that adds no action
}

void TBT_I2C_Master::AddByte(uint8_t byte) {
  // Sends the most significant bit first. Each bit sets SDA, then raises and lowers SCL, so 0xA0
  // starts release, low, release. The acknowledge slot is a separate operation.
  for (int bit = 7; bit >= 0; --bit) {
    FQueue.push_back((byte >> bit) & 1 ? acDataRelease : acDataLow);
    FQueue.push_back(acClockRelease);
    FQueue.push_back(acClockLow);
  }
}

void TBT_I2C_Master::Expand(int32_t code) {
  switch (code) {
    case opStart:
      FQueue.insert(FQueue.end(), {acDataRelease, acClockRelease, acDataLow, acClockLow});
      // Each START restarts the data bytes from the first one.
      WriteIndex = 1;
      break;
    case opReadAddress:
      AddByte(uint8_t(FAddress + 1));
      break;
    case opWriteAddress:
      AddByte(FAddress);
      break;
    case opDataByte:
      if (WriteBytes.isEmpty()) break;
      AddByte(uint8_t(WriteBytes[WriteIndex - 1]));
      // The index stops at the last byte, so with "AB" three data operations send A, B, B.
      if (WriteIndex < WriteBytes.size()) ++WriteIndex;
      break;
    case opReceive:
      FQueue.push_back(acDataRelease);
      for (int bit = 7; bit >= 0; --bit)
        FQueue.insert(FQueue.end(), {acClockRelease, uint8_t(acSample0 + bit), acClockLow});
      break;
    case opStop:
      FQueue.insert(FQueue.end(), {acDataLow, acClockRelease, acDataRelease});
      break;
    case opAck:
      FQueue.insert(FQueue.end(), {acDataLow, acClockRelease, acClockLow});
      break;
    case opWaitAck:
      FQueue.insert(FQueue.end(), {acDataRelease, acClockRelease, acWaitAck, acClockLow});
      break;
    case opNoAck:
      FQueue.insert(FQueue.end(), {acDataRelease, acClockRelease, acClockLow});
      break;
    case opLoopStart:
      // The counter is set only here; a jump goes to the item after LOOP START, so it is not reset
      // on each pass.
      LoopCounter = LoopCount;
      break;
    case opLoopEnd: {
      // With LoopCount 3 the body runs three times: the end markers count 3→2 and jump, 2→1 and
      // jump, then 1→0 and fall through. Without any LOOP START no jump happens.
      if (LoopCounter > 0) --LoopCounter;
      const auto start = std::find(Program.begin(), Program.end(), int32_t(opLoopStart));
      if (LoopCounter <= 0 || start == Program.end()) break;
      // A pass that added no action: every further pass adds none either.
      if (FJumped && !FEmitted) {
        // Ends the loop instead of spinning through up to LoopCount empty passes.
        LoopCounter = 0;
        break;
      }
      FJumped = true;
      FEmitted = false;
      FItem = size_t(start - Program.begin()) + 1;
      break;
    }
    default:
      break;
  }
}

void TBT_I2C_Master::Refill() {
  // Starts a fresh queue once it is used up, so it does not grow across the whole program.
  if (FHead == FQueue.size()) {
    FQueue.clear();
    FHead = 0;
  }
  while (FExpanding && FHead == FQueue.size()) {
    if (FItem >= Program.size()) {
      FExpanding = false;
      break;
    }
    Expand(Program[FItem++]);
    // FEmitted records that the pass since the last jump queued something, which is the test at
    // the loop end.
    if (FHead != FQueue.size()) FEmitted = true;
  }
}

std::vector<uint8_t> TBT_I2C_Master::PendingActions() {
  // Returns the actions still queued plus every action the rest of the program would add.
  std::vector<uint8_t> all(FQueue.begin() + ptrdiff_t(FHead), FQueue.end());
  // Expanding the rest changes the loop counter and the data position: work on a copy.
  const auto saved = std::make_tuple(FQueue, FHead, FItem, FExpanding, FJumped, FEmitted,
                                     LoopCounter, WriteIndex);
  FQueue.clear();
  FHead = 0;
  // Each Refill yields the next batch, and setting FHead to the end marks that batch as taken so
  // the following Refill expands further.
  for (Refill(); FHead != FQueue.size(); Refill()) {
    all.insert(all.end(), FQueue.begin(), FQueue.end());
    FHead = FQueue.size();
  }
  std::tie(FQueue, FHead, FItem, FExpanding, FJumped, FEmitted, LoopCounter, WriteIndex) = saved;
  return all;
}

void TBT_I2C_Master::Perform(uint8_t action) {
  switch (action) {
    case acClockLow:
      // The outputs are active-low drivers: true on "/SCL" pulls the clock low and false releases
      // it.
      SetDigitalOutput(outSCL, true);
      break;
    case acClockRelease:
      SetDigitalOutput(outSCL, false);
      break;
    case acDataLow:
      SetDigitalOutput(outSDA, true);
      break;
    case acDataRelease:
      SetDigitalOutput(outSDA, false);
      break;
    default: {
      // Any other action is a sample: the bit position is the offset from acSample0. All eight
      // bits are overwritten per byte, so ShiftByte needs no clearing.
      const int bit = action - acSample0;
      if (GetDigitalInput(inSDA))
        ShiftByte |= uint8_t(1u << bit);
      else
        ShiftByte &= uint8_t(~(1u << bit));
      // Bit 0 is sampled last, so the byte is complete and is appended.
      if (bit == 0) {
        Received.append(AnsiChar(ShiftByte));
        FRdDirty = true;
      }
      break;
    }
  }
}

void TBT_I2C_Master::Step() {
  const bool n = GetDigitalInput(inNOW);
  if (n != LastNow) {
    LastNow = n;
    // The bus is taken on "|NOW" going low, checked on every step independent of CLK, and only
    // while no transaction runs.
    if (!n && !BusBusy) Trigger();
  }

  const bool c = GetDigitalInput(inCLK);
  // With the external clock, each change of CLK, rising or falling, advances one action; the
  // internal clock advances on every step.
  if (c == LastClock && !InternalClock) return;
  LastClock = c;

  if (FHead == FQueue.size()) {
    // Idle: "$RD" is rewritten only when the received text changed.
    if (FRdDirty) {
      SetOutputString(outRD, Received);
      FRdDirty = false;
    }
    SetDigitalOutput(outBSY, false);
    if (BusBusy) {  // another master's transaction: release both lines
      SetDigitalOutput(outSCL, false);
      SetDigitalOutput(outSDA, false);
    }
    return;
  }
  SetDigitalOutput(outBSY, true);
  const uint8_t action = FQueue[FHead];
  if (action == acWaitAck) {
    // Low SDA is the slave's acknowledge; it clears ERR and moves on.
    if (!GetDigitalInput(inSDA)) {
      AckStart = 0;
      SetDigitalOutput(outERR, false);
    } else {
      if (AckStart == 0) AckStart = GetTickCount();
      // Without an acknowledge the action is retried on each clock for up to 1000 ticks, then ERR
      // is raised and the program continues anyway. The unsigned subtraction stays correct across
      // a wraparound of the tick count.
      if (GetTickCount() - AckStart <= 1000) return;  // tried again at the next clock
      AckStart = 0;
      SetDigitalOutput(outERR, true);
    }
  } else {
    Perform(action);
  }
  ++FHead;
  Refill();
  if (FHead == FQueue.size()) BusBusy = false;
}

int32_t TBT_I2C_Master::EditProperties() {
  TI2C_Dlg dlg;
  dlg.HelpContext = 0;
  dlg.Program = Program;
  dlg.cb_CLK->setChecked(InternalClock);
  dlg.LoopSpin->setValue(LoopCount);
  // Returns 1 for OK and 2 otherwise; only OK copies the dialog's values back.
  const int32_t result = dlg.exec() == QDialog::Accepted ? 1 : 2;
  if (result == 1) {
    Program = dlg.Program;
    InternalClock = dlg.cb_CLK->isChecked();
    LoopCount = dlg.LoopSpin->value();
  }
  return result;
}

void TBT_I2C_Master::WriteData(TStream& stream, TWriter& writer) {
  TBTLogic::WriteData(stream, writer);
  // The stream order is base data, internal-clock flag, loop count, program length, then the
  // codes, and ReadData reads them in the same order.
  writer.WriteBoolean(InternalClock);
  writer.WriteInteger(LoopCount);
  writer.WriteInteger(int32_t(Program.size()));
  for (int32_t code : Program) writer.WriteInteger(code);
}

void TBT_I2C_Master::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLogic::ReadData(stream, reader, fileVersion);
  Program.clear();
  InternalClock = reader.ReadBoolean();
  LoopCount = reader.ReadInteger();
  const int32_t n = reader.ReadInteger();
  // Bounding n by half the remaining bytes rejects a corrupt count before reserve can allocate for
  // it.
  if (n < 0 || n > reader.Remaining() / 2) throw EReadError();  // each Integer takes 2 bytes or more
  Program.reserve(size_t(n));
  for (int32_t k = 0; k < n; ++k) Program.push_back(reader.ReadInteger());
}

// ---- the program dialog ----

TI2C_Dlg::TI2C_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("I2C MASTER"));
  setFixedSize(431, 382);
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  GroupBox = new QGroupBox(QStringLiteral("I2C COMMAND SEQUENCE"), this);
  GroupBox->setGeometry(8, 8, 415, 322);
  lbProgramm = new QListWidget(GroupBox);
  lbProgramm->setGeometry(10, 20, 230, 292);
  QFont font(QStringLiteral("Courier New"));
  font.setPixelSize(12);
  lbProgramm->setFont(font);
  static const char* const captions[] = {
      "START", "SEND READ ADRESS", "SEND WRITE ADRESS", "SEND DATA BYTE", "RECEIVE DATA BYTE",
      "STOP", "ACKNOWLEDGE", "WAIT ACKNOWLEDGE", "NO ACKNOWLEDGE", "LOOP START", "LOOP END",
      "DELETE", "UP", "DOWN"};
  for (int32_t tag = 0; tag < 14; ++tag) {
    auto* b = new QPushButton(QString::fromLatin1(captions[tag]), GroupBox);
    // Tags 0–10 form a column of operation buttons at 22-pixel spacing. Tags 11–13 (DELETE, UP,
    // DOWN) sit in a row at y 268 and x 250, 304 and 358.
    b->setGeometry(tag < 11 ? 250 : 250 + (tag - 11) * 54, tag < 11 ? 20 + tag * 22 : 268, tag < 11 ? 155 : 50, 21);
    connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    Buttons.push_back(b);
  }
  LoopLabel = new QLabel(QStringLiteral("Loops:"), GroupBox);
  LoopLabel->move(250, 296);
  LoopSpin = new QSpinBox(GroupBox);
  LoopSpin->setRange(1, 100000);
  LoopSpin->setGeometry(300, 292, 105, 22);
  cb_CLK = new QCheckBox(QStringLiteral("Internal CLK"), this);
  cb_CLK->move(16, 346);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  OKBtn->setGeometry(258, 342, 78, 25);
  CancelBtn = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), this);
  CancelBtn->setGeometry(344, 342, 78, 25);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  (new TWheelGuard(this))->Guard(this);
}

int32_t TI2C_Dlg::Selected() const { return lbProgramm->currentRow(); }

void TI2C_Dlg::Select(int32_t index) {
  // An out-of-range index, including one past the end after a delete, clears the selection.
  if (index >= 0 && index < int32_t(Program.size()))
    lbProgramm->setCurrentRow(index);
  else
    lbProgramm->setCurrentRow(-1);
}

void TI2C_Dlg::RefreshList() {
  const int32_t selected = Selected();
  lbProgramm->clear();
  for (int32_t code : Program) lbProgramm->addItem(TBT_I2C_Master::OperationText(code));
  Select(selected);
}

void TI2C_Dlg::ButtonClick(int32_t tag) {
  const int32_t sel = Selected();
  const int32_t count = int32_t(Program.size());
  // Inserts before the selected row and moves the selection to sel + 1 so the same item stays
  // selected; with no selection the code is appended.
  auto insert = [&](int32_t code) {
    if (sel >= 0) {
      Program.insert(Program.begin() + sel, code);
      RefreshList();
      Select(sel + 1);  // the item that was selected stays selected
    } else {
      Program.push_back(code);
      RefreshList();
    }
  };
  if (tag <= TBT_I2C_Master::opNoAck) {
    insert(tag);
  } else if (tag <= TBT_I2C_Master::opLoopEnd) {
    // Each loop marker appears at most once. If it exists and a row is selected, it moves there:
    // with [LS, A, B] and row 2 selected, erasing gives [A, B] and LS is inserted at min(2, 2) =
    // 2. With no selection nothing happens.
    const auto at = std::find(Program.begin(), Program.end(), tag);
    if (at == Program.end()) {
      insert(tag);
    } else if (sel >= 0) {
      Program.erase(at);
      Program.insert(Program.begin() + std::min<int32_t>(sel, int32_t(Program.size())), tag);
      RefreshList();
      Select(sel);
    }
  } else if (tag == 11 && sel >= 0) {
    // After a delete the same row index selects the item that followed, or nothing if the last
    // item was removed.
    Program.erase(Program.begin() + sel);
    RefreshList();
    Select(sel);
  } else if (tag == 12 && sel > 0) {
    std::swap(Program[size_t(sel)], Program[size_t(sel - 1)]);
    RefreshList();
    Select(sel - 1);
  } else if (tag == 13 && sel >= 0 && sel < count - 1) {
    std::swap(Program[size_t(sel)], Program[size_t(sel + 1)]);
    RefreshList();
    Select(sel + 1);
  }
}

void TI2C_Dlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RefreshList();
  // The list is filled here because Program is set after construction and before exec.
  Select(Program.empty() ? -1 : 0);
}

bool TI2C_Dlg::event(QEvent* event) {
  // What's-this queries get the component's help context; other events go to the dialog.
  return AnswerWhatsThis(event, kHelp) || QDialog::event(event);
}

void RegisterI2CClasses() {
  KAL_REGISTER_BAUTEIL(TBT_I2C_Master);
}
