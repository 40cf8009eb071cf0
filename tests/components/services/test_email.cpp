/*
 * Tests the mail component against a loopback SMTP peer that stores each message it receives as a
 * JSON file. The tests cover its pins, the "$Pn" parameter texts, when it sends, refused header
 * texts, encoded headers and file names, STARTTLS with certificate checking, and login rules. They
 * also cover the record format, which keeps the password in the user's own file, and the property
 * dialog. Sending goes through the shared MailThread, so a test waits for it with WaitIdle before
 * reading the peer. The fixture shuts the thread down and resets its CA file after each test.
 * TUserConfig gives each test a fresh configuration folder for the password file.
 */
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

#include "components/services/email.h"
#include "components/services/mail_passwords.h"
#include "components/services/mail_thread.h"
#include "core/property_dialog.h"
#include "platform/codec.h"
#include "tests/components/services/services_fixtures.h"
#include "tests/components/services/smtp_peer.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

// Turns a JSON array into strings. An entry that is not a string becomes an empty string.
QStringList Strings(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue x : v.toArray()) out << x.toString();
  return out;
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it, made by openssl.
struct TCertificates {
  // Each openssl call runs in Dir, so the relative names ca.key, server.pem and so on all land in
  // the temporary folder.
  TCertificates() {
    const auto run = [this](const QStringList& args) {
      QProcess p;
      p.setWorkingDirectory(Dir.path());
      p.start(QStringLiteral("openssl"), args);
      EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0)
          << "openssl " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    };
    // Makes a new P-256 key for each request. "-nodes" leaves the key unencrypted, so the peer can
    // load it without a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // A self-signed CA certificate, valid for two days, named "Test mail CA".
    run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=Test mail CA")});
    // The server's key and a signing request with the subject 127.0.0.1.
    run(QStringList{QStringLiteral("req")} + ec +
        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    QFile ext(Dir.filePath(QStringLiteral("ext.cnf")));
    EXPECT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    // Signs the server request with the CA. "-CAcreateserial" writes the serial file, which the
    // first signing needs.
    run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
         QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")});
  }
  QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir Dir;
};

// FConfig is a member, so it exists before SetUp runs. It points XDG_CONFIG_HOME at a fresh folder
// for the whole test and restores the old value when the fixture is destroyed.
class Email : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Starts every test with only the system's authorities, so a CA set by one test cannot let
    // another test's TLS check pass.
    MailThread().SetCaFile({});
  }
  void TearDown() override {
    // Shutdown comes first, so no transfer from this test can still be running when the CA file is
    // reset or the next test starts.
    MailThread().Shutdown();
    MailThread().SetCaFile({});
    ServicesTest::TearDown();
  }

  // A mail component for the peer, with its inputs wired: "|SND" high, "$TO" and "$SUB" given.
  static std::unique_ptr<TComponentBench> Mailer(int port, int32_t parameters = 1) {
    // The "parameters" argument sets how many "$Pn" inputs the component has. With the default of
    // 1 there are four inputs.
    auto b = std::make_unique<TComponentBench>("TBTEmailSenden");
    auto& m = b->As<TBTEmailSenden>();
    m.SetParameters(parameters);
    m.Server = QStringLiteral("127.0.0.1");
    m.Port = port;
    m.SenderAddress = QStringLiteral("anlage@example.org");
    b->Rewire();
    b->SetDigital(TBTEmailSenden::inSend, true).SetText(TBTEmailSenden::inTo, QString());
    b->SetText(TBTEmailSenden::inSubject, QStringLiteral("Meldung"));
    // Starts with "|SND" already high and takes one step, so the start itself is not an edge. The
    // first message goes out only when Send pulls the input low.
    b->Start();
    b->Step();
    return b;
  }
  // A mail component for the peer that logs in as "anlage" with "geheim" and writes to one
  // recipient.
  static std::unique_ptr<TComponentBench> LoginMailer(int port) {
    auto b = Mailer(port);
    auto& m = b->As<TBTEmailSenden>();
    m.Recipients = {QStringLiteral("a@example.org")};
    m.Login = QStringLiteral("anlage");
    m.Password = QStringLiteral("geheim");
    return b;
  }
  // One falling edge of "|SND", then the send input back high.
  static void Send(TComponentBench& b) {
    b.SetDigital(TBTEmailSenden::inSend, false).Step();
    b.SetDigital(TBTEmailSenden::inSend, true).Step();
  }
  // Waits up to 30 s for the shared mail thread to have nothing queued or in transfer.
  static void WaitSent() { EXPECT_TRUE(MailThread().WaitIdle(30000)) << "the mail thread did not finish"; }
  // "ERR" as the circuit reads it after the next step.
  static Extended Error(TComponentBench& b) {
    b.Step();
    return b.Read(TBTEmailSenden::outError);
  }

  TUserConfig FConfig;
};

