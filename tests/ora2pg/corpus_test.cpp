// The corpus: each case goes through a running parseragent, its PostgreSQL text is compared with the expected text,
// then it runs on the test server inside a transaction that is rolled back, in a scratch schema of its own, and
// its check queries must give their results. A translation the server refuses fails the case.
//
// A case <name> is <name>.sql (Oracle text), <name>.pg (the exact PostgreSQL text), optionally <name>.setup
// (PostgreSQL statements run first) and <name>.check (lines "query => expected first column of the first row").
// A package case adds <name>.pks (the package header, as Oracle tools name it; <name>.sql is then its body) and
// may add <name>.known (lines "PACKAGE;FUNCTION;Oracle parameters;PostgreSQL parameters;FUNCTION or PROCEDURE"): the routines the
// harvest of the Oracle schema would have recorded, so that calls to them are translated as known functions.
// A case whose text holds constructs without a PostgreSQL rule adds <name>.incomplete: the markers the translator
// must report, one a line; the rest of its translation must still be created whole and run.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <thread>

#include "kvz_build_paths.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/memtable.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/db/connection.h"
#include "pf/rtl/value.h"
#include "pf/os/ipc.h"
#include "agent_fixture.h"
#include "pg_env.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Check {
  std::string query;
  std::string expected;
};

std::vector<Check> readChecks(const fs::path& p) {
  std::vector<Check> checks;
  std::istringstream in(readFile(p));
  for (std::string line; std::getline(in, line);) {
    const auto arrow = line.find(" => ");
    if (line.empty() || arrow == std::string::npos) continue;
    checks.push_back({line.substr(0, arrow), line.substr(arrow + 4)});
  }
  return checks;
}

// The package's name as the specification's first line gives it ("[CREATE [OR REPLACE]] PACKAGE name ...").
std::string PackageName(const std::string& Spec) {
  std::istringstream in(Spec);
  std::string word;
  while (in >> word)
    if (word == "PACKAGE" || word == "package") {
      in >> word;
      return word;
    }
  return {};
}

void LoadKnownFunctions(TOracleToPostGre& t, const fs::path& p) {
  std::istringstream in(readFile(p));
  for (std::string line; std::getline(in, line);) {
    pf::rtl::StringList f;
    TOracleToPostGre::SplitByChar(line, ';', f);
    if (f.count() != 5) continue;
    t.FFunctii->appendRecord({std::string("ZEDERI"), f[0], f[1], f[1], std::stoi(f[2]), std::stoi(f[3]), f[4], 1,
                              pf::rtl::Value::null(), pf::rtl::Value::null()});
  }
}

// The case's PostgreSQL text, as the translator gives it through the agent.
std::string Translate(const fs::path& sql) {
  TOracleToPostGre t;
  t.SkemaOraZederi = "ZEDERI";
  fs::path spec = sql, known = sql, incomplete = sql;
  spec.replace_extension(".pks");
  known.replace_extension(".known");
  incomplete.replace_extension(".incomplete");
  std::vector<std::string> markers;
  if (fs::exists(incomplete)) markers = pf::rtl::StringList(readFile(incomplete)).toVector();
  if (fs::exists(known)) LoadKnownFunctions(t, known);
  if (fs::exists(spec)) {
    const std::string specText = readFile(spec);
    EXPECT_EQ(t.OraPackageToPGFunctions(PackageName(specText), "ZEDERI", pf::rtl::StringList(specText),
                                        pf::rtl::StringList(readFile(sql))),
              markers.empty());
  } else {
    EXPECT_TRUE(t.OracleToXmlByClipBoard(pf::rtl::StringList(readFile(sql)), false));
    EXPECT_EQ(t.XmlToPostgres(), markers.empty());
  }
  EXPECT_EQ(t.Markers().toVector(), markers);
  return t.FPGOutput.text();
}

}  // namespace

