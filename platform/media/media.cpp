/*
 * Qt Multimedia implementations of the playback, sound and capture interfaces, and the factory
 * table that hands them out. TQtPlayback drives one QMediaPlayer with its own audio output and
 * puts its video in a QVideoWidget created as a child of whatever widget SetDisplay names.
 * TQtSound keeps one QSoundEffect and reloads it only when the file changes. TQtCapture opens a
 * 44100 Hz stereo 16-bit QAudioSource that writes into a TCaptureSink; the platform fills the sink
 * from its own thread and the main thread empties it through TakeFrames, with a mutex between
 * them. MediaServices() builds the Qt table on first use, and tests may overwrite its fields.
 */
#include "platform/media/media.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QVideoWidget>
#include <QWidget>
#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// True only for an existing regular file the process can read; a directory or a missing path gives
// false.
bool ReadableFile(const QString& fileName) {
  const QFileInfo info(fileName);
  return info.isFile() && info.isReadable();
}

class TQtPlayback : public TMediaPlayback {
 public:
  TQtPlayback() {
    // In Qt 6 a QMediaPlayer plays sound only through an attached QAudioOutput.
    FPlayer.setAudioOutput(&FAudio);
    // A file that does not decode leaves the player empty.
    QObject::connect(&FPlayer, &QMediaPlayer::errorOccurred, &FPlayer,
                     [this] { FPlayer.setSource(QUrl()); });
  }
  // The display widget owns FVideo and may already have deleted it; the QPointer then reads null,
  // and deleting null does nothing.
  ~TQtPlayback() override { delete FVideo.data(); }

  bool Open(const QString& fileName) override {
    if (!ReadableFile(fileName)) {
      // Emptying the player here makes Length report 0 after a failed Open, as the interface
      // promises.
      Close();
      return false;
    }
    FPlayer.setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    return true;
  }
  void Close() override { FPlayer.setSource(QUrl()); }
  void SetDisplay(QWidget* widget, const QRect& rect) override {
    // A video widget is made on the first call or when the display widget changes, and the old one
    // is deleted first. A call with the same widget only moves it and updates its visibility.
    if (!FVideo || FVideo->parentWidget() != widget) {
      delete FVideo;
      FVideo = new QVideoWidget(widget);
      FVideo->setAttribute(Qt::WA_TransparentForMouseEvents);
      FPlayer.setVideoOutput(FVideo);
    }
    FVideo->setGeometry(rect);
    // The widget is hidden while the medium has no video stream, so an audio-only file leaves no
    // empty video area.
    FVideo->setVisible(FPlayer.hasVideo());
    // UniqueConnection keeps repeated SetDisplay calls from stacking duplicate connections to the
    // same widget; the connection to a deleted widget goes away with that widget.
    QObject::connect(&FPlayer, &QMediaPlayer::hasVideoChanged, FVideo, &QWidget::setVisible,
                     Qt::UniqueConnection);
  }
  // Clamped so that no negative length reaches callers.
  int64_t Length() const override { return std::max<int64_t>(0, FPlayer.duration()); }
  int64_t Position() const override { return FPlayer.position(); }
  void Seek(int64_t ms) override { FPlayer.setPosition(ms); }
  void Play() override {
    // Without a source (never opened, closed, or emptied by a decode error) Play does nothing.
    if (!FPlayer.source().isEmpty()) FPlayer.play();
  }
  // Pausing keeps the position, so a later Play resumes at the same place unless Seek moved it.
  void Stop() override { FPlayer.pause(); }

 private:
  QMediaPlayer FPlayer;
  QAudioOutput FAudio;
  QPointer<QVideoWidget> FVideo;  // a child of the display widget
};

class TQtSound : public TSoundPlayback {
 public:
  void Play(const QString& fileName) override {
    if (!ReadableFile(fileName)) return;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    // Setting the source makes QSoundEffect load the file again, so repeated plays of one file
    // reuse what is already loaded.
    if (FEffect.source() != url) FEffect.setSource(url);
    FEffect.play();
  }

 private:
  QSoundEffect FEffect;
};

// Receives the captured bytes from Qt's audio side and keeps up to a second of frames in a ring
// for the main thread; beyond that the newest samples are dropped.
class TCaptureSink : public QIODevice {
 public:
  // Counted in samples, two per frame: 88200 samples, one second of stereo at 44100 frames a
  // second.
  static constexpr size_t kCapacity = size_t(TAudioCapture::kRate) * 2;  // samples

