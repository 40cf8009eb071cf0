/*
 * Implements three components that act outside the signal flow. One starts a file through the
 * desktop, one posts a command number to another window's class, and one asks the front panel to
 * stop the run. The starting and stopping components share TBTFallingEdgeAction, whose Step calls
 * Act once each time input 0 goes from high to low. ShellStart does the starting without a shell:
 * executables run detached with split parameters, other paths go to QDesktopServices, and printing
 * runs lp. The message component sends only when its analog input changes.
 */
#include "components/services/program_start.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

#include "components/services/data_paths.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/window_messages.h"

namespace {

constexpr TLibraryInfo kExeInfo{.Caption = {"Programm starten", "Execute", "Exécuter"},
                                .Prefix = {"EXE", "EXE", "EXE"},
                                .InputCount = 1,
                                .InputNames = {"|E"},
                                .HelpContext = 18555,
                                .Editable = true};
constexpr TLibraryInfo kSendMessageInfo{.Caption = {"Sonaris 2.0\rmessage", "Sonaris 2.0\rmessage",
                                                    "Sonaris 2.0\rmessage"},
                                        .Prefix = {"SN", "SN", "SN"},
                                        .InputCount = 1,
                                        .InputNames = {"E"},
                                        .HelpContext = 18565,
                                        .Editable = true};
constexpr TLibraryInfo kStopInfo{.Caption = {"Simulation\rStop", "Simulation\rStop", "Simulation\rStop"},
                                 .Prefix = {"Stp", "Stp", "Stp"},
                                 .InputCount = 1,
                                 .InputNames = {"|Stp"},
                                 .HelpContext = 18570};

// ReadData picks the stored layout by DataVersion and then sets DataVersion to this value, so the
// next save writes the current layout.
constexpr int32_t kExeDataVersion = 6;
const QString kSonarisClass = QStringLiteral("TSonaris");
const QString kFrontPanelClass = QStringLiteral("TFrontplatte");

// {L} and {R} stand for the translated "Links" and "Rechts".
constexpr const char* kCommands[TBtSendMessage::CommandCount] = {
    "Freq. {L} +", "Freq. {L} -", "Freq. {R} +", "Freq. {R} -", "Freq. {L} +1Hz", "Freq. {L} -1Hz",
    "Freq. {R} +1Hz", "Freq. {R} -1Hz", "Freq. {L}={R}", "Vol. {L} +", "Vol. {L} -", "Vol. {R} +",
    "Vol. {R} -", "Vol. {L} +0,1%", "Vol. {L} -0,1%", "Vol. {R} +0,1%", "Vol. {R} -0,1%",
    "Vol. {L}={R}", "{L}  0dB", "{L} -3dB", "{L} -6dB", "{L} -10dB", "{L} -20dB", "{L} -30dB",
    "Mute {L}", "{R}  0dB", "{R} -3dB", "{R} -6dB", "{R} -10dB", "{R} -20dB", "{R} -30dB",
    "Mute {R}", "dB {L}={R}", "Power On/Off", "Mod. Start", "Mod. Stop", "Mod. Loop", "Mod. FM",
    "Mod. AM", "Mod. Noise", "Freq. {L}", "Freq. {R}", "Vol. {L}", "Vol. {R}", "Phase {L}/{R}",
    "LFO Mode", "LFO Duration", "Mod. Freq. Max.", "Mod. Freq. Min.", "Mod. AM %",
    "Freq. Mode {L}", "Freq. Mode {R}", "Wave {L}", "Wave {R}"};

}  // namespace