TEST(OraToPGCorpusTest, EveryCaseTranslatesAndRunsOnTheServer) {
  KVZ_REQUIRE_PG(srv);
  const ExchangeFolder exchange("ora2pg-corpus");
  {
    AgentProcess agent(exchange.folder());
    ASSERT_TRUE(agent.running());

    // The session's connection, as the login makes it: the translator reads the kinds of the case's columns there.
    TKalvSQLConnection c;
    Connect(c, srv);

    std::vector<fs::path> cases;
    for (const auto& e : fs::directory_iterator(KVZ_ORA2PG_CORPUS))
      if (e.path().extension() == ".sql") cases.push_back(e.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty());
    for (const fs::path& sql : cases) {
      SCOPED_TRACE(sql.stem().string());
      c.startTransaction();
      std::string translated;
      try {
        c.executeDirect("CREATE SCHEMA kvz_ora2pg_case");
        c.executeDirect("SET LOCAL search_path TO kvz_ora2pg_case");
        fs::path setup = sql;
        setup.replace_extension(".setup");
        if (fs::exists(setup)) c.executeDirect(readFile(setup));
        g_CurrentConnection = &c;
        translated = Translate(sql);
        g_CurrentConnection = nullptr;
        fs::path expected = sql;
        expected.replace_extension(".pg");
        // KVZ_ORA2PG_WRITE_EXPECTED=1 writes the texts of new cases, to be read and checked by hand.
        if (std::getenv("KVZ_ORA2PG_WRITE_EXPECTED") && !fs::exists(expected))
          std::ofstream(expected, std::ios::binary) << translated;
        EXPECT_EQ(translated, readFile(expected));
        c.executeDirect(translated);
        fs::path checks = sql;
        checks.replace_extension(".check");
        if (fs::exists(checks)) {
          for (const Check& ck : readChecks(checks)) {
            EXPECT_EQ(c.execScalar(ck.query).asString(), ck.expected) << ck.query;
          }
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << "the server refused the translation: " << e.what() << "\n" << translated;
      }
      g_CurrentConnection = nullptr;
      c.rollback();
    }
  }
}

namespace {

// The units of one class file: texts separated by lines holding only "/".
std::vector<std::string> Units(const fs::path& file) {
  std::vector<std::string> units(1);
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line == "/") {
      units.emplace_back();
      continue;
    }
    units.back() += line + "\n";
  }
  units.pop_back();
  return units;
}

struct ClassShares {
  int units = 0, parsed = 0, complete = 0, marked = 0, tried = 0, accepted = 0;
};

const char* kUnitSchema =
    "CREATE TABLE emp (empno numeric, ename varchar(30), job varchar(20), mgr numeric, hiredate date, sal numeric, "
    "comm numeric, deptno numeric);"
    "CREATE TABLE dept (deptno numeric, dname varchar(30), loc varchar(30));"
    "CREATE TABLE orders (id numeric, customer_id numeric, amount numeric, status varchar(10), created date, "
    "note varchar(200));"
    "CREATE TABLE customers (id numeric, name varchar(50), credit numeric, region_id numeric, since date, "
    "city varchar(30));"
    "CREATE TABLE regions (id numeric, name varchar(30));"
    "CREATE TABLE audit_log (id numeric, txt varchar(400), created date);"
    "CREATE SEQUENCE seq_emp; CREATE SEQUENCE seq_orders; CREATE SEQUENCE seq_customers;";

}  // namespace

