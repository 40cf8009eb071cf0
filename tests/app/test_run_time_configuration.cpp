// The run-time configuration as the operator opens it on the running front panel: the
// "Anwendung" button's configuration tree, whose double click opens a component's settings,
// and the "Hardware" dialog (F6), each answered with OK and with Cancel. The settings take
// effect, but the configuration is no new run: what the panel's recorders, plotters and
// instruments have recorded stays and their recording goes on; a recorder that saves at the
// run's end saves once, at the real end; only the next run starts them empty.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/library_hooks.h"
#include "components/panel_link/instrument_components.h"
#include "components/panel_link/plotter_components.h"
#include "components/panel_link/yt_recorder.h"
#include "components/services/recorder.h"
#include "editor/configuration_tree.h"
#include "io/connections_dialog.h"
#include "panel/front_panel.h"
#include "panel_instruments/analyser.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/pen_plotter.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/recorder_controls.h"
#include "panel_instruments/value_table.h"
#include "panel_instruments/xy_recorder.h"
#include "tests/app/main_window_fixture.h"

namespace {

// How the operator opens the configuration and answers it.
struct TConfigurationRoute {
  const char* Name;
  bool Tree;  // the "Anwendung" button's tree, else the "Hardware" dialog through F6
  bool Ok;
};

constexpr TConfigurationRoute kConfigurationRoutes[] = {
    {"the tree, OK", true, true},
    {"the tree, Cancel", true, false},
    {"the hardware dialog, OK", false, true},
    {"the hardware dialog, Cancel", false, false},
};

class RunTimeConfigurationTest : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    QDir(FDir.path()).mkpath(QStringLiteral("Data"));
  }

  // The example with the panel's configuration buttons offered during a run and the real
  // hardware dialog behind the "Hardware" button.
  void OpenForConfiguration(const QString& example) {
    OpenExample(example);
    InstallLibraryHooks(Form());
    Frontplatte->Options.InternalBtn = true;
    Frontplatte->Options.HWBtn = true;
  }

  // The operator opens the configuration on the running panel and answers it. Through the tree
  // a double click on `entry`'s node opens its settings, where `edit` may change them before
  // OK (or nothing happens before Cancel); then the tree is closed, or cancelled with Escape.
  // `whileOpen` runs while the dialog is open. Between the call and the press no cycle runs.
  void Configure(const TConfigurationRoute& route, TIOBauteil* entry,
                 const std::function<void(TDefault_Dlg*)>& edit = {},
                 const std::function<void()>& whileOpen = [] {}) {
    std::shared_ptr<bool> shown;
    if (route.Tree) {
      shown = WhenModal<TObjektliste>([&](TObjektliste* tree) {
        whileOpen();
        if (entry) OpenSettings(*tree, *entry, route.Ok, edit);
        if (route.Ok) tree->Button1->click();
        else QTest::keyClick(tree, Qt::Key_Escape);
      });
      QTest::mouseClick(Frontplatte->InternalBtn, Qt::LeftButton);
    } else {
      shown = WhenModal<THardware_Dlg>([&](THardware_Dlg* dialog) {
        whileOpen();
        (route.Ok ? dialog->OKBtn : dialog->CancelBtn)->click();
      });
      QWidget* focus = Frontplatte->focusWidget();
      QTest::keyClick(focus ? focus : Frontplatte, Qt::Key_F6);
    }
    EXPECT_TRUE(*shown) << "no configuration dialog through " << route.Name;
  }

  // Double-clicks the component's node in the tree and answers its settings; the tree stays
  // open whatever happens.
  static void OpenSettings(TObjektliste& tree, TIOBauteil& entry, bool ok,
                           const std::function<void(TDefault_Dlg*)>& edit) {
    EXPECT_TRUE(OpenFromTree(tree, entry, [&](TDefault_Dlg* dialog) {
      if (ok && edit) edit(dialog);
      (ok ? dialog->OKBtn : dialog->Button1)->click();
    })) << "the tree does not list the component, or no settings opened";
  }

  // The number row of a fixed value's settings takes `text`.
  static void TypeValue(TDefault_Dlg* dialog, const QString& text) {
    for (const auto& row : dialog->Props->Props)
      if (auto* number = dynamic_cast<TEditProp*>(row.get())) {
        number->Ed()->Edit->setText(text);
        return;
      }
    ADD_FAILURE() << "no number row";
  }

  QStringList Files(const QString& pattern) {
    return QDir(Path(QStringLiteral("Data"))).entryList({pattern}, QDir::Files);
  }
};

