/*
 * Implements the RAM and ROM components on a shared byte-memory base. The address inputs select a
 * byte of the Memory array, and that byte drives the eight outputs only when it changes. At each
 * run start the array can be reloaded from a content file, and editing is handed to the
 * memory-content editor. Saving writes the inherited record, then the settings and the bytes in an
 * order fixed by each subclass; reading mirrors that order and skips the settings for old files.
 * RAM adds eight data inputs and a read/write input, while ROM only names its address lines.
 */
#include "components/logic/memories.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <span>

#include "components/logic/memory_editor.h"
#include "components/logic/registers_common.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "platform/dialogs.h"

namespace {

// 17 inputs are 8 address lines plus the 9 extra inputs given in the constructor, so a new RAM
// holds 256 bytes.
constexpr TLibraryInfo kRAMInfo{
    .Caption = {"RAM", "RAM", "RAM"}, .Prefix = {"RAM", "RAM", "RAM"}, .InputCount = 17,
    .OutputCount = 8, .HelpContext = 18385, .Editable = true, .BodyText = {"RAM", "RAM", "RAM"}};
// With no extra inputs, all 10 inputs are address lines, so a new ROM holds 1024 bytes.
constexpr TLibraryInfo kROMInfo{
    .Caption = {"ROM", "ROM", "ROM"}, .Prefix = {"ROM", "ROM", "ROM"}, .InputCount = 10,
    .OutputCount = 8, .HelpContext = 18390, .Editable = true, .BodyText = {"ROM", "ROM", "ROM"}};

// 8 to 16 address lines give 256 to 65536 bytes, the range of MaxSize and of the editor's nine
// sizes.
constexpr int32_t kMinLines = 8;
constexpr int32_t kMaxLines = 16;

}  // namespace

// ---- TBTMemory ----

bool TBTMemory::PinCountsValid() const {
  const int32_t lines = AddressLines();
  return OutputCount == 8 && lines >= kMinLines && lines <= kMaxLines;
}

void TBTMemory::NameOutputPins() {
  // Output k is named D(7-k), so index 0 is "D7" and index 7 is "D0".
  for (int32_t k = 0; k < Outputs.Count(); ++k)
    Outputs[OutD7 + k].SetName(QStringLiteral("D%1").arg(7 - k));
}

uint32_t TBTMemory::ReadAddress() const {
  return static_cast<uint32_t>(ReadInputWord(*this, InA0, AddressLines()));
}

void TBTMemory::Output(int32_t out) {
  // LastOutput is -1 after SimStart and no byte equals it, so the first step always writes the
  // outputs.
  if (out == LastOutput) return;
  WriteOutputWord(*this, OutD7, 8, out);
  LastOutput = out;
}

// The ROM's whole behaviour: each step shows the byte at the current address.
void TBTMemory::Step() { Output(Memory[ReadAddress()]); }

void TBTMemory::PrepareRun() { FLoadReported = false; }

// A content file that cannot be read leaves the memory cleared, as an empty file would, and is
// reported once per run (the stop reloads as the start does).
void TBTMemory::SimStart() {
  LastOutput = -1;
  if (!AutoLoad) return;
  // The import clears the buffer only when the file was opened, so a missing file would leave the
  // old bytes.
  const THexImport result =
      ImportHexContent(ContentFile, std::span<uint8_t>(Memory.data(), size_t(Size())));
  if (result.Ok()) return;
  // Clears on every failure, so a run never starts with stale content.
  std::fill_n(Memory.begin(), Size(), uint8_t(0));
  // PrepareRun resets the flag, so one failing file gives one message per run even though it is
  // reloaded at start and stop.
  if (FLoadReported) return;
  FLoadReported = true;
  MessageBox(Prefix + QString::number(Number) + QStringLiteral(": ") + result.Error,
             QStringLiteral("Kalvoran"), TMsgType::Warning, TMsgButtons::OK);
}

QString TBTMemory::GetHint() {
  QString hint = TBTLogic::GetHint() + QLatin1Char('\r') + QString::number(Size()) +
                 QStringLiteral(" Bytes");
  // The name after the last backslash or slash; with neither, lastIndexOf gives -1 and the whole
  // string is kept.
  const QString name = ContentFile.mid(
      std::max(ContentFile.lastIndexOf(QLatin1Char('\\')), ContentFile.lastIndexOf(QLatin1Char('/'))) + 1);
  if (AutoLoad && !name.isEmpty()) hint += QLatin1Char('\r') + name;
  return hint;
}

