#pragma once
// Sends e-mail over SMTP on one thread of its own, in the order the messages were handed over,
// so that the circuit never waits for a mail server. The thread sees only the finished message
// (plain bytes), never a circuit object. Each message gets its own connection: implicit TLS on
// port 465, elsewhere STARTTLS whenever the server offers it, with the server's certificate
// checked, and LOGIN authentication when a login name is given. A login goes only over an
// encrypted connection unless the user allowed plain login for the server.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Why a message was not sent, as the e-mail component's "ERR" output shows it; 0 when it went
// out.
enum TMailError : int32_t {
  meNone = 0,
  meNotMade = 1,       // a header text holds a line break, or there is no recipient
  meNoConnection = 2,  // the server was not reached
  meNoEncryption = 3,  // the server offers no encryption and plain login is not allowed for it:
                       // the login was not sent
  meNotTrusted = 4,    // no encrypted connection: the server's certificate is not trusted
  meLoginRefused = 5,
  meRefused = 6,  // the server refused the message, or the exchange broke off
};

// The implicit-TLS port of SMTP (SMTPS).
inline constexpr int32_t SmtpsPort = 465;

// An attachment's Content-Disposition header line for its file name; a name that is not plain
// ASCII is given in RFC 2231 form (UTF-8, percent-encoded, in continuations when long).
std::string AttachmentDisposition(const std::string& fileName);

struct TMailJob {
  std::string Host;
  int32_t Port = 25;
  std::string Login;
  std::string Password;
  bool PlainLoginAllowed = false;
  std::string SenderAddress;
  std::vector<std::string> Recipients;
  // The header lines (From, To, Subject, Date), each already safe to send as it is.
  std::vector<std::string> Headers;
  std::string Body;                      // UTF-8, lines ended by CR LF
  std::vector<std::string> Attachments;  // paths of files that existed when the message was made
  // Where the thread reports what became of the message (a TMailError); may be empty.
  std::shared_ptr<std::atomic<int32_t>> Result;
};

class TMailThread {
 public:
  static constexpr long ConnectTimeoutSeconds = 10;
  static constexpr long MessageTimeoutSeconds = 60;

  ~TMailThread();

  // Queues the message; the thread starts with the first one.
  void Submit(TMailJob job);
  // Drops the queued messages, aborts the one being sent and joins the thread. The next
  // Submit starts a new thread.
  void Shutdown();
  // True when every message handed over has been sent or has failed within timeoutMs.
  bool WaitIdle(int timeoutMs);
  // Messages that reached the server / failed since the thread object was made.
  int32_t Sent() const;
  int32_t Failed() const;
  // The certificate authorities a server's certificate must chain to; empty for the system's.
  void SetCaFile(const std::string& file);

 private:
  void Run();
  TMailError Send(const TMailJob& job);
  static int Progress(void* self, long long, long long, long long, long long);

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TMailJob> FQueue;
  std::thread FThread;
  bool FBusy = false;
  bool FAbort = false;
  int32_t FSent = 0;
  int32_t FFailed = 0;
  std::string FCaFile;
};

// The program's one mail thread. When the application quits, its transfers are aborted and
// the thread joined.
TMailThread& MailThread();