bool ShellStart(const QString& verb, const QString& fileName, const QString& parameters) {
  const QString action = verb.trimmed().toUpper();
  // The file info is built before the empty check, but an empty name still returns false without
  // starting anything.
  const QFileInfo info(MapWindowsPath(fileName));
  if (fileName.isEmpty()) return false;
  if (action.isEmpty() || action == QLatin1String("OPEN")) {
    // Only a regular, executable file runs directly. QProcess::splitCommand parses the parameters
    // the way shell quoting would, but no shell runs: "-v \"a b\"" gives the two arguments -v and
    // a b.
    if (info.isFile() && info.isExecutable())
      return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters));
    // Anything else, such as a document, a folder or a non-executable file, opens with the
    // desktop's application. Here the parameters are ignored.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  }
  if (action == QLatin1String("EXPLORE"))
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  if (action == QLatin1String("PRINT")) {
    // Printing needs lp on the PATH and a regular file; otherwise nothing starts and the result is
    // false.
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    // An absolute path never begins with "-", so lp cannot take it for an option.
    return !lp.isEmpty() && info.isFile() && QProcess::startDetached(lp, {info.absoluteFilePath()});
  }
  // Any other verb starts nothing.
  return false;
}

void TBTFallingEdgeAction::Step() {
  const bool level = GetDigitalInput(0);
  // Acts only on a high-to-low change. With levels 1, 1, 0, 0, 1, 0, Act runs at the third and the
  // sixth step.
  if (FPreviousLevel && !level) Act();
  FPreviousLevel = level;
}

// ---- program start ----

TBTEXE::TBTEXE() : TBTFallingEdgeAction(kExeInfo) {}

void TBTEXE::Create() {
  TBTLibrary::Create();
  // A newly placed component gets the current data version, so it saves in the newest layout.
  DataVersion = kExeDataVersion;
}

void TBTEXE::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 40;
  canvas.Font.Style = 0;
  canvas.Font.Color = LineColor();
  canvas.Brush.Style = bsClear;
  const QString x = QStringLiteral("X");
  // The X is centred across, and 20, half the 40-high font, centres it vertically.
  canvas.TextOut(CentreX() - canvas.TextWidth(x) / 2, CentreY() - 20, x);
}

QString TBTEXE::GetHint() { return HintWithFile(TBTLibrary::GetHint(), FileName); }

int32_t TBTEXE::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  const QString filter = Translate(QStringLiteral("Datei")) + QStringLiteral(" (*.*)|*.*");
  props.AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.*]"), FileName, QString(),
                    filter, 300, 0);
  props.AddFileProp(Translate(QStringLiteral("Parameter")), Parameters, QString(), filter, 300, 0);
  // Entry 0 stands for state 2, entry 1 for state 0, entry 2 for state 1.
  int32_t window = WindowState == 2 ? 0 : WindowState == 0 ? 1 : 2;
  props.AddComboProp(Translate(QStringLiteral("Fenster")), window, 80,
                     {Translate(QStringLiteral("Maximiert")), Translate(QStringLiteral("Normal")),
                      Translate(QStringLiteral("Minimiert"))});
  props.AddEditComboProp(Translate(QStringLiteral("Aktion")), Verb, 80,
                         {QStringLiteral("OPEN"), QStringLiteral("PRINT"), QStringLiteral("EXPLORE")});
  const int32_t result = RunDialog(!SimRunning && !StandAlone);
  // Maps the chosen entry back: entry 0 gives state 2, entry 1 gives 0, entry 2 gives 1. A value
  // outside 0..2 leaves WindowState as it was.
  constexpr uint8_t states[] = {2, 0, 1};
  if (window >= 0 && window < 3) WindowState = states[window];
  return result;
}

void TBTEXE::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  // The order here is the layout that ReadData expects for version 6 and later: file, parameters,
  // window state, verb.
  writer.WriteString(FileName);
  writer.WriteString(Parameters);
  writer.WriteInteger(WindowState);
  writer.WriteString(Verb);
}

void TBTEXE::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  QString file;
  Verb.clear();
  // Before version 5, one string held a quoted file name followed by its parameters.
  if (DataVersion < 5) {
    // One string: "file" parameters.
    file = reader.ReadString();
    Parameters.clear();
    const qsizetype quote = file.lastIndexOf(QLatin1Char('"'));
    if (quote >= 0) {
      // The +2 skips the closing quote and one space, and at most 255 characters are kept. For
      // "a.exe" /x the last quote is at 6, so Parameters becomes "/x" and the file becomes mid(1,
      // 5), "a.exe".
      Parameters = file.mid(quote + 2, 255);
      file = file.mid(1, std::max<qsizetype>(quote - 1, 0));
      // Only such a quoted old entry sets maximised. An old string without a quote stays whole as
      // the file name and leaves WindowState unchanged.
      WindowState = 2;
    }
  } else {
    file = reader.ReadString();
    Parameters = reader.ReadString();
    // The stored value is taken as it is, so a value above 2 survives and makes Act start nothing.
    WindowState = uint8_t(reader.ReadInteger());
    // Version 5 has no verb and leaves it empty, which ShellStart treats as OPEN.
    if (DataVersion >= 6) Verb = reader.ReadString();
  }
  FileName = FindDataFile(file);
  DataVersion = kExeDataVersion;
}

