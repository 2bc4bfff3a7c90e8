#pragma once
// A test's own program run again as a child, as a user starts it: a command line through the shell, its output read
// to the end (also what a program it starts in turn writes there) and its exit status. Header-only.

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct TChildRun {
  bool Started = false;
  int Status = -1;  // as waitpid gives it
  std::string Output;
};

inline TChildRun RunChildProgram(const std::string& Command) {
  TChildRun run;
  FILE* p = ::popen((Command + " 2>&1").c_str(), "r");
  if (!p) return run;
  run.Started = true;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) run.Output.append(buf, n);
  run.Status = ::pclose(p);
  return run;
}
