/*
 * Implements the e-mail component. The dialog edits copies of the settings and applies them only
 * when confirmed. The record holds every setting except the password, which goes to the user's
 * password file and is looked up again on reading. Each step shows the shared error value on ERR.
 * At a falling SND edge, MakeMessage builds a TMailJob from the settings and the text inputs and
 * hands it to the mail thread; a refused message sets meNotMade instead.
 */
#include "components/services/email.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>

#include "components/services/data_paths.h"
#include "components/services/mail_passwords.h"
#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace {

// Four inputs by default: SND, TO, SUB and one parameter input, which NameInputPins names $P1.
constexpr TLibraryInfo kEmailInfo{.Caption = {"@mail", "@mail", "@mail"},
                                  .Prefix = {"@mail", "@mail", "@mail"},
                                  .InputCount = 4,
                                  .InputNames = {"|SND", "$TO", "$SUB"},
                                  .OutputCount = 1,
                                  .OutputNames = {"ERR"},
                                  .HelpContext = 18567,
                                  .Editable = true};

bool HasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Only characters 32 to 126 count as plain, so tabs, line breaks and any non-ASCII character send
// a text through encoded words.
bool IsPlainAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 32 || c.unicode() > 126) return false;
  return true;
}

// A display name: quoted when plain ASCII (it may hold "@" or ","), else encoded words.
QByteArray DisplayName(const QString& name) {
  if (!IsPlainAscii(name)) return EncodeHeaderText(name);
  // Latin-1 loses nothing here, since every character is plain ASCII. Backslashes are escaped
  // first so the ones added for quotes are not doubled: a"b becomes "a\"b".
  QByteArray quoted = name.toLatin1();
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + quoted + '"';
}

void WriteLines(TWriter& writer, const QStringList& lines) {
  // The count goes first so ReadLines knows how many strings follow; a negative count there throws
  // EReadError.
  writer.WriteInteger(int32_t(lines.size()));
  for (const QString& line : lines) writer.WriteString(line);
}

QStringList ReadLines(TReader& reader) {
  const int32_t n = reader.ReadInteger();
  if (n < 0) throw EReadError();
  QStringList lines;
  for (int32_t k = 0; k < n; ++k) lines << reader.ReadString();
  return lines;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

QByteArray EncodeHeaderText(const QString& text) {
  if (IsPlainAscii(text)) return text.toLatin1();
  // Encoded words of at most 45 bytes of UTF-8 (60 characters of base64), split between
  // characters, one per folded line.
  QList<QByteArray> words;
  QByteArray chunk;
  for (qsizetype k = 0; k < text.size(); ++k) {
    // A surrogate pair is taken as one character so no word splits it; a lone high surrogate at
    // the end is taken alone.
    qsizetype n = text[k].isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
    const QByteArray c = text.mid(k, n).toUtf8();
    k += n - 1;
    // Example: 30 times "ä" at 2 bytes each: 22 of them fill 44 bytes, and the 23rd would make 46,
    // so the words hold 44 and 16 bytes, which become 60 and 24 base64 characters.
    if (chunk.size() + c.size() > 45) {
      words << chunk;
      chunk.clear();
    }
    chunk += c;
  }
  if (!chunk.isEmpty()) words << chunk;
  QByteArray out;
  for (const QByteArray& w : words) {
    // Each word after the first starts a continuation line with CR LF and a space.
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + w.toBase64() + "?=";
  }
  return out;
}

TBTEmailSenden::TBTEmailSenden() : TBTLibrary(kEmailInfo) {}

// Allows between 1 and MaxParameters parameter inputs; ReadData then adds ERR to a record that
// lacks it.
bool TBTEmailSenden::PinCountsValid() const {
  // Records made before "ERR" existed have no output.
  return InputCount > inFirstParameter && InputCount <= inFirstParameter + MaxParameters &&
         (OutputCount == 0 || OutputCount == 1);
}

void TBTEmailSenden::SetParameters(int32_t n) {
  // Example: 0 gives 1 parameter and 4 inputs, and 25 gives 20 parameters and 23 inputs.
  SetInputCount(std::clamp(n, 1, MaxParameters) + inFirstParameter);
}

void TBTEmailSenden::NameInputPins() {
  TBTLibrary::NameInputPins();
  // Input 3 becomes $P1, input 4 becomes $P2, and so on; Substitute relies on this numbering.
  for (int32_t k = inFirstParameter; k < InputCount; ++k)
    Inputs[k].SetName(QStringLiteral("$P") + QString::number(k - inFirstParameter + 1));
}

void TBTEmailSenden::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  const QString text = QStringLiteral("@mail");
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 38;
  canvas.Font.Style = 0;
  DrawText(canvas, 38, -canvas.TextWidth(text) / 2, -24, text, LineColor());
}

