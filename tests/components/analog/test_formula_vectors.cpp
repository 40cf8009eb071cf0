// Replays the vectors of the independent python reference against the formula component: each
// case on a fresh component with 16 connected inputs, one step after SimStart.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <unistd.h>

#include "tests/support/source_path.h"
#include "components/analog/formula/evaluator.h"
#include "components/analog/formula_component.h"
#include "core/class_registry.h"

namespace {

// The generator is asked for kCases vectors with seed kSeed, and the final check expects exactly
// kCases lines back.
constexpr int kCases = 4000;
constexpr int kSeed = 11;

QString GeneratorPath() { return SourcePath(QStringLiteral("tests/oracles/gen_formula_vectors.py")); }

// The work text as the substitution builds it: each input's number text in place of its name,
// the highest input first.
QString Substituted(QString formula, const std::array<double, 16>& inputs) {
  // Going down from E15 keeps E1 from replacing the first two characters of E10 .. E15.
  for (int i = 15; i >= 0; --i)
    formula.replace(QStringLiteral("E%1").arg(i), NumberText(static_cast<Extended>(inputs[i])));
  NormaliseSigns(formula);
  return formula;
}

TEST(FormulaVectors, ComponentAgreesWithReference) {
  const QString generator = GeneratorPath();
  ASSERT_FALSE(generator.isEmpty()) << "gen_formula_vectors.py not found";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString vectors = dir.filePath(QStringLiteral("formula_vectors.txt"));
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {generator, vectors, QString::number(kCases), QString::number(kSeed)});
  // The generator gets up to 300000 ms, and a non-zero exit code fails the test with its standard
  // error.
  ASSERT_TRUE(python.waitForFinished(300000)) << "the generator did not finish";
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

  QFile file(vectors);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  int cases = 0;
  int componentMismatches = 0;
  int textMismatches = 0;
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> f = line.split('\t');
    // Each line holds 19 tab-separated fields: the typed formula, 16 input values, the expected
    // output value and the expected result text.
    ASSERT_EQ(f.size(), 19) << line.toStdString();
    ++cases;
    const QString typed = QString::fromLatin1(f[0]);
    std::array<double, 16> inputs{};
    for (int i = 0; i < 16; ++i) inputs[i] = std::strtod(f[1 + i].constData(), nullptr);
    const Extended expected = std::strtold(f[17].constData(), nullptr);

    auto component = NewObject<TBTFormel>();
    component->SetInputCount(16);
    // The formula is stored as the dialog stores it: in upper case, with commas turned into
    // points.
    component->Formula = typed.toUpper().replace(QLatin1Char(','), QLatin1Char('.'));
    // Each input's Source points into drivers, which must live until Step has read them.
    std::array<TBauteilPin, 16> drivers;
    for (int i = 0; i < 16; ++i) {
      drivers[i].Value = inputs[i];
      component->Inputs[i].Source = &drivers[i];
    }
    component->SimStart();
    component->Step();
    const Extended got = component->Outputs[0].Value;
    // A mismatch adds a failure and is counted instead of stopping the test, so every case is
    // checked in one run.
    if (got != expected) {
      ++componentMismatches;
      ADD_FAILURE() << "component: " << typed.toStdString() << " inputs "
                    << line.mid(f[0].size() + 1, 120).toStdString() << "... expected "
                    << f[17].toStdString() << " got " << NumberText(got).toStdString();
    }

    QString result = EvaluateFormula(Substituted(component->Formula, inputs));
    QString want = QString::fromLatin1(f[18]);
    // Results that are neither "#" nor negative get a leading space, so the reference text is
    // compared in the form EvaluateFormula returns.
    if (want != QLatin1String("#") && !want.startsWith(QLatin1Char('-')))
      want.prepend(QLatin1Char(' '));
    if (result != want) {
      ++textMismatches;
      ADD_FAILURE() << "text: " << typed.toStdString() << " expected " << want.toStdString()
                    << " got " << result.toStdString();
    }
  }
  EXPECT_EQ(cases, kCases);
  EXPECT_EQ(componentMismatches, 0);
  EXPECT_EQ(textMismatches, 0);
}

}  // namespace
