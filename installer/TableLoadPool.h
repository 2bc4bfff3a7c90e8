#pragma once
// The data members of a PostgreSQL structure load, handed to the archive's loader function by a small pool of
// sessions of the installer's login: each session takes the next table from one queue. The first failure stops
// the others from taking new tables and is raised, unchanged, once every session has stopped.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pf/db/connection.h"
#include "pf/os/folder_handle.h"

class TKalvSQLConnection;

// One table's data member: the table (the loader's content name), its file in the data folder of the extraction
// folder and the stamp of the file the extraction wrote.
struct TTableMember {
  std::string Name;
  std::string File;
  pf::os::FileStamp Stamp;
};

// How the data members went: tables loaded, sessions used, the sum of the per-table times and the slowest one.
struct TTableLoadStats {
  int Tables = 0;
  int Sessions = 1;
  double SumSeconds = 0;
  double SlowestSeconds = 0;
  std::string SlowestTable;
  double OpenSeconds = 0;  // waiting for the pool's logins, started while the definitions were created
  void Add(const std::string& Table, double Seconds);
};

// Hands one XML member's text to Schema.fnc_load_tab_from_xml on the given connection (as a bound parameter).
void LoadXmlMember(pf::db::Connection& Connection, const std::string& Schema, const std::string& Text,
                   const std::string& ContentName, int Part);
// The text of a data member, read through the open data folder as the extraction left it (EMemberRefused else).
std::string ReadTableMember(const pf::os::FolderHandle& DataFolder, const TTableMember& Table);

// Sessions of the pool by default: the machine's cores, at least 1 and at most 8.
int DefaultLoadSessions(unsigned Cores);
// DBParams.ini [DB] LoadSessions= read as a number of sessions: 1 loads on the installer's own session as ever;
// empty or not a positive number gives the default; more than 64 counts as 64.
int LoadSessionsSetting(const std::string& Value, unsigned Cores);
// The sessions a load opens: the wanted number, never more than the tables nor the server's free connections.
int LoadPoolSize(int Wanted, std::int64_t FreeConnections, std::size_t Tables);
// Connections the server still accepts for this login in this database (ordinary slots only, the ones kept
// for superusers left alone), as the server counts them now.
std::int64_t ServerFreeConnections(pf::db::Connection& Connection);

class TTableLoadPool {
public:
  // Starts Sessions logins with the login and database of Main in the background, so they go on while the
  // definitions are created.
  TTableLoadPool(TKalvSQLConnection& Main, std::string Schema, int Sessions);
  ~TTableLoadPool();
  TTableLoadPool(const TTableLoadPool&) = delete;
  TTableLoadPool& operator=(const TTableLoadPool&) = delete;

  // Waits for the logins; the sessions the server accepted.
  int Connected();
  int Sessions() const { return static_cast<int>(FSessions.size()); }
  // Loads every member, the largest first, with at most one session per table. Each session gets the settings
  // the data layer gives any connection (on this thread, since they are traced) and then starts on the queue;
  // the calling thread keeps the progress window moving (one step per table) and serves its messages meanwhile.
  // Raises the first failure after every session has stopped. The members are read through DataFolder.
  TTableLoadStats Run(const pf::os::FolderHandle& DataFolder, const std::vector<TTableMember>& Tables);

private:
  void JoinLogins();

  std::string FSchema;
  std::vector<std::unique_ptr<TKalvSQLConnection>> FStarting;
  std::vector<std::thread> FLogins;
  std::vector<std::unique_ptr<TKalvSQLConnection>> FSessions;
};
