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
#include <span>
#include <string>
#include <vector>

#include "components/logic/arithmetic.h"
#include "components/logic/clocks.h"
#include "components/logic/i2c_master.h"
#include "components/logic/memories.h"
#include "components/logic/timing.h"
#include "core/class_registry.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

// Each name becomes one instance of the basic replay test, named after the class by ClassOfTest;
// the coverage test below requires that this list and the classes in the generated vectors match.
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
  // Only non-empty lines are counted, so a blank line in the file would shift this from the file's
  // line number.
  int Index;  // line number in the vector file, from 0
  QJsonObject Data;
};

QString GeneratorPath() { return SourcePath(QStringLiteral("tests/oracles/gen_logic_vectors.py")); }

using TVectors = std::map<QString, std::vector<Scenario>>;

// Runs the generator once for a group (fixed seed) and groups the scenarios by class.
TVectors Generate(const QString& group) {
  TVectors byClass;
  TestApp();
  // The temporary folder and the vector file inside it are removed when this function returns, so
  // the whole file is read here.
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("logic_vectors.jsonl"));
  // The arguments are the output path, the seed "1" and the group. A failed run yields an empty
  // map, and each replay test then fails at its missing-scenarios assertion.
  if (!RunPython({GeneratorPath(), out, QStringLiteral("1"), group}, {}, 300000))
    return byClass;
  QFile file(out);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no vector file";
    return byClass;
  }
  int index = 0;
  while (!file.atEnd()) {
    // Trimming and skipping empty lines keeps the final newline from adding an empty scenario.
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty()) continue;
    // A line that is not a JSON object gives an empty object whose class is the empty string. It
    // is grouped under "", which no list contains, so the coverage test reports it.
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    byClass[o.value(QStringLiteral("class")).toString()].push_back({index++, o});
  }
  return byClass;
}

const TVectors& Vectors() {
  // A function-local static runs the generator at most once per process for this group, and every
  // test reading it shares the result.
  static const TVectors vectors = Generate(QStringLiteral("basic"));
  return vectors;
}

const TVectors& ClockedScenarios() {
  static const TVectors vectors = Generate(QStringLiteral("clocked"));
  return vectors;
}

// The scenarios of the class; nullptr when the vectors have none.
const std::vector<Scenario>* ScenariosOf(const TVectors& vectors, const char* cls) {
  const auto it = vectors.find(QString::fromLatin1(cls));
  // The pointer refers into a static map, so it stays valid after the call.
  return it == vectors.end() ? nullptr : &it->second;
}

// Every class of the vectors is one of `listed`, and there are as many.
void ExpectEveryClassListed(const TVectors& vectors, std::span<const char* const> listed) {
  QSet<QString> names;
  for (const char* cls : listed) names.insert(QString::fromLatin1(cls));
  // This check runs in one direction only; the size comparison below covers the other. For
  // example, a listed class without scenarios leaves the map one entry short.
  for (const auto& [cls, scenarios] : vectors)
    EXPECT_TRUE(names.contains(cls)) << cls.toStdString() << " is in the vectors only";
  EXPECT_EQ(vectors.size(), listed.size());
}

// A replay test's name: the class it replays.
std::string ClassOfTest(const ::testing::TestParamInfo<const char*>& info) {
  return std::string(info.param);
}

// Applies the config fields of a scenario; false for a field this replay does not know.
bool ApplyConfig(TIOBauteil& c, const QJsonObject& config) {
  for (auto it = config.begin(); it != config.end(); ++it) {
    // Every field is read as an integer. A value that is not an integral number gives 0.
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
      // An unknown key makes the whole scenario count as failed instead of being skipped.
      ADD_FAILURE() << "unknown config field " << it.key().toStdString();
      return false;
    }
  }
  return true;
}

std::string Describe(const QJsonValue& v) {
  if (v.isNull()) return "open";
  if (v.isString()) return "\"" + v.toString().toStdString() + "\"";
  // Seventeen significant digits print any double so that it reads back as the same value.
  return QString::number(v.toDouble(), 'g', 17).toStdString();
}

// Sets each input to a step's value: a text, a number, or open.
void SetInputs(TComponentBench& b, const QJsonArray& in) {
  // Only the first min(InputCount, in.size()) inputs are touched; missing entries keep their
  // previous level and extra ones are ignored. Every JSON number is isDouble. A null, a boolean or
  // anything else opens the pin.
  for (int32_t i = 0; i < b.Component().InputCount && i < in.size(); ++i) {
    if (in[i].isString())
      b.SetText(i, in[i].toString());
    else if (in[i].isDouble())
      b.Set(i, static_cast<Extended>(in[i].toDouble()));
    else
      b.Open(i);
  }
}

