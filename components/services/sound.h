#pragma once
// The sound module, which plays a wave file when its input falls, and the audio input, which
// puts the sound card's current left and right samples on two outputs as percentages of full
// scale. Both reach the sound card only through platform/media.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/library_component.h"
#include "core/stored_fields.h"
#include "platform/media/media.h"

class TBTSound : public TBTStoredFields<TBTLibrary, TBTSound> {
 public:
  static constexpr int kMaxName = 255;

  TBTSound();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
  QString GetHint() override;
  int32_t EditProperties() override;

  // At most kMaxName characters, kept as stored: where the file is found is looked up at the
  // run start.
  QString FileName;
  auto StoredFields() { return std::tuple(TShortString{FileName, kMaxName}); }

 private:
  QString FPlayName;  // the file found at the run start
  bool FPrevious = false;
  std::unique_ptr<TSoundPlayback> FSound;  // made at the first play
};

// The wave-in device: its list, the selected device and capture in 44100 Hz stereo 16 bit.
class TAudioInput {
 public:
  TAudioInput();
  ~TAudioInput();
  // Fills DeviceNames: the entry for no device first, then each capture device.
  void ListDevices();
  // Nothing when open or when DeviceID is outside the devices; a device that fails to open is
  // reported once in the "Audio Device" box.
  void Open();
  void Close();
  void Start();
  void Stop();
  void SetDeviceID(int32_t id);
  int32_t DeviceID() const { return FDeviceID; }
  bool IsOpen() const { return FOpen; }
  TAudioCapture* Capture() { return FCapture.get(); }

  QStringList DeviceNames;
  int32_t DeviceCount = 0;

 private:
  std::unique_ptr<TAudioCapture> FCapture;
  int32_t FDeviceID = -1;
  bool FOpen = false;
  bool FReported = false;
};

class TBTAudioTrigger : public TBTLibrary {
 public:
  static constexpr int32_t kBuffers = 4;
  static constexpr int32_t kFrames = 11025;  // a quarter second per buffer

  TBTAudioTrigger();
  ~TBTAudioTrigger() override;
  void Paint(TCanvas& canvas) override;
  void PrepareRun() override;
  void Step() override;
  void SimStop() override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  TAudioInput Input;
  int32_t DeviceIndex = 0;  // 0 = no device
  Extended LastLeft = 0, LastRight = 0;

 private:
  struct TBuffer {
    std::vector<int16_t> Samples = std::vector<int16_t>(size_t(kFrames) * 2);
    int32_t Filled = 0;  // frames
    bool Done = false;
  };
  // Moves captured frames into the buffers in queue order; a full buffer is done.
  void Fill();
  std::array<TBuffer, kBuffers> FBuffers;
  int32_t FFilling = 0;  // buffer the capture fills next
  int32_t FReading = 0;  // buffer being read, while FHasReading
  bool FHasReading = false;
  int64_t FReadingStart = 0;
};

void RegisterSoundClasses();