TEST_F(Email, PinsAndParameterCount) {
  TComponentBench b("TBTEmailSenden");
  TIOBauteil& c = b.Component();
  EXPECT_EQ(c.Prefix, QStringLiteral("@mail"));
  EXPECT_EQ(c.GetTypeCaption(), QStringLiteral("@mail"));
  EXPECT_EQ(c.HelpContext, 18567);
  EXPECT_EQ(b.As<TBTEmailSenden>().Port, 25);
  ASSERT_EQ(c.InputCount, 4);
  ASSERT_EQ(c.OutputCount, 1);
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("ERR"));
  const char* names[] = {"|SND", "$TO", "$SUB", "$P1"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(names[i]));
  // Asking for 0 still gives one parameter (4 inputs). Asking for 12 gives 3 + 12 = 15 inputs, and
  // asking for 21 stops at 20 parameters, which makes 23 inputs.
  for (const auto& [asked, inputs] : {std::pair{0, 4}, {12, 15}, {21, 23}}) {
    b.As<TBTEmailSenden>().SetParameters(asked);
    EXPECT_EQ(c.InputCount, inputs) << asked;
  }
  EXPECT_EQ(c.Inputs[22].Name(), QStringLiteral("$P20"));
}

TEST_F(Email, ParametersAreSubstitutedOnceLongestNameFirst) {
  TComponentBench b("TBTEmailSenden");
  auto& m = b.As<TBTEmailSenden>();
  m.SetParameters(12);
  for (int32_t n = 1; n <= 12; ++n)
    b.SetText(TBTEmailSenden::inFirstParameter + n - 1, QStringLiteral("<") + QString::number(n) + QLatin1Char('>'));
  // Index 9 is "$P10". Its text "$P1" shows whether a replacement is scanned again.
  b.SetText(TBTEmailSenden::inFirstParameter + 9, QStringLiteral("$P1"));  // $P10's text names $P1
  // Traces: "$P10" is matched before "$P1" and becomes "$P1", which is not replaced again. "$P100"
  // is "$P10" followed by "0". "$P13" has no input, so it reads as "$P1" followed by "3". A
  // lowercase "$p1" and a "P1" without "$" stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"$P1 $P10 $P12 $P2", "<1> $P1 <12> <2>"},
      {"$P100", "$P10"},
      {"$P13", "<1>3"},
      {"x$P$P3$", "x$P<3>$"},
      {"$p1 P1", "$p1 P1"},
      {"", ""},
  };
  for (const auto& [line, expected] : cases)
    EXPECT_EQ(m.Substitute(QString::fromLatin1(line)), QString::fromLatin1(expected)) << line;
}