// Replays one scenario; returns the number of mismatching steps (reports the first few).
int Replay(const QString& cls, const Scenario& s) {
  TComponentBench b(cls);
  // A class the bench cannot build counts as one mismatch.
  if (!b.Valid()) return 1;
  TIOBauteil& c = b.Component();
  const QJsonObject& d = s.Data;
  if (!ApplyConfig(c, d.value(QStringLiteral("config")).toObject())) return 1;
  const QJsonArray inInv = d.value(QStringLiteral("input_inverted")).toArray();
  const QJsonArray outInv = d.value(QStringLiteral("output_inverted")).toArray();
  // Pin counts are compared after the config, because the config can change InputCount and
  // OutputCount.
  if (inInv.size() != c.InputCount || outInv.size() != c.OutputCount) {
    ADD_FAILURE() << "scenario " << s.Index << ": " << inInv.size() << "/" << outInv.size()
                  << " pins in the vectors, " << c.InputCount << "/" << c.OutputCount
                  << " on the component";
    return 1;
  }
  // Inversion is set before Start, so the run begins with the scenario's polarity.
  for (int32_t i = 0; i < c.InputCount; ++i) b.Invert(i, inInv[i].toBool());
  for (int32_t i = 0; i < c.OutputCount; ++i) b.InvertOutput(i, outInv[i].toBool());
  b.Start();
  const QJsonArray steps = d.value(QStringLiteral("steps")).toArray();
  int mismatches = 0;
  for (qsizetype k = 0; k < steps.size(); ++k) {
    const QJsonObject step = steps[k].toObject();
    const QJsonArray in = step.value(QStringLiteral("in")).toArray();
    const QJsonArray out = step.value(QStringLiteral("out")).toArray();
    SetInputs(b, in);
    b.Step();
    for (int32_t o = 0; o < c.OutputCount && o < out.size(); ++o) {
      const Extended want = static_cast<Extended>(out[o].toDouble());
      if (b.Out(o) == want) continue;
      // Only the first three mismatching steps are reported, to keep the output short; all of them
      // are still counted.
      if (++mismatches <= 3) {
        std::string inputs;
        for (const QJsonValue& v : in) inputs += Describe(v) + " ";
        ADD_FAILURE() << cls.toStdString() << " scenario " << s.Index << ", step " << k
                      << ", output " << o << " (\"" << c.Outputs[o].Name().toStdString()
                      << "\"): got " << static_cast<double>(b.Out(o)) << ", model " 
                      << static_cast<double>(want) << "; inputs " << inputs;
      }
      // Only the first differing output of a step is counted, so the result is the number of
      // mismatching steps, not outputs.
      break;
    }
  }
  b.Stop();
  return mismatches;
}

class LogicVectors : public LogicTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LogicVectors, ReplayAgreesWithTheModel) {
  const QString cls = QString::fromLatin1(GetParam());
  const std::vector<Scenario>* scenarios = ScenariosOf(Vectors(), GetParam());
  ASSERT_NE(scenarios, nullptr) << "no scenarios for " << GetParam();
  // The skip comes after the assertion, so a class without vectors fails even if it is not
  // registered.
  if (!IsBauteilClassRegistered(cls)) GTEST_SKIP() << cls.toStdString() << " is not built yet";
  int failed = 0;
  // Comparing with zero counts each disagreeing scenario once, however many steps differ.
  for (const Scenario& s : *scenarios) failed += Replay(cls, s) > 0;
  EXPECT_EQ(failed, 0) << failed << " of " << scenarios->size() << " scenarios disagree";
}

INSTANTIATE_TEST_SUITE_P(Classes, LogicVectors, ::testing::ValuesIn(kClasses), ClassOfTest);

// Every class in the vectors is replayed above, and every one is registered.
TEST(LogicVectorsCoverage, EveryClassIsReplayed) {
  RegisterLogicClasses();
  ExpectEveryClassListed(Vectors(), kClasses);
  for (const auto& [cls, scenarios] : Vectors())
    EXPECT_TRUE(IsBauteilClassRegistered(cls)) << cls.toStdString() << " is not registered";
}

// ---- clocked scenarios: the manual clock, display ticks, run restarts and content files ----

const char* const kClockedClasses[] = {
    "TBTTaktgeber",   "TBTHiTakt",       "TBTTaktgeber_ES", "TBTVCO",   "TBTMonoFlop",
    "TBTMonoFlopDyn", "TBTOnOffDelay",   "TBTVerzoegerung", "TBTPowerOnReset",
    "TBTMasse",       "TBT_I2C_Master",  "TBTRAM",          "TBTROM",
};

