/*
 * Checks TBTSound, which plays a wave file when its input falls, and TBTAudioTrigger, which turns
 * captured stereo samples into level outputs. Most tests install TFakeMediaGuard, whose Log
 * records the sounds played and capture devices opened and supplies input device names, samples
 * and open failures; one test uses the real Qt back end instead. WriteWave makes genuine wave
 * files through python3, so playback always gets a decodable file.
 */
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

#include "components/services/sound.h"
#include "tests/components/services/services_fixtures.h"
#include "tests/fakes/fake_media.h"
#include "tests/support/dialog_script.h"
#include "tests/support/python_script.h"

namespace {

using Sound = ServicesTest;
using AudioInput = ServicesTest;

constexpr int64_t kMs = 1'000'000;  // performance-counter ticks

// A 0.1 s mono wave file of a 440 Hz tone, written by python3.
void WriteWave(const QString& path) {
  // 4410 frames of 16-bit samples at 44100 Hz with peak 8000, written to the path passed as the
  // script's first argument.
  RunPython({QStringLiteral("-c"),
             QStringLiteral("import math,struct,sys,wave\n"
                            "w=wave.open(sys.argv[1],'wb')\n"
                            "w.setnchannels(1);w.setsampwidth(2);w.setframerate(44100)\n"
                            "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i*440*2*math.pi/44100))) for i in range(4410)))\n"
                            "w.close()\n"),
             path});
}

}  // namespace

TEST_F(Sound, FallingEdgePlaysTheFoundFile) {
  TFakeMediaGuard media;
  // The file exists only in the Data folder beside the executable while the component names a
  // Windows path, so playing it shows the name is looked up there.
  const QString wave = QDir(ExeDir).filePath(QStringLiteral("Data/ding.wav"));
  QDir(ExeDir).mkpath(QStringLiteral("Data"));
  WriteWave(wave);
  TComponentBench b("TBTSound");
  auto& c = b.As<TBTSound>();
  EXPECT_EQ(c.Inputs[0].Name(), QStringLiteral("|E"));
  c.FileName = QStringLiteral("C:\\Sounds\\ding.wav");
  b.SetDigital(0, false);
  b.Start();
  b.Step();
  EXPECT_TRUE(media.Log.Sounds.isEmpty()) << "low from the start is no edge";
  // One rise and one fall make a single falling edge, so exactly one sound is logged, by its file
  // name alone.
  b.SetDigital(0, true).Step();
  b.SetDigital(0, false).Step();
  b.Step();
  EXPECT_EQ(media.Log.Sounds, QStringList{QStringLiteral("ding.wav")});
  EXPECT_TRUE(c.GetHint().endsWith(QStringLiteral("\rding.wav")));
}

TEST_F(Sound, RecordIsAZeroFilledBlock) {
  TComponentBench b("TBTSound");
  auto& c = b.As<TBTSound>();
  c.FileName = QStringLiteral("abc.wav");
  const QByteArray record = b.Record();
  // The name is stored as a 256-byte block: a length byte, the characters, then zeros.
  const QByteArray block = record.right(256);
  EXPECT_EQ(uint8_t(block[0]), 7);
  EXPECT_EQ(block.mid(1, 7), QByteArray("abc.wav"));
  EXPECT_EQ(block.mid(8), QByteArray(248, '\0')) << "zeros after the name";
  auto copy = b.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBTSound&>(*copy).FileName, QStringLiteral("abc.wav"));

  // A 300-character name comes back as 255, the most a length byte can count.
  c.FileName = QString(300, u'x');
  EXPECT_EQ(dynamic_cast<TBTSound&>(*b.RoundTrip()).FileName.size(), 255);
}

