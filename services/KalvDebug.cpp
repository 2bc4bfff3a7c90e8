/*
 * Gives the debugger facade its empty bodies: nothing is stored or written, GetEx returns an empty
 * string, and the null from GetDebugger means callers must not dereference it.
 */
#include "services/KalvDebug.h"

void TKalvDebugger::Attach(const void*) {}
void TKalvDebugger::Detach(const void*) {}
void TKalvDebugger::LogFunctionStart(const void*, const std::string&, const std::string&) {}
void TKalvDebugger::LogFunctionStep(const void*) {}
void TKalvDebugger::LogFunctionEnd(const void*) {}
void TKalvDebugger::LogString(const std::string&) {}
void TKalvDebugger::MyEx(const void*, const std::exception&) {}
std::string TKalvDebugger::GetEx() { return {}; }
TKalvDebugger* TKalvDebugger::GetDebugger() { return nullptr; }
void TKalvDebugger::SetLogFileName(const std::string&) {}
void TKalvDebugger::SetLogToFile(bool) {}
