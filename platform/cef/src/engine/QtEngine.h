// Qt WebEngine parts shared by the engine binding.
#pragma once

#include <memory>

#include "src/engine/Engine.h"

class QObject;
class QWebEngineProfile;

namespace cefimpl {

// deleteLater, and deleted at once by the next FlushDeletions if still alive.
void DeleteSoon(QObject* object);

std::unique_ptr<EnginePage> MakeQtPage(QWebEngineProfile* profile, PageEvents* events);

}  // namespace cefimpl