// Pixels of the pen plotter's red trace on its paper.
int TracePixels(const TStiftplotter& plotter) {
  int n = 0;
  const QImage& paper = plotter.Bitmap;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) {
      const QRgb p = paper.pixel(x, y);
      n += qRed(p) > qGreen(p) + 40;
    }
  return n;
}

}  // namespace

// The showcase's Y-t recorder records from the run's start and saves what it recorded; its
// scope sweeps. Through every configuration the recorder goes on recording where it was, shows
// "REC" and saves nothing; the scope's sweep stays as it was. The run's end saves the whole
// recording once, and the next run starts the recorder empty.
TEST_F(RunTimeConfigurationTest, TheShowcaseRecorderAndScopeGoOnAndSaveOnceAtTheEnd) {
  OpenForConfiguration(QStringLiteral("showcase.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  auto& recorder = ElementOf<TFPGraf>(All<TBTGraf>(top, "TBTGraf").at(0));
  recorder.FilePrefix = QStringLiteral("showcase");
  TOscillograph& scope = *All<TBT_Scope>(top, "TBT_Scope").at(0)->Window();
  TIOBauteil* entry = All(top, "TBTGraf").at(0);
  entry->RuntimeAdjustable = true;

  StartRun(form);
  for (const TConfigurationRoute& route : kConfigurationRoutes) {
    SCOPED_TRACE(route.Name);
    const size_t grown = recorder.Channels[0].size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.Channels[0].size() > grown; }, 10000))
        << "the recorder does not record";
    const size_t recorded = recorder.Channels[0].size();
    const auto sweep = scope.Samples;
    const bool sweeping = scope.Aufnahme;
    ASSERT_NO_FATAL_FAILURE(Configure(route, entry));
    ASSERT_TRUE(SimRunning) << "the configuration ended the run";
    EXPECT_TRUE(recorder.Running);
    EXPECT_EQ(recorder.ControlFrame->StatusLabel->text().toStdString(), "REC");
    EXPECT_GE(recorder.Channels[0].size(), recorded) << "the recording was started again";
    EXPECT_EQ(scope.Samples, sweep) << "the sweep was cleared";
    EXPECT_EQ(scope.Aufnahme, sweeping);
    EXPECT_EQ(Files(QStringLiteral("*.GRF")).join(u' ').toStdString(), "")
        << "saved before the run's end";
  }
  const size_t recorded = recorder.Channels[0].size();
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.Channels[0].size() > recorded; }, 10000))
      << "the recording stopped";
  StopRun(form);
  EXPECT_EQ(recorder.ControlFrame->StatusLabel->text().toStdString(), "STOP");
  EXPECT_EQ(Files(QStringLiteral("*.GRF")).size(), 1);

  form.StartSimulation();
  ASSERT_TRUE(SimRunning);
  EXPECT_LT(recorder.Channels[0].size(), recorded) << "the last run's recording was still shown";
  StopRun(form);
}