TEST_F(Email, SendsAtFallingEdgesToTrimmedRecipients) {
  TSmtpPeer peer;
  ASSERT_NE(peer.Port, 0);
  QDir().mkpath(Exe.Path("Data"));
  QFile attachment(Exe.Path("Data/werte.csv"));
  ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
  attachment.write("1;2\r\n");
  attachment.close();
  auto b = Mailer(peer.Port, 10);
  auto& m = b->As<TBTEmailSenden>();
  // Spaces around addresses are trimmed and the empty entry is skipped, which leaves two
  // recipients.
  m.Recipients = {QStringLiteral("  a@example.org "), QString(), QStringLiteral("b@example.org")};
  m.Text = {QStringLiteral("Ofen $P1 hat $P10 °C"), QStringLiteral("Ende")};
  // "DATA\\werte.csv" is found in the program folder's Data directory. The missing "fehlt.txt" and
  // the empty entry are left out, so exactly one attachment arrives.
  m.Attachments = {QStringLiteral("DATA\\werte.csv"), QStringLiteral("fehlt.txt"), QString()};
  m.UserText() = QStringLiteral("Anlage, Halle 2");
  b->SetText(TBTEmailSenden::inFirstParameter, QStringLiteral("3"));
  b->SetText(TBTEmailSenden::inFirstParameter + 9, QStringLiteral("250"));

  // A rising edge sends nothing; holding the input low sends once.
  b->SetDigital(TBTEmailSenden::inSend, false).Step();
  // The input is still low after the falling edge of the line above, which sent the first message
  // with the "Meldung" subject and no "$TO". These five steps send nothing more.
  b->Step(5);
  // This rising edge and the steps after it send nothing.
  b->SetDigital(TBTEmailSenden::inSend, true).Step(3);
  // "$TO" is trimmed and added after the fixed recipients, and it is used only by the second
  // message.
  b->SetText(TBTEmailSenden::inTo, QStringLiteral(" c@example.org  "));
  b->SetText(TBTEmailSenden::inSubject, QStringLiteral("Störung Nr. 5"));
  Send(*b);
  WaitSent();
  const auto messages = peer.Messages();
  // Only two falling edges happened, so exactly two messages arrive.
  ASSERT_EQ(messages.size(), 2u);
  const QJsonObject& first = messages[0];
  EXPECT_EQ(Strings(first["rcpt_tos"]),
            QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
  EXPECT_EQ(first["mail_from"].toString(), QStringLiteral("anlage@example.org"));
  EXPECT_EQ(first["from_name"].toString(), QStringLiteral("Anlage, Halle 2"));
  EXPECT_EQ(first["subject"].toString(), QStringLiteral("Meldung"));
  // Each text line ends in CR LF. "$P1" became "3" and "$P10" became "250", not "3" followed by
  // "0".
  EXPECT_EQ(first["body"].toString(), QStringLiteral("Ofen 3 hat 250 °C\r\nEnde\r\n"));
  const QJsonArray files = first["attachments"].toArray();
  ASSERT_EQ(files.size(), 1);
  // Only the file name arrives, without the "DATA\\" folder. The content is compared to the
  // "1;2\r\n" written above, in the form the peer stores it.
  EXPECT_EQ(Strings(files[0]), QStringList({QStringLiteral("werte.csv"), QStringLiteral("313b320d0a")}));
  EXPECT_FALSE(first["tls"].toBool());

  const QJsonObject& second = messages[1];
  EXPECT_EQ(Strings(second["rcpt_tos"]), QStringList({QStringLiteral("a@example.org"),
                                                       QStringLiteral("b@example.org"),
                                                       QStringLiteral("c@example.org")}));
  EXPECT_EQ(Strings(second["to"]), Strings(second["rcpt_tos"]));
  EXPECT_EQ(second["subject"].toString(), QStringLiteral("Störung Nr. 5"));
  // The non-ASCII subject goes into the raw header as a UTF-8 encoded word.
  EXPECT_TRUE(second["raw_headers"].toString().contains(QStringLiteral("=?UTF-8?B?")));
}

TEST_F(Email, LineBreakInAHeaderTextSendsNothing) {
  TSmtpPeer peer;
  ASSERT_NE(peer.Port, 0);
  auto b = Mailer(peer.Port);
  auto& m = b->As<TBTEmailSenden>();
  m.Recipients = {QStringLiteral("a@example.org")};
  m.Text = {QStringLiteral("x")};
  // Each refused case changes one header text, tries a send, and puts the text back, so the next
  // case starts from a valid component.
  const auto refused = [&](auto&& change, auto&& undo) {
    change();
    Send(*b);
    undo();
  };
  const auto subject = [&](const char* s) { b->SetText(TBTEmailSenden::inSubject, QString::fromLatin1(s)); };
  // A CR or LF in the subject would let the text begin another header line, so this send is
  // dropped.
  refused([&] { subject("Alarm\rBcc: x@evil.example"); }, [&] { subject("ok"); });
  refused([&] { subject("Alarm\nBcc: x@evil.example"); }, [&] { subject("ok"); });
  // The same rule holds for "$TO" and, in the next case, for the sender name taken from the user
  // text.
  refused([&] { b->SetText(TBTEmailSenden::inTo, QStringLiteral("c@example.org\r\nBcc: x@evil.example")); },
          [&] { b->SetText(TBTEmailSenden::inTo, QString()); });
  refused([&] { m.UserText() = QStringLiteral("Name\r\nBcc: x@evil.example"); },
          [&] { m.UserText() = QStringLiteral("Name"); });
  // With no recipient, no message can be made, so this edge sends nothing either.
  m.Recipients.clear();
  Send(*b);  // no recipient at all: nothing to send
  m.Recipients = {QStringLiteral("a@example.org")};
  subject("Zuletzt");
  Send(*b);
  WaitSent();
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["subject"].toString(), QStringLiteral("Zuletzt"));
  // Only the last send arrived, and none of the dropped texts reached its headers.
  EXPECT_FALSE(messages[0]["raw_headers"].toString().contains(QStringLiteral("Bcc")));
}

