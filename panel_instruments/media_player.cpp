/*
 * Shows a media file inside a panel element through the TMediaPlayback that Create obtains.
 * ReloadMedia looks up FileName with FindDataFile, opens it and places video in the inside of the
 * frame, and resizeEvent keeps that area in step with the size. Hotkey actions 1 to 3 play, stop
 * or call OnReset. Only the file name is stored; reading a record and editing the properties both
 * reload the media.
 */
#include "panel_instruments/media_player.h"

#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/design.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "platform/canvas.h"
#include "platform/colors.h"

TMediPlayer::TMediPlayer() = default;

TMediPlayer::~TMediPlayer() = default;

void TMediPlayer::Create() {
  TFP_Element::Create();
  // The player is made only once, so a second Create keeps it.
  if (!Player) Player = MediaServices().NewPlayback();
  HintergrundVonFrontplatte = true;
  Hint = QStringLiteral("Media");
  setFocusPolicy(Qt::NoFocus);
  MakeHotkeys(*this, 10, {" ---", "= RUN", "= STP", "= RST"});
  SetBounds(Left(), Top(), 128, 96);
}

void TMediPlayer::ReloadMedia() {
  const int32_t f = FrameWidth();
  // An empty name or a file that does not open closes the player and leaves the display area as it
  // was.
  if (FileName.isEmpty() || !Player->Open(FindDataFile(FileName))) {
    Player->Close();
    return;
  }
  Player->SetDisplay(this, QRect(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f)));
  // Playback starts from the middle of the media.
  Player->Seek(Player->Length() / 2);
}

void TMediPlayer::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1: Player->Play(); break;
    case 2: Player->Stop(); break;
    case 3:
      // OnReset is called only when one is set; any other action, such as 0, does nothing.
      if (OnReset) OnReset();
      break;
    default: break;
  }
}

void TMediPlayer::ResetRunState() {
  ReloadMedia();
  // Reloading puts the media back at its middle position; the element is disabled afterwards.
  setEnabled(false);
}

void TMediPlayer::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  // A resize can arrive before Create has made the player.
  if (!Player) return;
  const int32_t f = FrameWidth();
  Player->SetDisplay(this, QRect(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f)));
}

void TMediPlayer::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  // The dotted inner outline is black while userEdit is set and in FrontplattenFarbe otherwise.
  canvas.Pen = {userEdit ? clBlack : FrontplattenFarbe, 1, psDot};
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(f, f, width() - f, height() - f);
}

void TMediPlayer::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteString(FileName);
}

void TMediPlayer::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // The name is kept as stored; where the file is found is looked up when it is opened.
  FileName = reader.ReadString();
  ReloadMedia();
}

int32_t TMediPlayer::EditProperties() {
  TElementDialog dialog(*this, 18087);
  TPropScrollbox& props = dialog.Props();
  QString file = FileName;
  props.AddCaptionProp(QStringLiteral("Media"));
  props.AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.*]"), file, QString(),
                    QStringLiteral("Media (*.*)|*.*"), 300, 255);
  AddHotkeyRows(props, *this);
  dialog.AddBackground();
  dialog.AddOptions();
  const int32_t result = dialog.Run();
  // The name changes only when the dialog is accepted, but the media is reloaded either way.
  if (dialog.Accepted()) FileName = file;
  ReloadMedia();
  return result;
}

void RegisterMediaPlayerClasses() {
  RegisterElementClass<TMediPlayer>(QStringLiteral("TMediPlayer"));
}
