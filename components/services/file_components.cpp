/*
 * Implements the three file components. The shared base holds the file name, its dialog row, the
 * hint and the symbol. Each Step acts only on an edge of its clock or reset, or on a change of
 * index. Every file access resolves the name again, opens the file and closes it.
 */
#include "components/services/file_components.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "components/services/data_paths.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace {

// Nine outputs: /EOF, then D7 down to D0, named in NameOutputPins.
constexpr TLibraryInfo kReadInfo{.Caption = {"Datei\rBytes lesen", "File\rRead bytes",
                                             "Fichier\rLecture octets"},
                                 .Prefix = {"FileRead", "FileRead", "FileRead"},
                                 .InputCount = 2,
                                 .InputNames = {"|CLK", "/RST"},
                                 .OutputCount = 9,
                                 .OutputNames = {"/EOF"},
                                 .HelpContext = 18585,
                                 .Editable = true};
// Ten inputs: D0 to D7 at 0 to 7, the clock at 8 and the reset at 9, named in NameInputPins.
constexpr TLibraryInfo kWriteInfo{.Caption = {"Datei\rBytes schreiben", "File\rWrite bytes",
                                              "Ecriture octets\rdans fichier"},
                                  .Prefix = {"FileWrite", "FileWrite", "FileWrite"},
                                  .InputCount = 10,
                                  .InputNames = {},
                                  .OutputCount = 0,
                                  .OutputNames = {},
                                  .HelpContext = 18590,
                                  .Editable = true};
constexpr TLibraryInfo kReadLineInfo{.Caption = {"Datei\rReadLine", "File\rReadLine",
                                                 "Fichier\rReadLine"},
                                     .Prefix = {"RDLN", "RDLN", "RDLN"},
                                     .InputCount = 2,
                                     .InputNames = {"i", "|RST"},
                                     .OutputCount = 2,
                                     .OutputNames = {"/EOF", "$LN"},
                                     .HelpContext = 18591,
                                     .Editable = true};

// The lines of a Windows-1252 text, broken at CR LF, CR or LF; a break at the end starts no
// further line.
QStringList TextLines(const QByteArray& bytes) {
  // Example: "a\r\nb\n" gives "a" and "b", "a\n\nb" gives "a", "" and "b", and an empty file gives
  // no line.
  QStringList lines;
  const QString text = FromAnsi(bytes);
  qsizetype start = 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    const QChar c = text[k];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, k - start);
    // A CR followed by LF counts as one break.
    if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

}  // namespace

// ---- shared ----

void TBTFileComponent::Create() {
  TBTStoredFields::Create();
  const QString name = QString::fromLatin1(FDefaultFile);
  FileName = FWrites ? name : ExeDir + name;
}

QString TBTFileComponent::GetHint() { return HintWithFile(TBTLibrary::GetHint(), FileName); }

int32_t TBTFileComponent::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  const QString caption = Translate(QStringLiteral("Datei"));
  const QString filter = caption + QStringLiteral(" (*.*)|*.*");
  if (FWrites)
    props.AddSaveFileProp(caption + QStringLiteral(" [*.*]"), FileName, QString(), filter, 250, 0);
  else
    props.AddFileProp(caption + QStringLiteral(" [*.*]"), FileName, QString(), filter, 250, 0);
  return RunDialog(!SimRunning && !StandAlone);
}

void TBTFileComponent::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawText(canvas, 40, -20, -34, FWrites ? QStringLiteral("WR") : QStringLiteral("RD"), LineColor());
}

// ---- read bytes ----

TBTFileRead::TBTFileRead() : TBTFileComponent(kReadInfo, false, "Data/Bytes.txt") {}

void TBTFileRead::NameOutputPins() {
  TBTFileComponent::NameOutputPins();
  // A read component with a different output count keeps the base class's names.
  if (OutputCount != kReadInfo.OutputCount) return;
  for (int32_t k = 0; k < 8; ++k) Outputs[DataOutput(k)].SetName(QLatin1Char('D') + QString::number(k));
}

void TBTFileRead::SetData(uint8_t byte) {
  // Bit k drives Dk: the value 5 sets D0 and D2 high.
  for (int32_t k = 0; k < 8; ++k) SetDigitalOutput(DataOutput(k), (byte >> k) & 1u);
}

void TBTFileRead::SimStart() {
  TBTFileComponent::SimStart();
  SetData(0);
  PreviousClock = false;
  // Reading runs from the start until /RST is seen low.
  PreviousReset = true;
  ReadPosition = 0;
}

