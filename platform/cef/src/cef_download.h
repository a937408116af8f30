// Downloads of a browser: the client chooses the path (optionally through a
// save dialog) and hears every change until the download ends.
#pragma once

#include <memory>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "src/engine/Engine.h"

class QWidget;

namespace cefimpl {

// Runs OnBeforeDownload and, when the client continues, accepts the
// download and reports it through OnDownloadUpdated. dialog_parent is the
// window the save dialog belongs to (may be null).
void BeginDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                   std::shared_ptr<EngineDownload> download, QWidget* dialog_parent);

// Stops reporting every download (engine shutdown).
void EndDownloads();

}  // namespace cefimpl
