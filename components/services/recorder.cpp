/*
 * Implements two components over a shared channel base. A data recorder appends one ';'-separated
 * text line per trigger to a file in the data folder. A sampler records its analog inputs as raw
 * floats into a temporary file and plays them back at a fixed interval. TBTChannelRecorder ties
 * the pin counts to the channel count: the inputs are the channels plus two control pins, and the
 * sampler has as many outputs as inputs. Each subclass supplies its dialog rows and stored
 * settings through hooks that the base's EditProperties, WriteData and ReadData call.
 */
#include "components/services/recorder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>
#include <QTime>
#include <cmath>
#include <cstring>

#include "components/services/data_paths.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel_instruments/wall_clock.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace {

constexpr TLibraryInfo kRecorderInfo{
    .Caption = {"Messwert-\rRekorder", "Data recorder", "Enregistreur\rde données"},
    .Prefix = {"REC", "REC", "REC"},
    .InputCount = 3,
    .InputNames = {},
    .OutputCount = 0,
    .OutputNames = {},
    .HelpContext = 18560,
    .Editable = true};
constexpr TLibraryInfo kSamplerInfo{.Caption = {"Sampler", "Sampler", "Sampleur"},
                                    .Prefix = {"SMP", "SMP", "SMP"},
                                    .InputCount = 6,
                                    .InputNames = {},
                                    .OutputCount = 6,
                                    .OutputNames = {},
                                    .HelpContext = 18575,
                                    .Editable = true};

const TFormat kChannelFormat{ffFixed, 4, 2, {}, {}, false};

// Replaces the file's content as a whole: a crash never leaves half a file.
bool WriteWhole(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void DrawSymbol(TBTLibrary& c, TCanvas& canvas, const QString& text, TColor color) {
  c.DrawText(canvas, 36, -38, -32, text, color);
}

}  // namespace

// ---- shared ----

bool TBTChannelRecorder::PinCountsValid() const {
  // Valid when there are between 1 and MaxChannels channels plus the two control pins, and the
  // outputs either equal the inputs (sampler) or are absent (recorder).
  return InputCount >= 3 && InputCount <= MaxChannels + 2 &&
         OutputCount == (FOutputs ? InputCount : 0);
}

void TBTChannelRecorder::SetChannels(int32_t n) {
  // An out-of-range count is clamped rather than refused: 0 becomes 1 channel, and so 3 inputs.
  n = std::clamp(n, 1, MaxChannels);
  SetInputCount(n + 2);
  if (FOutputs) SetOutputCount(n + 2);
}

int32_t TBTChannelRecorder::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  int32_t channels = Channels();
  // The channel count can change only outside a run and when not stand-alone. Otherwise channels
  // keeps its current value, and SetChannels below leaves the count as it was.
  if (!SimRunning && !StandAlone)
    props.AddSpinProp(Translate(QStringLiteral("Kanäle")), channels, 64, MaxChannels, 1);
  AddRows(props);
  const int32_t result = RunDialog(true);
  // The rows and the channel count are applied whatever RunDialog returned.
  ApplyRows();
  SetChannels(channels);
  return result;
}

void TBTChannelRecorder::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  // The count comes before the settings, so ReadData knows how many per-channel formats follow.
  writer.WriteInteger(Channels());
  WriteSettings(writer);
}

void TBTChannelRecorder::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  const int32_t channels = reader.ReadIntegerIn(1, MaxChannels);
  // The settings are read with the stored count before SetChannels applies it to the pins.
  ReadSettings(reader, channels, fileVersion);
  SetChannels(channels);
}

// ---- data recorder ----

TBTMesswertRecorder::TBTMesswertRecorder() : TBTChannelRecorder(kRecorderInfo, false) {}

void TBTMesswertRecorder::Create() {
  TBTLibrary::Create();
  FilePrefix = Lang3("Datei", "File", "Fichier");
  // Every channel's format starts as kChannelFormat, including formats beyond the current count.
  Formats.fill(kChannelFormat);
}

void TBTMesswertRecorder::NameInputPins() {
  TBTLibrary::NameInputPins();
  const int32_t n = Channels();
  if (n < 1) return;
  // Inputs 0..n-1 are the channels E1..En, followed by the trigger and reset pins. With 3
  // channels, inputs 3 and 4 are |Add and /RST.
  for (int32_t k = 0; k < n; ++k) Inputs[k].SetName(QLatin1Char('E') + QString::number(k + 1));
  Inputs[n].SetName(QStringLiteral("|Add"));
  Inputs[n + 1].SetName(QStringLiteral("/RST"));
}

