#pragma once
// TBibo, the component palette: one library page (a ".bib" file of preconfigured components)
// shown as a column of symbols with their captions, a help box and, for hardware components,
// an information box. Clicking an entry hands a one-component circuit stream (or, for a macro
// entry, the macro) to the main window.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/component.h"
#include "platform/basic_types.h"

class TCanvas;
class TMakro;
class TMemoryStream;
class TReader;
class TStream;

// Set while a palette page file is read: device port records then update their pins in place.
inline bool IoPortsLibraryLoading = false;

// Hardware entries, provided by the hardware library at start-up: a hardware component hosting
// a new device of the named device class (nullptr when no such device class exists), and the
// device class a hardware component hosts (empty for anything else).
inline std::function<std::unique_ptr<TBauteil>(const QString& deviceClass)>
    NewHardwareComponentHook;
inline std::function<QString(TBauteil* component)> HardwareDeviceClassHook;

// One library page as the program ships it: its caption in the three languages, its file in
// the library folder and its group (0 front-panel elements, 1 logic, 2 analog,
// 3 miscellaneous, 4 hardware).
struct TLibraryPageText {
  const char* De;  // nullptr: the translated word "Hotkeys" in every language
  const char* En;
  const char* Fr;
  const char* FileName;
  uint8_t Group;
};
inline constexpr int32_t LibraryPageTotal = 52;
const std::array<TLibraryPageText, LibraryPageTotal>& LibraryPageTexts();
// The caption of a page in the current language.
QString LibraryPageCaption(int32_t page);
// The pages in the order the page menu offers them; -n is a separator in group n.
const std::vector<int32_t>& LibraryPageOrder();

// The object a stored class name stands for: a hardware component for a hardware name, else
// the registered class; nullptr when neither knows the name.
std::unique_ptr<TBauteil> CreateStoredObject(const QString& className);

class TBibo : public QWidget {
 public:
  using TChosenEvent = std::function<void(TBibo* sender)>;
  using TReadHeaderEvent = std::function<void(TStream& stream, TReader& reader)>;

  static constexpr int32_t LogicalExtent = 254;
  static constexpr TColor Background = 0xFFFAFA;
  static constexpr TColor CaptionGrey = 0x808080;

  explicit TBibo(QWidget* parent = nullptr);
  ~TBibo() override;

  void LoadPage(const QString& fileName);
  void ReadLibrary(TStream& stream);
  void LayoutEntries();
  void LayoutEntry(TIOBauteil* entry);
  // Hit tests on a control point.
  TIOBauteil* EntryAt(int32_t x, int32_t y);
  bool HelpIconAt(int32_t x, int32_t y);
  bool HardwareIconAt(int32_t x, int32_t y);
  // The entry's type caption on one line (its first CR becomes a blank).
  static QString EntryHint(TIOBauteil* entry);
  // Button-down on a control point.
  void MouseDown(Qt::MouseButton button, int32_t x, int32_t y);

  void SetupCanvasMapping(TCanvas& canvas) const;
  TPoint ToDevice(TPoint logical) const;
  TPoint ToLogical(TPoint device) const;
  int32_t ViewportExtent() const;

  std::vector<std::unique_ptr<TIOBauteil>> Entries;
  // The macro file of each entry of the macro page; empty for other entries and pages.
  QStringList EntryFiles;
  std::vector<int32_t> EntryBottoms;
  int32_t CurrentY = 0;
  int32_t LogicalWidth = 0;
  double Zoom = 5.0;
  bool TextOnly = false;
  bool Busy = false;
  uint8_t FileVersion = 42;
  QString FileName;
  TMakro* ChosenMacro = nullptr;
  // The macro file of the macro entry clicked last.
  QString ChosenFile;
  TMemoryStream* EntryStream = nullptr;
  const TPaletteEntries* Palette = nullptr;
  TChosenEvent OnComponentChosen;
  TChosenEvent OnMacroChosen;
  TReadHeaderEvent OnReadHeader;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FreeEntries();
  int32_t EntryIndexAt(TPoint logical) const;
  void ApplyHeight();
};
