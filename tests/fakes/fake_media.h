#pragma once
// Media services for tests: a player that records every call and plays a medium of a given
// length, a sound player that records the files, and a capture source that feeds known
// samples. Installing them replaces the Qt back end until the guard ends.
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/media/media.h"

struct TFakeMediaLog {
  QStringList Calls;  // "open <file>", "seek <ms>", "play", "stop", "close", "display"
  QStringList Sounds;  // files played
  int64_t Length = 0;  // length of every medium that opens
  int64_t Position = 0;
  QStringList InputNames;  // capture devices
  std::vector<int16_t> Samples;  // interleaved frames the capture hands out, in order
  size_t NextSample = 0;
  bool OpenFails = false;
  int32_t CaptureOpens = 0;
};

class TFakePlayback : public TMediaPlayback {
 public:
  explicit TFakePlayback(TFakeMediaLog& log) : FLog(log) {}
  bool Open(const QString& fileName) override {
    FLog.Calls << QStringLiteral("open ") + QFileInfo(fileName).fileName();
    FOpen = QFileInfo(fileName).isFile();
    return FOpen;
  }
  void Close() override {
    FLog.Calls << QStringLiteral("close");
    FOpen = false;
  }
  void SetDisplay(QWidget*, const QRect&) override { FLog.Calls << QStringLiteral("display"); }
  int64_t Length() const override { return FOpen ? FLog.Length : 0; }
  int64_t Position() const override { return FOpen ? FLog.Position : 0; }
  void Seek(int64_t ms) override {
    FLog.Calls << QStringLiteral("seek %1").arg(ms);
    FLog.Position = ms;
  }
  void Play() override { FLog.Calls << QStringLiteral("play"); }
  void Stop() override { FLog.Calls << QStringLiteral("stop"); }

 private:
  TFakeMediaLog& FLog;
  bool FOpen = false;
};

class TFakeSound : public TSoundPlayback {
 public:
  explicit TFakeSound(TFakeMediaLog& log) : FLog(log) {}
  void Play(const QString& fileName) override { FLog.Sounds << QFileInfo(fileName).fileName(); }

 private:
  TFakeMediaLog& FLog;
};

class TFakeCapture : public TAudioCapture {
 public:
  explicit TFakeCapture(TFakeMediaLog& log) : FLog(log) {}
  bool Open(int32_t device, QString& error) override {
    ++FLog.CaptureOpens;
    if (FLog.OpenFails || device < 0 || device >= FLog.InputNames.size()) {
      error = QStringLiteral("device %1 cannot be opened").arg(device);
      return false;
    }
    return true;
  }
  void Close() override {}
  void Start() override { FRunning = true; }
  void Stop() override { FRunning = false; }
  int32_t TakeFrames(int16_t* frames, int32_t maxFrames) override {
    if (!FRunning) return 0;
    const size_t left = (FLog.Samples.size() - FLog.NextSample) / 2;
    const size_t n = std::min(left, size_t(maxFrames));
    std::copy_n(FLog.Samples.begin() + ptrdiff_t(FLog.NextSample), n * 2, frames);
    FLog.NextSample += n * 2;
    return int32_t(n);
  }

 private:
  TFakeMediaLog& FLog;
  bool FRunning = false;
};

class TFakeMediaGuard {
 public:
  TFakeMediaGuard() : FSaved(MediaServices()) {
    TMediaServices& s = MediaServices();
    s.NewPlayback = [this] { return std::make_unique<TFakePlayback>(Log); };
    s.NewSound = [this] { return std::make_unique<TFakeSound>(Log); };
    s.NewCapture = [this] { return std::make_unique<TFakeCapture>(Log); };
    s.AudioInputNames = [this] { return Log.InputNames; };
  }
  ~TFakeMediaGuard() { MediaServices() = FSaved; }
  TFakeMediaGuard(const TFakeMediaGuard&) = delete;
  TFakeMediaGuard& operator=(const TFakeMediaGuard&) = delete;

  TFakeMediaLog Log;

 private:
  TMediaServices FSaved;
};