// The instruments' scope and logic analyser record in a loop: a configuration leaves the sweep
// and the analyser's samples as they are, and the analyser goes on with the recording it was
// taking. The fixed value set in the tree reaches the signal generator after OK, not after
// Cancel.
TEST_F(RunTimeConfigurationTest, TheInstrumentsGoOnWithTheirRecordingsAndTheNewSettingsApply) {
  OpenForConfiguration(QStringLiteral("instruments.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  auto* analyser = All<TBT_Analyser>(top, "TBT_Analyser").at(0);
  TMyAnalyser& an = *analyser->Window();
  TOscillograph& scope = *All<TBT_Scope>(top, "TBT_Scope").at(0)->Window();
  auto* frequency = All<TBTFest>(top, "TBTFest").at(0);
  frequency->RuntimeAdjustable = true;

  StartRun(form);
  Extended hertz = frequency->Value;
  for (const TConfigurationRoute& route : kConfigurationRoutes) {
    SCOPED_TRACE(route.Name);
    const int32_t reached = analyser->SampleIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyser->SampleIndex() != reached; }, 10000))
        << "the analyser does not record";
    const int32_t shown = an.Channels[0]->Count, index = analyser->SampleIndex();
    const bool recording = an.Aufnahme;
    const auto sweep = scope.Samples;
    const Extended typed = hertz + 1;
    ASSERT_NO_FATAL_FAILURE(Configure(route, frequency, [&](TDefault_Dlg* dialog) {
      TypeValue(dialog, QString::number(double(typed)));
    }));
    ASSERT_TRUE(SimRunning) << "the configuration ended the run";
    EXPECT_EQ(an.Channels[0]->Count, shown) << "the analyser's samples were cleared";
    EXPECT_EQ(an.Aufnahme, recording);
    EXPECT_EQ(analyser->SampleIndex(), index) << "the analyser's recording was started again";
    EXPECT_EQ(scope.Samples, sweep) << "the sweep was cleared";
    if (route.Tree && route.Ok) hertz = typed;
    EXPECT_EQ(frequency->Outputs[0].Value, hertz) << "the generator's frequency";
  }
  ExpectMoving([&] { return QString::number(analyser->SampleIndex()); }, "the analyser");
  StopRun(form);
}

// The plotters: the pen plotter's trace, the X-Y recorder's points and the value table's rows
// stay through every configuration and go on growing.
TEST_F(RunTimeConfigurationTest, ThePlottersKeepTheirTracesAndRows) {
  OpenForConfiguration(QStringLiteral("plotters.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  TStiftplotter& pen = ElementOf<TStiftplotter>(All(top, "TBTStiftplotter").at(0));
  TFPXY& xy = ElementOf<TFPXY>(All(top, "TBTXY").at(0));
  TTabelle& table = ElementOf<TTabelle>(All(top, "TBTTabelle").at(0));
  TIOBauteil* entry = All(top, "TBTFest").at(0);
  entry->RuntimeAdjustable = true;
  const auto& points = xy.Graf->Traces[0]->Points;

  StartRun(form);
  for (const TConfigurationRoute& route : kConfigurationRoutes) {
    SCOPED_TRACE(route.Name);
    const int32_t rows = table.Grid.RowCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.Grid.RowCount() > rows + 1; }, 10000))
        << "the table logs nothing";
    const int trace = TracePixels(pen);
    const size_t plotted = points.size();
    const int32_t logged = table.Grid.RowCount();
    ASSERT_NO_FATAL_FAILURE(Configure(route, entry));
    ASSERT_TRUE(SimRunning) << "the configuration ended the run";
    EXPECT_GT(trace, 0);
    EXPECT_GT(TracePixels(pen), trace / 2) << "the pen plotter's paper was cleared";
    EXPECT_GE(points.size(), plotted) << "the X-Y recorder's points";
    EXPECT_EQ(table.Grid.RowCount(), logged) << "the table's rows";
  }
  const int32_t rows = table.Grid.RowCount();
  EXPECT_TRUE(QTest::qWaitFor([&] { return table.Grid.RowCount() > rows; }, 10000))
      << "the table stopped logging";
  StopRun(form);
}

