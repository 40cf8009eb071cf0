/*
 * Runs one worker thread that takes mail jobs from a queue guarded by one mutex and sends each job
 * with its own libcurl easy handle. Submit starts the thread lazily and queues the job. Run pops
 * one job at a time, releases the lock for the transfer, then updates the counters and notifies
 * the condition variable that WaitIdle also waits on. Shutdown sets FAbort, which ends Run's wait
 * and, through the progress callback, aborts a running transfer.
 */
#include "components/services/mail_thread.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Owns a curl_slist and frees it when it goes out of scope. This keeps the lists handed to the
// handle in Send alive until curl_easy_perform has returned.
struct TCurlList {
  curl_slist* List = nullptr;
  ~TCurlList() { curl_slist_free_all(List); }
  void Add(const std::string& line) { List = curl_slist_append(List, line.c_str()); }
};

// Any code not listed becomes meRefused, including an abort from the progress callback.
TMailError MailError(CURLcode code) {
  switch (code) {
    case CURLE_OK: return meNone;
    case CURLE_USE_SSL_FAILED: return meNoEncryption;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: return meNoConnection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: return meNotTrusted;
    case CURLE_LOGIN_DENIED: return meLoginRefused;
    default: return meRefused;
  }
}

// A character a MIME parameter value may carry as it is (RFC 2045 token, RFC 2231
// attribute-char).
bool IsAttributeChar(unsigned char c) {
  return std::isalnum(c) || std::strchr("!#$&+-.^_`{|}~", c) != nullptr;
}

}  // namespace

std::string AttachmentDisposition(const std::string& fileName) {
  const std::string head = "Content-Disposition: attachment; filename";
  // A name of printable ASCII without a quote or backslash goes out quoted as it is: "a b.txt"
  // gives filename="a b.txt".
  if (std::all_of(fileName.begin(), fileName.end(), [](unsigned char c) {
        return c >= 32 && c < 127 && c != '"' && c != '\\';
      }))
    return head + "=\"" + fileName + '"';
  // Otherwise every byte that is not an attribute character is percent-encoded with upper-case
  // hex. For "ä.txt", the UTF-8 bytes 0xC3 0xA4 give filename*=UTF-8''%C3%A4.txt.
  std::string encoded = "*=UTF-8''";
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : fileName) {
    if (IsAttributeChar(c)) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return head + encoded;
}

TMailThread::~TMailThread() { Shutdown(); }

void TMailThread::Submit(TMailJob job) {
  std::lock_guard lock(FLock);
  // A thread that Shutdown has joined is no longer joinable. The next Submit therefore clears
  // FAbort and starts a fresh thread, under FLock so that Run sees the cleared flag.
  if (!FThread.joinable()) {
    FAbort = false;
    FThread = std::thread([this] { Run(); });
  }
  FQueue.push_back(std::move(job));
  FWake.notify_all();
}

void TMailThread::Shutdown() {
  {
    std::lock_guard lock(FLock);
    FAbort = true;
    // Once woken, Run finds FAbort set and returns without sending any of the dropped jobs.
    FQueue.clear();
    FWake.notify_all();
  }
  // The join happens outside the lock because Run and Progress both need FLock to finish the
  // current job.
  if (FThread.joinable()) FThread.join();
  std::lock_guard lock(FLock);
  FBusy = false;
}

bool TMailThread::WaitIdle(int timeoutMs) {
  std::unique_lock lock(FLock);
  // Uses the condition variable that Run notifies after each job. True means the queue is empty
  // and no job is in flight; false means the timeout ran out first.
  return FWake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return FQueue.empty() && !FBusy; });
}

int32_t TMailThread::Sent() const {
  std::lock_guard lock(FLock);
  return FSent;
}

int32_t TMailThread::Failed() const {
  std::lock_guard lock(FLock);
  return FFailed;
}

void TMailThread::SetCaFile(const std::string& file) {
  std::lock_guard lock(FLock);
  FCaFile = file;
}

void TMailThread::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FAbort || !FQueue.empty(); });
    if (FAbort) return;
    // The job is moved out before unlocking, so Submit can push new jobs while this one is sent.
    const TMailJob job = std::move(FQueue.front());
    FQueue.pop_front();
    FBusy = true;
    // The lock is released for the transfer, so Submit, the counters and Progress are not blocked
    // for up to the message timeout.
    lock.unlock();
    const TMailError error = Send(job);
    if (job.Result) job.Result->store(error);
    lock.lock();
    (error == meNone ? FSent : FFailed) += 1;
    FBusy = false;
    FWake.notify_all();
  }
}

// libcurl calls this during the transfer. Returning 1 aborts it, which happens once Shutdown has
// set FAbort.
int TMailThread::Progress(void* self, long long, long long, long long, long long) {
  auto* thread = static_cast<TMailThread*>(self);
  std::lock_guard lock(thread->FLock);
  return thread->FAbort ? 1 : 0;
}

TMailError TMailThread::Send(const TMailJob& job) {
  // The CA file is copied under the lock, so SetCaFile may change it during a transfer.
  std::string caFile;
  {
    std::lock_guard lock(FLock);
    caFile = FCaFile;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return meRefused;
  CURL* c = curl.get();
  // Only port 465 uses implicit TLS; every other port uses smtp with optional or required
  // STARTTLS. Limiting the allowed protocols to this one scheme keeps libcurl to it.
  const std::string scheme = job.Port == SmtpsPort ? "smtps" : "smtp";
  const std::string url = scheme + "://" + job.Host + ":" + std::to_string(job.Port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  // STARTTLS whenever offered; required when a login would otherwise go out in clear text.
  const bool plainWouldLeak = !job.Login.empty() && !job.PlainLoginAllowed;
  // With CURLUSESSL_ALL, a server without STARTTLS makes the transfer fail as
  // CURLE_USE_SSL_FAILED, which maps to meNoEncryption, before the login is sent.
  curl_easy_setopt(c, CURLOPT_USE_SSL, long(plainWouldLeak ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, MessageTimeoutSeconds);
  // With NOSIGNAL set, libcurl does not use signals for its timeouts on this worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // libcurl calls Progress only while NOPROGRESS is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TMailThread::Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  if (!job.Login.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, job.Login.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, job.Password.c_str());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  const std::string from = "<" + job.SenderAddress + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  TCurlList recipients;
  for (const std::string& r : job.Recipients) recipients.Add("<" + r + ">");
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.List);
  TCurlList headers;
  for (const std::string& h : job.Headers) headers.Add(h);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.List);

  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), curl_mime_free);
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, job.Body.data(), job.Body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const std::string& file : job.Attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    // A missing attachment fails the whole message as meNotMade before anything is sent. The
    // unique_ptrs free the handle and the MIME tree.
    if (curl_mime_filedata(part, file.c_str()) != CURLE_OK) return meNotMade;
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
    // The part after the last '/' becomes the shown name. With no '/', find_last_of gives npos,
    // npos + 1 wraps to 0, and the whole path is used.
    const std::string disposition = AttachmentDisposition(file.substr(file.find_last_of('/') + 1));
    curl_mime_headers(part, curl_slist_append(nullptr, disposition.c_str()), 1);  // the part owns it
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  return MailError(curl_easy_perform(c));
}

TMailThread& MailThread() {
  static TMailThread thread;
  // Function-local statics create the instance and run curl_global_init once, on the first call.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  static bool hooked = false;
  (void)initialised;
  // The quit hook is retried on each call until an application object exists, and is then
  // connected only once.
  if (!hooked) {
    if (auto* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { MailThread().Shutdown(); });
      hooked = true;
    }
  }
  return thread;
}