void TBTEXE::Act() {
  // The desktop decides how a started program's window shows; an unknown state starts nothing.
  if (WindowState <= 2) ShellStart(Verb, FileName, Parameters);
}

// ---- send message ----

TBtSendMessage::TBtSendMessage() : TBTStoredFields(kSendMessageInfo) {}

void TBtSendMessage::Create() {
  TBTLibrary::Create();
  // Command 33 is "Power On/Off", the default for a new component.
  CommandIndex = 33;
}

QString TBtSendMessage::CommandText(int32_t index) {
  // An index out of range gives an empty text.
  if (index < 0 || index >= CommandCount) return {};
  QString text = QString::fromLatin1(kCommands[index]);
  // The placeholders are replaced by the translated words: "Freq. {L} +" gets the translation of
  // "Links" in place of {L}.
  text.replace(QStringLiteral("{L}"), Translate(QStringLiteral("Links")));
  text.replace(QStringLiteral("{R}"), Translate(QStringLiteral("Rechts")));
  return text;
}

void TBtSendMessage::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  canvas.Pen = TPen{LineColor(), 2, psSolid};
  // A loudspeaker: the magnet and the cone.
  DrawLines(canvas, {{-14, -8}, {-6, -8}, {6, -20}, {6, 20}, {-6, 8}, {-14, 8}, {-14, -8}});
  DrawLines(canvas, {{-6, -8}, {-6, 8}});
}

QString TBtSendMessage::GetHint() {
  return TBTLibrary::GetHint() + QStringLiteral("\rMSG = ") + QString::number(CommandIndex);
}

int32_t TBtSendMessage::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  QStringList commands;
  for (int32_t k = 0; k < CommandCount; ++k)
    commands << QString::number(k) + QStringLiteral(" - ") + CommandText(k);
  int32_t index = CommandIndex;
  props.AddComboProp(Translate(QStringLiteral("Funktion")) + QStringLiteral(" [wparam]"), index, 160,
                     commands);
  const int32_t result = RunDialog(!SimRunning && !StandAlone);
  // Only an index the combo box could produce is taken; otherwise the old command stays.
  if (index >= 0 && index < CommandCount) CommandIndex = uint16_t(index);
  return result;
}

// LastValue starts at -30000, so the first step sends a message unless the input is exactly
// -30000.
void TBtSendMessage::SimStart() { LastValue = -30000; }

void TBtSendMessage::Step() {
  const Extended x = GetAnalogInput(0);
  // The comparison is exact, so any change, however small, counts and a steady input sends
  // nothing.
  if (x == LastValue) return;
  // A value outside the open range -65535..65535 sends nothing but is still kept as LastValue, so
  // a later return to the earlier value sends again.
  if (x > -65535 && x < 65535)
    SendWindowMessage(kSonarisClass, WM_USER, CommandIndex, intptr_t(std::rint(x)));
  LastValue = x;
}

// ---- stop ----

TBTStop::TBTStop() : TBTFallingEdgeAction(kStopInfo) {}

void TBTStop::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawBodyText(canvas, QStringLiteral("STOP"), LineColor());
}

void TBTStop::Act() {
  // The panel asks the run control to stop; the run control waits until the cycle has ended.
  SendWindowMessage(kFrontPanelClass, WM_CLOSE);
}

void RegisterProgramStartClasses() {
  KAL_REGISTER_BAUTEIL(TBTEXE);
  KAL_REGISTER_BAUTEIL(TBtSendMessage);
  KAL_REGISTER_BAUTEIL(TBTStop);
}
