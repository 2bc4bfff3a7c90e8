#pragma once
// Debugger facade: the data views and data modules log function starts, steps and ends through it. Every
// operation is empty, so the calls cost nothing and change nothing.

#include <exception>
#include <string>

class TKalvDebugger {
public:
  static void Attach(const void* Instance);
  static void Detach(const void* Instance);
  static void LogFunctionStart(const void* Instance, const std::string& FunctionName,
                               const std::string& PropertiesToLog = {});
  static void LogFunctionStep(const void* Instance);
  static void LogFunctionEnd(const void* Instance);
  static void LogString(const std::string& Text);
  static void MyEx(const void* Sender, const std::exception& E);
  static std::string GetEx();
  static TKalvDebugger* GetDebugger();  // always nullptr

  void SetLogFileName(const std::string& FileName);
  void SetLogToFile(bool Value);
};
