/*
 * Drives the media player and slide projector elements from their input pins. The media player
 * acts on falling edges of its run, stop and reset inputs. It seeks whenever its clamped position
 * input changes. Each cycle it outputs the playback position as a percentage of the length. The
 * projector shows the picture whose index is its clamped input level, and it changes the picture
 * only when that level changes.
 */
#include "components/panel_link/media_components.h"

#include <algorithm>
#include <cmath>

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kMediaPlayer{.Caption = {"Medienwiedergabe", "Media player", "Lecteur Media"},
                                .Prefix = {"MPL", "MPL", "MPL"},
                                .InputCount = 4,
                                .InputNames = {"|RUN", "|STP", "|RST", "POS"},
                                .OutputCount = 1,
                                .OutputNames = {"POS"},
                                .HelpContext = 18087,
                                .BodyText = {"Media", "Media", "Media"},
                                .FrontClass = "TMediPlayer"};
const TLibraryInfo kProjektor{
    .Caption = {"Diaprojektor", "Slide projector", "Projecteur\rSlide-Show"},
    .Prefix = {"PJ", "PJ", "PJ"},
    .InputCount = 1,
    .HelpContext = 18085,
    .FrontClass = "TProjektor"};

enum : int32_t { kRun = 0, kStop = 1, kReset = 2, kPosition = 3 };

}  // namespace

// ---- media player ----

TBTMediaPlayer::TBTMediaPlayer() : TBTFrontOf(kMediaPlayer) {}

void TBTMediaPlayer::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawInfoBodyText(canvas, LineColor());
}

QString TBTMediaPlayer::GetMediaFileName() const { return FElement ? FElement->FileName : QString(); }

// Callers check that the element exists first, since it is used here without a check.
void TBTMediaPlayer::SeekPercent(Extended percent) {
  TMediaPlayback& player = FElement->GetPlayer();
  const int64_t length = player.Length();
  if (length <= 0) return;
  // The percentage is scaled to the length and rounded; 25 percent of a 60000-long medium seeks to
  // 15000.
  player.Seek(int64_t(std::rint(Extended(length) / 100 * percent)));
}

void TBTMediaPlayer::GoToInputPosition() {
  if (!FElement) return;
  const Extended pos = GetAnalogInput(kPosition);
  FElement->GetPlayer().Stop();
  // A non-finite input skips the seek, but it is still recorded as the last position.
  if (std::isfinite(pos)) SeekPercent(pos);
  LastPosition = pos;
}

void TBTMediaPlayer::SimStart() {
  if (FElement) FElement->OnReset = [this] { GoToInputPosition(); };
  // Outside 0..100, so the first step always seeks; the inputs count as high before the first
  // step, so one held low at the start acts as a falling edge and an idle-high one does nothing.
  LastPosition = -1;
  PreviousRun = PreviousStop = PreviousReset = true;
}

void TBTMediaPlayer::Step() {
  const bool run = GetDigitalInput(kRun), stop = GetDigitalInput(kStop),
             reset = GetDigitalInput(kReset);
  Extended pos = GetAnalogInput(kPosition);
  pos = std::isnan(pos) ? 0 : std::clamp(pos, Extended(0), Extended(100));
  if (!FElement) return;
  TMediaPlayback& player = FElement->GetPlayer();
  // Each action fires on a high-to-low change of its input; a level held low acts only once.
  if (PreviousRun && !run) player.Play();
  if (PreviousStop && !stop) player.Stop();
  if (PreviousReset && !reset) {
    player.Stop();
    SeekPercent(pos);
    LastPosition = pos;
  }
  PreviousRun = run;
  PreviousStop = stop;
  PreviousReset = reset;
  // Without a medium the length is 0: the position reads 0.
  const int64_t length = player.Length();
  // The output is read before this cycle's position seek, so it shows where playback stood before
  // that seek. For example, 30000 of 60000 outputs 50.
  SetAnalogOutput(0, length > 0 ? Extended(player.Position()) / Extended(length) * 100 : 0);
  // A seek happens only when the clamped input moves, so a steady input leaves playback running
  // undisturbed.
  if (pos != LastPosition) {
    SeekPercent(pos);
    LastPosition = pos;
  }
}

// ---- slide projector ----

TBTProjektor::TBTProjektor() : TBTFrontOf(kProjektor) {}

void TBTProjektor::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  canvas.Pen = {clGray, 2, psSolid};
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
  const int32_t cx = CentreX(), cy = CentreY();
  for (int32_t i = 0; i < 3; ++i)
    canvas.Rectangle(cx - 26 + 8 * i, cy - 24 + 8 * i, cx + 6 + 8 * i, cy + 2 + 8 * i);
}

void TBTProjektor::SimStart() {
  // Since the level is clamped to 0 or more, -1 never matches it, and the first step always sets
  // the picture.
  LastValue = -1;
  if (FElement) FElement->SetPictureIndex(0);
}

void TBTProjektor::Step() {
  Extended x = GetInputLevel(0);
  if (x > 1000) x = 1000;
  // This comparison is false for NaN as well as for negative levels, so both show picture 0.
  if (!(x >= 0)) x = 0;
  if (x == LastValue) return;
  LastValue = x;
  // The level is truncated to an index, so a level of 2.7 shows picture 2.
  if (FElement) FElement->SetPictureIndex(int32_t(x));
}

void RegisterMediaComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBTMediaPlayer);
  KAL_REGISTER_BAUTEIL(TBTProjektor);
}
