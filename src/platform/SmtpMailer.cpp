#include "platform/SmtpMailer.h"

#include <QDateTime>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/CurlLibrary.h"
#include "platform/MailText.h"
#include "platform/Yield.h"

struct SmtpMailer::Session {
  const CurlLibrary &lib;
  CURL *curl = nullptr;
  curl_slist *recipients = nullptr;
  QByteArray upload;
  qsizetype uploaded = 0;
  char error[CURL_ERROR_SIZE] = {};
  // Option texts libcurl reads during the transfer.
  QByteArray url, user, password, from;

  explicit Session(const CurlLibrary &library) : lib(library), curl(lib.easy_init()) {}
  ~Session() {
    if (curl != nullptr) lib.easy_cleanup(curl);  // QUIT on a live session
    lib.slist_free_all(recipients);
    password.fill('\0');
  }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
};

namespace {

// Claims all bytes as handled, because libcurl aborts a transfer when a write callback returns
// less. Without a callback, replies would go to standard output.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

// Hands libcurl the next slice of the message and advances the position. With 40000 bytes to send
// and room for 16384 per call, it returns 16384, 16384, 7232 and then 0, which means end of data.
size_t readUpload(char *buffer, size_t size, size_t count, void *user) {
  auto *s = static_cast<SmtpMailer::Session *>(user);
  const auto room = static_cast<qsizetype>(size * count);
  const qsizetype n = std::min(room, s->upload.size() - s->uploaded);
  if (n > 0) std::memcpy(buffer, s->upload.constData() + s->uploaded, static_cast<size_t>(n));
  s->uploaded += n;
  return static_cast<size_t>(n);
}

MailStatus statusOf(const CurlLibrary &lib, CURLcode code, const char *detail) {
  if (code == CURLE_OK) return {};
  QString text = QString::fromUtf8(lib.easy_strerror(code));
  const QString more = QString::fromUtf8(detail).trimmed();
  if (!more.isEmpty() && more != text) text += QStringLiteral(" (") + more + QLatin1Char(')');
  return {static_cast<int>(code), text};
}

// Failures of a sign-on that mean the server could not be reached, did not
// answer, or refused the sign-on.
bool isLogonFailure(int code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return true;
    default:
      return false;
  }
}

// An address libcurl will take as SMTP: the scheme smtp or smtps, in any
// letter case.
bool isMailAddress(const QString &url) {
  return url.startsWith(QLatin1String("smtp://"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("smtps://"), Qt::CaseInsensitive);
}

// Runs work on a worker thread and lets events run until it is done. The
// worker holds what it uses, so it may outlive the caller.
MailStatus runYielding(std::function<MailStatus()> work) {
  struct Job {
    std::atomic<bool> done{false};
    MailStatus result;
  };
  auto job = std::make_shared<Job>();
  std::thread([job, work = std::move(work)] {
    job->result = work();
    // Must follow the write of result: the release store pairs with the acquire load in the
    // waiting loop, so the caller sees the complete status once done reads true.
    job->done.store(true, std::memory_order_release);
  }).detach();
  while (!job->done.load(std::memory_order_acquire)) Yield(10);
  return job->result;
}

}  // namespace

SmtpMailer::SmtpMailer(std::function<SmtpConfig()> config, PasswordSource password)
    : config_(std::move(config)), password_(std::move(password)) {}

SmtpMailer::~SmtpMailer() { signOff(); }

