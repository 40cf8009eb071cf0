/*
 * Implements the two-channel oscilloscope and the logic analyser over a shared template that owns
 * each instrument's window. CreateInstrumentWindow makes the window, applies the stored settings
 * and docks the linked element into it. FreeInstrumentWindow copies the window's state back into
 * Settings first, so WriteData stores the live window state or, without a window, the last stored
 * one. On each cycle, Step reads the inputs and waits for the chosen trigger. It then puts 100
 * samples into the window, paced by the time base or clock captured at the trigger, and ends the
 * recording.
 */
#include "components/panel_link/instrument_components.h"
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/pins.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"

namespace {

const TLibraryInfo kScopeInfo{
    .Caption = {"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"},
    .Prefix = {"SCP", "SCP", "SCP"},
    .InputCount = 3,
    .InputNames = {"A", "B", "Trg"},
    .HelpContext = 18075,
    .FrontClass = "TFP_Scope"};

const TLibraryInfo kAnalyserInfo{
    .Caption = {"8-Kanal-Analyser", "Logic analyser", "Analyseur\rlogique"},
    .Prefix = {"AN", "AN", "AN"},
    .InputCount = 10,
    .HelpContext = 18080,
    .TimeDriven = true,
    .BodyText = {"Logik-Analyser", "Logic analyser", "Analyseur logique"},
    .FrontClass = "TFP_Analyser"};

// Window titles: the same texts as the captions, but without their line breaks.
constexpr TText3 kScopeWindowTitle{"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope 2 canaux"};
constexpr TText3 kAnalyserWindowTitle{"8-Kanal-Analyser", "Logic analyser", "Analyseur logique"};

// Indices of the scope's A, B and Trg inputs, in the order of kScopeInfo's input names.
constexpr int32_t kInA = 0, kInB = 1, kInTrg = 2;
// The analyser's trigger and external clock inputs, which follow its eight data inputs D0 to D7.
constexpr int32_t kInAnalyserTrg = 8, kInExt = 9;
constexpr TColor kGreen = 0x00FF00;

}  // namespace

// ================= print settings record =================

TPrintSettings StoredPrintDefaults() {
  TPrintSettings s;
  s.ZoomPosition = 120;
  s.Zoom = 0.5;
  s.Centred = true;
  s.PrinterIndex = -1;
  return s;
}

namespace {

// A window's print settings as the record keeps them; the zoom follows the scroll position.
void ApplyPrint(TInstrumentPrint& window, const TPrintSettings& stored) {
  window.PrintSettings = stored;
  // The whole record is assigned first; SetZoomPosition then derives the zoom from the position,
  // overriding the stored Zoom value.
  window.PrintSettings.SetZoomPosition(stored.ZoomPosition);
}

}  // namespace

// ================= instrument window =================

template <class E, class W, class S>
TBTInstrument<E, W, S>::~TBTInstrument() = default;

template <class E, class W, class S>
void TBTInstrument<E, W, S>::SetUpElement(E& element) {
  // While the library is loading, the element is not docked here. CreateInstrumentWindow docks it
  // once a window exists.
  if (FWindow && !LoadingLibrary) element.Dock(FWindow.get());
}

template <class E, class W, class S>
void TBTInstrument<E, W, S>::CreateInstrumentWindow(bool libraryPage) {
  // A second call keeps the existing window and its state.
  if (FWindow) return;
  FWindow = std::make_unique<W>();
  SetWindowCaption();
  ApplyWindowSettings();
  // A palette page copy gets a window but never docks the element or runs WindowDocked.
  if (libraryPage || !this->FElement) return;
  this->FElement->Dock(FWindow.get());
  WindowDocked();
}

template <class E, class W, class S>
void TBTInstrument<E, W, S>::FreeInstrumentWindow() {
  if (!FWindow) return;
  // The window's state goes into Settings before the window is freed, so WriteData and a later
  // CreateInstrumentWindow still find it. Undocking first leaves the element no pointer to the
  // freed window.
  Settings = CurrentSettings();
  if (this->FElement) this->FElement->Dock(nullptr);
  FWindow.reset();
}

