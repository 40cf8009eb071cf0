/*
 * Implements the Y-t recorder over its front-panel element. The element's buttons and the cycle's
 * falling edges both lead to StartRecording, StartPlayback and StopRecording, which set FActive
 * and FPlaying and start or stop the element's sample timer. Each tick runs OnRecordTimer, which
 * stores one point per wired channel or puts the points at FPlayPosition on the outputs. Only a
 * stopped recording is saved, and SimStart clears the data unless PrepareRun has just imported a
 * file.
 */
#include "components/panel_link/yt_recorder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel_instruments/grf_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

const TLibraryInfo kGrafInfo{
    .Caption = {"Y(t)-Schreiber", "Y(t)-plotter", "Plotteur Y(t)"},
    .Prefix = {"YT", "YT", "YT"},
    .InputCount = 6,
    .InputNames = {"|REC", "|STP", "E1", "E2", "E3", "E4"},
    .HelpContext = 18065,
    .Editable = true,
    .FrontClass = "TFPGraf"};

// Channel inputs E1 to E4 sit at 2 to 5; the |PLY input at 6 and both status outputs exist only
// with playback.
constexpr int32_t kRec = 0, kStp = 1, kFirstChannel = 2, kPly = 6;
constexpr int32_t kRecOut = 0, kPlyOut = 1;
// "O1" is the last output, "O4" the third.
int32_t ChannelOutput(int32_t channel) { return 5 - channel; }

void SetStatus(TFPGraf& e, const char* text, TColor color) {
  e.ControlFrame->StatusLabel->setText(QString::fromLatin1(text));
  QPalette palette = e.ControlFrame->StatusLabel->palette();
  palette.setColor(QPalette::WindowText, ToQColor(color));
  e.ControlFrame->StatusLabel->setPalette(palette);
}

}  // namespace

TBTGraf::TBTGraf() : TBTFrontOf(kGrafInfo) {}

bool TBTGraf::PinCountsValid() const {
  // Playback adds the |PLY input and six outputs; ReadData takes six outputs to mean that playback
  // is on.
  return (InputCount == 6 && OutputCount == 0) || (InputCount == 7 && OutputCount == 6);
}

void TBTGraf::SetAllowPlayback(bool value) {
  AllowPlayback = value;
  if (value) {
    SetOutputCount(6);
    SetInputCount(7);
  } else {
    SetOutputCount(0);
    SetInputCount(6);
  }
  NameInputPins();
  NameOutputPins();
  if (FElement) FElement->SetPlaybackAllowed(value);
}

void TBTGraf::NameInputPins() {
  static constexpr const char* kNames[] = {"|REC", "|STP", "E1", "E2", "E3", "E4", "|PLY"};
  for (int32_t i = 0; i < Inputs.Count() && i < 7; ++i) Inputs[i].SetName(kNames[i]);
}

void TBTGraf::NameOutputPins() {
  static constexpr const char* kNames[] = {"REC", "PLY", "O4", "O3", "O2", "O1"};
  for (int32_t i = 0; i < Outputs.Count() && i < 6; ++i) Outputs[i].SetName(kNames[i]);
}

void TBTGraf::WriteData(TStream& stream, TWriter& writer) {
  TBTFront::WriteData(stream, writer);
  writer.WriteBoolean(AllowPlayback);
}

void TBTGraf::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTFront::ReadData(stream, reader, fileVersion);
  // Files before version 40 hold no flag, so the stored pin count decides.
  const bool allow = fileVersion >= 40 ? reader.ReadBoolean() : OutputCount == 6;
  // The pin counts came with the base record; a flag that disagrees would step missing pins.
  if (allow != (OutputCount == 6)) throw EReadError();
  AllowPlayback = allow;
  NameInputPins();
  NameOutputPins();
  if (FElement) FElement->SetPlaybackAllowed(allow);
}