void TBTFileRead::ReadNext() {
  // The file is opened anew for each byte, at the saved position.
  QFile file(ResolveNoCase(FindDataFile(FileName)));
  const bool open = file.open(QIODevice::ReadOnly) && file.seek(ReadPosition);
  // /EOF is high while a byte remains before this read. For a file of 3 bytes it is high at
  // positions 0 to 2; it is low once position 3 is reached or when the file cannot be opened.
  SetDigitalOutput(outEof, open && ReadPosition < file.size());
  // While held in reset, only /EOF is updated and the data outputs keep their value.
  if (!PreviousReset) return;
  char byte = 0;
  // A failed read puts out 0 and leaves the position where it was.
  if (open && file.read(&byte, 1) == 1) ++ReadPosition;
  SetData(uint8_t(byte));
}

void TBTFileRead::Step() {
  const bool clock = GetDigitalInput(inClock);
  if (clock == PreviousClock) return;
  if (clock) {
    const bool reset = GetDigitalInput(inReset);
    // /RST newly low at a rising edge clears the data and rewinds; while it stays low, ReadNext
    // reads nothing.
    if (reset != PreviousReset && !reset) {
      SetData(0);
      ReadPosition = 0;
    }
    PreviousReset = reset;
  } else {
    ReadNext();
  }
  PreviousClock = clock;
}

// ---- write bytes ----

TBTFileWrite::TBTFileWrite() : TBTFileComponent(kWriteInfo, true, "DATA\\BYTES.TXT") {}

void TBTFileWrite::NameInputPins() {
  TBTFileComponent::NameInputPins();
  if (InputCount != kWriteInfo.InputCount) return;
  for (int32_t k = 0; k < 8; ++k) Inputs[k].SetName(QLatin1Char('D') + QString::number(k));
  Inputs[inClock].SetName(QStringLiteral("|CLK"));
  Inputs[inReset].SetName(QStringLiteral("/RST"));
}

void TBTFileWrite::SimStart() {
  TBTFileComponent::SimStart();
  PreviousClock = false;
  PreviousReset = true;
}

QString TBTFileWrite::Target() const {
  if (FileName.isEmpty()) return {};
  const QString path = ResolveNoCase(FileName);
  return QFileInfo(path).dir().exists() ? path : ResolveNoCase(FindDataFile(FileName));
}

void TBTFileWrite::Truncate() {
  const QString path = Target();
  if (path.isEmpty()) return;
  QFile file(path);
  // Opening with Truncate empties the file; a failed open is ignored, and QFile closes the file
  // when it goes out of scope.
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void TBTFileWrite::Append(uint8_t byte) {
  const QString path = Target();
  if (path.isEmpty()) return;
  // A file that cannot be opened drops the byte; the run goes on.
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(reinterpret_cast<const char*>(&byte), 1);
}

void TBTFileWrite::Step() {
  const bool clock = GetDigitalInput(inClock);
  if (clock == PreviousClock) return;
  // Reset is sampled at falling edges, where /RST newly low empties the file; a rising edge
  // appends the input byte unless the last sample was low.
  if (!clock) {
    const bool reset = GetDigitalInput(inReset);
    if (reset != PreviousReset && !reset) Truncate();
    PreviousReset = reset;
  } else if (PreviousReset) {
    uint8_t byte = 0;
    for (int32_t k = 0; k < 8; ++k)
      if (GetDigitalInput(k)) byte |= uint8_t(1u << k);
    Append(byte);
  }
  PreviousClock = clock;
}

// ---- read line ----

TBTFileReadLine::TBTFileReadLine() : TBTFileComponent(kReadLineInfo, false, "Data/Lines.txt") {}

void TBTFileReadLine::SimStart() {
  TBTFileComponent::SimStart();
  // Clearing first means a file that cannot be opened leaves no lines, so every index reports
  // /EOF.
  Lines.clear();
  QFile file(ResolveNoCase(FindDataFile(FileName)));
  if (file.open(QIODevice::ReadOnly)) Lines = TextLines(file.readAll());
  // -1 makes the next step put out the line for any index from 0 on.
  LastIndex = -1;
}

void TBTFileReadLine::Step() {
  const Extended i = GetAnalogInput(inIndex);
  const bool reset = GetDigitalInput(inReset);
  // A change of RST to low reloads the file through SimStart, which also resets LastIndex, so the
  // current line is put out again from the new content.
  if (reset != PreviousReset) {
    PreviousReset = reset;
    if (!reset) SimStart();
  }
  const int32_t index = RoundHalfEven(i);
  // The outputs change only when the rounded index changes.
  if (index == LastIndex) return;
  // An index is out of range below 0 or at the line count and above; here /EOF goes high when
  // there is no line, and the text is empty.
  const bool outOfRange = index < 0 || index > Lines.size() - 1;
  SetDigitalOutput(outEof, outOfRange);
  SetOutputString(outLine, outOfRange ? QString() : Lines[index]);
  LastIndex = index;
}

void RegisterFileClasses() {
  KAL_REGISTER_BAUTEIL(TBTFileRead);
  KAL_REGISTER_BAUTEIL(TBTFileWrite);
  KAL_REGISTER_BAUTEIL(TBTFileReadLine);
}