MailStatus SmtpMailer::signOn() {
  if (busy_) return {CURLE_AGAIN, QStringLiteral("The mail transport is busy")};
  if (session_) return {};
  active_ = config_();
  signOnFailure_ = {};
  const QString url = active_.url.trimmed();
  if (url.isEmpty()) {
    signOnFailure_ = {kNoServer, QStringLiteral("No mail server is set (MAIL_SMTP)")};
    return signOnFailure_;
  }
  // Mail goes to a mail server only: any other scheme (file://, http://) or
  // none at all, which libcurl would take as a web address, is refused. The
  // address may hold credentials, so it is not repeated.
  if (!isMailAddress(url)) {
    signOnFailure_ = {CURLE_UNSUPPORTED_PROTOCOL,
                      QStringLiteral("The mail server address (MAIL_SMTP) must begin with "
                                     "smtp:// or smtps://")};
    return {kLogonFailed, signOnFailure_.description};
  }

  const CurlLibrary *lib = CurlLibrary::get();
  if (lib == nullptr) return {CURLE_FAILED_INIT, CurlLibrary::loadError()};
  auto s = std::make_shared<Session>(*lib);
  if (s->curl == nullptr)
    return {CURLE_FAILED_INIT, QString::fromUtf8(lib->easy_strerror(CURLE_FAILED_INIT))};
  CURL *c = s->curl;
  const auto curl_easy_setopt = lib->easy_setopt;
  s->url = url.toUtf8();
  const long timeoutMs = std::max(active_.timeoutMs, 100);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s->error);
  curl_easy_setopt(c, CURLOPT_URL, s->url.constData());
  // libcurl itself speaks nothing but SMTP, redirects included.
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "smtp,smtps");
#else
  curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_SMTP | CURLPROTO_SMTPS));
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_SMTP | CURLPROTO_SMTPS));
#endif
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, timeoutMs / 1000));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
  const QString user = active_.user.trimmed();
  if (!user.isEmpty()) {
    // Credentials only over TLS: STARTTLS is required on smtp://.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    s->user = user.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, s->user.constData());
    s->password = password_ ? password_() : qgetenv(kPasswordVariable);
    if (!s->password.isEmpty()) {
      curl_easy_setopt(c, CURLOPT_PASSWORD, s->password.constData());
    } else {
      curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    }
  } else {
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  // The session is checked with NOOP; its connection stays open for the
  // messages.
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");

  busy_ = true;
  const MailStatus st =
      runYielding([s] { return statusOf(s->lib, s->lib.easy_perform(s->curl), s->error); });
  busy_ = false;
  if (st.ok()) {
    session_ = std::move(s);
    return {};
  }
  signOnFailure_ = st;
  if (isLogonFailure(st.number)) return {kLogonFailed, st.description};
  return st;
}

MailStatus SmtpMailer::send(const MailMessage &message) {
  if (busy_) return {CURLE_AGAIN, QStringLiteral("The mail transport is busy")};
  if (!session_) {
    if (!signOnFailure_.ok()) return signOnFailure_;
    return {CURLE_SEND_ERROR, QStringLiteral("Not signed on to the mail server")};
  }
  const auto from = mailtext::address(active_.from);
  if (!from)
    return {CURLE_BAD_FUNCTION_ARGUMENT,
            QStringLiteral("The sender address (MAIL_FROM) is not a usable address")};
  const auto to = mailtext::address(message.recipient);
  if (!to)
    return {CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("The recipient is not a usable address")};

  std::shared_ptr<Session> s = session_;
  CURL *c = s->curl;
  const auto curl_easy_setopt = s->lib.easy_setopt;
  s->error[0] = '\0';
  s->from = "<" + *from + ">";
  s->lib.slist_free_all(s->recipients);
  s->recipients = s->lib.slist_append(nullptr, ("<" + *to + ">").constData());
  s->upload =
      mailtext::compose(*from, *to, message.subject, message.body, QDateTime::currentDateTime());
  s->uploaded = 0;
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, s->from.constData());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, s->recipients);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, s.get());
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s->upload.size()));

  busy_ = true;
  const MailStatus st =
      runYielding([s] { return statusOf(s->lib, s->lib.easy_perform(s->curl), s->error); });
  busy_ = false;
  return st;
}

void SmtpMailer::signOff() {
  // During a transfer the call does nothing and the session stays open. Otherwise ownership moves
  // to the detached thread, which leaves session_ empty, so the next signOn() opens a new session.
  if (!session_ || busy_) return;
  // QUIT may wait for a slow server: it runs on its own, nobody waits.
  std::thread([s = std::move(session_)]() mutable { s.reset(); }).detach();
  session_.reset();
}
