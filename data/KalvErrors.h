#pragma once
// Errors of the data layer: the application's exception handler that turns an uncaught exception into one trace
// line and one error box (Oracle and PostgreSQL error texts mapped to texts a user understands). The password
// redaction that every trace or error line carrying an SQL text goes through lives in the services below
// (services/KalvSqlText.h), since the trace of that layer uses it too.

#include <cctype>
#include <exception>
#include <string>
#include <string_view>

#include "services/KalvSqlText.h"

// Set by the document tables while they post a document; read and cleared by the handler to word a lock
// conflict, and cleared by the posting code on every way out of its post.
extern bool g_PostInProgress;

// The application's exception handler: one instance for the run, assigned to the application's exception event
// by the user interface at start-up (the data layer does not depend on it).
class TKalvGlobalException {
public:
  // Traces the exception, maps its text and shows it in an error box captioned "Eroare".
  void OnException(void* Sender, const std::exception& E);

  // The preparation step: the trace line, the platform tags removed, Oracle errors rewritten (text not parsable
  // as an Oracle error: the message as it came).
  std::string PrepareMessage(const std::exception& E);
  // The mapping of a prepared text to the text the user sees.
  static std::string MapMessage(const std::string& M);
  // Preparation, line feeds made carriage returns, mapping: the box text for an exception.
  std::string BoxText(const std::exception& E);

private:
  const std::exception* FExcept = nullptr;
  std::string FMessage;
};

// The one instance (created at start by InitDataLayer, freed by DoneDataLayer).
extern TKalvGlobalException* g_KalvGlobalException;

// Sets g_PostInProgress for the life of a document post and clears it on every way out, so a later, unrelated
// lock conflict is not worded as a failed post.
class TPostInProgressGuard {
public:
  TPostInProgressGuard() { g_PostInProgress = true; }
  ~TPostInProgressGuard() { g_PostInProgress = false; }
  TPostInProgressGuard(const TPostInProgressGuard&) = delete;
  TPostInProgressGuard& operator=(const TPostInProgressGuard&) = delete;
};
