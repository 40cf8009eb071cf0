#pragma once
// The pin editor: a device's ports in a list, the pins of the chosen port in a grid (name and
// editable description), and for the chosen pin its range with a button that edits it. It sits
// in the pins dialog, which device configuration dialogs open through their pins button.
// Also the byte-sequence dialog of the sequence-sending COM component.
#include <QDialog>
#include <QFrame>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TIOPort;
class TPin;
class TPropScrollbox;

class TPinEdit : public QFrame {
 public:
  using TPorts = std::vector<std::unique_ptr<TIOPort>>;
  using TEvent = std::function<void(TPinEdit* sender)>;

  explicit TPinEdit(QWidget* parent = nullptr);

  // The ports to show (not owned): the list gets their names, port 0 is shown.
  void SetPortliste(TPorts* list);
  TPorts* Portliste() const { return FPorts; }
  void ShowPort(TIOPort* port);
  // Every pin's description := the grid's text of its row.
  void StoreDescriptions(TIOPort* port);
  void ShowPin(TPin* pin);
  void GridClick(int row);
  void PortListClick(int index);
  void ButtonClick();

  TIOPort* CurrentPort() const;
  TPin* CurrentPin() const { return FPin; }

  QListWidget* PortList;
  QTableWidget* Grid;
  QGroupBox* PinGroup;
  QPushButton* ConfigButton;
  QLabel* RangeLabel;
  // Replaces the built-in range dialog of the button.
  TEvent OnConfigure;
  // After every change of the shown pin.
  TEvent OnPinChange;

 private:
  TPorts* FPorts = nullptr;
  int FPortIndex = 0;
  int FRow = -1;
  TPin* FPin = nullptr;
};

// "Pins & Ports": the pin editor with Cancel and OK, which only close it.
class TPinPortDlg : public QDialog {
 public:
  explicit TPinPortDlg(QWidget* parent = nullptr);
  TPinEdit* PinEdit;
  QPushButton* CancelBtn;
  QPushButton* OKBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
};

// The one pins dialog of the program, created on first use.
TPinPortDlg& PinPortDlg();
// Clears the editor's two events and its port list; called when a device's dialog goes away,
// so that the editor never keeps a device's ports beyond it.
void ReleasePinEditor();
// A device's dialog for one pin: titled with the pin's description, no help, no pins button;
// `rows` adds the rows; true on OK.
bool RunPinDialog(const TPin& pin, const std::function<void(TPropScrollbox&)>& rows);

// "Bytefolgen definieren": 256 byte sequences chosen by an 8-bit value, row 0 the heading
// entry; created once.
class TByte_Dlg : public QDialog {
 public:
  explicit TByte_Dlg(QWidget* parent = nullptr);
  // 257 texts: the heading entry, then the sequences $00 .. $FF.
  void SetTexts(const QStringList& texts);
  QStringList Texts() const;
  void UpdatePreview();

  QTableWidget* Grid;
  QPlainTextEdit* PreviewMemo;
  QLabel* HelpLabel;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
};

TByte_Dlg& Byte_Dlg();
