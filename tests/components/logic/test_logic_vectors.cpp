// Replays the vectors of the independent python model of the digital components: every class,
// step by step, through the component bench.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "components/logic/arithmetic.h"
#include "core/class_registry.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

const char* const kClasses[] = {
    "TBTInverter", "TBTAnd",    "TBTNand",          "TBTOr",     "TBTNor",     "TBTExor",
    "TBTRSFF",     "TBTRSFFZ",  "TBTRSFFF",         "TBTJKFF",   "TBTDFFZ",    "TBTDFFF",
    "TBTMUX2",     "TBTMUX4",   "TBTMUX8",          "TBTMUX16",  "TBTDMUX2",   "TBTDMUX4",
    "TBTDMUX8",    "TBTDMUX16", "TBTBustreiber",    "TBTAdressdekoder",        "TBTADD2",
    "TBTADD4",     "TBTADD8",   "TBTVGL4",          "TBTVGL8",   "TBTCNT4",    "TBTCNT8",
    "TBTCNT16",    "TBTCNT4D",  "TBTCNTLD",         "TBTCNTL",   "TBTCNTL8",   "TBTCNTL16",
    "TBTREG2",     "TBTREG4",   "TBTREG8",          "TBTREG16",  "TBTREG2_T",  "TBTREG4_T",
    "TBTREG8_T",   "TBTREG16_T", "TBTSREG",         "TBTSREG8",  "TBTSREG16",  "TBTSREGL",
    "TBTSREGL8",   "TBTSREGL16",
};

struct Scenario {
  int Index;  // line number in the vector file, from 0
  QJsonObject Data;
};

QString GeneratorPath() { return SourcePath(QStringLiteral("tests/oracles/gen_logic_vectors.py")); }

// Runs the generator once (fixed seed) and groups the scenarios by class.
const std::map<QString, std::vector<Scenario>>& Vectors() {
  static const std::map<QString, std::vector<Scenario>> vectors = [] {
    std::map<QString, std::vector<Scenario>> byClass;
    TestApp();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("logic_vectors.jsonl"));
    if (!RunPython({GeneratorPath(), out, QStringLiteral("1")}, {}, 120000)) return byClass;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no vector file";
      return byClass;
    }
    int index = 0;
    while (!file.atEnd()) {
      const QByteArray line = file.readLine().trimmed();
      if (line.isEmpty()) continue;
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      byClass[o.value(QStringLiteral("class")).toString()].push_back({index++, o});
    }
    return byClass;
  }();
  return vectors;
}

// Applies the config fields of a scenario; false for a field this replay does not know.
bool ApplyConfig(TIOBauteil& c, const QJsonObject& config) {
  for (auto it = config.begin(); it != config.end(); ++it) {
    const int32_t v = it.value().toInt();
    if (it.key() == QLatin1String("InputCount")) {
      c.SetInputCount(v);
    } else if (it.key() == QLatin1String("OutputCount")) {
      c.SetOutputCount(v);
    } else if (auto* dec = dynamic_cast<TBTAdressdekoder*>(&c);
               dec && it.key() == QLatin1String("RangeLow")) {
      dec->RangeLow = v;
    } else if (dec && it.key() == QLatin1String("RangeHigh")) {
      dec->RangeHigh = v;
    } else {
      ADD_FAILURE() << "unknown config field " << it.key().toStdString();
      return false;
    }
  }
  return true;
}

std::string Describe(const QJsonValue& v) {
  if (v.isNull()) return "open";
  if (v.isString()) return "\"" + v.toString().toStdString() + "\"";
  return QString::number(v.toDouble(), 'g', 17).toStdString();
}

// Replays one scenario; returns the number of mismatching steps (reports the first few).
int Replay(const QString& cls, const Scenario& s) {
  TComponentBench b(cls);
  if (!b.Valid()) return 1;
  TIOBauteil& c = b.Component();
  const QJsonObject& d = s.Data;
  if (!ApplyConfig(c, d.value(QStringLiteral("config")).toObject())) return 1;
  const QJsonArray inInv = d.value(QStringLiteral("input_inverted")).toArray();
  const QJsonArray outInv = d.value(QStringLiteral("output_inverted")).toArray();
  if (inInv.size() != c.InputCount || outInv.size() != c.OutputCount) {
    ADD_FAILURE() << "scenario " << s.Index << ": " << inInv.size() << "/" << outInv.size()
                  << " pins in the vectors, " << c.InputCount << "/" << c.OutputCount
                  << " on the component";
    return 1;
  }
  for (int32_t i = 0; i < c.InputCount; ++i) b.Invert(i, inInv[i].toBool());
  for (int32_t i = 0; i < c.OutputCount; ++i) b.InvertOutput(i, outInv[i].toBool());
  b.Start();
  const QJsonArray steps = d.value(QStringLiteral("steps")).toArray();
  int mismatches = 0;
  for (qsizetype k = 0; k < steps.size(); ++k) {
    const QJsonObject step = steps[k].toObject();
    const QJsonArray in = step.value(QStringLiteral("in")).toArray();
    const QJsonArray out = step.value(QStringLiteral("out")).toArray();
    for (int32_t i = 0; i < c.InputCount && i < in.size(); ++i) {
      if (in[i].isString())
        b.SetText(i, in[i].toString());
      else if (in[i].isDouble())
        b.Set(i, static_cast<Extended>(in[i].toDouble()));
      else
        b.Open(i);
    }
    b.Step();
    for (int32_t o = 0; o < c.OutputCount && o < out.size(); ++o) {
      const Extended want = static_cast<Extended>(out[o].toDouble());
      if (b.Out(o) == want) continue;
      if (++mismatches <= 3) {
        std::string inputs;
        for (const QJsonValue& v : in) inputs += Describe(v) + " ";
        ADD_FAILURE() << cls.toStdString() << " scenario " << s.Index << ", step " << k
                      << ", output " << o << " (\"" << c.Outputs[o].Name().toStdString()
                      << "\"): got " << static_cast<double>(b.Out(o)) << ", model " 
                      << static_cast<double>(want) << "; inputs " << inputs;
      }
      break;
    }
  }
  b.Stop();
  return mismatches;
}

class LogicVectors : public LogicTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LogicVectors, ReplayAgreesWithTheModel) {
  const QString cls = QString::fromLatin1(GetParam());
  const auto& vectors = Vectors();
  const auto it = vectors.find(cls);
  ASSERT_NE(it, vectors.end()) << "no scenarios for " << GetParam();
  if (!IsBauteilClassRegistered(cls)) GTEST_SKIP() << cls.toStdString() << " is not built yet";
  int failed = 0;
  for (const Scenario& s : it->second) failed += Replay(cls, s) > 0;
  EXPECT_EQ(failed, 0) << failed << " of " << it->second.size() << " scenarios disagree";
}

INSTANTIATE_TEST_SUITE_P(Classes, LogicVectors, ::testing::ValuesIn(kClasses),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Every class in the vectors is replayed above, and every one is registered.
TEST(LogicVectorsCoverage, EveryClassIsReplayed) {
  RegisterLogicClasses();
  QSet<QString> listed;
  for (const char* cls : kClasses) listed.insert(QString::fromLatin1(cls));
  for (const auto& [cls, scenarios] : Vectors()) {
    EXPECT_TRUE(listed.contains(cls)) << cls.toStdString() << " is in the vectors only";
    EXPECT_TRUE(IsBauteilClassRegistered(cls)) << cls.toStdString() << " is not registered";
  }
  EXPECT_EQ(Vectors().size(), std::size(kClasses));
}

}  // namespace