// Writes one config field as a stored record or the run-time dialog would; false when unknown.
bool ApplyClockedField(TIOBauteil& c, const QString& key, const QJsonValue& v,
                       const QString& folder) {
  const int32_t n = v.toInt();
  if (key == QLatin1String("InputCount")) {
    c.SetInputCount(n);
  } else if (auto* t = dynamic_cast<TBTTaktgeber*>(&c); t && key == QLatin1String("Interval")) {
    t->Interval = n;
  } else if (auto* h = dynamic_cast<TBTHiTakt*>(&c); h && key == QLatin1String("Frequency")) {
    h->Frequency = n;
  } else if (auto* m = dynamic_cast<TBTMonoFlopBase*>(&c);
             m && key == QLatin1String("Retrigger")) {
    m->Retrigger = v.toBool();
  } else if (auto* mf = dynamic_cast<TBTMonoFlop*>(&c); mf && key == QLatin1String("Duration")) {
    mf->Duration = Extended(v.toDouble());
  } else if (auto* d = dynamic_cast<TBTOnOffDelay*>(&c); d && key == QLatin1String("OnDelay")) {
    d->OnDelay = n;
  } else if (d && key == QLatin1String("OffDelay")) {
    d->OffDelay = n;
  } else if (auto* st = dynamic_cast<TBTVerzoegerung*>(&c); st && key == QLatin1String("Steps")) {
    st->Steps = n;
  } else if (auto* i2c = dynamic_cast<TBT_I2C_Master*>(&c); i2c && key == QLatin1String("Program")) {
    // The program is replaced, not extended, so a mid-run config change gives exactly the model's
    // list.
    i2c->Program.clear();
    for (const QJsonValue& code : v.toArray()) i2c->Program.push_back(code.toInt());
  } else if (i2c && key == QLatin1String("InternalClock")) {
    i2c->InternalClock = v.toBool();
  } else if (i2c && key == QLatin1String("LoopCount")) {
    i2c->LoopCount = n;
  } else if (auto* mem = dynamic_cast<TBTMemory*>(&c); mem && key == QLatin1String("Memory")) {
    // The memory is cleared first, then each run is a pair of start address and hex bytes. For
    // example, [16, "0aff"] writes 0x0A at 16 and 0xFF at 17.
    mem->Memory.fill(0);
    for (const QJsonValue& run : v.toArray()) {
      const QByteArray bytes = QByteArray::fromHex(run.toArray()[1].toString().toLatin1());
      const int32_t first = run.toArray()[0].toInt();
      for (qsizetype k = 0; k < bytes.size(); ++k)
        mem->Memory[size_t(first + k)] = uint8_t(bytes[k]);
    }
  } else if (mem && key == QLatin1String("AutoLoad")) {
    mem->AutoLoad = v.toBool();
  } else if (mem && key == QLatin1String("ContentFile")) {
    // Content file names are relative to the scenario's temporary folder, where the "files"
    // entries were written above.
    mem->ContentFile = QDir(folder).filePath(v.toString());
  } else {
    ADD_FAILURE() << "unknown config field " << key.toStdString();
    return false;
  }
  return true;
}

// Compares every output with the model's; returns false on the first difference.
bool SameOutputs(const TIOBauteil& c, const QJsonArray& out, const std::string& where) {
  for (int32_t o = 0; o < c.OutputCount && o < out.size(); ++o) {
    const TBauteilPin& pin = c.Outputs[o];
    // A string in the model is compared with the pin's text; any other value is compared
    // numerically with the pin's value.
    if (out[o].isString()) {
      if (pin.Text() == out[o].toString()) continue;
      ADD_FAILURE() << where << ", output " << o << " (\"" << pin.Name().toStdString()
                    << "\"): text \"" << pin.Text().toStdString() << "\", model \""
                    << out[o].toString().toStdString() << "\"";
      return false;
    }
    const Extended want = static_cast<Extended>(out[o].toDouble());
    if (pin.Value == want) continue;
    ADD_FAILURE() << where << ", output " << o << " (\"" << pin.Name().toStdString()
                  << "\"): got " << static_cast<double>(pin.Value) << ", model "
                  << static_cast<double>(want);
    return false;
  }
  return true;
}

