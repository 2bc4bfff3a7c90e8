// ora2pg_bench [routines [statements]]
//     A package of `routines` routines (default 500; each holds 40 statements) translated, its functions created by
//     psql beside it; then scripts of `statements` standalone UPDATEs (default 8,000), doubled twice, with the walk's
//     ratio per doubling; the run without arguments prints the chain series after. Every text is translated with
//     the session connected to the test server of scripts/pg-cluster (PF_TEST_PG_*), the tables it reads created
//     there first; a translation that is marked gives no figure: the bench exits 1 naming its first marker.
// ora2pg_bench --depth      (the agent's answer time for nested parentheses of growing depth)
// ora2pg_bench --chains     (the chain series alone)
// ora2pg_bench --dom <file> (internal: loads an answer as a DOM and reports the peak memory)

#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pf/os/process.h"
#include "data/KalvDBCtrl32Global.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/os/ipc.h"
#include "pf/xml/xml.h"
#include "bench_session.h"
#include "parser_agent.h"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long peakKb(pid_t pid) {
  std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::string package(int routines) {
  std::ostringstream s;
  s << "CREATE OR REPLACE PACKAGE BODY pkg_bench IS\n";
  for (int r = 0; r < routines; ++r) {
    s << "FUNCTION f" << r << "(p_id IN NUMBER, p_text IN VARCHAR2 DEFAULT NULL) RETURN NUMBER IS\n"
      << "  v_n NUMBER := 0;\n  v_s VARCHAR2(200);\nBEGIN\n";
    for (int i = 0; i < 8; ++i) {
      s << "  v_n := NVL(v_n, 0) + p_id * " << i << ";\n"
        << "  SELECT COUNT(*) INTO v_n FROM bench_t t WHERE t.id = p_id AND t.nume LIKE 'a%';\n"
        << "  IF v_n > " << i << " THEN\n    v_s := 'x' || TO_CHAR(v_n);\n  ELSE\n    v_s := p_text;\n  END IF;\n"
        << "  UPDATE bench_t SET nume = DECODE(id, 1, 'a', 'b') WHERE id = p_id;\n";
    }
    s << "  RETURN v_n;\nEND f" << r << ";\n";
  }
  s << "END pkg_bench;\n";
  return s.str();
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// FNV-1a of a text: a change of the translation shows as another number between two runs.
std::uint64_t textHash(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// Nested parentheses of growing depth: the agent answers each (with its nesting error beyond the limit) in time
// that grows linearly with the text.
int depthSeries() {
  kvz_bench::ParserAgent agent("ora2pg-bench");
  int status = 0;
  for (const int depth : {100, 250, 1000, 8000, 9000, 100000, 1000000}) {
    const std::string text = "SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')') + " FROM dual";
    TOracleToPostGre t;
    const auto t0 = Clock::now();
    const bool ok = t.OracleToXmlByClipBoard(pf::rtl::StringList(text), false);
    const double s = seconds(t0, Clock::now());
    const std::string answer = ok ? "parse tree" : t.LastAgentError().empty() ? "NO ANSWER" : t.LastAgentError();
    if (!ok && t.LastAgentError().empty()) status = 1;
    std::printf("depth %7d (%8zu bytes): %.3f s, %s\n", depth, text.size(), s, answer.c_str());
  }
  return status;
}

// Chains of one operator, set operation or join with growing numbers of operands, as generated code writes them
// (in the conditions and select lists of hierarchical queries too): the agent's answer and the walk each take time
// that grows linearly with the text.
bool chainSeries(std::string& why) {
  kvz_bench::ParserAgent agent("ora2pg-bench");
  struct Shape {
    const char* Name;
    std::string Head, Operand, Op, Tail;
  };
  const Shape Shapes[] = {{"||", "SELECT ", "a", "||", " FROM t"},
                          {"+", "SELECT ", "1", "+", " FROM t"},
                          {"PLS_INTEGER +", "DECLARE\n  i PLS_INTEGER := 1;\n  n NUMBER;\nBEGIN\n  n := ", "i", " + ",
                           ";\nEND;"},
                          {"OR", "SELECT x FROM t WHERE ", "x = 1", " OR ", ""},
                          {"AND", "SELECT x FROM t WHERE ", "x >= 0", " AND ", ""},
                          {"UNION ALL", "", "SELECT 1 AS c FROM dual", " UNION ALL ", ""},
                          {"JOIN", "SELECT COUNT(*) FROM t t0", " JOIN t USING (x)", "", ""},
                          {"CONNECT BY OR", "SELECT id FROM h WHERE ", "id = 1", " OR ",
                           " START WITH parent IS NULL CONNECT BY PRIOR id = parent"},
                          {"CONNECT BY ||", "SELECT ", "a", "||",
                           " FROM h START WITH parent IS NULL CONNECT BY PRIOR id = parent"}};
  std::printf("chain series (operator, operands, bytes: exchange s, walk s, the walk's page faults; the text's "
              "hash)\n");
  const auto faults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
  };
  for (const Shape& S : Shapes) {
    for (const int operands : {1000, 10000, 100000}) {
      std::string text = S.Head;
      for (int i = 0; i < operands; ++i) text += (i ? S.Op : "") + S.Operand;
      text += S.Tail;
      TOracleToPostGre t;
      const auto t0 = Clock::now();
      const bool parsed = t.OracleToXmlByClipBoard(pf::rtl::StringList(text), false);
      const auto t1 = Clock::now();
      const long f0 = faults();
      const bool whole = parsed && t.XmlToPostgres();
      const auto t2 = Clock::now();
      const long walkFaults = faults() - f0;
      why = kvz_bench::Incomplete(t, parsed, whole);
      if (!why.empty()) {
        why = S.Name + std::string(" of ") + std::to_string(operands) + " operands: " + why;
        return false;
      }
      std::printf("  %-13s %7d (%8zu bytes): %.3f s, %.3f s, %ld; %016zx\n", S.Name, operands, text.size(),
                  seconds(t0, t1), seconds(t1, t2), walkFaults, std::hash<std::string>()(t.FPGOutput.text()));
    }
  }
  return true;
}

// The tables the benchmark's texts read, created on the session's server before they are translated.
const std::vector<std::string> kTables{"CREATE TABLE bench_t (id numeric, nume varchar(20))",
                                       "CREATE TABLE stock (item_id numeric, qty numeric)",
                                       "CREATE TABLE t (a varchar(10), x numeric)",
                                       "CREATE TABLE h (id numeric, parent numeric, a varchar(10))"};

// The best of Runs walks of an answer, each by a translator of its own: wall and processor seconds (on a busy
// machine one run varies more than the changes measured).
struct WalkTime {
  double Wall = 1e300, Cpu = 1e300;
};
WalkTime bestWalk(const std::string& answer, int runs) {
  WalkTime best;
  for (int run = 0; run < runs; ++run) {
    TOracleToPostGre t;
    t.SetXmlText(answer);
    const std::clock_t c0 = std::clock();
    const auto t0 = Clock::now();
    t.XmlToPostgres();
    best.Wall = std::min(best.Wall, seconds(t0, Clock::now()));
    best.Cpu = std::min(best.Cpu, static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
  }
  return best;
}

// A script of standalone statements as a migration writes them: the walk takes time linear in their number, each
// doubling about twice the time; the walk is the best of three. False when a translation is incomplete (Why then
// says why).
bool scriptSeries(int first, std::string& why) {
  kvz_bench::ParserAgent agent("ora2pg-bench");
  std::printf("standalone UPDATE scripts (statements, bytes: exchange s, walk s best of 3 (processor s); walk ratio "
              "per doubling (processor))\n");
  WalkTime previous;
  for (int statements = first, step = 0; step < 3; statements *= 2, ++step) {
    std::string text;
    for (int i = 0; i < statements; ++i)
      text += "UPDATE stock SET qty = 0 WHERE item_id = " + std::to_string(i) + ";\n";
    TOracleToPostGre t;
    const auto t0 = Clock::now();
    const bool parsed = t.OracleToXmlByClipBoard(pf::rtl::StringList(text), false);
    const double exchange = seconds(t0, Clock::now());
    const std::string answer = t.XmlText();
    why = kvz_bench::Incomplete(t, parsed, parsed && t.XmlToPostgres());
    if (!why.empty()) return false;
    const WalkTime walk = bestWalk(answer, 3);
    std::printf("  %7d (%8zu bytes): %.3f s, %.3f s (%.3f s)", statements, text.size(), exchange, walk.Wall, walk.Cpu);
    if (step > 0) std::printf("; x%.2f (x%.2f)", walk.Wall / previous.Wall, walk.Cpu / previous.Cpu);
    std::printf("\n");
    previous = walk;
  }
  return true;
}

int main(int argc, char** argv) {
  // As the framework's start-up does for a program: measured as the program runs.
  pf::os::keepFreedMemory();
  if (argc == 2 && std::string(argv[1]) == "--depth") return depthSeries();
  if (argc == 3 && std::string(argv[1]) == "--dom") {
    pf::rtl::StringList lines;
    lines.loadFromFile(argv[2]);
    std::string text;
    for (int i = 0; i < lines.count(); ++i) text += lines[i] + "\n";
    pf::xml::XmlDocument doc;
    doc.loadFromString(text);
    std::cout << peakKb(0) << std::endl;
    return 0;
  }
  std::unique_ptr<kvz_bench::TranslatorSession> session;
  try {
    session = std::make_unique<kvz_bench::TranslatorSession>("kvz_ora2pg_bench", kTables);
  } catch (const std::exception& e) {
    std::cerr << "ora2pg_bench: " << e.what() << "\n";
    return 1;
  }
  std::string why;
  if (argc == 2 && std::string(argv[1]) == "--chains") {
    if (chainSeries(why)) return 0;
    std::cerr << "ora2pg_bench: a chain's translation is incomplete, no figure: " << why << "\n";
    return 1;
  }
  const bool full = argc < 2;
  const int routines = argc > 1 ? std::atoi(argv[1]) : 500;
  const int scriptStatements = argc > 2 ? std::atoi(argv[2]) : 8000;
  const int statements = routines * (8 * 5 + 1);
  kvz_bench::ParserAgent agent("ora2pg-bench");

  const std::string source = package(routines);
  TOracleToPostGre t;
  const auto t0 = Clock::now();
  const bool parsed = t.OracleToXmlByClipBoard(pf::rtl::StringList(source), false);
  const auto t1 = Clock::now();
  const bool whole = parsed && t.XmlToPostgres();
  const auto t2 = Clock::now();
  const long agentKb = peakKb(agent.pid());
  const long selfKb = peakKb(0);
  agent.stop();
  why = kvz_bench::Incomplete(t, parsed, whole);
  if (!why.empty()) {
    std::cerr << "ora2pg_bench: the package's translation is incomplete, no figure: " << why << "\n";
    return 1;
  }
  const std::string answer = t.AnswerFile();
  std::string domKb = "?";
  {
    const std::string cmd = std::string("'") + argv[0] + "' --dom '" + answer + "'";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[64] = {0};
      if (std::fgets(buf, sizeof buf, p)) domKb = buf;
      ::pclose(p);
      while (!domKb.empty() && (domKb.back() == '\n')) domKb.pop_back();
    }
  }
  // psql creates the translated functions in the schema whose tables they read, and undoes it.
  const std::string translated = agent.root() + "/translated.sql";
  std::ofstream(translated, std::ios::binary) << "SET search_path TO " << session->schema() << ", public;\nBEGIN;\n"
                                              << t.FPGOutput.text() << "ROLLBACK;\n";
  // The server of scripts/pg-cluster: PF_TEST_PG_HOST, _PORT, _USER, _DATABASE and _PASSWORD (given to psql in its
  // environment, never on the command line).
  if (const char* password = std::getenv("PF_TEST_PG_PASSWORD")) ::setenv("PGPASSWORD", password, 1);
  const auto p0 = Clock::now();
  const std::string cmd = "psql -q -X -v ON_ERROR_STOP=1 -h \"$PF_TEST_PG_HOST\" -p \"$PF_TEST_PG_PORT\" -U "
                          "\"$PF_TEST_PG_USER\" -d \"$PF_TEST_PG_DATABASE\" -f '" + translated + "' > /dev/null";
  const bool refused = std::system(cmd.c_str()) != 0;
  const double psqlSeconds = seconds(p0, Clock::now());
  const double total = seconds(t0, t2);
  std::printf("routines %d, statements %d, source %zu bytes, answer %ju bytes\n", routines, statements, source.size(),
              static_cast<std::uintmax_t>(fs::file_size(answer)));
  const std::string pgText = t.FPGOutput.text();
  const std::string oraText = t.FOraOutput.text();
  std::printf("translation: PostgreSQL %zu bytes (hash %016jx), Oracle %zu bytes (hash %016jx)\n", pgText.size(),
              static_cast<std::uintmax_t>(textHash(pgText)), oraText.size(), static_cast<std::uintmax_t>(textHash(oraText)));
  std::printf("exchange (write, parse, answer): %.3f s, %.0f statements/s\n", seconds(t0, t1),
              statements / seconds(t0, t1));
  std::printf("walk (DOM and rules):            %.3f s, %.0f statements/s\n", seconds(t1, t2),
              statements / seconds(t1, t2));
  std::printf("overall:                         %.3f s, %.0f statements/s\n", total, statements / total);
  // The answer read again from its file, after the peak memory was read.
  std::string answerText;
  {
    std::ifstream in(answer, std::ios::binary);
    answerText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const WalkTime best = bestWalk(answerText, 3);
  std::printf("walk, best of 3 more:            %.3f s (processor %.3f s)\n", best.Wall, best.Cpu);
  if (refused) {
    agent.keepFolder();
    std::printf("psql REFUSED the translated text (see %s and psql's message above)\n", translated.c_str());
    return 1;
  }
  std::printf("psql creating the functions:     %.3f s; ratio translator/psql %.2f\n", psqlSeconds,
              total / psqlSeconds);
  std::printf("peak memory: agent %ld kB, translator %ld kB, bare DOM load %s kB", agentKb, selfKb, domKb.c_str());
  if (domKb != "?") std::printf(", ratio translator/DOM %.2f", selfKb / std::atof(domKb.c_str()));
  std::printf("\n");
  if (!scriptSeries(scriptStatements, why) || (full && !chainSeries(why))) {
    std::cerr << "ora2pg_bench: a translation is incomplete, no figure: " << why << "\n";
    return 1;
  }
  return 0;
}
