#pragma once
// The OPC Data Access 2.0 client devices: a read client shows one text-and-number pin per
// selected item, a write client writes one pin per item while "EN" is high. Both hold one group
// "MyGroup" on the server and exchange values synchronously, at most once per update interval.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/device.h"
#include "io/opc/opc_server.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

struct TItemData {
  QString ItemID;
  uint32_t ServerHandle = 0;
  uint16_t CanonicalType = 0;
  QString ValueText;
  uint16_t Quality = 0;
};

// Owns its items.
class TItemList : public std::vector<TItemData> {
 public:
  void Clear() { clear(); }
};

class TOPC_DA2_Client_Port : public TIOPort {
 public:
  // The item pins ("$R" + i or "W" + i), "EN" after them for a write port; a read port is an
  // input port.
  void SetItems(int32_t count, bool read);
};

class TOPC_DA2_Client : public TSettingsRecord<TIOInterface> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  QDialog* CreateConfigDialog() override;
  QString Beschriftung() override { return QStringLiteral("OPC"); }

  virtual bool IsReadClient() const = 0;

  QString Host;  // empty: this computer
  QString ProgID;
  TItemList Items;
  int32_t UpdateRate = 500;  // ms
  uint32_t LastTick = 0;
  std::shared_ptr<IOPCServer> Server;
  std::shared_ptr<IOPCGroup> Group;
  uint32_t GroupHandle = 0;

  TOPC_DA2_Client_Port& ItemPort() const {
    return static_cast<TOPC_DA2_Client_Port&>(*Ports.front());
  }
  QStringList ItemIDs() const;
  // Rebuilds the items from their IDs (handles come at the next start).
  void SetItemIDs(const QStringList& ids);

 private:
  void ReadItems();
  void WriteItems();
};

class TOPC_DA2_ReadClient : public TOPC_DA2_Client {
 public:
  bool IsReadClient() const override { return true; }
  QString Praefix() override { return QStringLiteral("OPCR-"); }
  QString BiboName() override { return QStringLiteral("OPC DA V2 Client\r(READ)"); }
};

class TOPC_DA2_WriteClient : public TOPC_DA2_Client {
 public:
  bool IsReadClient() const override { return false; }
  QString Praefix() override { return QStringLiteral("OPCW-"); }
  QString BiboName() override { return QStringLiteral("OPC DA V2 Client\r(WRITE)"); }
};

// "OPC Data Access 2.0 Client": host, server, update rate and the chosen items.
class TOPCclientDlg : public QDialog {
 public:
  explicit TOPCclientDlg(QWidget* parent = nullptr);

  // Fills the server combo with the host's servers; the combo keeps its text.
  void FillServers();
  // The available items of the server in the combo; errors are shown with their text.
  void BrowseItems();
  // The user picked another server: the chosen items go, the new server's items come.
  void ServerChosen();
  // The computer-browse button: asks for a computer name.
  void BrowseHost();
  void AddItem();
  void DeleteItem();
  void ClearItems();
  void MoveItem(int delta);
  void UpdateButtons();
  QStringList SelectedItems() const;
  void SetSelectedItems(const QStringList& ids);
  QString HostText() const;

  QGroupBox* HostGroup;
  QLineEdit* HostEdit;
  QPushButton* BrowseBtn;
  QGroupBox* ServerGroup;
  QComboBox* ServerCombo;
  QGroupBox* RateGroup;
  QSpinBox* RateSpin;
  QLabel* MsLabel;
  QGroupBox* AvailableGroup;
  QListWidget* AvailableList;
  QGroupBox* SelectedGroup;
  QListWidget* SelectedList;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* ClearBtn;
  QPushButton* UpBtn;
  QPushButton* DownBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  int32_t HelpContext = 36006;
  // The device's pins are held (TIOInterface::PinsHeld): the selected items, which are its pins,
  // and the server, whose change clears them, cannot be changed.
  bool PinsHeld = false;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
};

void RegisterOpcClasses();
