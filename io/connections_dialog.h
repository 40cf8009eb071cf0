#pragma once
// The hardware connections dialog, which lists every device selection of a hardware INI file in
// one table and changes the COM numbers, addresses, parallel ports, joysticks and MIDI devices of
// several devices at once; and the maker-information window with the web links kept per device
// class, opened in the desktop's browser.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TIOInterface;

// Lists that the device libraries fill in; unset means the build has no such devices.
struct THardwareListHooks {
  // The numbers (from 1) of the joysticks that answer a position query.
  std::function<std::vector<int32_t>()> Joysticks;
  // The MIDI input and output device names, by device index.
  std::function<QStringList()> MidiInputs;
  std::function<QStringList()> MidiOutputs;
};
inline THardwareListHooks HardwareListHooks;

class THardware_Dlg : public QDialog {
 public:
  // One device selection: the INI section, the device name, the kind of connection, the value as
  // stored, and the key the row was read from (the one key a save writes).
  struct TRow {
    QString Section;
    QString Name;
    QString Kind;
    QString Value;
    QString Key;
  };

  explicit THardware_Dlg(QWidget* parent = nullptr);

  // Fills the table from the sections of the file, in file order.
  void LoadHardwareList(const QString& fileName);
  // Writes each row's value back into the key it came from; a key the file does not hold is
  // never created. Throws EFCreateError when the file cannot be written.
  void SaveHardwareList(const QString& fileName);
  void FillListBox();
  void Translate();
  // Enabled exactly when items are selected and all are of one kind.
  void UpdateChangeButton();
  // Edits the value of every selected row in the shared property dialog.
  void ChangeClick();
  // The list items selected, as table rows (from 0), in list order.
  std::vector<int32_t> SelectedRows() const;

  QStringList Headings;
  std::vector<TRow> Grid;  // the table rows below the headings
  // The device of an INI section, which says what numbers it takes in a "PORT" or "ID" row; null
  // (or unset) takes 4 hexadecimal digits (FFFF).
  std::function<const TIOInterface*(const QString& section)> DeviceOf;
  int32_t FirstSelected = -1;

  QTreeWidget* ListBox;
  QPushButton* ChangeBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  bool event(QEvent* event) override;
};

// The maker-information window: three links of a device class, each opened by its button.
class THerstellerDlg : public QDialog {
 public:
  explicit THerstellerDlg(QWidget* parent = nullptr);

  // Opens the link in the desktop's browser when it is an http or https address (a bare host
  // name counts as http); anything else (files, scripts, other schemes) is not opened. True
  // when opened.
  static bool Navigate(const QString& link);

  QGroupBox* GroupBox;
  std::array<QLineEdit*, 3> LinkEdits{};
  std::array<QPushButton*, 3> LinkButtons{};

  // Closing the window in any way ends it with OK, so that the links are kept.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The program's hardware-links file.
QString HardwareLinksFile();
// The maker-information window of a device; the links of its class are saved back when the
// hardware-links file exists.
void ShowHerstellerInfo(TIOInterface& device);

// Installs the connections dialog and the maker information into the main window's hooks.
void InstallConnectionsDialog();