template <class E, class W, class S>
void TBTInstrument<E, W, S>::SetWindowCaption() {
  if (!FWindow) return;
  // The title text followed by the component's number in square brackets; for example, number 3
  // gives "<title> [3]".
  FWindow->setWindowTitle(FWindowTitle.Text() + QStringLiteral(" [") +
                          QString::number(this->Number) + u']');
}

template <class E, class W, class S>
void TBTInstrument<E, W, S>::WriteData(TStream& stream, TWriter& writer) {
  TBTFrontOf<E>::WriteData(stream, writer);
  // The settings follow the inherited data, taken from the window when one exists; ReadData reads
  // them back in the same order.
  CurrentSettings().Write(writer);
}

template <class E, class W, class S>
void TBTInstrument<E, W, S>::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTFrontOf<E>::ReadData(stream, reader, fileVersion);
  // Reading into a fresh S lets parts that an older file lacks keep S's defaults instead of the
  // previous values.
  S s;
  s.Read(reader, fileVersion);
  Settings = s;
  ApplyWindowSettings();
}

template class TBTInstrument<TFP_Scope, TOscillograph, TScopeSettings>;
template class TBTInstrument<TFP_Analyser, TMyAnalyser, TAnalyserSettings>;

// ================= oscilloscope =================

TBT_Scope::TBT_Scope() : TBTInstrument(kScopeInfo, kScopeWindowTitle) {}

void TBT_Scope::WindowDocked() {
  FWindow->raise();
  TFP_Scope* element = FElement;
  // A double-click on the display is forwarded to the element; the handler is set again at each
  // docking.
  FWindow->PB_Display->OnDblClick = [element] { element->ElementDblClick(); };
}

void TBT_Scope::ApplyWindowSettings() {
  if (!FWindow) return;
  TOscillograph& w = *FWindow;
  const TSettings& s = Settings;
  w.setGeometry(s.Left, s.Top, s.Width, s.Height);
  w.CB_TimeBase->setCurrentIndex(s.TimebaseIndex);
  w.SetTriggerIndex(s.TriggerIndex);
  w.SetTriggerPositiv(s.TriggerPositiv);
  w.TriggerVoltage = double(s.TriggerLevel);
  w.RangeACombo->setCurrentIndex(s.RangeAIndex);
  w.RangeBCombo->setCurrentIndex(s.RangeBIndex);
  w.SetFarbStil(s.FarbStil);
  // The range values are set through RangeValue from the stored indices, in addition to selecting
  // the matching combo entries.
  w.SetRangeA(double(TOscillograph::RangeValue(s.RangeAIndex)));
  w.SetRangeB(double(TOscillograph::RangeValue(s.RangeBIndex)));
  ApplyPrint(w, s.Print);
}

TBT_Scope::TSettings TBT_Scope::CurrentSettings() const {
  // Without a window, the last stored settings stand.
  if (!FWindow) return Settings;
  const TOscillograph& w = *FWindow;
  TSettings s;
  s.Left = w.x();
  s.Top = w.y();
  s.Width = w.width();
  s.Height = w.height();
  s.TimebaseIndex = w.CB_TimeBase->currentIndex();
  s.TriggerIndex = w.GetTriggerIndex();
  s.TriggerPositiv = w.TriggerPositiv;
  s.TriggerLevel = w.TriggerVoltage;
  s.RangeAIndex = w.RangeACombo->currentIndex();
  s.RangeBIndex = w.RangeBCombo->currentIndex();
  s.FarbStil = w.FarbStil;
  s.Print = w.PrintSettings;
  return s;
}

void TScopeSettings::Write(TWriter& writer) const {
  // The write order must match Read: six integers, the trigger direction, the level as a float,
  // three integers, then the print settings.
  for (int32_t v : {Left, Top, Width, Height, TimebaseIndex, TriggerIndex}) writer.WriteInteger(v);
  writer.WriteBoolean(TriggerPositiv);
  writer.WriteFloat(TriggerLevel);
  for (int32_t v : {RangeAIndex, RangeBIndex, FarbStil}) writer.WriteInteger(v);
  WritePrintSettings(writer, Print);
}