// The unit corpus (tests/ora2pg/units, one file per class): every unit goes through the running agent and the
// translator, and what translates whole is created or run on the test server. The shares per
// class are printed; every unit must be translated or reported incomplete.
TEST(OraToPGCorpusTest, TheUnitsOfEveryClassAndTheirShares) {
  KVZ_REQUIRE_PG(srv);
  std::map<std::string, ClassShares> shares;
  {
    const ExchangeFolder exchange("ora2pg-units");
    AgentProcess agent(exchange.folder());
    ASSERT_TRUE(agent.running());
    // The session's connection, as the login makes it: the translator reads the kinds of the case's columns there.
    TKalvSQLConnection c;
    Connect(c, srv);
    c.startTransaction();
    c.executeDirect("CREATE SCHEMA kvz_ora2pg_units");
    c.executeDirect("SET LOCAL search_path TO kvz_ora2pg_units");
    c.executeDirect(kUnitSchema);
    const bool verbose = std::getenv("KVZ_ORA2PG_UNITS_VERBOSE") != nullptr;
    for (const char* cls : {"statement", "view", "block", "routine", "package", "ddl", "trigger", "type"}) {
      const std::vector<std::string> units = Units(fs::path(KVZ_ORA2PG_UNITS) / (std::string(cls) + ".sql"));
      ClassShares& s = shares[cls];
      const bool isPackage = std::string(cls) == "package";
      for (std::size_t i = 0; i < units.size(); i += isPackage ? 2 : 1) {
        ++s.units;
        TOracleToPostGre t;
        t.SkemaOraZederi = "ZEDERI";
        bool parsed = false, complete = false;
        if (isPackage) {
          complete = t.OraPackageToPGFunctions(PackageName(units[i]), "ZEDERI", pf::rtl::StringList(units[i]),
                                               pf::rtl::StringList(units[i + 1]));
          parsed = t.LastAgentError().empty();
        } else {
          parsed = t.OracleToXmlByClipBoard(pf::rtl::StringList(units[i]), false);
          complete = parsed && t.XmlToPostgres();
        }
        // Every unit is translated whole or reported incomplete: a False result always has its reason.
        EXPECT_TRUE(complete || !t.LastAgentError().empty() || t.Markers().count() > 0) << units[i];
        s.parsed += parsed ? 1 : 0;
        s.complete += complete ? 1 : 0;
        s.marked += parsed && !complete ? 1 : 0;
        if (verbose && !parsed) std::printf("REFUSED %s: %s\n%s\n", cls, t.LastAgentError().c_str(), units[i].c_str());
        if (verbose && parsed && !complete)
          std::printf("MARKED %s: %s\n", cls, t.Markers().commaText().c_str());
        if (!complete) continue;
        ++s.tried;
        const std::string text = t.FPGOutput.text();
        c.executeDirect("SAVEPOINT kvz_unit");
        try {
          c.executeDirect(text);
          ++s.accepted;
        } catch (const std::exception& e) {
          if (verbose) std::printf("PG REFUSED %s: %s\n%s\n---\n%s\n", cls, e.what(), units[i].c_str(), text.c_str());
        }
        c.executeDirect("ROLLBACK TO SAVEPOINT kvz_unit");
      }
    }
    c.rollback();
  }

  ClassShares all, sql;
  std::printf("%-10s %6s %8s %9s %8s %12s\n", "class", "units", "parsed", "complete", "marked", "PG accepted");
  const auto pct = [](int a, int b) { return b ? 100.0 * a / b : 100.0; };
  for (const auto& [cls, s] : shares) {
    std::printf("%-10s %6d %7.1f%% %8.1f%% %7.1f%% %6d/%-4d %5.1f%%\n", cls.c_str(), s.units, pct(s.parsed, s.units),
                pct(s.complete, s.units), pct(s.marked, s.units), s.accepted, s.tried, pct(s.accepted, s.tried));
    for (ClassShares* sum : {&all, &sql}) {
      if (sum == &sql && (cls == "ddl" || cls == "trigger" || cls == "type")) continue;
      sum->units += s.units, sum->parsed += s.parsed, sum->complete += s.complete, sum->marked += s.marked;
      sum->tried += s.tried, sum->accepted += s.accepted;
    }
  }
  std::printf("%-10s %6d %7.1f%% %8.1f%% %7.1f%% %6d/%-4d %5.1f%%\n", "all", all.units, pct(all.parsed, all.units),
              pct(all.complete, all.units), pct(all.marked, all.units), all.accepted, all.tried,
              pct(all.accepted, all.tried));
  EXPECT_GE(all.units, 300);
  EXPECT_GE(pct(all.parsed, all.units), 95.0);
  EXPECT_GE(pct(sql.accepted, sql.tried), 90.0);
}
