/*
 * Implements the sound module and the audio input component. The sound module looks up its wave
 * file once at run start and plays it on each falling input edge, through a player made at the
 * first play. The audio input lists capture devices into TAudioInput and opens the chosen one in
 * PrepareRun. On each Step it moves captured frames into a ring of four quarter-second buffers,
 * then reads the sample that matches the time elapsed since the current buffer began. Device index
 * 0 in the settings means no device; index n selects capture device n - 1.
 */
#include "components/services/sound.h"

#include <algorithm>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// One input and no outputs; Step plays the file when this input falls.
const TLibraryInfo kSound{.Caption = {"Soundmodul", "Sound module", "Module sonore"},
                          .Prefix = {"SND", "SND", "SND"},
                          .InputCount = 1,
                          .InputNames = {"|E"},
                          .HelpContext = 18550,
                          .Editable = true};
// Two outputs: Step writes the right channel to output 0 and the left to output 1.
const TLibraryInfo kAudio{.Caption = {"Audioeingang", "Audio input", "Entrée Audio"},
                          .Prefix = {"AUD", "AUD", "AUD"},
                          .OutputCount = 2,
                          .OutputNames = {"R", "L"},
                          .HelpContext = 18566,
                          .Editable = true};

// Draws a speaker, a 10 by 20 box with a cone widening to the right, centred horizontally on the
// body and raised above its middle; both components use it.
void DrawLoudspeaker(TBTLibrary& c, TCanvas& canvas, TColor color) {
  const int32_t cx = c.BodyRect.Left + c.BodyRect.Width() / 2;
  const int32_t cy = c.BodyRect.Top + c.BodyRect.Height() / 2;
  canvas.Pen = {color, 2, psSolid};
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(cx - 10, cy - 24, cx, cy - 4);
  canvas.Polyline({{cx, cy - 24}, {cx + 10, cy - 34}, {cx + 10, cy + 6}, {cx, cy - 4}});
}

}  // namespace

// ---- sound module ----

TBTSound::TBTSound() : TBTStoredFields(kSound) {}

void TBTSound::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawLoudspeaker(*this, canvas, LineColor());
}

void TBTSound::SimStart() {
  FPrevious = false;
  // The file is looked up once per run; an empty name leaves FPlayName empty, so Step never plays.
  FPlayName = FileName.isEmpty() ? QString() : FindDataFile(FileName);
}

void TBTSound::Step() {
  const bool level = GetDigitalInput(0);
  // Plays on a falling edge only: previous step high, this step low. The player is made at the
  // first play and kept for later ones.
  if (FPrevious && !level && !FPlayName.isEmpty()) {
    if (!FSound) FSound = MediaServices().NewSound();
    FSound->Play(FPlayName);
  }
  FPrevious = level;
}

QString TBTSound::GetHint() {
  QString hint = TBTLibrary::GetHint();
  // The file name without its folder goes on a new line after the inherited hint.
  if (!FileName.isEmpty()) hint += u'\r' + ExtractFileName(FileName);
  return hint;
}

int32_t TBTSound::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The dialog edits a copy; only result 1 stores it, cut to kMaxName characters.
  QString file = FileName;
  props.AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.wav]"), file,
                    QStringLiteral("WAV"), QStringLiteral("Wave (*.wav)|*.wav"), 300, kMaxName);
  const int32_t result = RunDialog(true);
  if (result == 1) FileName = file.left(kMaxName);
  return result;
}

// ---- audio input device ----

TAudioInput::TAudioInput() = default;

TAudioInput::~TAudioInput() { Close(); }

void TAudioInput::ListDevices() {
  const QStringList devices = MediaServices().AudioInputNames();
  // DeviceCount counts only real devices, while DeviceNames has the no-device entry in front, so
  // combo entry i is device i - 1; PrepareRun relies on this when it passes DeviceIndex - 1.
  DeviceCount = int32_t(devices.size());
  DeviceNames = QStringList{Lang3("KEIN", "NONE", "AUCUN")} + devices;
}

void TAudioInput::Open() {
  // A device ID of -1, from the no-device entry, or any index beyond the current list makes Open
  // do nothing.
  if (FOpen || FDeviceID < 0 || FDeviceID >= DeviceCount) return;
  if (!FCapture) FCapture = MediaServices().NewCapture();
  QString error;
  if (!FCapture->Open(FDeviceID, error)) {
    // FReported is never cleared, so a failing device shows its message at most once per
    // TAudioInput, however many runs retry.
    if (!FReported)
      MessageBox(error, QStringLiteral("Audio Device"), TMsgType::Custom, TMsgButtons::OK);
    FReported = true;
    return;
  }
  FOpen = true;
}

void TAudioInput::Close() {
  if (!FOpen) return;
  FOpen = false;
  FCapture->Stop();
  FCapture->Close();
}

void TAudioInput::Start() {
  if (FOpen) FCapture->Start();
}

void TAudioInput::Stop() {
  if (FOpen) FCapture->Stop();
}