int32_t TBTGraf::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  props.AddCaptionProp(Translate(QStringLiteral("Optionen")));
  props.AddEditProp(Translate(QStringLiteral("Name")), UserText(), 120, 0);
  bool allow = AllowPlayback;
  props.AddCheckProp(Translate(QStringLiteral("Wiedergabe")), allow);
  const int32_t result = RunDialog(false);
  // The dialog edits a copy, and the pins change only when it returns 1.
  if (result == 1) SetAllowPlayback(allow);
  return result;
}

void TBTGraf::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TColor c = LineColor();
  DrawText(canvas, 50, -40, -35, QStringLiteral("Y( t )"), c);
  // A small chart: two axes with arrow heads and two curves.
  DrawLines(canvas, {{-30, 5}, {-30, 35}, {30, 35}});
  DrawLines(canvas, {{-33, 9}, {-30, 5}, {-27, 9}});
  DrawLines(canvas, {{26, 32}, {30, 35}, {26, 38}});
  DrawLines(canvas, {{-28, 30}, {-15, 15}, {0, 25}, {15, 12}, {26, 20}});
  DrawLines(canvas, {{-28, 25}, {-10, 28}, {5, 18}, {26, 28}});
}

void TBTGraf::SetUpElement(TFPGraf& e) {
  e.OnZeitbasis = [this](TFPGraf&) { TimebaseChanged(); };
  e.OnAufnahme = [this](TFPGraf&) { StartRecording(); };
  e.OnWiedergabe = [this](TFPGraf&) { StartPlayback(); };
  e.OnStop = [this](TFPGraf&) { StopRecording(); };
  e.SetPlaybackAllowed(AllowPlayback);
}

void TBTGraf::TimebaseChanged() {
  if (!FElement) return;
  FSampleTime = FElement->SampleTime;
  // The view follows the data about every 0.1 s: the divider is the number of ticks per view
  // update, rounded, capped at 255 and at least 1. For 0.01 s the ratio is 10, so every tenth tick
  // updates; for 1 s the ratio 0.1 rounds to 0 and becomes 1.
  const Extended ratio = FSampleTime > 0 ? 0.1L / FSampleTime : 0;
  const Extended divider = std::rint(std::min<Extended>(ratio, 255));
  FUpdateDivider = divider >= 1 ? uint8_t(divider) : 1;
  // One below the divider, so the next tick updates the view at once.
  FUpdateCounter = uint16_t(FUpdateDivider - 1);
}

void TBTGraf::StartTimer() {
  FElement->ApplyTimebase();
  const double t = FElement->SampleTime;
  // The sample time in milliseconds, at least 1 (0.0004 s rounds to 0 and gives 1 ms); beyond 60 s
  // the timer ticks each minute and OnRecordTimer counts the minutes.
  FElement->SampleTimer.setInterval(t > 60 ? 60000 : std::max(1, RoundHalfEven(t * 1000)));
  FMinuteCounter = 0;
  FElement->OnSampleTimer = [this] { OnRecordTimer(); };
  FElement->SampleTimer.start();
}

void TBTGraf::StartRecording() {
  if (!FElement) return;
  if (FActive) StopRecording();
  SimStart();
  SetStatus(*FElement, "REC", clRed);
  StartTimer();
  FActive = true;
  FPlaying = false;
  FPlayPosition = FElement->VisibleStartSample();
  FElement->SetRunning(true);
  FElement->Graf->SetStartZeit(Now());
}

void TBTGraf::StartPlayback() {
  // Unlike StartRecording this skips SimStart, so the stored data stay there to be played.
  if (!FElement || !AllowPlayback || FPlaying) return;
  if (FActive) StopRecording();
  FPlaying = true;
  FElement->PlaybackMode = true;
  SetStatus(*FElement, "PLAY", clGreen);
  StartTimer();
  FActive = true;
  FPlayPosition = FElement->VisibleStartSample();
  FElement->SetRunning(true);
}

