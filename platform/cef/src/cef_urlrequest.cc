// URL requests on Qt Network. Everything runs on the main thread; the layer
// holds each running request, and the request its client, until
// OnRequestComplete has been delivered.
#include "include/cef_urlrequest.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "src/cef_context.h"
#include "win_qt.h"
#include "src/cef_qt_convert.h"

namespace cefimpl {
namespace {

// The engine's limit on redirects of one request.
constexpr int kMaxRedirects = 20;

class URLRequestImpl;

// State shared by all requests. An entry in live is the layer's reference to a request, held from
// Start until Complete or EndUrlRequests, so a request goes on even when its creator lets go of
// it.
struct NetState {
  QNetworkAccessManager* manager = nullptr;
  std::vector<CefRefPtr<URLRequestImpl>> live;
};

NetState& Net() {
  // Allocated once and never deleted, so no static destructor runs at exit; EndUrlRequests
  // destroys the network manager in time instead.
  static NetState* state = new NetState();
  return *state;
}


// Orders certificate errors by severity so that one can stand for several. Ranks 4 and 0 have no
// code of their own and both end as ERR_CERT_INVALID in CertError.
int Rank(QSslError::SslError e) {
  switch (e) {
    case QSslError::CertificateRevoked: return 5;
    case QSslError::CertificateSignatureFailed:
    case QSslError::InvalidNotBeforeField:
    case QSslError::InvalidNotAfterField:
    case QSslError::CertificateRejected:
    case QSslError::InvalidPurpose:
    case QSslError::CertificateBlacklisted: return 4;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::InvalidCaCertificate:
    case QSslError::PathLengthExceeded: return 3;
    case QSslError::HostNameMismatch: return 2;
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid: return 1;
    default: return 0;
  }
}

cef_errorcode_t CertError(const QList<QSslError>& errors) {
  // Starting below every rank separates an empty list, ERR_NONE, from an unlisted error of rank 0.
  // An expired, self-signed certificate gives max(1, 3) = 3 and is reported as
  // ERR_CERT_AUTHORITY_INVALID.
  int best = -1;
  for (const QSslError& e : errors) best = std::max(best, Rank(e.error()));
  switch (best) {
    case -1: return ERR_NONE;
    case 5: return ERR_CERT_REVOKED;
    case 3: return ERR_CERT_AUTHORITY_INVALID;
    case 2: return ERR_CERT_COMMON_NAME_INVALID;
    case 1: return ERR_CERT_DATE_INVALID;
    default: return ERR_CERT_INVALID;
  }
}

cef_errorcode_t ErrorOf(QNetworkReply* reply, cef_errorcode_t cert_error) {
  const QNetworkReply::NetworkError e = reply->error();
  if (e == QNetworkReply::NoError) return ERR_NONE;
  // The attribute is valid only once a status has arrived, which tells a server that answered from
  // a connection that failed earlier.
  const bool has_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  switch (e) {
    case QNetworkReply::ConnectionRefusedError: return ERR_CONNECTION_REFUSED;
    case QNetworkReply::RemoteHostClosedError:
      return has_status ? ERR_CONNECTION_CLOSED : ERR_EMPTY_RESPONSE;
    case QNetworkReply::HostNotFoundError: return ERR_NAME_NOT_RESOLVED;
    case QNetworkReply::TimeoutError: return ERR_TIMED_OUT;
    case QNetworkReply::OperationCanceledError: return ERR_ABORTED;
    case QNetworkReply::SslHandshakeFailedError:
      // Qt reports just a failed handshake; the precise reason was noted earlier from the
      // sslErrors signal.
      return cert_error != ERR_NONE ? cert_error : ERR_SSL_PROTOCOL_ERROR;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return ERR_INTERNET_DISCONNECTED;
    case QNetworkReply::TooManyRedirectsError: return ERR_TOO_MANY_REDIRECTS;
    case QNetworkReply::InsecureRedirectError: return ERR_UNSAFE_REDIRECT;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError: return ERR_PROXY_CONNECTION_FAILED;
    case QNetworkReply::ProxyTimeoutError: return ERR_TIMED_OUT;
    case QNetworkReply::ProxyAuthenticationRequiredError: return ERR_PROXY_AUTH_REQUESTED;
    case QNetworkReply::ProtocolUnknownError: return ERR_UNKNOWN_URL_SCHEME;
    case QNetworkReply::ProtocolFailure: return ERR_INVALID_RESPONSE;
    default: break;
  }
  // Any other error that came with an HTTP status is the server's answer.
  return has_status ? ERR_NONE : ERR_FAILED;
}

// Answered while GetAuthCredentials runs.
class AuthCallbackImpl : public CefAuthCallback {
 public:
  // Only the first answer counts. Continue after Cancel is ignored, and Cancel after Continue
  // leaves given set, which is the flag OnAuth goes by.
  void Continue(const CefString& username, const CefString& password) override {
    if (answered) return;
    answered = given = true;
    user = ToQString(username);
    pass = ToQString(password);
  }
  void Cancel() override { answered = true; }