void TAudioInput::SetDeviceID(int32_t id) {
  const bool wasOpen = FOpen;
  Close();
  FDeviceID = id;
  // The device is reopened only when it was open before and the new ID is in the list; otherwise
  // it stays closed until Open is called.
  if (id >= 0 && id < DeviceCount && wasOpen) Open();
}

// ---- audio input component ----

TBTAudioTrigger::TBTAudioTrigger() : TBTLibrary(kAudio) {}

TBTAudioTrigger::~TBTAudioTrigger() = default;

void TBTAudioTrigger::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawLoudspeaker(*this, canvas, LineColor());
}

void TBTAudioTrigger::PrepareRun() {
  FReadingStart = QueryPerformanceCounter();
  // The list is refreshed each run, so DeviceIndex is mapped against the devices present now;
  // index 0 becomes ID -1 and Open then does nothing.
  Input.ListDevices();
  Input.SetDeviceID(DeviceIndex - 1);
  Input.Open();
  Input.Start();
  // All buffers start empty and belong to the capture; reading starts only once Step finds a full
  // one.
  for (TBuffer& b : FBuffers) {
    b.Filled = 0;
    b.Done = false;
  }
  FFilling = FReading = 0;
  FHasReading = false;
  LastLeft = 0;
}

void TBTAudioTrigger::Fill() {
  TAudioCapture* capture = Input.IsOpen() ? Input.Capture() : nullptr;
  if (!capture) return;
  // At most one pass round the ring per call. Frames go into buffer FFilling at Filled * 2
  // samples, as each frame holds a left and a right sample; with Filled 11000 it takes at most 25
  // frames, after which the buffer is done and filling moves on.
  for (int32_t n = 0; n < kBuffers; ++n) {
    TBuffer& b = FBuffers[size_t(FFilling)];
    if (b.Done) return;  // not yet given back: the capture waits
    b.Filled += capture->TakeFrames(b.Samples.data() + size_t(b.Filled) * 2, kFrames - b.Filled);
    // The capture had fewer frames than the buffer lacks: this buffer goes on filling at the next
    // call.
    if (b.Filled < kFrames) return;
    b.Done = true;
    FFilling = (FFilling + 1) % kBuffers;
  }
}

void TBTAudioTrigger::Step() {
  Fill();
  const int64_t now = QueryPerformanceCounter();
  // The frame index is the time since the reading buffer started, times the capture rate; 0.1 s at
  // 44100 frames per second gives frame 4410.
  auto frame = int64_t(Extended(now - FReadingStart) / Extended(QueryPerformanceFrequency()) *
                       TAudioCapture::kRate);
  if (frame > kFrames - 1) {
    // Past the end of the buffer being read: it goes back to the capture, and the first
    // captured buffer is read next.
    if (FHasReading) {
      FBuffers[size_t(FReading)].Done = false;
      FBuffers[size_t(FReading)].Filled = 0;
      FHasReading = false;
    }
    // The lowest-index done buffer is taken and its clock restarted at frame 0; with none done,
    // frame stays past the end and the outputs hold their last values until a buffer fills.
    for (int32_t i = 0; i < kBuffers && !FHasReading; ++i)
      if (FBuffers[size_t(i)].Done) {
        FReading = i;
        FHasReading = true;
        FReadingStart = now;
        frame = 0;
      }
  }
  if (FHasReading && frame <= kFrames - 1) {
    const int16_t* s = FBuffers[size_t(FReading)].Samples.data() + frame * 2;
    LastLeft = s[0];
    LastRight = s[1];
  }
  // Samples become percentages of full scale: 16384 / 32767 * 100 is about 50.
  SetAnalogOutput(0, LastRight / 32767 * 100);
  SetAnalogOutput(1, LastLeft / 32767 * 100);
}

void TBTAudioTrigger::SimStop() {
  // The device is stopped and closed at every run end; PrepareRun opens it again.
  Input.Stop();
  Input.Close();
  TBTLibrary::SimStop();
}

int32_t TBTAudioTrigger::EditProperties() {
  // Listed afresh so the combo shows the devices present now.
  Input.ListDevices();
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  int32_t index = DeviceIndex;
  props.AddComboProp(Translate(QStringLiteral("Eingang")), index, 180, Input.DeviceNames);
  const int32_t result = RunDialog(true);
  // A combo with nothing selected gives -1, which is stored as 0, no device.
  if (result == 1) DeviceIndex = std::max(0, index);
  return result;
}

void TBTAudioTrigger::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  // The device index follows the inherited record; ReadData reads it in this order.
  writer.WriteInteger(DeviceIndex);
}

void TBTAudioTrigger::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  // A negative stored index is read as 0, no device.
  DeviceIndex = std::max(0, reader.ReadInteger());
}

void RegisterSoundClasses() {
  KAL_REGISTER_BAUTEIL(TBTSound);
  KAL_REGISTER_BAUTEIL(TBTAudioTrigger);
}
