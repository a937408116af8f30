// Qt WebEngine parts shared by the engine binding.
#pragma once

#include <memory>

#include "src/engine/Engine.h"

class QObject;
class QWebEngineProfile;
class QWebEngineDownloadRequest;

namespace cefimpl {

// deleteLater, and deleted at once by the next FlushDeletions if still alive.
void DeleteSoon(QObject* object);

std::unique_ptr<EnginePage> MakeQtPage(QWebEngineProfile* profile, PageEvents* events);

// Hands a profile's download to the page that started it (cancelled without
// one); a resumed download goes on as the one it resumes.
void RouteDownload(QWebEngineProfile* profile, QWebEngineDownloadRequest* request);

}  // namespace cefimpl