  int32_t Take(int16_t* frames, int32_t maxFrames) {
    std::lock_guard lock(FMutex);
    // FCount counts samples, and n is rounded down to whole frames. Example: FCount 5 and
    // maxFrames 10 give n = 4 (2 frames), and 1 sample stays in the ring. A negative maxFrames
    // counts as 0.
    const size_t n = std::min(FCount / 2, size_t(std::max(0, maxFrames))) * 2;
    for (size_t i = 0; i < n; ++i) frames[i] = FRing[(FHead + i) % kCapacity];
    FHead = (FHead + n) % kCapacity;
    FCount -= n;
    return int32_t(n / 2);
  }
  void Clear() {
    std::lock_guard lock(FMutex);
    FHead = FCount = 0;
    // Dropping the pending byte makes the next write start on a fresh sample.
    FHasOdd = false;
  }

 protected:
  // The sink is write-only, so a read returns nothing.
  qint64 readData(char*, qint64) override { return 0; }
  // Qt may split its bytes anywhere, so one sample can straddle two writes. Bytes pair up low byte
  // first: 0x34 followed by 0x12 becomes 0x1234.
  qint64 writeData(const char* data, qint64 len) override {
    std::lock_guard lock(FMutex);
    for (qint64 i = 0; i < len; ++i) {
      if (!FHasOdd) {
        FOdd = uint8_t(data[i]);
        FHasOdd = true;
        continue;
      }
      FHasOdd = false;
      // When the ring is full the finished sample is dropped. The bytes still count as written, so
      // Qt sees len accepted.
      if (FCount == kCapacity) continue;
      FRing[(FHead + FCount++) % kCapacity] = int16_t(FOdd | (uint8_t(data[i]) << 8));
    }
    return len;
  }

 private:
  std::mutex FMutex;
  std::vector<int16_t> FRing = std::vector<int16_t>(kCapacity);
  size_t FHead = 0, FCount = 0;
  uint8_t FOdd = 0;  // the low byte of a sample whose high byte comes next
  bool FHasOdd = false;
};

class TQtCapture : public TAudioCapture {
 public:
  ~TQtCapture() override { Close(); }

  bool Open(int32_t device, QString& error) override {
    // Closing first releases any earlier source and clears frames left from it.
    Close();
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    if (device < 0 || device >= devices.size()) {
      error = QStringLiteral("No such audio input");
      return false;
    }
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    // The sink assumes exactly this layout and converts nothing, so any other device format is
    // refused.
    if (!devices[device].isFormatSupported(format)) {
      error = QStringLiteral("Format not supported: 44100 Hz, 2 channels, 16 bit");
      return false;
    }
    // The source is created but not started; Start begins the flow of bytes into FSink.
    FSource = std::make_unique<QAudioSource>(devices[device], format);
    FSink.open(QIODevice::WriteOnly);
    return true;
  }
  void Close() override {
    // The source is stopped before the sink is closed and cleared, so nothing writes into the sink
    // while it is being reset.
    if (FSource) FSource->stop();
    FSource.reset();
    FSink.close();
    FSink.Clear();
  }
  void Start() override {
    // Start and Stop do nothing until an Open has succeeded.
    if (FSource) FSource->start(&FSink);
  }
  void Stop() override {
    if (FSource) FSource->stop();
  }
  int32_t TakeFrames(int16_t* frames, int32_t maxFrames) override {
    return FSink.Take(frames, maxFrames);
  }

 private:
  std::unique_ptr<QAudioSource> FSource;
  TCaptureSink FSink;
};

}  // namespace

TMediaServices QtMediaServices() {
  TMediaServices s;
  s.NewPlayback = [] { return std::make_unique<TQtPlayback>(); };
  s.NewSound = [] { return std::make_unique<TQtSound>(); };
  s.NewCapture = [] { return std::make_unique<TQtCapture>(); };
  // Names come in the order of QMediaDevices::audioInputs(), which is the same list
  // TQtCapture::Open indexes.
  s.AudioInputNames = [] {
    QStringList names;
    for (const QAudioDevice& d : QMediaDevices::audioInputs()) names << d.description();
    return names;
  };
  return s;
}

TMediaServices& MediaServices() {
  // Built once, on the first call; tests replace fields of the returned reference.
  static TMediaServices services = QtMediaServices();
  return services;
}