void TBTGraf::StopRecording() {
  if (!FActive || !FElement) return;
  FPlayPosition = FElement->VisibleStartSample();
  SetStatus(*FElement, "STOP", clBlack);
  FElement->SetRunning(false);
  FElement->SampleTimer.stop();
  FElement->OnSampleTimer = nullptr;
  // Only a recording with a prefix is saved; FPlaying is cleared only after this test, so the end
  // of a playback saves nothing.
  if (!FElement->FilePrefix.isEmpty() && !FPlaying) SaveRecording();
  FActive = false;
  FPlaying = false;
}

QString TBTGraf::ExportFileName(const QString& dataDir, const QString& prefix, bool overwrite,
                                double now) {
  // A colon in the prefix becomes a dot as before; beyond that the prefix names a file in the
  // data folder, never another folder.
  QString base = SafeFileName(QString(prefix).replace(u':', u'.'))
                     .replace(QStringLiteral(".."), QStringLiteral("_"));
  // The fraction of a day gives the time: 0.5 is 43,200,000 ms, shown as 12:00:00, which the colon
  // replacement below turns into 12.00.00.
  if (!overwrite) {
    const double days = std::floor(now);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    const QTime time = QTime(0, 0).addMSecs(RoundHalfEven((now - days) * 86400000.0));
    base += u' ' + SafeFileName(date.toString(QStringLiteral("dd.MM.yyyy"))) + u' ' +
            SafeFileName(time.toString(QStringLiteral("hh:mm:ss")));
  }
  base.replace(u':', u'.');
  QString path = dataDir + base + QStringLiteral(".GRF");
  // With overwrite the first path is returned even if that file exists.
  for (int n = 2; !overwrite && QFileInfo::exists(path); ++n) {
    path = dataDir + base + QStringLiteral(" (%1).GRF").arg(n);
  }
  return path;
}

void TBTGraf::SaveRecording() {
  const QString path = ExportFileName(ExeDir + QStringLiteral("Data/"), FElement->FilePrefix,
                                       FElement->OverwriteFile, Now());
  try {
    FElement->SaveGrf(path);
    SaveError.clear();
  } catch (const EGrfError& e) {
    // Reported once, after the cycle that stopped the recording has finished.
    const bool pending = !SaveError.isEmpty();
    SaveError = e.what();
    if (pending) return;
    // The zero-delay timer runs after the current cycle and is dropped with the element; a later
    // successful save clears SaveError, and then no message appears.
    QTimer::singleShot(0, FElement, [this] {
      if (SaveError.isEmpty()) return;
      MessageBox(SaveError, GetTypeCaption(), TMsgType::Error, TMsgButtons::OK);
    });
  }
}

