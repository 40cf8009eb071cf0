#pragma once
// TMediPlayer: plays a media file (sound or video) through the platform's media back end; video
// is shown inside the element. Its component plays, stops and positions it.
#include <QString>
#include <functional>
#include <memory>

#include "panel/element.h"
#include "platform/media/media.h"

class TMediPlayer : public TFP_Element {
 public:
  TMediPlayer();
  ~TMediPlayer() override;
  void Create() override;

  // Opens the file in the player, shows video inside the frame and seeks to half the length;
  // a file that cannot be opened leaves the player empty.
  void ReloadMedia();
  TMediaPlayback& GetPlayer() { return *Player; }
  void HotkeyPressed(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetRunState() override;

  std::unique_ptr<TMediaPlayback> Player;
  QString FileName;  // the media file as the project names it
  std::function<void()> OnReset;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
};

void RegisterMediaPlayerClasses();
