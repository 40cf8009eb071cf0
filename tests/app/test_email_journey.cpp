// A user has a push button send an alarm mail through a server that offers no encryption. The
// login is not sent, nothing arrives, and a numeric display wired to the mail component's "ERR"
// shows why. Once the user's own mail settings allow plain login for that server, the next
// press sends the message and the display goes back to 0. The circuit is put together and run
// in the real main window; the button is pressed on the real front panel.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "components/logic/register_logic.h"
#include "components/panel_link/display_components.h"
#include "components/panel_link/register_panel_link.h"
#include "components/services/email.h"
#include "components/services/mail_passwords.h"
#include "components/services/register_services.h"
#include "core/stream.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/components/services/smtp_peer.h"

namespace {

class EmailJourneyTest : public TJourneyWithClasses<RegisterLogicClasses, RegisterPanelLinkClasses,
                                                     RegisterServiceClasses> {
 protected:
  void TearDown() override {
    MailThread().Shutdown();
    TJourneyWithClasses::TearDown();
  }
  TUserConfig FConfig;  // the password goes to a user file of the test's own
};

}  // namespace

TEST_F(EmailJourneyTest, ALoginIsNotSentUnencryptedAndThePanelShowsWhy) {
  TSmtpPeer peer({QStringLiteral("--login"), QStringLiteral("anlage"), QStringLiteral("geheim")});
  ASSERT_NE(peer.Port, 0);
  TForm1& form = Launch();

  TDraft d;
  TIOBauteil* button = d.Add("TBTTaster", {200, 200});
  auto* mail = static_cast<TBTEmailSenden*>(d.Add("TBTEmailSenden", {1200, 200}));
  mail->Server = QStringLiteral("127.0.0.1");
  mail->Port = peer.Port;
  mail->Login = QStringLiteral("anlage");
  mail->Password = QStringLiteral("geheim");
  mail->SenderAddress = QStringLiteral("anlage@example.org");
  mail->Recipients = {QStringLiteral("wartung@example.org")};
  mail->Text = {QStringLiteral("Störung")};
  TIOBauteil* display = d.Add("TBTNumDisplay", {2400, 200});
  // Each wire runs down between the two components it joins.
  d.Wire(button->Outputs[0], mail->Inputs[TBTEmailSenden::inSend], 700);
  d.Wire(mail->Outputs[TBTEmailSenden::outError], display->Inputs[0], 1900);
  d.PasteInto(*form.CurrentSheet);
  TPlatine& sheet = *form.TopSheet;
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));

  auto& push = ElementOf<TSchalter>(All(sheet, "TBTTaster").at(0));
  auto& shown = ElementOf<TNumDisplay>(All(sheet, "TBTNumDisplay").at(0));
  auto press = [&] {
    QTest::mousePress(&push, Qt::LeftButton, {}, push.rect().center());
    Cycles(form, 3);
    QTest::mouseRelease(&push, Qt::LeftButton, {}, push.rect().center());
  };
  StartRun(form);
  press();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.GetNDValue() == meNoEncryption; }, 30000))
      << "ERR shows " << shown.GetNDValue();
  EXPECT_TRUE(peer.Messages().empty()) << "the login went out in clear text";

  // The user allows plain login for this server in the user's own mail settings, beside the
  // password the project's save put there.
  QFile settings(MailPasswordFile());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  QJsonArray entries = QJsonDocument::fromJson(settings.readAll()).array();
  settings.close();
  entries.append(QJsonObject{{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("plainLogin"), true}});
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(QJsonDocument(entries).toJson());
  settings.close();
  press();
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Messages().size() == 1; }, 30000));
  EXPECT_TRUE(Reaches(shown, meNone))
      << "ERR shows " << shown.GetNDValue();
  StopRun(form);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
}