void TBTGraf::OnRecordTimer() {
  if (!FActive || !FElement) return;
  TFPGraf& e = *FElement;
  // For 150 s the ticks at 60 and 120 s only count minutes and the tick at 180 s samples, since
  // 150 is no longer above 3 × 60.
  if (e.SampleTime > 60 && e.SampleTime > (FMinuteCounter + 1) * 60.0) {
    ++FMinuteCounter;
    return;
  }
  if (!FPlaying) {
    bool sampled = false;
    for (int32_t c = 0; c < 4; ++c) {
      if (!FChannelEnabled[size_t(c)]) continue;
      const Extended x = FHeld ? FHeldInputs[size_t(c)] : GetAnalogInput(kFirstChannel + c);
      if (AllowPlayback) SetAnalogOutput(ChannelOutput(c), x);
      // A point's time is the tick count times the sample time: at 0.1 s a counter value of 25
      // gives 2.5 s.
      e.AddPoint(c, e.SampleTime * FSampleCounter, double(x));
      FMinuteCounter = 0;
      sampled = true;
      if (!FActive) return;  // the point filled the channel and stopped the recording
    }
    ++FSampleCounter;
    // The counter runs on every tick, but the view updates only after a tick that stored points.
    if (++FUpdateCounter >= FUpdateDivider) {
      if (sampled) e.UpdateView(FUpdateDivider);
      FUpdateCounter = 0;
    }
    return;
  }
  if (FPlayPosition < 0) FPlayPosition = 0;
  bool any = false;
  for (int32_t c = 0; c < 4; ++c) {
    const auto& points = e.Channels[size_t(c)];
    if (int64_t(points.size()) <= FPlayPosition) continue;
    const TGrafPoint& p = points[size_t(FPlayPosition)];
    SetAnalogOutput(ChannelOutput(c), p.Y);
    if (c == 0) {
      e.Graf->PlayCursor->setGeometry(e.Graf->Raster->XToPixel(p.X), 0, 1,
                                      e.Graf->Raster->height());
    }
    FMinuteCounter = 0;
    any = true;
  }
  // Playback ends through the element's stop callback, like its stop button, when no channel has a
  // point at the position or the position has passed the visible end.
  if (!any || FPlayPosition > e.VisibleEndSample()) {
    if (e.OnStop) e.OnStop(e);
    return;
  }
  ++FPlayPosition;
  ++FSampleCounter;
}

void TBTGraf::PrepareRun() {
  TBTFront::PrepareRun();
  if (!FElement) return;
  // Cleared each run, so a missing or failed import lets SimStart clear the data and reset the
  // sample time.
  FElement->LoadedAtStart = false;
  if (FElement->ImportFile.isEmpty()) return;
  // Looked up for this run only: the element keeps the name its user chose.
  const QString import = FindDataFile(FElement->ImportFile);
  if (!QFileInfo::exists(import)) return;
  try {
    FElement->LoadGrf(import);
    FElement->LoadedAtStart = true;
  } catch (const EGrfError& e) {
    MessageBox(e.what(), GetTypeCaption(), TMsgType::Error, TMsgButtons::OK);
  }
}

void TBTGraf::HoldRecording() {
  for (int32_t c = 0; c < 4; ++c) FHeldInputs[size_t(c)] = GetAnalogInput(kFirstChannel + c);
  FHeld = true;
}

void TBTGraf::ResumeRecording() { FHeld = false; }

void TBTGraf::SimStart() {
  StopRecording();
  FHeld = false;
  if (FElement && !FElement->LoadedAtStart) {
    FElement->SampleTime = double(FSampleTime);
    FElement->ClearRecording();
  }
  FSampleCounter = 0;
  FMinuteCounter = 0;
  FUpdateCounter = 0;
  // Wiring is read once per start; an unconnected channel stores nothing during the run.
  for (int32_t c = 0; c < 4; ++c) FChannelEnabled[size_t(c)] = Inputs[kFirstChannel + c].Connected();
  // Edge memory starts low, so an input already high at the start acts when it first falls.
  FLastRec = FLastStp = FLastPly = false;
}

void TBTGraf::Step() {
  if (AllowPlayback) {
    SetDigitalOutput(kPlyOut, FPlaying);
    SetDigitalOutput(kRecOut, FActive && !FPlaying);
  }
  const bool rec = GetDigitalInput(kRec);
  const bool stp = GetDigitalInput(kStp);
  const bool ply = AllowPlayback && GetDigitalInput(kPly);
  // Falling edges act. Stop is tested first, so if STP and REC fall together a running recording
  // is stopped, saved and started anew; REC also wins over PLY in one step, since playback waits
  // until nothing is active.
  if (FLastStp && !stp && FActive) StopRecording();
  if (FLastRec && !rec && !FActive) StartRecording();
  if (AllowPlayback && FLastPly && !ply && !FActive) StartPlayback();
  FLastRec = rec;
  FLastStp = stp;
  FLastPly = ply;
}

void RegisterYtRecorderClasses() { KAL_REGISTER_BAUTEIL(TBTGraf); }
