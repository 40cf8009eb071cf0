#pragma once
// The MIDI devices: a send device ("MIDI OUT") and a receive device ("MIDI IN") each own one
// message port of the kind chosen; a thru device ("MIDI THRU") connects an input to an output
// for the duration of a run. The administrator opens each MIDI input and output once for all
// devices of a run that select it and hands every incoming message to the receive ports of
// that input.
#include <QStringList>
#include <cstdint>
#include <mutex>
#include <vector>

#include "io/device.h"
#include "io/device_choice.h"
#include "io/midi/midi_backend.h"
#include "io/midi/midi_ports.h"

class TCaptionProp;
class TCheckProp;
class TComboProp;
class TMIDIInterface;

struct TMidiClient {
  TMIDIInterface* Interface = nullptr;
  int32_t Device = 0;
  TMidiHandle Handle = 0;
  TMidiPort* Port = nullptr;  // receive port, none for the thru device
};

class TMidiAdministrator {
 public:
  TMidiAdministrator() = default;
  // Stops and closes whatever is still open.
  ~TMidiAdministrator();
  TMidiAdministrator(const TMidiAdministrator&) = delete;
  TMidiAdministrator& operator=(const TMidiAdministrator&) = delete;

  // Main thread. The first user of a device opens it; later users share its handle.
  TMidiHandle OpenInput(TMIDIInterface* device, int32_t number);
  void CloseInput(TMIDIInterface* device);
  // A negative number opens nothing and registers nothing.
  TMidiHandle OpenOutput(TMIDIInterface* device, int32_t number);
  void CloseOutput(TMIDIInterface* device);
  // Callback thread: offers the message to the receive ports of input `number`.
  void Dispatch(int32_t number, uint32_t message);

  int32_t InputUsers() const;
  int32_t OutputUsers() const;

 private:
  // Guards the input list against the callback thread; the output list is main-thread only.
  mutable std::mutex FInputLock;
  std::vector<TMidiClient> FInputs;
  std::vector<TMidiClient> FOutputs;
};

// The program-wide administrator, made and freed through the main window's communication
// hooks; none outside them (devices then open nothing).
TMidiAdministrator* MidiAdministrator();
void CreateMidiAdministrator();
void FreeMidiAdministrator();
// The input callback given to the backend; instance = the input's device number.
void MidiInCallback(intptr_t instance, uint32_t message);

// "Kein" followed by the device names, each cut to the 31 characters of a 32-byte name field.
inline QStringList MidiOutDevices;
inline QStringList MidiInDevices;
void ListMidiDevices();

enum class TMidiRole : uint8_t { Send, Receive, Thru };

class TMIDIInterface : public TSettingsRecord<TIOInterface> {
 public:
  ~TMIDIInterface() override;
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  QString Praefix() override { return QStringLiteral("MIDI-"); }
  QString BiboName() override;
  QString Beschriftung() override { return QStringLiteral("MIDI"); }

  virtual void SetMessageType(int32_t kind);
  void UpdateFilterRows();
  void OpenDevices();
  void CloseDevices();

  TMidiRole Role() const { return FRole; }
  // The one port; none on the thru device.
  TMidiPort* Port() const;

  int32_t MessageKind = 0;
  TMidiHandle MidiHandle = 0;  // input for receive and thru devices, output for send devices
  TMidiHandle OutputHandle = 0;  // thru device
  int32_t SecondDevice = 0;  // thru: list index of the output ("Thru to")

 protected:
  void SetRole(TMidiRole role);

 private:
  void ReplacePort(int32_t kind);

  TMidiRole FRole = TMidiRole::Send;
  // Dialog values.
  // The device rows: the devices present; a stored one that is absent stays chosen.
  TDeviceChoice FDevice;
  int32_t FKindRow = 0;
  bool FChannelFilterRow = false;
  bool FDataFilterRow = false;
  TDeviceChoice FSecond;  // thru: "Thru to"
  TComboProp* FKindProp = nullptr;
  TCaptionProp* FFilterHeading = nullptr;
  TCheckProp* FChannelFilterProp = nullptr;
  TCheckProp* FDataFilterProp = nullptr;
};

class TMIDIReceiveInterface : public TMIDIInterface {
 public:
  void Create() override;
};

class TMIDIThruInterface : public TMIDIInterface {
 public:
  void Create() override;
};

// Registers the three device classes and installs the administrator's hooks.
void RegisterMidiClasses();