void TScopeSettings::Read(TReader& reader, uint8_t fileVersion) {
  Left = reader.ReadInteger();
  Top = reader.ReadInteger();
  Width = reader.ReadInteger();
  Height = reader.ReadInteger();
  TimebaseIndex = reader.ReadInteger();
  TriggerIndex = reader.ReadInteger();
  TriggerPositiv = reader.ReadBoolean();
  TriggerLevel = reader.ReadFloat();
  RangeAIndex = reader.ReadInteger();
  RangeBIndex = reader.ReadInteger();
  FarbStil = reader.ReadInteger();
  // Print settings are present only from file version 40 on; older files keep the fresh object's
  // defaults.
  if (fileVersion > 39) Print = ReadPrintSettings(reader);
}

void TBT_Scope::ClearSamples() {
  // Restarting the stamp makes the first sample wait a full interval from now.
  FSampleIndex = 0;
  FStamp = QueryPerformanceCounter();
  if (!FWindow) return;
  FWindow->SetAufnahme(false);
  // Every slot of both channels is reset to not drawn, with value 0.
  for (int32_t c = 0; c < 2; ++c)
    for (int32_t i = 0; i < TOscillograph::kSampleCount; ++i) FWindow->SetSample(i, c, false, 0);
}

void TBT_Scope::SimStart() {
  TBTFrontOf::SimStart();
  // Clamped to at least 1, so the sample interval, which grows with the frequency, is never zero
  // or negative.
  FFrequency = std::max<int64_t>(1, QueryPerformanceFrequency());
  ClearSamples();
}

void TBT_Scope::SimStop() {
  TBTFrontOf::SimStop();
  ClearSamples();
}

void TBT_Scope::Step() {
  const Extended a = ReadAnalogPin(Inputs[kInA]);
  const Extended b = ReadAnalogPin(Inputs[kInB]);
  TOscillograph* w = FWindow.get();
  if (!w) return;
  // Source 1 waits for a manual trigger, and sources 2 to 4 watch A, B or the Trg input. Source 0,
  // and any index outside 1 to 4, fires at once.
  if (!w->Aufnahme) {
    bool fire = true;
    const int32_t source = w->GetTriggerIndex();
    if (source == 1) {
      fire = w->ManualTriggerPending();
    } else if (source >= 2 && source <= 4) {
      const Extended value = source == 2 ? a : source == 3 ? b : ReadAnalogPin(Inputs[kInTrg]);
      const Extended level = w->TriggerVoltage;
      // A rising trigger fires on the Step where the value reaches the level from below; for
      // example, level 2.5, previous 2.0 and now 3.0. A falling trigger fires on the Step where
      // the value drops to or below the level from at or above it.
      fire = w->TriggerPositiv ? value >= level && FLastTrigger < level
                               : value <= level && FLastTrigger >= level;
      FLastTrigger = value;
    }
    if (fire) {
      FTimePerDiv = w->TimebaseMs();
      w->SetAufnahme(true);
      w->ClearManualTrigger();
      FSampleIndex = 0;
      // A channel is shown only when its input has a source connected.
      w->SetChannelsVisible(Inputs[kInA].Source != nullptr, Inputs[kInB].Source != nullptr);
    }
  }
  const int64_t now = QueryPerformanceCounter();
  if (!w->Aufnahme) {
    // While idle, the stamp follows the clock, so the first sample after a trigger comes one
    // interval after the last idle Step.
    FStamp = now;
    return;
  }
  // A sample every tenth of a division: (now - stamp) / frequency >= ms per division / 10000 s.
  if ((now - FStamp) * 10000 < int64_t(FTimePerDiv) * FFrequency) return;
  // The stamp advances by one interval, rounded to the nearest count, instead of jumping to now,
  // so a late Step does not push later samples back. With the numbers above it advances 1000
  // counts.
  FStamp += (int64_t(FTimePerDiv) * FFrequency + 5000) / 10000;
  // Above 20 ms per division, each sample is drawn as it arrives. At 20 or less, the display is
  // repainted once after the last sample.
  const bool draw = FTimePerDiv > 20;
  if (w->ChannelAVisible) w->SetSample(FSampleIndex, 0, draw, a);
  if (w->ChannelBVisible) w->SetSample(FSampleIndex, 1, draw, b);
  // 100 samples make one recording; then recording stops and the index restarts.
  if (++FSampleIndex < 100) return;
  w->SetAufnahme(false);
  FSampleIndex = 0;
  if (FTimePerDiv <= 20) w->RepaintDisplay();
}