void TBTMesswertRecorder::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawClockInput(canvas, Channels());
  DrawSymbol(*this, canvas, Lang3("MWR", "REC", "REC"), LineColor());
}

QString TBTMesswertRecorder::GetHint() {
  QString hint = TBTLibrary::GetHint();
  if (!FilePrefix.isEmpty()) hint += QStringLiteral("\r\"") + FilePrefix + QLatin1Char('"');
  return hint;
}

void TBTMesswertRecorder::AddRows(TPropScrollbox& props) {
  props.AddEditProp(Translate(QStringLiteral("Dateipräfix")), FilePrefix, 120, 0);
  props.AddCheckProp(Translate(QStringLiteral("Datei überschreiben")), Overwrite);
  props.AddCheckProp(Translate(QStringLiteral("Zeit aufzeichnen")), RecordTime);
  props.AddCheckProp(Translate(QStringLiteral("Datum aufzeichnen")), RecordDate);
  props.AddCaptionProp(Translate(QStringLiteral("Format")));
  for (int32_t k = 0; k < Channels(); ++k)
    props.AddFormatProp(Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + QString::number(k + 1),
                        Formats[size_t(k)]);
}

void TBTMesswertRecorder::WriteSettings(TWriter& writer) {
  writer.WriteString(FilePrefix);
  writer.WriteBoolean(RecordDate);
  writer.WriteBoolean(RecordTime);
  writer.WriteBoolean(Overwrite);
  for (int32_t k = 0; k < Channels(); ++k) Formats[size_t(k)].WriteData(writer);
}

void TBTMesswertRecorder::ReadSettings(TReader& reader, int32_t channels, uint8_t fileVersion) {
  FilePrefix = reader.ReadString();
  RecordDate = reader.ReadBoolean();
  RecordTime = reader.ReadBoolean();
  Overwrite = reader.ReadBoolean();
  // Files before version 40 hold no formats, so the channels keep the formats they had.
  if (fileVersion >= 40)
    for (int32_t k = 0; k < channels; ++k) Formats[size_t(k)].ReadData(reader);
}

void TBTMesswertRecorder::ChooseFile() {
  const QString dataDir = ResolveNoCase(ExeDir + QStringLiteral("Data"));
  // The prefix comes from the project: it must not lead out of the data folder.
  const QString prefix = SafeFileName(FilePrefix);
  const QString base = dataDir + QLatin1Char('/') + prefix;
  // With Overwrite the name is fixed: prefix "File" gives File.TXT. Otherwise the first free
  // number is taken: with File1.TXT and File2.TXT present, the name is File3.TXT.
  if (Overwrite) {
    FileName = base + QStringLiteral(".TXT");
  } else {
    int32_t k = 1;
    while (FileExistsNoCase(base + QString::number(k) + QStringLiteral(".TXT"))) ++k;
    FileName = base + QString::number(k) + QStringLiteral(".TXT");
  }
  // The file is created empty at once, or emptied with Overwrite, which also reserves its number
  // for the next search.
  WriteWhole(FileName, QByteArray());
}

void TBTMesswertRecorder::SimStart() {
  TBTLibrary::SimStart();
  // Each run starts a fresh numbered file or empties the fixed one.
  ChooseFile();
}

QString TBTMesswertRecorder::Line() {
  QStringList fields;
  for (int32_t k = 0; k < Channels(); ++k) {
    const TFormat& f = Formats[size_t(k)];
    // An unformatted channel records the input's text as it is; the other channels format their
    // analog value.
    fields << (FormatKind(f.Flags) == ffUnformatted ? GetInputString(k)
                                                    : f.FormatValue(double(GetAnalogInput(k))));
  }
  const TWallTime now = ReadWallTime();
  // Time and then date follow the channel fields. The fields are joined by ';' with no trailing
  // separator.
  if (RecordTime) fields << LongTimeText(now.Time);
  if (RecordDate) fields << ShortDateText(now.Date);
  return fields.join(QLatin1Char(';'));
}