  bool answered = false;
  bool given = false;
  QString user;
  QString pass;

 private:
  IMPLEMENT_REFCOUNTING(AuthCallbackImpl);
};

void OnAuthenticationRequired(QNetworkReply* reply, QAuthenticator* auth);

// Creates the manager on first use. All requests share it, so its authentication signal is
// connected once here and passed on to the owning request by OnAuthenticationRequired.
QNetworkAccessManager* Manager() {
  NetState& net = Net();
  if (!net.manager) {
    net.manager = new QNetworkAccessManager();
    QObject::connect(net.manager, &QNetworkAccessManager::authenticationRequired, net.manager,
                     &OnAuthenticationRequired);
  }
  return net.manager;
}

// One request over all its redirects. Start registers it, Send issues one network attempt and is
// repeated for each redirect, Finish records the outcome and Complete reports it and gives up the
// registration. The signal handlers and Cancel act only while status_ is UR_IO_PENDING.
class URLRequestImpl : public CefURLRequest {
 public:
  URLRequestImpl(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client)
      : request_(request), client_(client), response_(CefResponse::Create()) {}

  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override { return status_; }
  ErrorCode GetRequestError() override { return error_; }
  CefRefPtr<CefResponse> GetResponse() override { return response_; }
  bool ResponseWasCached() override { return false; }

  void Cancel() override {
    if (!winqt::OnMainThread()) {
      // The reference in the posted call keeps the request alive until Cancel runs again on the
      // main thread.
      CefRefPtr<URLRequestImpl> self(this);
      winqt::PostToMainThread([self] { self->Cancel(); });
      return;
    }
    // A request that has already ended ignores this, so the client does not get a second
    // completion.
    if (status_ != UR_IO_PENDING) return;
    Finish(UR_CANCELED, ERR_ABORTED);
  }

  void Start() {
    // Registered before the first possible Finish, so even a request with a bad URL stays alive
    // until Complete has reported it.
    Net().live.push_back(this);
    const QUrl url(ToQString(request_->GetURL()));
    // An address without a scheme can be a valid relative URL to QUrl, so the scheme is tested
    // separately.
    if (!url.isValid() || url.scheme().isEmpty()) return Finish(UR_FAILED, ERR_INVALID_URL);
    QString method = ToQString(request_->GetMethod());
    if (method.isEmpty()) method = QStringLiteral("GET");
    Send(url, method.toUtf8(), Body());
  }