int32_t TBTMemory::EditProperties() {
  THexEditor editor;
  // The input count at the smallest size, which is combo index 0 ("256"). A ROM with 10 inputs
  // gives index 10 - 8 = 2, that is "1k".
  const int32_t firstCount = FExtraInputs + kMinLines;
  editor.cb_Groesse->setCurrentIndex(InputCount - firstCount);
  editor.Size = Size();
  editor.CB_AutoLoad->setChecked(AutoLoad);
  editor.E_Datei->setText(ContentFile);
  editor.ViewMode = ViewMode;
  editor.setWindowTitle(GetUserText());
  editor.HelpId = HelpContext;
  // Only the first Size bytes go to the editor; the rest of its buffer stays zero.
  std::copy_n(Memory.begin(), Size(), editor.Buffer.begin());
  editor.CheckViewButton();
  editor.ShowContents();
  // The size and the run-time option can be changed only outside a run and when not stand-alone.
  const bool design = !SimRunning && !StandAlone;
  editor.cb_RuntimeEdit->setChecked(RuntimeAdjustable);
  editor.cb_RuntimeEdit->setVisible(design);
  editor.cb_Groesse->setEnabled(design);
  // 1 means accepted and 2 cancelled; on cancel nothing is copied back.
  const int32_t result = editor.exec() == QDialog::Accepted ? 1 : 2;
  if (result != 1) return result;
  RuntimeAdjustable = editor.cb_RuntimeEdit->isChecked();
  // The new input count sets the address lines, and the copy below uses Size() as it stands after
  // this call.
  SetInputCount(editor.cb_Groesse->currentIndex() + firstCount);
  AutoLoad = editor.CB_AutoLoad->isChecked();
  ContentFile = editor.E_Datei->text();
  std::copy_n(editor.Buffer.begin(), Size(), Memory.begin());
  ViewMode = editor.ViewMode;
  return result;
}

void TBTMemory::WriteSettings(TWriter& writer) const {
  writer.WriteBoolean(AutoLoad);
  writer.WriteString(ContentFile);
}

void TBTMemory::ReadSettings(TReader& reader) {
  AutoLoad = reader.ReadBoolean();
  ContentFile = reader.ReadString();
}

void TBTMemory::WriteData(TStream& stream, TWriter& writer) {
  TBTLogic::WriteData(stream, writer);
  if (FSettingsFirst) WriteSettings(writer);
  writer.Write(Memory.data(), Size());
  if (!FSettingsFirst) WriteSettings(writer);
}

void TBTMemory::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLogic::ReadData(stream, reader, fileVersion);
  // Files of version 1 and older hold no settings.
  const bool settingsStored = fileVersion > 1;
  if (FSettingsFirst) {
    // In the settings-first layout, old files hold neither settings nor bytes, so the record ends
    // here.
    if (!settingsStored) return;
    ReadSettings(reader);
  }
  reader.Read(Memory.data(), Size());
  if (!FSettingsFirst && settingsStored) ReadSettings(reader);
}

// ---- RAM ----

TBTRAM::TBTRAM() : TBTMemory(kRAMInfo, 9, true) {}

void TBTRAM::NameInputPins() {
  const int32_t lines = AddressLines();
  for (int32_t i = 0; i < Inputs.Count(); ++i) {
    QString name;
    if (i < lines)
      name = QStringLiteral("A%1").arg(i);
    else if (i < lines + 8)
      name = QStringLiteral("Di%1").arg(i - lines);
    else
      name = QStringLiteral("|R/W");
    Inputs[i].SetName(name);
  }
}

void TBTRAM::Step() {
  // With 8 address lines, "Di0" is input 8 and "|R/W" is input 16.
  const int32_t data = InA0 + AddressLines();  // "Di0" .. "Di7", then "|R/W"
  const bool rw = GetDigitalInput(data + 8);
  if (rw) {
    Output(Memory[ReadAddress()]);
  } else if (LastRW) {
    Memory[ReadAddress()] = uint8_t(ReadInputWord(*this, data, 8));
  }
  LastRW = rw;
}

void TBTRAM::SimStart() {
  // Starting from false means a run that begins with "|R/W" low does not count as a falling edge,
  // so no byte is written.
  LastRW = false;
  TBTMemory::SimStart();
}

// ---- ROM ----

TBTROM::TBTROM() : TBTMemory(kROMInfo, 0, false) {}

void TBTROM::NameInputPins() {
  // Every ROM input is an address line, starting at InA0.
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[InA0 + i].SetName(QStringLiteral("A%1").arg(i));
}

void RegisterMemoryClasses() {
  KAL_REGISTER_BAUTEIL(TBTRAM);
  KAL_REGISTER_BAUTEIL(TBTROM);
}