void TBT_Scope::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  const int32_t cx = CentreX(), cy = CentreY();
  canvas.Pen = TPen{};
  canvas.Pen.Color = LineColor();
  canvas.Brush = TBrush{clGray, bsSolid};
  canvas.Rectangle(cx - 36, cy - 36, cx + 36, cy + 36);
  canvas.Pen.Color = clWhite;
  canvas.MoveTo(cx - 34, cy);
  canvas.LineTo(cx + 34, cy);
}

void TBT_Scope::DrawStateMarkers(TCanvas& canvas) {
  if (FWindow) {
    const int32_t cx = CentreX(), cy = CentreY();
    // The traces are drawn into the same square around the centre that Paint fills, reaching 36 in
    // each direction.
    FWindow->DrawTraces(canvas, {cx - 36, cy - 36, cx + 36, cy + 36}, false);
  }
  TBTFrontOf::DrawStateMarkers(canvas);
}

// ================= logic analyser =================

TAnalyserSettings::TAnalyserSettings() {
  // Default channel names are "Data 0" to "Data 7", and every channel colour is green.
  for (int32_t i = 0; i < 8; ++i) Names[size_t(i)] = QStringLiteral("Data ") + QString::number(i);
  Colours.fill(kGreen);
}

TBT_Analyser::TBT_Analyser() : TBTInstrument(kAnalyserInfo, kAnalyserWindowTitle) {}

void TBT_Analyser::WindowDocked() {
  // Setting the element's background colour to its own value runs the setter again now that the
  // window is docked.
  FElement->SetHintergrundFarbe(FElement->HintergrundFarbe);
  FWindow->raise();
  FWindow->LayoutChannels();
}

void TBT_Analyser::ApplyWindowSettings() {
  if (!FWindow) return;
  TMyAnalyser& w = *FWindow;
  const TSettings& s = Settings;
  if (TFP_Analyser* element = FElement) {
    // Double-clicks on the display and on every channel label go to the element.
    auto dblClick = [element] { element->ElementDblClick(); };
    w.PB_Display->OnDblClick = dblClick;
    for (TLabel_D* label : w.Labels) label->OnDblClick = dblClick;
  }
  for (int32_t i = 0; i < TMyAnalyser::kChannelCount; ++i) {
    w.Labels[size_t(i)]->setText(s.Names[size_t(i)]);
    w.Labels[size_t(i)]->SetFontColor(s.Colours[size_t(i)]);
    w.Channels[size_t(i)]->Farbe = s.Colours[size_t(i)];
  }
  w.RB_System->setChecked(s.SysClock);
  w.RB_Time->setChecked(s.TimeClock);
  w.RB_Ext->setChecked(s.ExtClock);
  // Each clock combo is enabled only while its matching clock button is checked.
  w.CB_Systemtakt->setEnabled(w.RB_System->isChecked());
  w.CB_TimeBase->setEnabled(w.RB_Time->isChecked());
  w.CB_Systemtakt->setCurrentIndex(s.SysClockIndex);
  w.CB_TimeBase->setCurrentIndex(s.TimeClockIndex);
  w.move(s.Left, s.Top);
  // The trigger list is filled before the stored index is selected from it.
  w.FillTriggerList();
  w.SetTriggerIndex(s.TriggerIndex);
  w.resize(s.Width, s.Height);
  w.cb_Fill->setChecked(s.Fill);
  w.cb_FillClick();
  w.SetTriggerPositiv(TriggerPositiv);
  w.LayoutChannels();
  ApplyPrint(w, s.Print);
}