TEST_F(Email, LongNonAsciiHeaderTextIsEncodedInFoldedWords) {
  // 60 "ä" characters plus a character outside the BMP are too long for one encoded word, so the
  // encoder has to fold the text.
  const QString subject = QString(60, QChar(0x00E4)) + QStringLiteral(" Ende \U0001F525");
  const QByteArray encoded = EncodeHeaderText(subject);
  // Every folded line stays within the 78-character header line limit.
  for (const QByteArray& line : encoded.split('\n')) EXPECT_LE(line.size(), 78);
  const auto out = RunPython({QStringLiteral("-c"),
                              QStringLiteral("import sys,email.header\n"
                                             "h=sys.stdin.buffer.read().decode('ascii')\n"
                                             "print(str(email.header.make_header(email.header.decode_header(h))))\n")},
                             encoded);
  ASSERT_TRUE(out);
  // Python's email.header decodes the words and joins them back into the original text. chopped(1)
  // drops the newline that print adds.
  EXPECT_EQ(QString::fromUtf8(*out).chopped(1), subject);
  // Plain ASCII text is passed through unencoded.
  EXPECT_EQ(EncodeHeaderText(QStringLiteral("plain")), QByteArray("plain"));
}

TEST_F(Email, StartTlsFirstWhenOfferedWithTheCertificateChecked) {
  TCertificates certs;
  TSmtpPeer peer({QStringLiteral("--tls"), certs.Path("server.pem"), certs.Path("server.key"),
                  QStringLiteral("--login"), QStringLiteral("anlage"), QStringLiteral("geheim")});
  ASSERT_NE(peer.Port, 0);
  auto b = LoginMailer(peer.Port);
  // Failed is a running count kept by the shared thread, so the test compares against its value
  // from before.
  const int32_t failed = MailThread().Failed();
  // The system's authorities do not know the test CA: nothing may be sent, not even the login.
  Send(*b);
  WaitSent();
  EXPECT_TRUE(peer.Messages().empty());
  // The refused certificate counts as one failed transfer.
  EXPECT_EQ(MailThread().Failed(), failed + 1);
  EXPECT_EQ(Error(*b), meNotTrusted);

  // With the test CA trusted, the same component now sends over STARTTLS on the same peer.
  MailThread().SetCaFile(certs.Path("ca.pem").toStdString());
  Send(*b);
  WaitSent();
  EXPECT_EQ(Error(*b), meNone);
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0]["tls"].toBool());
  const QJsonArray auth = messages[0]["auth"].toArray();
  ASSERT_EQ(auth.size(), 1);
  EXPECT_EQ(auth[0]["mechanism"].toString(), QStringLiteral("LOGIN"));
  // The login ran inside the TLS session.
  EXPECT_TRUE(auth[0]["tls"].toBool()) << "AUTH before TLS";
  EXPECT_TRUE(auth[0]["ok"].toBool());
}