// Replays one clocked scenario; false when it disagrees (the first difference is reported).
bool ReplayClocked(const QString& cls, const Scenario& s) {
  const QJsonObject& d = s.Data;
  // The folder lives until the function returns, so its files stay readable for the whole run,
  // including restarts and AutoLoad.
  QTemporaryDir folder;
  const QJsonObject files = d.value(QStringLiteral("files")).toObject();
  for (auto it = files.begin(); it != files.end(); ++it) {
    QFile f(folder.filePath(it.key()));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(ToAnsi(it.value().toString()));
  }
  TComponentBench b(cls);
  if (!b.Valid()) return false;
  TIOBauteil& c = b.Component();
  const QJsonObject config = d.value(QStringLiteral("config")).toObject();
  for (auto it = config.begin(); it != config.end(); ++it)
    if (!ApplyClockedField(c, it.key(), it.value(), folder.path())) return false;
  const QJsonArray inInv = d.value(QStringLiteral("input_inverted")).toArray();
  const QJsonArray outInv = d.value(QStringLiteral("output_inverted")).toArray();
  if (inInv.size() != c.InputCount || outInv.size() != c.OutputCount) {
    ADD_FAILURE() << "scenario " << s.Index << ": pin counts differ";
    return false;
  }
  for (int32_t i = 0; i < c.InputCount; ++i) b.Invert(i, inInv[i].toBool());
  for (int32_t i = 0; i < c.OutputCount; ++i) b.InvertOutput(i, outInv[i].toBool());

  // The bench's shared manual clock and the global PerfFrequency are set from the scenario before
  // the run starts, so SimStart sees the model's starting time.
  TManualClock& clock = TComponentBench::Clock();
  const QJsonObject start = d.value(QStringLiteral("clock")).toObject();
  PerfFrequency = int64_t(start.value(QStringLiteral("perf_frequency")).toDouble());
  clock.Counter = int64_t(start.value(QStringLiteral("perf")).toDouble());
  clock.TickCount = uint32_t(start.value(QStringLiteral("ms")).toDouble());
  SetInputs(b, d.value(QStringLiteral("start_in")).toArray());
  // The run is started on the component directly, without a step, so "start_out" can be compared
  // with what SimStart alone produces.
  c.PrepareRun();
  c.SimStart();
  SimRunning = true;
  // The guard clears SimRunning on every return, including the early false results below, so later
  // scenarios do not start with it set.
  struct TRunEnds {
    ~TRunEnds() { SimRunning = false; }
  } runEnds;
  const std::string name = cls.toStdString() + " scenario " + std::to_string(s.Index);
  if (!SameOutputs(c, d.value(QStringLiteral("start_out")).toArray(), name + ", run start"))
    return false;
  const QJsonArray steps = d.value(QStringLiteral("steps")).toArray();
  for (qsizetype k = 0; k < steps.size(); ++k) {
    const QJsonObject step = steps[k].toObject();
    // Time is advanced before the inputs, a restart, config changes and timer ticks are applied,
    // in that order, and then one step is run.
    clock.Counter = int64_t(step.value(QStringLiteral("perf")).toDouble());
    clock.TickCount = uint32_t(step.value(QStringLiteral("ms")).toDouble());
    SetInputs(b, step.value(QStringLiteral("in")).toArray());
    if (step.value(QStringLiteral("restart")).toBool()) {
      // A restart runs with the step's new inputs already applied.
      c.SimStop();
      c.SimStart();
    }
    const QJsonObject change = step.value(QStringLiteral("config")).toObject();
    for (auto it = change.begin(); it != change.end(); ++it)
      if (!ApplyClockedField(c, it.key(), it.value(), folder.path())) return false;
    // The display ticks all run before the step's single Step call.
    for (int t = step.value(QStringLiteral("ticks")).toInt(); t > 0; --t) c.TimerTick();
    c.Step();
    if (!SameOutputs(c, step.value(QStringLiteral("out")).toArray(),
                     name + ", step " + std::to_string(k)))
      return false;
  }
  return true;
}

class ClockedVectors : public LogicTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClockedVectors, ReplayAgreesWithTheModel) {
  const QString cls = QString::fromLatin1(GetParam());
  const std::vector<Scenario>* scenarios = ScenariosOf(ClockedScenarios(), GetParam());
  ASSERT_NE(scenarios, nullptr) << "no scenarios for " << GetParam();
  // A content file that cannot be read is reported; the model leaves the report out.
  const TDialogHook previous = SetDialogHook([](const TDialogRequest&) {
    return TDialogAnswer{IDOK, {}, 0, {}};
  });
  int failed = 0;
  // A scenario stops at its first difference, so each one counts at most once.
  for (const Scenario& s : *scenarios) failed += !ReplayClocked(cls, s);
  SetDialogHook(previous);
  EXPECT_EQ(failed, 0) << failed << " of " << scenarios->size() << " scenarios disagree";
}

INSTANTIATE_TEST_SUITE_P(Classes, ClockedVectors, ::testing::ValuesIn(kClockedClasses),
                         ClassOfTest);

TEST(ClockedVectorsCoverage, EveryClassIsReplayed) {
  // Unlike the basic coverage test, this one checks only that the lists match, not that the
  // classes are registered.
  ExpectEveryClassListed(ClockedScenarios(), kClockedClasses);
}

}  // namespace