TBT_Analyser::TSettings TBT_Analyser::CurrentSettings() const {
  if (!FWindow) return Settings;
  const TMyAnalyser& w = *FWindow;
  TSettings s;
  for (int32_t i = 0; i < TMyAnalyser::kChannelCount; ++i) {
    s.Names[size_t(i)] = w.Labels[size_t(i)]->text();
    s.Colours[size_t(i)] = w.Channels[size_t(i)]->Farbe;
  }
  s.SysClock = w.RB_System->isChecked();
  s.TimeClock = w.RB_Time->isChecked();
  s.ExtClock = w.RB_Ext->isChecked();
  // The clock indices and the position are narrowed to 16 bits to fit their 16-bit fields in the
  // record.
  s.SysClockIndex = int16_t(w.CB_Systemtakt->currentIndex());
  s.TimeClockIndex = int16_t(w.CB_TimeBase->currentIndex());
  s.Left = int16_t(w.x());
  s.Top = int16_t(w.y());
  s.TriggerIndex = w.GetTriggerIndex();
  s.Width = w.width();
  s.Height = w.height();
  s.Fill = w.cb_Fill->isChecked();
  s.Print = w.PrintSettings;
  return s;
}

void TAnalyserSettings::Write(TWriter& writer) const {
  // Record layout, which Read follows: eight names of up to 30 characters, three flag bytes, two
  // 16-bit indices, a zero byte, 16-bit Left and Top, then the trigger, size, fill, colours and
  // print settings.
  for (const QString& name : Names) WriteRawShortString(writer, name, 30);
  for (bool flag : {SysClock, TimeClock, ExtClock}) WriteRawUInt8(writer, flag ? 1 : 0);
  WriteRawInt16(writer, SysClockIndex);
  WriteRawInt16(writer, TimeClockIndex);
  WriteRawUInt8(writer, 0);
  WriteRawInt16(writer, Left);
  WriteRawInt16(writer, Top);
  writer.WriteInteger(TriggerIndex);
  writer.WriteInteger(Width);
  writer.WriteInteger(Height);
  writer.WriteBoolean(Fill);
  for (TColor c : Colours) WriteRawInt32(writer, int32_t(c));
  WritePrintSettings(writer, Print);
}

void TAnalyserSettings::Read(TReader& reader, uint8_t fileVersion) {
  for (QString& name : Names) name = ReadRawShortString(reader, 30);
  SysClock = ReadRawUInt8(reader) != 0;
  TimeClock = ReadRawUInt8(reader) != 0;
  ExtClock = ReadRawUInt8(reader) != 0;
  SysClockIndex = ReadRawInt16(reader);
  TimeClockIndex = ReadRawInt16(reader);
  // The zero byte written after the clock indices is skipped.
  ReadRawUInt8(reader);
  Left = ReadRawInt16(reader);
  Top = ReadRawInt16(reader);
  // Files before version 3 end after Top. They get a 300 by 165 window and keep the defaults for
  // the trigger, fill and colours.
  if (fileVersion >= 3) {
    TriggerIndex = reader.ReadInteger();
    Width = reader.ReadInteger();
    Height = reader.ReadInteger();
    Fill = reader.ReadBoolean();
    for (TColor& c : Colours) c = TColor(ReadRawInt32(reader));
  } else {
    Width = 300;
    Height = 165;
  }
  if (fileVersion >= 40) Print = ReadPrintSettings(reader);
}

void TBT_Analyser::NameInputPins() {
  static constexpr const char* kNames[] = {"D0", "D1", "D2", "D3", "D4",
                                           "D5", "D6", "D7", "|Trg", "|Ext"};
  // At most ten names are set, and only as many as the pin list holds.
  for (int32_t i = 0; i < Inputs.Count() && i < 10; ++i) Inputs[i].SetName(kNames[i]);
}

void TBT_Analyser::SimStart() {
  TBTFrontOf::SimStart();
  FLastExt = false;
  FLastTrigger = false;
  FSampleIndex = 0;
  FSysCounter = 0;
  FTimeCounter = 0;
  if (FWindow) FWindow->SetAufnahme(false);
}