void TBTMesswertRecorder::Step() {
  const int32_t n = Channels();
  const bool add = GetDigitalInput(n);
  const bool reset = GetDigitalInput(n + 1);
  // A line is written when Add falls from high to low while /RST is high. /RST acts low, so while
  // it is low nothing is recorded.
  if (reset && PreviousAdd && !add) {
    // Appended in one write, so a line costs the same however long the file has grown and the
    // lines before it are never rewritten. A line that cannot be written is lost; the run goes on.
    QFile file(FileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
      file.write(ToAnsi(Line()) + QByteArrayLiteral("\r\n"));
  } else if (!reset && reset != PreviousReset) {
    if (Overwrite)
      WriteWhole(FileName, QByteArray());
    else
      ChooseFile();
  }
  // Both previous levels update on every step, so an Add edge that comes while reset is low is
  // used up and is not written later.
  PreviousAdd = add;
  PreviousReset = reset;
}

// ---- sampler ----

TBTSampler::TBTSampler() : TBTChannelRecorder(kSamplerInfo, true) {}

TBTSampler::~TBTSampler() {
  // The stream is closed before the temporary file is removed.
  FStream.reset();
  if (!TempFileName.isEmpty()) QFile::remove(TempFileName);
}

void TBTSampler::Create() {
  TBTLibrary::Create();
  // The XXXXXX part is QTemporaryFile's template for a unique name. Auto-remove is off so the file
  // outlives this object, and the destructor removes it.
  QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/SMPXXXXXX"));
  temp.setAutoRemove(false);
  // If the file cannot be made, TempFileName stays empty, opening it later fails, and Recording
  // stays false.
  if (temp.open()) TempFileName = temp.fileName();
  SampleFileName = ExeDir + QStringLiteral("DATA/SAMPLE.SMP");
}

void TBTSampler::NameInputPins() {
  TBTLibrary::NameInputPins();
  if (Channels() < 1) return;
  Inputs[InRun].SetName(QStringLiteral("RUN"));
  Inputs[InPauseResume].SetName(QStringLiteral("P/R"));
  // Channel k's input sits at InPauseResume + k, right after the two control pins.
  for (int32_t k = 1; k <= Channels(); ++k)
    Inputs[InPauseResume + k].SetName(QLatin1Char('E') + QString::number(k));
}

void TBTSampler::NameOutputPins() {
  TBTLibrary::NameOutputPins();
  // Names are set only when the counts are consistent, as after SetChannels, so every output index
  // is in range.
  if (OutputCount < 3 || OutputCount != InputCount) return;
  Outputs[RecOutput()].SetName(QStringLiteral("REC"));
  Outputs[PlyOutput()].SetName(QStringLiteral("PLY"));
  for (int32_t k = 1; k <= Channels(); ++k)
    Outputs[ChannelOutput(k)].SetName(QLatin1Char('A') + QString::number(k));
}

void TBTSampler::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawSymbol(*this, canvas, QStringLiteral("SMP"), LineColor());
}

QString TBTSampler::GetHint() {
  return HintWithFile(TBTLibrary::GetHint(), UseFile ? SampleFileName : QString()) +
         QStringLiteral("\rT = ") + QString::number(Interval) + QStringLiteral(" ms");
}

void TBTSampler::AddRows(TPropScrollbox& props) {
  props.AddSpinProp(Translate(QStringLiteral("Abtastrate")) + QStringLiteral(" [ms]"), Interval, 64,
                    1000, 1);
  props.AddCheckProp(Translate(QStringLiteral("Wiedergabeschleife")), LoopPlayback);
  props.AddCheckProp(Translate(QStringLiteral("Aufzeichnung in Datei")), UseFile);
  props.AddSaveFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.smp]"),
                        SampleFileName, QStringLiteral("SMP"), QStringLiteral("Sample (*.smp)|*.smp"),
                        200, 0);
}

// The range of the spin box is enforced again here.
void TBTSampler::ApplyRows() { Interval = std::clamp(Interval, 1, 1000); }

void TBTSampler::WriteSettings(TWriter& writer) {
  writer.WriteInteger(Interval);
  writer.WriteBoolean(UseFile);
  writer.WriteBoolean(LoopPlayback);
  writer.WriteString(SampleFileName);
}

// The channel count and file version are unused: the sampler has no per-channel settings.
void TBTSampler::ReadSettings(TReader& reader, int32_t, uint8_t) {
  const int32_t interval = reader.ReadIntegerIn(1, 1000);
  UseFile = reader.ReadBoolean();
  LoopPlayback = reader.ReadBoolean();
  SampleFileName = reader.ReadString();
  Interval = interval;
}

void TBTSampler::SetStateOutputs(bool playRecord) {
  // PLY is high while playing and REC while recording; both are low when not active.
  SetDigitalOutput(PlyOutput(), Active && !playRecord);
  SetDigitalOutput(RecOutput(), Active && playRecord);
}