int32_t TBTEmailSenden::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The rows edit copies: nothing is applied unless the dialog is confirmed.
  int32_t parameters = Parameters(), port = Port;
  QString server = Server, login = Login, password = Password, address = SenderAddress;
  QStringList recipients = Recipients, text = Text, attachments = Attachments;
  QString userText = UserText();
  bool adjustable = RuntimeAdjustable;
  props.AddSpinProp(Translate(QStringLiteral("Eingänge")), parameters, 64, MaxParameters, 1);
  props.AddCaptionProp(QStringLiteral("SMTP"));
  props.AddEditProp(QStringLiteral("Server"), server, 220, 0);
  props.AddEditProp(QStringLiteral("Login name"), login, 220, 0);
  QLineEdit* passwordEdit = props.AddEditProp(QStringLiteral("Password"), password, 220, 0)->Ed()->Edit;
  passwordEdit->setEchoMode(QLineEdit::Password);
  passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 164"));
  props.AddIntegerProp(QStringLiteral("Port"), port, 64, 1, 65535);
  props.AddEditProp(QStringLiteral("Email address"), address, 220, 0);
  props.AddCaptionProp(QStringLiteral("Message"));
  props.AddMemoProp(Translate(QStringLiteral("Empfänger")), recipients, 50, 220);
  props.AddMemoProp(Translate(QStringLiteral("Text")), text, 150, 220);
  props.AddMemoProp(QStringLiteral("Attachments"), attachments, 50, 220);
  props.AddOptionsSection(userText, adjustable);
  // Any result other than IDOK leaves every setting as it was and is passed back.
  const int32_t result = Default_Dlg->exec();
  if (result != IDOK) return result;
  SetParameters(parameters);
  Server = server;
  Login = login;
  Password = password;
  Port = port;
  SenderAddress = address;
  Recipients = recipients;
  Text = text;
  Attachments = attachments;
  UserText() = userText;
  RuntimeAdjustable = adjustable;
  return result;
}

void TBTEmailSenden::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  // A password read from an older project, or typed in the dialog, moves to the user's file.
  if (!Password.isEmpty() && LoadMailPassword(Server, Login) != Password)
    StoreMailPassword(Server, Login, Password);
  // The order Server, Port, Login, password slot, sender, Text, Attachments, Recipients must match
  // ReadData.
  writer.WriteString(Server);
  writer.WriteInteger(Port);
  writer.WriteString(Login);
  writer.WriteString(QString());
  writer.WriteString(SenderAddress);
  WriteLines(writer, Text);
  WriteLines(writer, Attachments);
  WriteLines(writer, Recipients);
}

void TBTEmailSenden::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  Server = reader.ReadString();
  Port = reader.ReadInteger();
  Login = reader.ReadString();
  // Older records may hold a password here; an empty one is looked up below by server and login.
  Password = reader.ReadString();
  SenderAddress = reader.ReadString();
  Text = ReadLines(reader);
  Attachments = ReadLines(reader);
  // Files before version 42 hold no recipient list.
  Recipients = fileVersion >= 42 ? ReadLines(reader) : QStringList();
  if (Password.isEmpty()) Password = LoadMailPassword(Server, Login);
  if (OutputCount == 0) {
    SetOutputCount(1);
    NameOutputPins();
  }
}

