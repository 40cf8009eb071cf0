// Two value links talking over 127.0.0.1 in one program: a slider's value goes out through a
// client link and comes back in through a server link on the same port, to a numeric display;
// LEDs show both ends connected.
//
// ExampleIsMadeInTheMainWindow puts the circuit together on a scratch sheet, pastes it into the
// real main window, lays the panel out and saves the project. With KAL_WRITE_EXAMPLE set to a
// file name the project is also copied there; that is how examples/network.prj was made.
//
// OperatorsValueCrossesTheLink opens that example, starts a run and drags the slider; the value
// arrives at the display through the link.
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include "components/analog/register_analog.h"
#include "components/panel_link/register_panel_link.h"
#include "core/stream.h"
#include "io/hardware_component.h"
#include "io/net/register_net.h"
#include "io/net/value_link.h"
#include "io/register_io.h"
#include "panel/inputs/slider.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/source_path.h"

namespace {

constexpr uint16_t kExamplePort = 30000;

using NetworkExampleTest =
    TJourneyWithClasses<RegisterLogicClasses, RegisterAnalogClasses, RegisterPanelLinkClasses,
                        RegisterIoClasses, RegisterNetClasses>;

// A hardware component hosting a value link, placed on the draft.
TBTHardware* AddLink(TDraft& d, uint8_t mode, TPoint at, int32_t number) {
  auto device = NewDevice(QStringLiteral("TTCP"));
  auto& link = static_cast<TTCP&>(*device);
  link.Mode = mode;
  link.Host = QStringLiteral("127.0.0.1");
  link.Port = kExamplePort;
  return d.AddHardware(std::move(device), at, number);
}

// The component output of device input i (the device's first input is the last output).
const TBauteilPin& DeviceInput(TIOBauteil* hw, int32_t i) {
  return hw->Outputs[size_t(hw->OutputCount - 1 - i)];
}

TTCP& LinkOf(TIOBauteil* hw) { return static_cast<TTCP&>(*static_cast<TBTHardware*>(hw)->Device); }

}  // namespace

TEST_F(NetworkExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  // Each wire has a column of its own between its ends, clear of the bodies.
  TDraft d;
  TIOBauteil* slider = d.Add("TBTSlider", {200, 200});
  TIOBauteil* vcc = d.Add("TBTVcc", {200, 700});
  TBTHardware* client = AddLink(d, 0, {1000, 200}, 1);
  d.Wire(slider->Outputs[0], client->Inputs[0], 600);  // TX
  d.Wire(vcc->Outputs[0], client->Inputs[1], 640);     // EN
  TBTHardware* server = AddLink(d, 1, {1000, 1200}, 2);
  TIOBauteil* shown = d.Add("TBTNumDisplay", {2400, 1200});
  d.Wire(DeviceInput(server, 0), shown->Inputs[0], 1800);                        // RX
  d.Wire(DeviceInput(server, 1), d.Add("TBTLed", {2400, 1700})->Inputs[0], 1840);  // CN
  d.Wire(DeviceInput(client, 1), d.Add("TBTLed", {2400, 700}, 2)->Inputs[0], 1880);  // CN

  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The slider on the left, the display and the two LEDs in a column beside it.
  int32_t top = 12;
  for (auto& o : sheet.Objects) {
    auto* c = dynamic_cast<TIOBauteil*>(o.get());
    if (!c || !c->FrontElement) continue;
    if (c->ClassName() == QLatin1String("TBTSlider")) {
      c->FrontElement->move(12, 12);
      continue;
    }
    c->FrontElement->move(120, top);
    top += c->FrontElement->height() + 12;
  }
  Frontplatte->resize(360, std::max(top, 240) + 60);

  SaveExample(form, QStringLiteral("network.prj"));
}

TEST_F(NetworkExampleTest, OperatorsValueCrossesTheLink) {
  OpenExample(QStringLiteral("network.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  std::vector<TIOBauteil*> links = All(top, "TBTHardware");
  ASSERT_EQ(links.size(), 2u);
  // Another program on this machine may hold the example's port: both ends move to a free one.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const uint16_t port = probe.serverPort();
  probe.close();
  TIOBauteil* server = nullptr;
  TIOBauteil* client = nullptr;
  for (TIOBauteil* hw : links) {
    EXPECT_EQ(LinkOf(hw).Port, kExamplePort);
    LinkOf(hw).Port = port;
    (LinkOf(hw).Mode == 1 ? server : client) = hw;
  }
  ASSERT_TRUE(server && client);

  StartRun(form);
  auto& shown = ElementOf<TNumDisplay>(Driven(top, DeviceInput(server, 0)));
  auto& serverLed = ElementOf<TPLED>(Driven(top, DeviceInput(server, 1)));
  QElapsedTimer connecting;
  connecting.start();
  while (!serverLed.Eingeschaltet && connecting.elapsed() < 5000) QTest::qWait(10);
  ASSERT_TRUE(serverLed.Eingeschaltet) << "the client reached the server";

  auto& slider = ElementOf<TSlider>(All(top, "TBTSlider").at(0));
  QWidget* grip = slider.Knopf;
  const QPoint at = grip->rect().center();
  QTest::mousePress(grip, Qt::LeftButton, {}, at);
  for (int dy = 10; dy <= 60; dy += 10) QTest::mouseMove(grip, at - QPoint(0, dy));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, 60));
  ASSERT_GT(slider.GetWert(), 10.0L);
  // The value goes out on the client's connection and comes back in through the server.
  QElapsedTimer waited;
  waited.start();
  while (shown.GetNDValue() != double(slider.GetWert()) && waited.elapsed() < 5000)
    QTest::qWait(10);
  EXPECT_EQ(shown.GetNDValue(), double(slider.GetWert()));
  StopRun(form);
}