TEST_F(Email, WithoutEncryptionTheLoginGoesOnlyWhereTheUserAllowsIt) {
  TSmtpPeer peer({QStringLiteral("--login"), QStringLiteral("anlage"), QStringLiteral("geheim")});
  ASSERT_NE(peer.Port, 0);
  auto b = LoginMailer(peer.Port);
  Send(*b);
  WaitSent();
  EXPECT_TRUE(peer.Messages().empty()) << "the login went out in clear text";
  // The peer offers no TLS, so the login is held back and ERR reports it, read after one more
  // step.
  EXPECT_EQ(Error(*b), meNoEncryption);

  // The user's own file allows plain login for this server.
  QDir().mkpath(QFileInfo(MailPasswordFile()).path());
  // MailPasswordFile() lies in the fresh configuration folder from FConfig, so this permission
  // lasts only for this test.
  QFile file(MailPasswordFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([{"server": "127.0.0.1", "plainLogin": true}])");
  file.close();
  Send(*b);
  WaitSent();
  EXPECT_EQ(Error(*b), meNone);
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const QJsonArray auth = messages[0]["auth"].toArray();
  ASSERT_EQ(auth.size(), 1);
  EXPECT_FALSE(auth[0]["tls"].toBool());
  EXPECT_TRUE(auth[0]["ok"].toBool());

  // A message that cannot be made says so too.
  b->As<TBTEmailSenden>().Recipients.clear();
  Send(*b);
  // With no recipients the message cannot be made, and ERR reports that without any wait for the
  // mail thread.
  EXPECT_EQ(Error(*b), meNotMade);
}

TEST_F(Email, AttachmentNamesOutsideAsciiAreEncodedAsRfc2231Asks) {
  TSmtpPeer peer;
  ASSERT_NE(peer.Port, 0);
  // The name holds "ß", "ä", spaces and double quotes. None of these can appear raw in a 7-bit
  // header parameter.
  const QString name = QStringLiteral("Meßwerte ä \"1\".csv");
  QDir().mkpath(Exe.Path("Data"));
  QFile attachment(Exe.Path("Data/") + name);
  ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
  attachment.write("1;2\r\n");
  attachment.close();
  auto b = Mailer(peer.Port);
  auto& m = b->As<TBTEmailSenden>();
  m.Recipients = {QStringLiteral("a@example.org")};
  m.Attachments = {QStringLiteral("DATA\\") + name};
  Send(*b);
  WaitSent();
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The peer saw only 7-bit header text, so the name went out encoded.
  EXPECT_TRUE(messages[0]["seven_bit"].toBool()) << "raw 8-bit text in a header";
  const QJsonArray files = messages[0]["attachments"].toArray();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(Strings(files[0]), QStringList({name, QStringLiteral("313b320d0a")}));
  // Each UTF-8 byte outside the allowed set is percent-encoded: the two bytes of the third
  // character give %C3%9F and the space gives %20.
  EXPECT_EQ(AttachmentDisposition("Ma\xc3\x9f 1.csv"),
            "Content-Disposition: attachment; filename*=UTF-8''Ma%C3%9F%201.csv");
}

TEST_F(Email, SilentServerLeavesTheRunGoingAndIsAbortedAtTheEnd) {
  TSmtpPeer silent({QStringLiteral("--silent")});
  ASSERT_NE(silent.Port, 0);
  auto b = Mailer(silent.Port);
  b->As<TBTEmailSenden>().Recipients = {QStringLiteral("a@example.org")};
  // Sent is a running count, so the test compares against its value from before the sends.
  const int32_t sent = MailThread().Sent();
  QElapsedTimer timer;
  timer.start();
  Send(*b);
  // Two sends and 1000 steps must take less than 2 s in all, so the circuit never waits for the
  // transfer.
  Send(*b);
  b->Step(1000);
  EXPECT_LT(timer.elapsed(), 2000) << "the circuit waited for the mail server";
  // The silent peer never answers, so the thread is still busy after 1.5 s.
  EXPECT_FALSE(MailThread().WaitIdle(1500));
  timer.restart();
  // Shutdown has to abort the stuck transfer, and the timer checks that it returns within 5 s.
  MailThread().Shutdown();
  EXPECT_LT(timer.elapsed(), 5000) << "the transfer was not aborted";
  // Neither queued message counts as sent.
  EXPECT_EQ(MailThread().Sent(), sent);
}

TEST_F(Email, RecordKeepsThePasswordOutOfTheProject) {
  TComponentBench b("TBTEmailSenden");
  auto& m = b.As<TBTEmailSenden>();
  m.Server = QStringLiteral("mail.example.org");
  m.Port = 587;
  m.Login = QStringLiteral("anlage");
  m.Password = QStringLiteral("Geheim-1");
  m.SenderAddress = QStringLiteral("anlage@example.org");
  m.Text = {QStringLiteral("Zeile 1"), QStringLiteral("$P1")};
  m.Attachments = {QStringLiteral("a.txt")};
  m.Recipients = {QStringLiteral("x@example.org")};
  // Record writes the component without the password. Saving a record is what puts the password
  // into the user's file, as the checks below show.
  const QByteArray record = b.Record();
  EXPECT_FALSE(record.contains("Geheim-1"));
  // Each text is preceded by two bytes, and the second one matches its length: 16 for
  // "mail.example.org" and 6 for "anlage". Bytes({0x06, 0}) is an empty text where the password
  // goes. Each list is preceded by a byte that matches its count: 2 text lines, 1 attachment, 1
  // recipient.
  const QByteArray tail =
      Bytes({0x06, 16}) + "mail.example.org" + Bytes({0x03, 0x4B, 0x02, 0x06, 6}) + "anlage" +
      Bytes({0x06, 0}) + Bytes({0x06, 18}) + "anlage@example.org" + Bytes({0x02, 2, 0x06, 7}) +
      "Zeile 1" + Bytes({0x06, 3}) + "$P1" + Bytes({0x02, 1, 0x06, 5}) + "a.txt" +
      Bytes({0x02, 1, 0x06, 13}) + "x@example.org";
  // Only the tail is compared, so the fields the base class writes before it are not part of this
  // check.
  EXPECT_TRUE(record.endsWith(tail)) << record.toHex().toStdString();

  // The password went to the user's own file, readable by nobody else.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(MailPasswordFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(LoadMailPassword(QStringLiteral("mail.example.org"), QStringLiteral("anlage")),
            QStringLiteral("Geheim-1"));
  EXPECT_EQ(LoadMailPassword(QStringLiteral("mail.example.org"), QStringLiteral("other")), QString());

  // RoundTrip writes and reads the record back. The password returns from the user's file, found
  // by server and login.
  TComponentBench copy(b.RoundTrip());
  auto& back = copy.As<TBTEmailSenden>();
  EXPECT_EQ(back.Password, QStringLiteral("Geheim-1"));
  EXPECT_EQ(back.Port, 587);
  EXPECT_EQ(back.Text, m.Text);
  EXPECT_EQ(back.Attachments, m.Attachments);
  EXPECT_EQ(back.Recipients, m.Recipients);

  // An older project: the password in the clear is used, and moved out at the next save; a
  // record before version 42 has no recipients.
  QByteArray old = record.left(record.size() - tail.size()) +
                   tail.left(tail.indexOf(Bytes({0x06, 0}))) + Bytes({0x06, 6}) + "Alt-99" +
                   tail.mid(tail.indexOf(Bytes({0x06, 0})) + 2);
  // Cuts off the recipient list, 4 bytes of markers and count plus the 13 bytes of the address. A
  // version 41 record ends there.
  old.chop(Bytes({0x02, 1, 0x06, 13}).size() + 13);
  // Read as version 41, the record carries the password "Alt-99" as plain text in the place of the
  // empty one.
  TComponentBench older(TComponentBench::ReadRecord(QStringLiteral("TBTEmailSenden"), old, 41));
  EXPECT_EQ(older.As<TBTEmailSenden>().Password, QStringLiteral("Alt-99"));
  EXPECT_TRUE(older.As<TBTEmailSenden>().Recipients.isEmpty());
  // Recording the older component leaves the password out. The line after it shows the password
  // has moved into the user's file.
  EXPECT_FALSE(older.Record().contains("Alt-99"));
  EXPECT_EQ(LoadMailPassword(QStringLiteral("mail.example.org"), QStringLiteral("anlage")),
            QStringLiteral("Alt-99"));

  // A record cut short by 4 bytes fails to read with EReadError instead of giving a partly read
  // component.
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTEmailSenden"), record.chopped(4)), EReadError);

  // A record made before "ERR" existed has no output; it gains it.
  TComponentBench withoutErr("TBTEmailSenden");
  // Without outputs, this component records like one made before "ERR" existed.
  withoutErr.Component().SetOutputCount(0);
  // Reading such a record adds "ERR" back as the only output.
  TComponentBench gained(TComponentBench::ReadRecord(QStringLiteral("TBTEmailSenden"), withoutErr.Record()));
  ASSERT_EQ(gained.Component().OutputCount, 1);
  EXPECT_EQ(gained.Component().Outputs[0].Name(), QStringLiteral("ERR"));
}

