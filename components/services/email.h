#pragma once
// The e-mail component: on each falling send edge it makes a message from its settings and its
// text inputs and hands it to the mail thread, so the circuit runs on while the message goes out.
// "ERR" shows what became of the last message: 0 when it went out, else why not (TMailError).
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "components/services/mail_thread.h"
#include "core/library_component.h"

class TBTEmailSenden : public TBTLibrary {
 public:
  static constexpr int32_t MaxParameters = 20;
  enum : int32_t { inSend, inTo, inSubject, inFirstParameter };
  enum : int32_t { outError };

  TBTEmailSenden();
  void Paint(TCanvas& canvas) override;
  void NameInputPins() override;
  int32_t EditProperties() override;
  // The password field is written empty: the password goes to the user's password file.
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  void Step() override;

  int32_t Parameters() const { return InputCount - inFirstParameter; }
  void SetParameters(int32_t n);
  // The message for the current inputs; none when a header text holds CR or LF or there is
  // no recipient.
  std::optional<TMailJob> MakeMessage();
  // "$P1" .. "$Pn" in one line replaced by their inputs' texts in one pass, the longest name
  // first, so that a replaced text is never searched again.
  QString Substitute(const QString& line) const;

  bool PreviousSend = false;
  QString Server;
  int32_t Port = 25;
  QString Login;
  QString Password;
  QString SenderAddress;
  QStringList Text;
  QStringList Attachments;
  QStringList Recipients;

 protected:
  // The mail thread writes what became of each message here; it outlives the component while a
  // message is on its way.
  std::shared_ptr<std::atomic<int32_t>> FLastError = std::make_shared<std::atomic<int32_t>>(meNone);

  bool PinCountsValid() const override;
};

// Header text as it may go into a mail header: RFC 2047 encoded words when it is not plain
// ASCII, folded so that no line grows too long.
QByteArray EncodeHeaderText(const QString& text);

void RegisterEmailClasses();
