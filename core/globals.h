#pragma once
// Program-wide state that every subsystem consults. All of it lives on the main thread.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

inline uint8_t Language = 0;          // 0 German, 1 English, 2 French
inline QString ExeDir;                // program folder, trailing separator
inline QString ProjectDir;            // folder of the last opened or saved project
inline bool StandAlone = false;       // compiled stand-alone application
inline bool SimRunning = false;       // a run is active
inline int32_t CycleRate = 0;         // cycles per second, as last measured
inline bool UseGradients = true;      // false while printing in black and white
inline bool ShowHints = false;        // the hint tool button is down
inline bool LoadingLibrary = false;   // a palette page is being read
inline TColor FrontplattenFarbe = 0;  // colour elements adopt when they match the panel
// Loads a settings file into the front panel without its window geometry.
inline std::function<void(const QString& fileName)> EinstellungenLadenHook;
inline bool SetlisteLaedt = false;       // a set-list element is loading through the hook
inline bool RubberBandActive = false;    // the dragged selection drags wire ends along
inline bool PanelLayoutChanged = false;  // the panel entered edit mode
inline bool DdeLinking = false;          // DDE clients are being bound; ignore close events
inline int64_t PerfFrequency = 1;        // performance-counter counts per second
inline int64_t DdeServerNow = 0;         // counter reading of the DDE server step
inline int64_t DdeServerLastUpdate = 0;  // counter reading of the last DDE item update

// Picks the text of the current language from the three given at the place of use.
inline QString Lang3(const char* de, const char* en, const char* fr) {
  return QString::fromUtf8(Language == 1 ? en : Language == 2 ? fr : de);
}

// A text kept as a constant: German, English and French in turn, or one text for all three;
// "\r" breaks a line. An empty one (no texts) is false.
class TText3 {
 public:
  constexpr TText3() = default;
  constexpr TText3(const char* text) : FTexts{text, text, text} {}
  constexpr TText3(const char* de, const char* en, const char* fr) : FTexts{de, en, fr} {}
  explicit constexpr operator bool() const { return FTexts[0] != nullptr; }
  // The text of the current language.
  QString Text() const { return Lang3(FTexts[0], FTexts[1], FTexts[2]); }
  // Whether `text` is its text in one of the languages.
  bool Holds(const QString& text) const {
    return *this && std::any_of(FTexts.begin(), FTexts.end(),
                                [&](const char* t) { return text == QString::fromUtf8(t); });
  }

 private:
  std::array<const char*, 3> FTexts{};
};