// The real back end, once: a short wave file through QSoundEffect.
TEST_F(Sound, RealBackEndPlaysAWave) {
  if (QMediaDevices::audioOutputs().isEmpty())
    GTEST_SKIP() << "this machine has no audio output";
  QTemporaryDir dir;
  const QString wave = dir.filePath(QStringLiteral("tone.wav"));
  WriteWave(wave);
  QSoundEffect effect;
  effect.setSource(QUrl::fromLocalFile(wave));
  // Waiting for QSoundEffect to finish loading proves the generated file is a valid wave before
  // the component's back end plays it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return effect.status() != QSoundEffect::Loading; }, 5000));
  EXPECT_EQ(effect.status(), QSoundEffect::Ready);
  std::unique_ptr<TSoundPlayback> sound = QtMediaServices().NewSound();
  sound->Play(wave);
  sound->Play(dir.filePath(QStringLiteral("missing.wav")));  // ignored
}

TEST_F(AudioInput, KnownSamplesGiveTheLevels) {
  TFakeMediaGuard media;
  media.Log.InputNames = {QStringLiteral("Line in")};
  // A quarter second of (32767, -32768), then one of (16384, 0).
  for (int i = 0; i < TBTAudioTrigger::kFrames; ++i) media.Log.Samples.insert(media.Log.Samples.end(), {32767, -32768});
  for (int i = 0; i < TBTAudioTrigger::kFrames; ++i) media.Log.Samples.insert(media.Log.Samples.end(), {16384, 0});
  TComponentBench b("TBTAudioTrigger");
  auto& c = b.As<TBTAudioTrigger>();
  EXPECT_EQ(c.Outputs[1].Name(), QStringLiteral("L"));
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("R"));
  c.DeviceIndex = 1;  // the first device after "no device"
  b.Start();
  // Index 0 of the list is the no-device entry KEIN, followed by the fake's inputs.
  EXPECT_EQ(c.Input.DeviceNames, (QStringList{QStringLiteral("KEIN"), QStringLiteral("Line in")}));
  b.Step();
  EXPECT_EQ(b.Out(1), 0) << "nothing read in the first quarter second";
  // Moving past a quarter second completes the first buffer: L reads 32767 / 32767 * 100 = 100 and
  // R reads -32768 / 32767 * 100, just below -100.
  TComponentBench::Advance(251);
  b.Step();
  EXPECT_EQ(b.Out(1), 100.0L);
  EXPECT_EQ(b.Out(0), -32768.0L / 32767 * 100);
  TComponentBench::Advance(251);
  b.Step();
  // The second buffer gives L 16384 / 32767 * 100, about 50.0015, and R 0.
  EXPECT_EQ(b.Out(1), 16384.0L / 32767 * 100);
  EXPECT_EQ(b.Out(0), 0);
  TComponentBench::Advance(251);
  b.Step();
  EXPECT_EQ(b.Out(1), 16384.0L / 32767 * 100) << "no buffer completed: the values stay";
  b.Stop();

  auto copy = b.RoundTrip();
  // The chosen device index is kept in the record.
  EXPECT_EQ(dynamic_cast<TBTAudioTrigger&>(*copy).DeviceIndex, 1);
}

TEST_F(AudioInput, NoDeviceAndAFailingDevice) {
  TFakeMediaGuard media;
  TComponentBench b("TBTAudioTrigger");
  auto& c = b.As<TBTAudioTrigger>();
  b.Start();  // index 0: no device, no box
  TComponentBench::Advance(600);
  b.Step();
  // Index 0 opens no capture device and the levels stay 0.
  EXPECT_EQ(media.Log.CaptureOpens, 0);
  EXPECT_EQ(b.Out(1), 0);
  b.Stop();

  c.DeviceIndex = 3;  // a device this machine does not have: nothing opened, no box
  b.Start();
  b.Step();
  b.Stop();
  EXPECT_EQ(media.Log.CaptureOpens, 0);

  media.Log.InputNames = {QStringLiteral("Mic")};
  // Every open now fails; TDialogScript expects one message and answers it with OK.
  media.Log.OpenFails = true;
  c.DeviceIndex = 1;
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("cannot be opened"), IDOK);
    b.Start();
    b.Step();
    b.Stop();
    b.Start();  // reported once
    b.Stop();
  }
  // Both starts tried to open the device, yet only the first failure showed a message.
  EXPECT_EQ(media.Log.CaptureOpens, 2);
}
