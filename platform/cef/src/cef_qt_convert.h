// Conversions between the layer's strings and Qt's. std::string holds UTF-8
// and CefString UTF-16, so each one is lossless both ways.
#pragma once

#include <QString>
#include <QUrl>

#include <string>

#include "include/internal/cef_string.h"

namespace cefimpl {

inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString ToQString(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }
inline CefString ToCefString(const QString& s) { return CefString(s.toStdU16String()); }
inline std::string ToUtf8(const QString& s) { return s.toStdString(); }
inline std::string ToUtf8(const QUrl& url) { return url.toString().toStdString(); }
inline QUrl ToQUrl(const std::string& utf8) { return QUrl(ToQString(utf8)); }

}  // namespace cefimpl