void TBTSampler::PassThrough() {
  for (int32_t k = 1; k <= Channels(); ++k)
    SetAnalogOutput(ChannelOutput(k), GetAnalogInput(InPauseResume + k));
}

void TBTSampler::FinishRecording() {
  // The stream is closed first, so the recorded frames are on disk before the temporary file is
  // read back.
  FStream.reset();
  if (Recording && UseFile) {
    QFile temp(TempFileName);
    // Only a recording made with UseFile is copied, as a whole, into the sample file. Without
    // UseFile it stays only in the temporary file, which playback reads.
    if (temp.open(QIODevice::ReadOnly)) WriteWhole(ResolveNoCase(SampleFileName), temp.readAll());
  }
  Recording = false;
}

bool TBTSampler::ReadFrame() {
  for (int32_t k = 1; k <= Channels(); ++k) {
    char bytes[4];
    // A frame is 4 bytes per channel. A short read fails the frame, as at the end of the file,
    // after the earlier channels of that frame are already set.
    if (FStream->read(bytes, 4) != 4) return false;
    float value;
    std::memcpy(&value, bytes, 4);  // little-endian, as the machine is
    SetAnalogOutput(ChannelOutput(k), Extended(value));
  }
  return true;
}

void TBTSampler::SimStart() {
  TBTLibrary::SimStart();
  // With PreviousRun false at the start, a RUN input that is already high starts at the first
  // step.
  PreviousRun = false;
}

void TBTSampler::SimStop() {
  // A recording still running is kept, as a falling RUN keeps it.
  FinishRecording();
  Active = false;
  SetStateOutputs(false);
}

void TBTSampler::Step() {
  const bool run = GetDigitalInput(InRun);
  const bool record = GetDigitalInput(InPauseResume);
  // Recording or playing is chosen only at the step where RUN changes, by the P/R level at that
  // step.
  if (run != PreviousRun) {
    PreviousRun = run;
    Active = run;
    // With LastSample at 0, the first sample is due at once after a start.
    LastSample = 0;
    if (!run) {
      FinishRecording();
    } else if (record) {
      FStream = std::make_unique<QFile>(TempFileName);
      Recording = FStream->open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
      if (UseFile) {
        // With UseFile, the sample file is copied into the temporary file that playback then
        // reads. Without it, playback reads the last recording left there.
        SampleFileName = FindDataFile(SampleFileName);
        QFile sample(ResolveNoCase(SampleFileName));
        // A missing sample file leaves the temporary file empty.
        WriteWhole(TempFileName, sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray());
      }
      FStream = std::make_unique<QFile>(TempFileName);
      // A stream that cannot open is dropped, and the sampling below returns before reading.
      if (!FStream->open(QIODevice::ReadOnly)) FStream.reset();
    }
    SetStateOutputs(record);
  }
  // The outputs follow the inputs while idle and while recording; during playback they hold the
  // frames read.
  if (!Active || Recording) PassThrough();
  if (!Active) return;
  const int64_t now = QueryPerformanceCounter();
  // A sample is due once Interval ms have passed by the performance counter. With Interval 10 and
  // a frequency of 1,000,000, a gap of 9,000 ticks is 9 ms and waits, while 10,000 ticks is due.
  if (double(Interval) > double(now - LastSample) / double(QueryPerformanceFrequency()) * 1000.0)
    return;
  LastSample = now;
  if (!FStream) return;
  if (Recording) {
    for (int32_t k = 1; k <= Channels(); ++k) {
      const float value = float(GetAnalogInput(InPauseResume + k));
      // Each channel is stored as a 4-byte float in the machine's byte order, so a frame is 4 ×
      // channels bytes.
      FStream->write(reinterpret_cast<const char*>(&value), 4);
    }
    return;
  }
  // frameStart shows whether the failing read began at the start of the file.
  const qint64 frameStart = FStream->pos();
  if (ReadFrame()) return;
  // The end of the file: looping starts over in this same sample, so that N frames repeat every
  // N intervals; a file without a whole frame keeps the outputs.
  if (LoopPlayback) {
    FStream->seek(0);
    if (frameStart != 0 && !ReadFrame()) FStream->seek(0);
  } else {
    // Without looping, playback ends: Active off makes later steps pass the inputs through, and
    // PLY falls.
    Active = false;
  }
  // REC and PLY are set again with the current P/R level.
  SetStateOutputs(record);
}

void RegisterDataRecorderClasses() {
  KAL_REGISTER_BAUTEIL(TBTMesswertRecorder);
  KAL_REGISTER_BAUTEIL(TBTSampler);
}
