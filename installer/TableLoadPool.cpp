/*
 * Loads the table data of a PostgreSQL structure over several sessions at once. The constructor
 * starts the logins on background threads, Connected waits for them, and Run gives each accepted
 * session its settings and a worker thread. The workers take positions from one shared counter and
 * report through a mutex and a condition variable, while the calling thread alone touches the
 * progress window. Logins are joined before a session is used or closed, and Run joins its workers
 * before it returns or raises, because they refer to its local variables.
 */
#include "installer/TableLoadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/KalvProgres.h"
#include "installer/FileUtils.h"
#include "pf/db/errors.h"
#include "pf/db/storedproc.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/value.h"
#include "services/Texte.h"

namespace {

double PoolSecondsSince(std::chrono::steady_clock::time_point T0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

}  // namespace

void TTableLoadStats::Add(const std::string& Table, double Seconds) {
  ++Tables;
  SumSeconds += Seconds;
  // The first table is taken whatever its time: a time of 0 is not above the initial 0, and the
  // name would stay empty.
  if (Tables == 1 || Seconds > SlowestSeconds) {
    SlowestSeconds = Seconds;
    SlowestTable = Table;
  }
}

std::string ReadTableMember(const pf::os::FolderHandle& DataFolder, const TTableMember& Table) {
  return ReadMemberText(DataFolder, Table.File, "Date/" + Table.File, Table.Stamp);
}

void LoadXmlMember(pf::db::Connection& Connection, const std::string& Schema, const std::string& Text,
                   const std::string& ContentName, int Part) {
  pf::db::StoredProc P;
  P.setConnection(&Connection);
  P.setStoredProcName(Schema + ".fnc_load_tab_from_xml");
  P.prepare();
  // parameter 0 is the function's result
  P.params()[1].setAsString(Schema);
  P.params()[2].setAsString(ContentName);
  P.params()[3].setAsMemo(Text);
  P.params()[4].setAsLargeInt(0);
  P.params()[5].setAsLargeInt(Part);
  RunCallServingMessages(Connection, [&] { P.execProc(); });
}

// A core count of 0, which the standard library gives when it cannot tell, becomes 1; 16 cores
// give 8.
int DefaultLoadSessions(unsigned Cores) { return static_cast<int>(std::clamp(Cores, 1u, 8u)); }

int LoadSessionsSetting(const std::string& Value, unsigned Cores) {
  std::size_t b = Value.find_first_not_of(" \t");
  std::size_t e = Value.find_last_not_of(" \t");
  const std::string v = b == std::string::npos ? std::string() : Value.substr(b, e - b + 1);
  // Six digits at most keep std::stoi within int: "999999" goes on and is cut to 64, while
  // "1000000", "-2" and "4x" give the default.
  if (v.empty() || v.size() > 6 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return DefaultLoadSessions(Cores);
  const int n = std::stoi(v);
  if (n < 1) return DefaultLoadSessions(Cores);
  return std::min(n, 64);
}

int LoadPoolSize(int Wanted, std::int64_t FreeConnections, std::size_t Tables) {
  std::int64_t n = std::max(Wanted, 1);
  // n is at least 1 here, so the cast to unsigned cannot wrap. With 8 wanted, 3 tables and 5 free
  // connections the result is 3; a negative free count ends as 0.
  if (Tables < static_cast<std::size_t>(n)) n = static_cast<std::int64_t>(Tables);
  n = std::min(n, FreeConnections);
  return static_cast<int>(std::max<std::int64_t>(n, 0));
}

std::int64_t ServerFreeConnections(pf::db::Connection& Connection) {
  // The smallest of three margins counts: server, role and database. With 100 slots, 3 kept for
  // superusers, none otherwise reserved and 20 clients, the server leaves 77; a role limit of 10
  // with 4 in use lowers that to 6. A negative limit means none, so it becomes the largest int.
  // The true argument gives NULL instead of an error where the server does not know
  // reserved_connections.
  const char* Sql =
      "SELECT least("
      " current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int"
      "  - coalesce(nullif(current_setting('reserved_connections', true), '')::int, 0)"
      "  - (SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'),"
      " (SELECT CASE WHEN r.rolconnlimit < 0 THEN 2147483647 ELSE r.rolconnlimit - (SELECT count(*) FROM "
      "pg_stat_activity a WHERE a.usename = current_user AND a.backend_type = 'client backend') END "
      "FROM pg_roles r WHERE r.rolname = current_user),"
      " (SELECT CASE WHEN d.datconnlimit < 0 THEN 2147483647 ELSE d.datconnlimit - (SELECT count(*) FROM "
      "pg_stat_activity a WHERE a.datname = current_database() AND a.backend_type = 'client backend') END "
      "FROM pg_database d WHERE d.datname = current_database()))";
  const pf::rtl::Value v = Connection.execScalar(Sql);
  return v.isNull() ? 0 : std::stoll(v.asString());
}

TTableLoadPool::TTableLoadPool(TKalvSQLConnection& Main, std::string Schema, int Sessions)
    : FSchema(std::move(Schema)) {
  for (int i = 0; i < Sessions; ++i) {
    auto C = std::make_unique<TKalvSQLConnection>();
    C->setParams(Main.params());
    C->SkipCreateTemps = Main.SkipCreateTemps;
    FStarting.push_back(std::move(C));
  }
  // Each login costs the server an authentication and a new process: they run side by side, untraced (no owner
  // schema, as the installer's own session was connected).
  for (auto& Slot : FStarting) {
    // The thread gets the plain pointer, not the slot; the object must live until JoinLogins has
    // run.
    TKalvSQLConnection* C = Slot.get();
    try {
      FLogins.emplace_back([C] {
        try {
          // An exception leaving a thread function would end the program. A refused login shows
          // later as connected() being false.
          C->setConnected(true);
        } catch (...) {
        }
      });
    } catch (...) {
      // Sessions without a thread stay unconnected and Run passes over them. Letting the exception
      // out would destroy joinable threads, which ends the program.
      break;
    }
  }
}

TTableLoadPool::~TTableLoadPool() {
  JoinLogins();
  for (auto* List : {&FSessions, &FStarting})
    for (auto& C : *List) {
      try {
        if (C) C->close();
      } catch (...) {
      }
    }
}

void TTableLoadPool::JoinLogins() {
  for (auto& T : FLogins)
    if (T.joinable()) T.join();
  // Emptying the list makes a repeated call harmless: Connected, Run and the destructor each call
  // this.
  FLogins.clear();
}

int TTableLoadPool::Connected() {
  JoinLogins();
  int n = static_cast<int>(FSessions.size());
  for (auto& C : FStarting) n += C && C->connected() ? 1 : 0;
  return n;
}

TTableLoadStats TTableLoadPool::Run(const pf::os::FolderHandle& DataFolder, const std::vector<TTableMember>& Tables) {
  JoinLogins();
  // The largest members first, so no session is left with a big one at the end while the others wait.
  std::vector<std::size_t> Order(Tables.size());
  std::iota(Order.begin(), Order.end(), 0);
  // Only indexes are sorted, so Seconds and the statistics keep the order of Tables; members of
  // equal size keep theirs too.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](std::size_t a, std::size_t b) { return Tables[a].Stamp.size > Tables[b].Stamp.size; });

  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Stop{false};
  std::mutex Lock;
  std::condition_variable Changed;
  std::exception_ptr FirstError;
  // -1 marks a table without a finished load. Lock guards this list, Done, Running and FirstError.
  std::vector<double> Seconds(Tables.size(), -1);
  int Done = 0;
  int Running = 0;

  auto Work = [&](pf::db::Connection& C) {
    for (;;) {
      // Stop is looked at between tables, so setting it does not interrupt a load already running.
      if (Stop.load()) break;
      const std::size_t k = Next.fetch_add(1);
      if (k >= Order.size()) break;
      const TTableMember& T = Tables[Order[k]];
      const auto T0 = std::chrono::steady_clock::now();
      try {
        LoadXmlMember(C, FSchema, ReadTableMember(DataFolder, T), T.Name, 1);
      } catch (...) {
        std::lock_guard<std::mutex> G(Lock);
        // Later errors are dropped, such as those of loads cancelled because of the first.
        if (!FirstError) FirstError = std::current_exception();
        Stop = true;
        break;
      }
      const double S = PoolSecondsSince(T0);
      std::lock_guard<std::mutex> G(Lock);
      Seconds[Order[k]] = S;
      ++Done;
      Changed.notify_all();
    }
    std::lock_guard<std::mutex> G(Lock);
    --Running;
    Changed.notify_all();
  };

  InitProgres(Ml6->mlIncarcareDateTabele.Text(), 0, static_cast<int>(Tables.size()), " ");
  std::vector<std::thread> Workers;
  auto StartWorker = [&](TKalvSQLConnection& C) {
    {
      std::lock_guard<std::mutex> G(Lock);
      // Counted before the thread exists: if the worker did it, the waiting loop could see 0 and
      // end too early.
      ++Running;
    }
    try {
      Workers.emplace_back(Work, std::ref(static_cast<pf::db::Connection&>(C)));
    } catch (...) {
      // No thread to spare: the sessions already started finish the queue.
      std::lock_guard<std::mutex> G(Lock);
      --Running;
      // With no worker at all nobody would empty the queue, so this failure becomes the result of
      // Run.
      if (Workers.empty()) {
        Stop = true;
        FirstError = std::current_exception();
      }
    }
  };
  // Whatever happens on this thread (a message handler may raise), no worker outlives this call.
  auto StopAndJoin = [&] {
    Stop = true;
    for (auto& W : Workers)
      if (W.joinable()) W.join();
  };
  try {
    // A session starts on the queue as soon as it has its settings (given here, since they are traced), so the
    // others' settings cost no loading time; a session more than there are tables would only wait.
    std::exception_ptr SetupError;
    for (auto& C : FStarting) {
      // With 3 tables and 8 logins the loop ends after three sessions, and the clear below
      // discards the rest.
      if (FSessions.size() >= Tables.size() || Stop.load()) break;
      if (!C || !C->connected()) continue;
      try {
        C->SetSessionSetings();
      } catch (...) {
        // A session the server could not set up leaves the pool smaller.
        SetupError = std::current_exception();
        continue;
      }
      // Moved before the worker starts: growing the vector moves pointers, not connections, so the
      // worker's reference stays valid.
      FSessions.push_back(std::move(C));
      StartWorker(*FSessions.back());
      DataProcessMessages();
    }
    FStarting.clear();
    // An empty Tables also ends here with an error, since no session is taken; LoadDataPostgres
    // calls Run for two tables or more.
    if (FSessions.empty() && !FirstError) {
      Stop = true;
      FirstError = SetupError ? SetupError
                              : std::make_exception_ptr(pf::db::EDatabaseError("No load session could be opened"));
    }
    int Stepped = 0;
    {
      std::unique_lock<std::mutex> G(Lock);
      // The second condition shows the steps of tables finished just before the last worker left.
      while (Running > 0 || Stepped < Done) {
        // The 10 ms limit keeps messages and the cancel button served during a long load.
        if (Running > 0) Changed.wait_for(G, std::chrono::milliseconds(10));
        const int Now = Done;
        // Released so that workers can report while the window is served.
        G.unlock();
        for (; Stepped < Now; ++Stepped) StepProgres(" ");
        DataProcessMessages();
        if (ProgresCancelled() && !Stop.load()) {
          // The sessions' running loads are cancelled on the server; the queue hands out nothing more.
          {
            std::lock_guard<std::mutex> E(Lock);
            // Set before the sessions are cancelled, so the errors this causes in the workers
            // cannot take the place of EAbort.
            if (!FirstError) FirstError = std::make_exception_ptr(pf::rtl::EAbort());
            Stop = true;
          }
          for (auto& C : FSessions) C->cancelRunning();
        }
        G.lock();
      }
    }
  } catch (...) {
    // Running loads are not cancelled on this path; the join waits until they end.
    StopAndJoin();
    throw;
  }
  StopAndJoin();
  // The workers are joined, so FirstError and Seconds can be read without Lock.
  if (FirstError) std::rethrow_exception(FirstError);
  TTableLoadStats Stats;
  Stats.Sessions = Sessions();
  for (std::size_t i = 0; i < Tables.size(); ++i)
    if (Seconds[i] >= 0) Stats.Add(Tables[i].Name, Seconds[i]);
  return Stats;
}