// The data recorder and the sampler record to files: a configuration neither empties the
// recorder's file nor ends the sampler's recording, which is written once, when the run ends;
// so also when the run ends while the configuration's dialog is open.
TEST_F(RunTimeConfigurationTest, FileRecordingsGoOnAndTheSamplerWritesOnceAtTheEnd) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  Frontplatte->Options.HWBtn = true;
  TDraft d;
  TIOBauteil* vcc = d.Add("TBTVcc", {200, 200});
  TIOBauteil* pulse = d.Add("TBTPulse", {200, 800});
  auto* recorder = static_cast<TBTMesswertRecorder*>(d.Add("TBTMesswertRecorder", {1800, 200}));
  auto* sampler = static_cast<TBTSampler*>(d.Add("TBTSampler", {1800, 1000}));
  sampler->SetChannels(1);
  sampler->Interval = 1;
  sampler->UseFile = true;
  sampler->SampleFileName = Path(QStringLiteral("Data/run.smp"));
  d.Wire(vcc->Outputs[0], recorder->Inputs[0], 1000);
  d.Wire(pulse->Outputs[0], recorder->Inputs[1], 1060);
  d.Wire(vcc->Outputs[0], recorder->Inputs[2], 1000);
  for (int32_t i = 0; i < 3; ++i) d.Wire(vcc->Outputs[0], sampler->Inputs[i], 1000);
  d.PasteInto(*form.CurrentSheet);
  const QString lines = Path(QStringLiteral("Data/Datei.TXT"));
  const QString sampled = Path(QStringLiteral("Data/run.smp"));
  auto lineCount = [&] {
    QFile file(lines);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
  };

  for (bool stopInDialog : {false, true}) {
    SCOPED_TRACE(stopInDialog ? "the run ends in the dialog" : "the run goes on");
    QFile::remove(sampled);
    StartRun(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineCount() > 5; }, 10000)) << "no lines recorded";
    const qsizetype written = lineCount();
    ASSERT_NO_FATAL_FAILURE(Configure(kConfigurationRoutes[2], nullptr, {}, [&] {
      if (stopInDialog) form.StopSimulation();
    }));
    if (stopInDialog) {
      EXPECT_FALSE(SimRunning) << "the run did not end";
      EXPECT_TRUE(QFileInfo::exists(sampled)) << "the run's end wrote no sample file";
      continue;
    }
    ASSERT_TRUE(SimRunning) << "the configuration ended the run";
    EXPECT_GE(lineCount(), written) << "the recorder's file was emptied";
    EXPECT_FALSE(QFileInfo::exists(sampled)) << "the sample file was written before the end";
    Cycles(form, 20);
    StopRun(form);
    EXPECT_GT(lineCount(), written);
    EXPECT_TRUE(QFileInfo::exists(sampled)) << "the run's end wrote no sample file";
  }
}

// While the run is held for a configuration its components are stopped; the recorder
// example's plant, for one, starts again at 0. Its Y-t recorder goes on taking samples
// meanwhile, at their true times, and they repeat the plant's output as the run left it.
TEST_F(RunTimeConfigurationTest, TheRecorderRepeatsItsInputsAsTheRunLeftThemWhileHeld) {
  OpenForConfiguration(QStringLiteral("recorder.prj"));
  TForm1& form = Form();
  auto& recorder = ElementOf<TFPGraf>(All<TBTGraf>(*form.TopSheet, "TBTGraf").at(0));
  recorder.ControlFrame->TB_Combo->setCurrentIndex(0);  // a sample every millisecond
  recorder.TimebaseChanged();
  const auto& plant = recorder.Channels[1];

  StartRun(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return plant.size() > 3 && plant.back().Y > 0; }, 10000))
      << "the plant's answer is not recorded";
  size_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(Configure(kConfigurationRoutes[2], nullptr, {}, [&] {
    from = plant.size();
    to = QTest::qWaitFor([&] { return plant.size() > from + 3; }, 5000) ? plant.size() : from;
  }));
  ASSERT_GT(to, from) << "no samples while the run was held";
  EXPECT_GT(plant[from].Y, 0.0);
  for (size_t i = from; i < to; ++i) EXPECT_EQ(plant[i].Y, plant[from].Y) << "sample " << i;
  StopRun(form);
}
