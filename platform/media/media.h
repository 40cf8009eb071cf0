#pragma once
// Sound, media files and audio capture behind small interfaces. The real back end is Qt
// Multimedia; tests replace the factories in MediaServices() with fakes. Media files are only
// ever opened as files to decode, never started as programs.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// One media file (sound or video), positioned in milliseconds.
class TMediaPlayback {
 public:
  virtual ~TMediaPlayback() = default;
  // False when the file is missing or cannot be read; the player is then empty (length 0). A
  // file that turns out not to decode also leaves it empty.
  virtual bool Open(const QString& fileName) = 0;
  virtual void Close() = 0;
  // Video appears in `rect` of `widget` (a child of it).
  virtual void SetDisplay(QWidget* widget, const QRect& rect) = 0;
  virtual int64_t Length() const = 0;  // 0 without a medium
  virtual int64_t Position() const = 0;
  virtual void Seek(int64_t ms) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
};

// Plays wave files without waiting for them.
class TSoundPlayback {
 public:
  virtual ~TSoundPlayback() = default;
  // A file that cannot be played is ignored.
  virtual void Play(const QString& fileName) = 0;
};

// Stereo 16-bit capture at 44100 frames a second. The platform fills it from its own thread;
// the program takes the frames on the main thread.
class TAudioCapture {
 public:
  static constexpr int32_t kRate = 44100;

  virtual ~TAudioCapture() = default;
  // Device index into AudioInputNames(); false with the reason in `error`.
  virtual bool Open(int32_t device, QString& error) = 0;
  virtual void Close() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Moves up to maxFrames frames (left and right samples interleaved) into frames; returns how
  // many it moved.
  virtual int32_t TakeFrames(int16_t* frames, int32_t maxFrames) = 0;
};

struct TMediaServices {
  std::function<std::unique_ptr<TMediaPlayback>()> NewPlayback;
  std::function<std::unique_ptr<TSoundPlayback>()> NewSound;
  std::function<std::unique_ptr<TAudioCapture>()> NewCapture;
  std::function<QStringList()> AudioInputNames;
};

// The services in use; Qt Multimedia until a test replaces them.
TMediaServices& MediaServices();
// The Qt Multimedia services.
TMediaServices QtMediaServices();
