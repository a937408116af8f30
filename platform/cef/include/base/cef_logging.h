// CHECK and LOG. A failed CHECK writes "Check failed: <expr>. " and any
// streamed text, with the source file and line, to the log at fatal
// severity and aborts the process.
#pragma once

#include <sstream>

#include "include/internal/cef_types.h"

// Writes one log line to stderr; fatal severity aborts after writing.
void cef_log(const char* file, int line, int severity, const char* message);

namespace cef_logging {

class LogMessage {
 public:
  LogMessage(const char* file, int line, int severity) : file_(file), line_(line), severity_(severity) {}
  LogMessage(const char* file, int line, const char* failed_condition)
      : file_(file), line_(line), severity_(LOGSEVERITY_FATAL) {
    stream_ << "Check failed: " << failed_condition << ". ";
  }
  ~LogMessage() { cef_log(file_, line_, severity_, stream_.str().c_str()); }
  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  int severity_;
  std::ostringstream stream_;
};

// Makes the streaming expression a void expression in the ternary below.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace cef_logging

#define CHECK(condition)                   \
  (condition) ? (void)0                    \
              : cef_logging::LogMessageVoidify() & \
                    cef_logging::LogMessage(__FILE__, __LINE__, #condition).stream()

#define CHECK_EQ(a, b) CHECK((a) == (b))
#define CHECK_NE(a, b) CHECK((a) != (b))
#define CHECK_LT(a, b) CHECK((a) < (b))
#define CHECK_LE(a, b) CHECK((a) <= (b))
#define CHECK_GT(a, b) CHECK((a) > (b))
#define CHECK_GE(a, b) CHECK((a) >= (b))

#ifdef NDEBUG
#define DCHECK(condition) \
  while (false) CHECK(condition)
#else
#define DCHECK(condition) CHECK(condition)
#endif
#define DCHECK_EQ(a, b) DCHECK((a) == (b))
#define DCHECK_NE(a, b) DCHECK((a) != (b))

#define LOG_SEVERITY_INFO LOGSEVERITY_INFO
#define LOG_SEVERITY_WARNING LOGSEVERITY_WARNING
#define LOG_SEVERITY_ERROR LOGSEVERITY_ERROR
#define LOG_SEVERITY_FATAL LOGSEVERITY_FATAL
#define LOG(severity) cef_logging::LogMessage(__FILE__, __LINE__, LOG_SEVERITY_##severity).stream()
#define NOTREACHED() CHECK(false)