class EmailDialog : public ServicesDialogTest {
 protected:
  // The dialog can save the password, so this fixture also gets its own configuration folder.
  TUserConfig FConfig;
};

TEST_F(EmailDialog, PortTextThatIsNoNumberIsRefusedAndCancelAppliesNothing) {
  TComponentBench b("TBTEmailSenden");
  auto& m = b.As<TBTEmailSenden>();
  // fill fills the same rows each time and changes only the port text. It returns RunDialog's
  // result.
  const auto fill = [&](const char* port) {
    return RunDialog(m, [&](TDefault_Dlg* d) {
      EXPECT_EQ(d->HelpContext, 18567);
      const char* captions[] = {"Eingänge", "SMTP", "Server", "Login name", "Password", "Port",
                                "Email address", "Message", "Empfänger", "Text", "Attachments",
                                "Optionen"};
      // The first 12 rows must carry these captions in this order. The row numbers used below (0,
      // 2, 4, 5, 8) rely on that order.
      ASSERT_GE(d->Props->Props.size(), std::size(captions));
      for (size_t k = 0; k < std::size(captions); ++k)
        EXPECT_EQ(d->Props->Props[k]->Caption, QString::fromUtf8(captions[k])) << k;
      // A count of 5 in row 0 means 5 parameter inputs, which makes 8 inputs in all once applied.
      Row<TSpinProp>(d, 0)->Ed()->Spin->setValue(5);
      Row<TEditProp>(d, 2)->Ed()->Edit->setText(QStringLiteral("smtp.example.org"));
      QLineEdit* password = Row<TEditProp>(d, 4)->Ed()->Edit;
      EXPECT_EQ(password->echoMode(), QLineEdit::Password);
      // The port must be a whole number from 1 to 65535. "25x" is refused, while " 587" is
      // accepted after its space is trimmed.
      Row<TEditProp>(d, 5)->Ed()->Edit->setText(QString::fromLatin1(port));
      Row<TMemoProp>(d, 8)->Ed()->Memo->setPlainText(QStringLiteral("a@example.org\nb@example.org"));
      Ok(d);
      // A refused port keeps the dialog open.
      if (d->isVisible()) d->Button1->click();
    });
  };
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Port\": \"25x\" ist nicht erlaubt.\n"
                                        "Bitte eine Zahl von 1 bis 65535 eingeben."),
                         IDOK);
    // The scripted message box is answered with IDOK. The dialog then stays open and Button1
    // closes it, which gives result 2.
    EXPECT_EQ(fill("25x"), 2);
  }
  // The cancelled dialog applied none of its rows, so the inputs, server, port and recipients are
  // all unchanged.
  EXPECT_EQ(m.InputCount, 4);
  EXPECT_EQ(m.Server, QString());
  EXPECT_EQ(m.Port, 25);
  EXPECT_TRUE(m.Recipients.isEmpty());

  // An accepted port applies every row. Each line of the recipient memo becomes one recipient.
  EXPECT_EQ(fill(" 587"), 1);
  EXPECT_EQ(m.InputCount, 8);
  EXPECT_EQ(m.Server, QStringLiteral("smtp.example.org"));
  EXPECT_EQ(m.Port, 587);
  EXPECT_EQ(m.Recipients, QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
}

}  // namespace
