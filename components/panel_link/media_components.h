#pragma once
// The media player and slide projector components: they drive the player and the picture of
// their front-panel elements.
#include <QString>

#include "components/panel_link/front_link.h"
#include "panel_instruments/media_player.h"
#include "panel_instruments/projector.h"

class TBTMediaPlayer : public TBTFrontOf<TMediPlayer> {
 public:
  TBTMediaPlayer();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

  // Called by the element's reset hotkey: stop and seek to the unclamped "POS" percentage.
  void GoToInputPosition();
  QString GetMediaFileName() const;

  bool PreviousRun = false, PreviousStop = false, PreviousReset = false;
  Extended LastPosition = 0;  // the last position input a seek was made for

 private:
  // Seek to percent of the length; nothing to divide when there is no medium.
  void SeekPercent(Extended percent);
};

class TBTProjektor : public TBTFrontOf<TProjektor> {
 public:
  TBTProjektor();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

  Extended LastValue = -1;
};

void RegisterMediaComponentClasses();
