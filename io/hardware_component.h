#pragma once
// The circuit component that hosts one device: the device's output pins are its inputs, the
// device's input pins its outputs (the device's first input is the topmost output), exchanged
// with the device once per cycle. It also maps the class names of the older one-class-per-device
// components, which old files still contain, to the device classes that replaced them.
#include <QString>
#include <memory>
#include <vector>

#include "core/body_drawing.h"
#include "editor/sheet_hooks.h"
#include "io/device.h"

class TBTHardware : public TGrundBT, public IHardwareComponent {
 public:
  // For "TBTHardware" (no device yet) or an older component name; the device class of an older
  // name must be registered (EClassNotFound naming it otherwise).
  static std::unique_ptr<TBTHardware> CreateFor(const QString& className);

  void Create() override;
  ~TBTHardware() override;
  void Paint(TCanvas& canvas) override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  int32_t EditProperties() override;
  QString GetHint() override;
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  void SimStop() override;
  QString GetTypeCaption() override;
  QString GetUserText() override;
  void SetUserText(const QString& text) override;
  void DrawPinStateLine(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high) override;

  void SetWaitCallback(std::function<void()> callback) override;
  void LocateDevice() override;
  void FreeDevice() override;
  void RunEnded() override;
  void NoteSettings() override;
  bool RestartIfChanged() override;

  // Takes the device over: prefix, label, pins and help context follow it.
  void AttachDevice(std::unique_ptr<TIOInterface> device);

  std::unique_ptr<TIOInterface> Device;
  QString BodyLabel;  // at most 40 characters

 private:
  // Where the exchange takes or puts one component pin's value: a port pin whose value it moves
  // itself (Pin), pin Index of Port through the port's value hooks, device index Index through
  // the device's hooks (neither), or nowhere (Index -1).
  struct TPinRoute {
    TPin* Pin = nullptr;
    TIOPort* Port = nullptr;
    int32_t Index = -1;
  };
  // Ends the run with what the device met (TIOInterface::TakeFailure), when it met anything.
  void SayFailure();
  void TakeDeviceLook();
  // The component's pins follow the device's: counts, names and help context.
  void TakeDevicePins();
  // The routes still hold: the same device with the same pin list and pin counts, and no pin
  // destroyed since they were worked out.
  bool Routed(const TIOInterface& device) const {
    return &device == FRoutedDevice && device.PinListVersion() == FRoutedVersion &&
           TPin::Generation() == FRoutedGeneration &&
           device.OutputPinCount == FRoutedDeviceOutputs && InputCount == FRoutedInputCount &&
           OutputCount == FRoutedOutputCount;
  }
  void RouteExchange();
  // Gives the device's output pins what the component's inputs hold, at the device's start.
  void PresetDevicePins();
  // The port pin under the device's proxy, whatever value hooks the device and its port have;
  // nullptr when there is none.
  static TPin* PortPinOf(const TIOInterface& device, int32_t proxy);
  TPinRoute RouteOf(int32_t proxy, int32_t deviceIndex, bool isInput) const;

  std::vector<TPinRoute> FRoutes;  // the inputs' first, then the outputs'
  int32_t FRoutedInputs = 0;       // how many of the routes are the inputs'
  const TIOInterface* FRoutedDevice = nullptr;
  uint64_t FRoutedVersion = 0;
  uint64_t FRoutedGeneration = 0;
  int32_t FRoutedDeviceOutputs = -1;
  int32_t FRoutedInputCount = -1;
  int32_t FRoutedOutputCount = -1;
};

// The device class name of a stored component class name, compared in any letter case;
// "TIOInterface" for "TBTHardware" (a component without a device yet); empty when the name is
// not a hardware name.
QString FindHardwareClass(const QString& className);

void RegisterHardwareClasses();
