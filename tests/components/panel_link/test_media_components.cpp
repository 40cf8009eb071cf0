/*
 * Tests the media player component on a fake media backend that logs each call, and the projector
 * component on temporary picture files. The run, stop and reset inputs act on falling edges; stop
 * and reset both stop. The position input seeks when it changes, as a percentage clamped to the
 * medium, and output 0 gives the position read before that step's seek.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "components/panel_link/media_components.h"
#include "linked_bench.h"
#include "panel_instruments/register_instruments.h"
#include "tests/fakes/fake_media.h"

namespace {

// Input indices of the media player component.
enum : int32_t { kRun = 0, kStop = 1, kReset = 2, kPos = 3 };

// A media player component on a fake player with a medium of `length` ms (0: none).
struct TPlayerBench {
  // A one-byte temporary file is set as FileName and loaded. The calls logged while loading are
  // cleared, so each test sees only its own.
  explicit TPlayerBench(int64_t length) : Linked("TBTMediaPlayer") {
    media.Log.Length = length;
    EXPECT_TRUE(file.open());
    file.write("x");
    file.flush();
    auto& element = Linked.As<TMediPlayer>();
    element.FileName = file.fileName();
    element.ReloadMedia();
    media.Log.Calls.clear();
  }
  // Joins the logged calls with commas and empties the log, so each check sees only the calls
  // since the last one.
  QString Calls() {
    const QString calls = media.Log.Calls.join(u',');
    media.Log.Calls.clear();
    return calls;
  }
  TFakeMediaGuard media;  // before the element, which takes its player from it
  QTemporaryFile file;
  TLinkedBench Linked;
};

}  // namespace

TEST(MediaPlayerComponent, EdgesAtTheStartAndThePositionInput) {
  TPlayerBench p(10000);
  TComponentBench& b = p.Linked.Bench;
  ASSERT_EQ(b.Component().Inputs.Count(), 4);
  // Position 25 on a 10000 ms medium seeks to 2500 ms.
  b.SetDigital(kRun, false).SetDigital(kStop, true).SetDigital(kReset, true).Set(kPos, 25);
  b.Start();
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("play,seek 2500")) << "held low at the start: a falling "
                                                            "edge; the first step seeks";
  b.Step();
  EXPECT_EQ(p.Calls(), QString()) << "nothing changes, nothing happens";
  EXPECT_EQ(b.Out(0), 25);

  b.Set(kPos, 150);
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("seek 10000")) << "150 is clamped to the end";
  EXPECT_EQ(b.Out(0), 25) << "the position is read before the seek";
  b.Step();
  EXPECT_EQ(b.Out(0), 100);
  // A NaN position seeks to 0.
  b.Set(kPos, std::numeric_limits<Extended>::quiet_NaN());
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("seek 0"));

  b.SetDigital(kStop, false);
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("stop"));
  // The falling edge of reset stops and seeks to 40 percent in the same step; the unchanged
  // position then seeks no more.
  b.Set(kPos, 40).SetDigital(kReset, false);
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("stop,seek 4000")) << "reset: stop and seek, once";

  // The element's reset hotkey: stop and seek to the unclamped input.
  b.Set(kPos, 50);
  p.Linked.As<TMediPlayer>().OnReset();
  EXPECT_EQ(p.Calls(), QStringLiteral("stop,seek 5000"));
  b.Step();
  EXPECT_EQ(p.Calls(), QString());
}

TEST(MediaPlayerComponent, IdleHighInputsDoNothingAndNoMediumReadsZero) {
  TPlayerBench p(0);
  TComponentBench& b = p.Linked.Bench;
  // With length 0 there is nothing to seek. A reset edge still stops, and the position output
  // reads 0.
  b.SetDigital(kRun, true).SetDigital(kStop, true).SetDigital(kReset, true).Set(kPos, 30);
  b.Start();
  b.Step(3);
  EXPECT_EQ(p.Calls(), QString()) << "no edge, and no medium to seek in";
  EXPECT_EQ(b.Out(0), 0) << "position of an empty player";
  b.SetDigital(kReset, false);
  b.Step();
  EXPECT_EQ(p.Calls(), QStringLiteral("stop"));
  EXPECT_EQ(b.Out(0), 0);
}

// Three pictures 10, 20 and 30 pixels wide. The input is cut to a whole number (2.7 gives 2) and
// held to 0..3.
TEST(ProjectorComponent, InputSelectsThePicture) {
  QTemporaryDir dir;
  TLinkedBench l("TBTProjektor");
  auto& p = l.As<TProjektor>();
  for (int i = 1; i <= 3; ++i) {
    QImage image(10 * i, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
    ASSERT_TRUE(image.save(path));
    p.Pictures << path;
  }
  TComponentBench& b = l.Bench;
  b.Open(0);
  b.Start();
  EXPECT_EQ(p.PictureIndex(), 0);
  b.Step();
  EXPECT_EQ(p.PictureIndex(), 3) << "an open input reads 5.0: picture 5, clamped to 3";
  const struct {
    Extended in;
    int32_t index;
  } cases[] = {{2.7L, 2}, {0, 0}, {-3, 0}, {1, 1}, {5000, 3}};
  for (const auto& c : cases) {
    b.Set(0, c.in);
    b.Step();
    EXPECT_EQ(p.PictureIndex(), c.index) << double(c.in);
  }
}
