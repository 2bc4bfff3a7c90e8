#pragma once
// The running process and the programs it starts. Programs are always started with an argument vector,
// never through a shell, so no argument can change what is run.

#include <functional>
#include <string>
#include <vector>

namespace pf::os {

// Command-line arguments without the program name (argv[1..]).
std::vector<std::string> arguments();
// Full path of the running executable.
std::string executablePath();

int currentPid();

// The name of the machine this program runs on, as the network knows it; empty when it cannot be told.
std::string hostName();
// Who a process is, beyond its id: the id with the moment the process started ("1234@56789"), so a later process
// that was given the same id is another. Empty when no process has that id now.
std::string processIdentity(int pid);

// Memory the process frees is kept for what it allocates next (up to some tens of megabytes) instead of being given
// back to the system at once: a program that translates or loads text after text then works in pages already mapped
// rather than pages the system maps afresh and faults in one by one. Called once, at the start of a program.
void keepFreedMemory();

// Flushes stdio and ends the process at once with the exit code; no destructors run.
[[noreturn]] void exitNow(int code);

// One program start: the file to run (searched on PATH when it holds no '/'), the complete argv
// (argv[0] included) and the working folder (empty: the current one).
struct SpawnRequest {
  std::string program;
  std::vector<std::string> argv;
  std::string workDir;
};

// Starts a program detached (own session, not waited for by the caller); true when it started.
using Spawner = std::function<bool(const SpawnRequest&)>;

// Replaces the real spawner (tests record requests); an empty function restores it.
void setSpawner(Spawner spawner);

// Starts program with args (argv[0] = program) in workDir, detached. False when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir = {});

// Starts this executable again, with the original argv[0] followed by args, in the program folder.
// Call it at exit with arguments() to restart with the same parameters. False when the start failed.
bool restartSelf(const std::vector<std::string>& args);

// Id of the last process (in ascending id order) whose executable's file name, or whole path, equals
// name ignoring case; -1 when none.
int findProcessByExeName(const std::string& name);

}  // namespace pf::os