QString TBTEmailSenden::Substitute(const QString& line) const {
  QString out;
  qsizetype k = 0;
  while (k < line.size()) {
    bool replaced = false;
    if (line.mid(k, 2) == QLatin1String("$P")) {
      // Names are tried from the highest number down. With 12 parameters, "$P12x" becomes the text
      // of $P12 followed by "x", not the text of $P1 followed by "2x". A "$P" that matches no name
      // is copied as it stands.
      for (int32_t n = Parameters(); n >= 1 && !replaced; --n) {
        const QString name = QStringLiteral("$P") + QString::number(n);
        if (QStringView(line).mid(k).startsWith(name)) {
          out += GetInputString(inFirstParameter + n - 1);
          k += name.size();
          replaced = true;
        }
      }
    }
    if (!replaced) out += line[k++];
  }
  return out;
}

std::optional<TMailJob> TBTEmailSenden::MakeMessage() {
  // To is trimmed and Subject is not; the sender's display name is the component's user text.
  const QString to = GetInputString(inTo).trimmed();
  const QString subject = GetInputString(inSubject);
  const QString senderName = GetUserText();
  // A line break in a header text would let the text add headers of its own.
  if (HasLineBreak(to) || HasLineBreak(subject) || HasLineBreak(senderName) ||
      HasLineBreak(SenderAddress) || std::any_of(Recipients.begin(), Recipients.end(), HasLineBreak))
    return std::nullopt;
  TMailJob job;
  QStringList recipients;
  // Fixed recipients come first, with blank lines skipped, then the To input; with neither there
  // is no message.
  for (const QString& r : Recipients)
    if (!r.trimmed().isEmpty()) recipients << r.trimmed();
  if (!to.isEmpty()) recipients << to;
  if (recipients.isEmpty()) return std::nullopt;
  job.Host = Utf8(Server);
  job.Port = Port;
  job.Login = Utf8(Login);
  job.Password = Utf8(Password);
  job.PlainLoginAllowed = !Login.isEmpty() && PlainLoginAllowed(Server);
  // Copying the shared pointer is what keeps the error value alive for the thread.
  job.Result = FLastError;
  job.SenderAddress = Utf8(SenderAddress);
  for (const QString& r : recipients) job.Recipients.push_back(Utf8(r));
  // To lists every recipient, fixed ones included, joined by ", "; only the display name and the
  // subject are encoded.
  job.Headers = {
      ("From: " + DisplayName(senderName) + " <" + SenderAddress.toUtf8() + ">").toStdString(),
      ("To: " + recipients.join(QStringLiteral(", ")).toUtf8()).toStdString(),
      ("Subject: " + EncodeHeaderText(subject)).toStdString(),
      ("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date)).toStdString()};
  QStringList body;
  for (const QString& line : Text) body << Substitute(line);
  // Each Text line has its $P names replaced; the lines are joined and ended with CR LF, so an
  // empty Text gives a body of one CR LF.
  job.Body = Utf8(body.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  for (const QString& a : Attachments) {
    if (a.trimmed().isEmpty()) continue;
    // Attachment names resolve in any letter case, relative ones from the program folder; a name
    // that is no existing file is left out without error.
    const QString path = ResolveNoCase(a.trimmed());
    if (QFileInfo(path).isFile()) job.Attachments.push_back(QFile::encodeName(path).toStdString());
  }
  return job;
}

void TBTEmailSenden::Step() {
  // ERR follows the mail thread's latest result on every step.
  SetAnalogOutput(outError, FLastError->load(std::memory_order_relaxed));
  const bool send = GetDigitalInput(inSend);
  // Only a change of SND acts, and only the change to low sends: with SND at 0, 1, 1, 0 the
  // message is made at the fourth step.
  if (send == PreviousSend) return;
  PreviousSend = send;
  if (send) return;
  if (std::optional<TMailJob> job = MakeMessage())
    MailThread().Submit(std::move(*job));
  else
    FLastError->store(meNotMade);
}

void RegisterEmailClasses() {
  KAL_REGISTER_BAUTEIL(TBTEmailSenden);
}