void TBT_Analyser::PrepareRun() {
  TBTFrontOf::PrepareRun();
  // The last run's traces are not this run's; a stop leaves them for a look.
  if (!FWindow) return;
  FWindow->ClearChannels();
  FWindow->RefreshChannels();
}

void TBT_Analyser::SimStop() {
  TBTFrontOf::SimStop();
  FSampleIndex = 0;
  if (FWindow) FWindow->SetAufnahme(false);
}

void TBT_Analyser::TimerTick() {
  if (!FWindow) return;
  // The time clock counts display ticks while recording, so its sample period is measured in
  // ticks, not cycles.
  if (FWindow->Aufnahme) ++FTimeCounter;
  // A recording shows as it grows, at the pace of the display tick, not of the cycles.
  if (FWindow->SamplesWaiting) FWindow->RefreshChannels();
}

void TBT_Analyser::Step() {
  const bool t = ReadDigitalPin(Inputs[kInAnalyserTrg]);
  const bool x = ReadDigitalPin(Inputs[kInExt]);
  int32_t bits = 0;
  // Bit i comes from input Di; for example, D0 and D2 high give 5.
  for (int32_t i = 0; i < 8; ++i)
    if (ReadDigitalPin(Inputs[i])) bits |= 1 << i;
  TMyAnalyser* w = FWindow.get();
  // Without a window, only the external clock's last level is kept, so its edge detection stays
  // current.
  if (!w) {
    FLastExt = x;
    return;
  }
  const int32_t source = w->GetTriggerIndex();
  // The level the trigger watches: the trigger input, or channel source - 3.
  const bool level = source == 2 ? t : source >= 3 && source <= 10 ? ((bits >> (source - 3)) & 1)
                                                                   : false;
  bool fire = false;
  // Source 0 waits for a manual trigger, source 1 fires on every idle Step, and sources 2 to 10
  // fire on an edge of the watched level; for example, source 5 watches D2. Any other source never
  // fires.
  if (source == 0) {
    fire = w->ManualTriggerPending();
  } else if (source == 1) {
    fire = true;
  } else if (source >= 2 && source <= 10) {
    fire = w->TriggerPositiv ? level && !FLastTrigger : !level && FLastTrigger;
  }
  // A trigger during a recording is ignored.
  if (fire && !w->Aufnahme) {
    // The clock mode, divider and tick count are captured at the trigger, so changing them in the
    // window affects only the next recording.
    FClockSource = w->ClockMode();
    FDivider = w->SysClockDivider();
    FTicks = w->TimeClockTicks();
    w->SetAufnahme(true);
    w->ClearManualTrigger();
    // The previous traces are cleared before the new recording starts.
    w->ClearChannels();
    FSampleIndex = 0;
  }
  if (w->Aufnahme) {
    bool due = false;
    if (FClockSource == 0) {
      // A counter left above a smaller divider by an earlier capture restarts at once.
      if (FSysCounter >= FDivider) {
        // With divider 3, starting from 0, the counter climbs to 3 over three Steps and the fourth
        // Step samples; in general, one sample every divider + 1 Steps.
        due = true;
        FSysCounter = 0;
      } else {
        ++FSysCounter;
      }
    } else if (FClockSource == 1) {
      // TimerTick advances FTimeCounter; a sample is taken once it reaches the captured tick
      // count.
      if (FTimeCounter >= FTicks) {
        due = true;
        FTimeCounter = 0;
      }
    } else {
      // The external clock samples on a falling edge of Ext: high on the last Step and low now.
      due = FLastExt && !x;
    }
    if (due) {
      w->SetSample(FSampleIndex, bits);
      // After 100 samples the recording ends and the channels are refreshed once to show it.
      if (++FSampleIndex >= 100) {
        w->SetAufnahme(false);
        FSampleIndex = 0;
        w->RefreshChannels();
      }
    }
  }
  FLastExt = x;
  // The edge detection compares with the level seen on the last Step that watched a level source.
  if (source >= 2 && source <= 10) FLastTrigger = level;
}

void TBT_Analyser::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawInfoBodyText(canvas, LineColor());
}

void RegisterInstrumentComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBT_Scope);
  KAL_REGISTER_BAUTEIL(TBT_Analyser);
}
