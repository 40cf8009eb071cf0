#pragma once
// Components that put signal values on disk during a run: the data recorder appends a text line
// of its channels to a file in the "Data" folder on each falling add edge; the sampler records
// up to 16 channels at a fixed interval into a file of 4-byte floats and plays it back. Their
// files go on through a change of settings during the run.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "core/library_component.h"
#include "core/number_format.h"
#include "editor/sheet_hooks.h"

class QFile;
class TPropScrollbox;

// The pins of the data recorder and the sampler: 1 to MaxChannels channel inputs beside two
// control inputs; the sampler gives as many outputs as it takes inputs.
class TBTChannelRecorder : public TBTLibrary, public IRunRecording {
 public:
  static constexpr int32_t MaxChannels = 16;

  int32_t Channels() const { return InputCount - 2; }
  // n is held to 1 .. MaxChannels.
  void SetChannels(int32_t n);

  // The channel count row (shown only while the circuit is designed), then the member's rows;
  // the count takes effect after the dialog, whatever its result.
  int32_t EditProperties() override;
  // The inherited record, the channel count, then the member's settings; the count takes
  // effect once they are read.
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

 protected:
  TBTChannelRecorder(const TLibraryInfo& info, bool outputs)
      : TBTLibrary(info), FOutputs(outputs) {}
  bool PinCountsValid() const override;
  virtual void AddRows(TPropScrollbox& props) = 0;
  // After the dialog, whatever its result.
  virtual void ApplyRows() {}
  virtual void WriteSettings(TWriter& writer) = 0;
  // channels: the count just read, not yet in effect.
  virtual void ReadSettings(TReader& reader, int32_t channels, uint8_t fileVersion) = 0;

 private:
  bool FOutputs;
};

class TBTMesswertRecorder : public TBTChannelRecorder {
 public:
  TBTMesswertRecorder();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  void NameInputPins() override;
  void SimStart() override;
  void Step() override;
  // The file is closed after every line: nothing to do at stop.
  void SimStop() override {}

  // The line the next add event appends, without its CR LF.
  QString Line();

  QString FilePrefix;
  QString FileName;  // chosen at run start
  bool RecordTime = true;
  bool RecordDate = false;
  bool Overwrite = true;
  bool PreviousAdd = false;
  bool PreviousReset = false;
  std::array<TFormat, MaxChannels> Formats;

 protected:
  void AddRows(TPropScrollbox& props) override;
  void WriteSettings(TWriter& writer) override;
  // The channel formats are stored from version 40 on.
  void ReadSettings(TReader& reader, int32_t channels, uint8_t fileVersion) override;

 private:
  // The file of this run: the prefix's file, or the next free numbered one; created empty.
  void ChooseFile();
};

class TBTSampler : public TBTChannelRecorder {
 public:
  enum : int32_t { InRun, InPauseResume };  // then channel k at InPauseResume + k

  TBTSampler();
  ~TBTSampler() override;
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  void SimStart() override;
  void Step() override;
  void SimStop() override;

  // Output index of channel k (1-based): "A1" is the highest below "PLY".
  int32_t ChannelOutput(int32_t k) const { return Channels() - k; }
  int32_t RecOutput() const { return OutputCount - 1; }
  int32_t PlyOutput() const { return OutputCount - 2; }

  int32_t Interval = 1000;  // ms
  QString TempFileName;
  bool PreviousRun = false;
  bool Active = false;
  bool Recording = false;
  int64_t LastSample = 0;
  bool LoopPlayback = true;
  bool UseFile = false;
  QString SampleFileName;

 protected:
  void AddRows(TPropScrollbox& props) override;
  // The interval is held to 1 .. 1000 ms.
  void ApplyRows() override;
  void WriteSettings(TWriter& writer) override;
  void ReadSettings(TReader& reader, int32_t channels, uint8_t fileVersion) override;

 private:
  void SetStateOutputs(bool playRecord);
  // Reads one frame into the outputs; false when the file ended before the frame did.
  bool ReadFrame();
  void PassThrough();
  // Ends a recording: the temporary file goes to the sample file when one is used.
  void FinishRecording();

  std::unique_ptr<QFile> FStream;
};

void RegisterDataRecorderClasses();
