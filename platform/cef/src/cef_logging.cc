/*
 * Writes messages that reach the minimum severity to stderr and aborts the process after a fatal
 * one.
 */
#include "include/base/cef_logging.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "src/cef_context.h"

namespace {

const char* SeverityName(int severity) {
  switch (severity) {
    case LOGSEVERITY_VERBOSE: return "VERBOSE";
    case LOGSEVERITY_INFO: return "INFO";
    case LOGSEVERITY_WARNING: return "WARNING";
    case LOGSEVERITY_ERROR: return "ERROR";
    case LOGSEVERITY_FATAL: return "FATAL";
    default: return "INFO";
  }
}

}  // namespace

void cef_log(const char* file, int line, int severity, const char* message) {
  // A fatal message is printed whatever the minimum is. LOGSEVERITY_DISABLE is excluded so that
  // passing it cannot abort.
  const bool fatal = severity >= LOGSEVERITY_FATAL && severity != LOGSEVERITY_DISABLE;
  if (fatal || severity >= cefimpl::MinLogSeverity()) {
    std::fprintf(stderr, "[%s:%s(%d)] %s\n", SeverityName(severity), file ? file : "", line,
                 message ? message : "");
    // Flushed before the abort below, which need not flush open streams.
    std::fflush(stderr);
  }
  if (fatal) std::abort();
}