  // Redirects are followed here rather than by Qt, to count them and to
  // refuse targets that are not web addresses, as the engine does.
  void Send(const QUrl& url, const QByteArray& method, const QByteArray& body) {
    // Kept for FollowRedirect, which may have to repeat the same method and body at the new
    // address.
    method_ = method;
    body_ = body;
    QNetworkRequest qr(url);
    CefRequest::HeaderMap headers;
    request_->GetHeaderMap(headers);
    for (auto& [name, value] : headers) qr.setRawHeader(ToQString(name).toUtf8(), ToQString(value).toUtf8());
    // With the manual policy a redirect finishes like any other reply, so OnFinished gets to see
    // its status and Location.
    qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    QNetworkRequest::ManualRedirectPolicy);
    reply_ = Manager()->sendCustomRequest(qr, method, body);
    // The reply is also the receiver of the connections, so they vanish with it. The lambdas hold
    // a plain this, which stays valid because live keeps the request and DropReply disconnects
    // before the request ends.
    QNetworkReply* r = reply_;
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [this] { FillResponse(); });
    QObject::connect(r, &QNetworkReply::readyRead, r, [this] { Deliver(); });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [this](qint64 done, qint64 total) {
      // Progress of a redirect that will be followed is not reported. Qt passes a total of -1 when
      // the size is unknown.
      if (status_ == UR_IO_PENDING && client_ && !RedirectTarget().isValid())
        client_->OnDownloadProgress(this, done, total);
    });
    if (request_->GetFlags() & UR_FLAG_REPORT_UPLOAD_PROGRESS) {
      QObject::connect(r, &QNetworkReply::uploadProgress, r, [this](qint64 done, qint64 total) {
        if (status_ == UR_IO_PENDING && client_) client_->OnUploadProgress(this, done, total);
      });
    }
    // Only notes the reason. As the errors are not ignored, Qt fails the handshake and ErrorOf
    // uses the noted code.
    QObject::connect(r, &QNetworkReply::sslErrors, r,
                     [this](const QList<QSslError>& errors) { cert_error_ = CertError(errors); });
    QObject::connect(r, &QNetworkReply::finished, r, [this] { OnFinished(); });
  }

  // Where the current answer redirects to; invalid when it is no redirect
  // to follow.
  QUrl RedirectTarget() const {
    // With UR_FLAG_STOP_ON_REDIRECT the redirect itself becomes the final answer, body included.
    if (!reply_ || (request_->GetFlags() & UR_FLAG_STOP_ON_REDIRECT)) return QUrl();
    // Before any status has arrived this is 0, which counts as no redirect.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
      return QUrl();
    const QByteArray location = reply_->rawHeader("Location");
    if (location.isEmpty()) return QUrl();
    // Location may be relative: "/b" in an answer for "/a/x" leads to "/b" on the same host.
    return reply_->url().resolved(QUrl::fromEncoded(location));
  }

  void FollowRedirect(const QUrl& target) {
    // Read now, because DropReply below clears the reply.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
      return Finish(UR_FAILED, ERR_UNSAFE_REDIRECT);
    // Counted before comparing: the 20th redirect is still followed and the 21st fails.
    if (++redirects_ > kMaxRedirects) return Finish(UR_FAILED, ERR_TOO_MANY_REDIRECTS);
    QByteArray method = method_;
    QByteArray body = body_;
    // 303, and 301/302 after a POST, continue as a GET without a body.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
      // A POST answered with 302 goes on as GET, whereas 307 and 308 repeat it with its body. HEAD
      // stays HEAD after a 303.
      method = "GET";
      body.clear();
    }
    // Must come before Send, which overwrites reply_; otherwise the old reply would stay connected
    // and never be deleted.
    DropReply();
    Send(target, method, body);
  }

  void OnAuth(QAuthenticator* auth) {
    if (status_ != UR_IO_PENDING || !client_ || !reply_) return;
    // The client may cancel or release the request inside GetAuthCredentials; this reference keeps
    // the object valid until the method returns.
    CefRefPtr<URLRequestImpl> self(this);
    const QUrl url = reply_->url();
    // The second value is used only when the URL names no port: 443 for https, else 80.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    // Qt does not tell the scheme of the challenge.
    const QString scheme;
    CefRefPtr<AuthCallbackImpl> callback = new AuthCallbackImpl();
    const bool handled = client_->GetAuthCredentials(false, ToCefString(url.host()), port,
                                                     ToCefString(auth->realm()), ToCefString(scheme),
                                                     callback.get());
    // The answer must come before GetAuthCredentials returns, as nothing reads the callback later.
    // The status is tested again because the client may have cancelled meanwhile. Without
    // credentials auth stays untouched, and a 401 then arrives as a normal answer.
    if (handled && callback->given && status_ == UR_IO_PENDING) {
      auth->setUser(callback->user);
      auth->setPassword(callback->pass);
    }
  }

  QNetworkReply* reply() const { return reply_; }

  // Shutdown: no callback from here on.
  void End() {
    // A Complete that is still queued finds no client and reports nothing.
    client_ = nullptr;
    status_ = UR_CANCELED;
    error_ = ERR_ABORTED;
    DropReply();
  }

 private:
  // Joins the elements in order into one buffer, files read in full. Start calls this once, and
  // redirects reuse the result. Empty elements and files that cannot be opened add nothing.
  QByteArray Body() {
    QByteArray body;
    CefRefPtr<CefPostData> data = request_->GetPostData();
    if (!data) return body;
    CefPostData::ElementVector elements;
    data->GetElements(elements);
    for (auto& e : elements) {
      if (e->GetType() == PDE_TYPE_BYTES) {
        QByteArray bytes(static_cast<qsizetype>(e->GetBytesCount()), '\0');
        e->GetBytes(bytes.size(), bytes.data());
        body += bytes;
      } else if (e->GetType() == PDE_TYPE_FILE) {
        QFile file(ToQString(e->GetFile()));
        if (file.open(QIODevice::ReadOnly)) body += file.readAll();
      }
    }
    return body;
  }

  // Runs when headers arrive, so that the client can read the response during download, and again
  // at the end; each run overwrites the earlier values.
  void FillResponse() {
    if (!reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) response_->SetStatus(status.toInt());
    response_->SetStatusText(
        ToCefString(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    CefResponse::HeaderMap headers;
    for (const auto& [name, value] : reply_->rawHeaderPairs())
      headers.emplace(ToCefString(QString::fromLatin1(name)), ToCefString(QString::fromUtf8(value)));
    response_->SetHeaderMap(headers);
    const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    const QStringList parts = type.split(QLatin1Char(';'));
    // A type of 'Text/HTML; Charset="utf-8"' gives the MIME type text/html here and the charset
    // utf-8 below, where 8 is the length of "charset=". Without the header the MIME type is empty.
    response_->SetMimeType(ToCefString(parts.value(0).trimmed().toLower()));
    for (const QString& p : parts.mid(1)) {
      const QString param = p.trimmed();
      if (param.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
        response_->SetCharset(ToCefString(param.mid(8).remove(QLatin1Char('"'))));
    }
    response_->SetURL(ToCefString(reply_->url().toString()));
  }

  void Deliver() {
    if (status_ != UR_IO_PENDING || !reply_) return;
    CefRefPtr<URLRequestImpl> self(this);
    // Read before the checks, so that data nobody wants, from a redirect or with
    // UR_FLAG_NO_DOWNLOAD_DATA, is taken out of the reply and discarded.
    const QByteArray data = reply_->readAll();
    // The body of a redirect that is followed is not the answer's.
    if (RedirectTarget().isValid()) return;
    if (data.isEmpty() || !client_ || (request_->GetFlags() & UR_FLAG_NO_DOWNLOAD_DATA)) return;
    // The pointer is good only during this call, since data is a local buffer.
    client_->OnDownloadData(this, data.constData(), static_cast<size_t>(data.size()));
  }

  void OnFinished() {
    if (status_ != UR_IO_PENDING || !reply_) return;
    CefRefPtr<URLRequestImpl> self(this);
    FillResponse();
    // Hands over bytes not yet read. The client may cancel in response, which drops the reply, so
    // the state is checked again before the reply is used.
    Deliver();
    if (status_ != UR_IO_PENDING || !reply_) return;
    const QUrl target = RedirectTarget();
    // Comes before ErrorOf, so that only the last answer decides the outcome.
    if (target.isValid()) return FollowRedirect(target);
    const cef_errorcode_t error = ErrorOf(reply_, cert_error_);
    Finish(error == ERR_NONE ? UR_SUCCESS : (error == ERR_ABORTED ? UR_CANCELED : UR_FAILED),
           error);
  }

  // Ends the request and reports it from a posted task, so that the client
  // never hears of the end inside one of its own calls.
  void Finish(Status status, ErrorCode error) {
    // Set at once, so that signals and calls arriving before Complete see an ended request and
    // leave it alone.
    status_ = status;
    error_ = error;
    response_->SetError(error);
    DropReply();
    CefRefPtr<URLRequestImpl> self(this);
    winqt::PostToMainThread([self] { self->Complete(); });
  }

  void Complete() {
    CefRefPtr<URLRequestImpl> self(this);
    CefRefPtr<CefURLRequestClient> client = client_;
    // Cleared before the callback and released after it. This breaks the reference cycle of a
    // client that holds its request while the request holds the client.
    client_ = nullptr;
    if (client && Context::Get().accepting_tasks()) client->OnRequestComplete(this);
    client = nullptr;
    auto& live = Net().live;
    // Removal comes last and happens even if shutdown suppressed the report. The local self keeps
    // the object alive until the method returns.
    live.erase(std::remove(live.begin(), live.end(), self), live.end());
  }

  void DropReply() {
    if (!reply_) return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    // Has to precede abort, which emits finished at once and would otherwise lead back into
    // OnFinished. The deletion is deferred because this often runs inside a signal of the same
    // reply.
    QObject::disconnect(r, nullptr, nullptr, nullptr);
    r->abort();
    r->deleteLater();
  }

  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefURLRequestClient> client_;
  CefRefPtr<CefResponse> response_;
  // Becomes null by itself if Qt destroys the reply first, which is what the checks of reply_ rely
  // on.
  QPointer<QNetworkReply> reply_;
  Status status_ = UR_IO_PENDING;
  ErrorCode error_ = ERR_NONE;
  cef_errorcode_t cert_error_ = ERR_NONE;
  int redirects_ = 0;
  QByteArray method_;
  QByteArray body_;

  IMPLEMENT_REFCOUNTING(URLRequestImpl);
};

void OnAuthenticationRequired(QNetworkReply* reply, QAuthenticator* auth) {
  for (auto& request : Net().live) {
    // Returns right after the call: the client may start another request inside it, and the
    // resulting push_back can invalidate this loop's iterators.
    if (request->reply() == reply) return request->OnAuth(auth);
  }
}

}  // namespace

void EndUrlRequests() {
  NetState& net = Net();
  // Moved out first, so that client code released by End cannot alter the list being walked.
  // Requests end before the manager is deleted, because its deletion also destroys replies that
  // are still its children.
  auto live = std::move(net.live);
  net.live.clear();
  for (auto& request : live) request->End();
  live.clear();
  delete net.manager;
  net.manager = nullptr;
}

}  // namespace cefimpl

CefRefPtr<CefURLRequest> CefURLRequest::Create(CefRefPtr<CefRequest> request,
                                               CefRefPtr<CefURLRequestClient> client,
                                               CefRefPtr<CefRequestContext> request_context) {
  // Null is returned only for a missing request or an engine that is not initialized. A null
  // client is allowed, and the request then runs without callbacks.
  if (!request || !cefimpl::Context::Get().initialized()) return nullptr;
  CefRefPtr<cefimpl::URLRequestImpl> impl = new cefimpl::URLRequestImpl(request, client);
  if (winqt::OnMainThread()) {
    impl->Start();
  } else {
    winqt::PostToMainThread([impl] {
      // The engine may shut down before this runs; the request is then never started and the
      // client hears nothing.
      if (cefimpl::Context::Get().accepting_tasks()) impl->Start();
    });
  }
  return impl.get();
}
