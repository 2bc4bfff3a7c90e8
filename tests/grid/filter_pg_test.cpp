// The PostgreSQL form of filter cells, run by the test server, keeps the rows the local matcher keeps.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvSQLConnection.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/db/connection.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/db/query.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "decimal_point_settings.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvSqlText.h"

using namespace kvz;
namespace db = pf::db;
namespace rtl = pf::rtl;

namespace {

const char* kNames[] = {"ABC", "xabcx", "Zeta", "O'Hara", "abd", "Mara", "ab\"c", "Nord"};
const double kNums[] = {1, 2, 3, 4, 5, 10, 15, 1.5};
const char* kDates[] = {"2024-03-01", "2024-03-31", "2024-04-01", "2023-12-31",
                        "2024-01-01 12:00", "2024-02-29", "2024-03-05", "2025-06-15"};

TEST(FilterSqlPg, ServerKeepsTheRowsTheLocalMatcherKeeps) {
  KVZ_REQUIRE_PG(srv);
  db::Connection conn;
  conn.setParams({{"DriverID", "PG"},
                  {"Database", srv.database},
                  {"Server", srv.host},
                  {"Port", srv.port},
                  {"User_Name", srv.user},
                  {"Password", srv.password}});
  conn.open();
  conn.executeDirect("DROP SCHEMA IF EXISTS kvzfilter CASCADE; CREATE SCHEMA kvzfilter");
  conn.executeDirect("CREATE TABLE kvzfilter.t (k int, n float8, t varchar(30), d timestamp, b int, p int, "
                     "q varchar(5) COLLATE \"C\", r text COLLATE \"C\", bl boolean)");
  db::MemTable local;
  local.fieldDefs().add("K", db::ftInteger);
  local.fieldDefs().add("N", db::ftFloat);
  local.fieldDefs().add("T", db::ftString, 30);
  local.fieldDefs().add("D", db::ftDateTime);
  local.fieldDefs().add("B", db::ftInteger);
  local.fieldDefs().add("P", db::ftInteger);  // a code the grid shows through a pick list
  local.fieldDefs().add("Q", db::ftString, 5);  // the same code held as text
  local.fieldDefs().add("R", db::ftString, 5);  // codes held as written: zero-padded, letters
  local.fieldDefs().add("BL", db::ftBoolean);
  local.createDataSet();
  const char* kCodes[] = {"003", "A", "001", "B", "003", "A", "x", "7"};
  for (int i = 0; i < 8; ++i) {
    std::string name = kNames[i];
    std::string quoted;
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    conn.executeDirect("INSERT INTO kvzfilter.t VALUES (" + std::to_string(i + 1) + ", " + rtl::floatToStr(kNums[i], rtl::invariantFormatSettings()) +
                       ", '" + quoted + "', '" + kDates[i] + "', " + std::to_string(i % 2) + ", " + std::to_string(i % 3 + 1) + ", '" + std::to_string(i % 3 + 1) + "', '" + kCodes[i] + "')");
    rtl::DateTime d = rtl::strToDateTime(kDates[i], rtl::invariantFormatSettings());
    local.appendRecord({i + 1, kNums[i], name, d, i % 2, i % 3 + 1, std::to_string(i % 3 + 1), std::string(kCodes[i])});
  }
  // Texts holding what a server might read as a pattern or an escape: the filter language takes them literally.
  const char* kLiteralNames[] = {"a_b", "axb", "back\\'slash", "50%", "500", "c:\\temp", "c:temp", "x!y"};
  for (int i = 0; i < 8; ++i) {
    std::string quoted;
    for (char c : std::string(kLiteralNames[i])) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    conn.executeDirect("INSERT INTO kvzfilter.t (k, t) VALUES (" + std::to_string(20 + i) + ", '" + quoted + "')");
    local.append();
    local.fieldByName("K").setAsInteger(20 + i);
    local.fieldByName("T").setAsString(kLiteralNames[i]);
    local.post();
  }
  // Codes in other spellings than their lines': zero-padded or not, signed, with blanks around, in other case.
  const char* kSpelled[] = {"7", " 007", "07", "+7", "8", "008", "4", " A ", "a", "-0", "0", "007 ", "", "  "};
  for (int i = 0; i < static_cast<int>(std::size(kSpelled)); ++i) {
    conn.executeDirect("INSERT INTO kvzfilter.t (k, r) VALUES (" + std::to_string(40 + i) + ", '" + kSpelled[i] + "')");
    local.append();
    local.fieldByName("K").setAsInteger(40 + i);
    local.fieldByName("R").setAsString(kSpelled[i]);
    local.post();
  }
  // Codes led or followed by control characters, or by more zeros than any line's code has.
  const std::pair<const char*, std::string> kControlled[] = {
      {"chr(9) || '007'", "\t007"}, {"'7' || chr(10)", "7\n"}, {"'00007'", "00007"}, {"'+007' || chr(1)", "+007\x01"},
      {"'A' || chr(31)", "A\x1f"}};
  for (int i = 0; i < static_cast<int>(std::size(kControlled)); ++i) {
    conn.executeDirect("INSERT INTO kvzfilter.t (k, r) VALUES (" + std::to_string(60 + i) + ", " + kControlled[i].first + ")");
    local.append();
    local.fieldByName("K").setAsInteger(60 + i);
    local.fieldByName("R").setAsString(kControlled[i].second);
    local.post();
  }
  // A row of empty values: the server's conditions never keep it, unless asked for empty values.
  conn.executeDirect("INSERT INTO kvzfilter.t VALUES (9, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  local.append();
  local.fieldByName("K").setAsInteger(9);
  local.post();
  // A boolean column: true in rows 1, 4 and 7, false in 2, 5 and 8, empty elsewhere.
  conn.executeDirect("UPDATE kvzfilter.t SET bl = CASE k % 3 WHEN 1 THEN true WHEN 2 THEN false END WHERE k <= 8");
  for (local.first(); !local.eof(); local.next()) {
    const int k = local.fieldByName("K").asInteger();
    if (k > 8 || k % 3 == 0) continue;
    local.edit();
    local.fieldByName("BL").setAsBoolean(k % 3 == 1);
    local.post();
  }
  const rtl::StringList towns("Cluj\nIasi\nBrasov"), coded("3==Brasov\n1==Cluj\n2==Iasi"),
      written("001==Arad\n003==Cluj\nA==Bacau\nB==Iasi\n7==Sibiu"), padded("001==Cluj\n002==Iasi\n003==Brasov"),
      spelled("007==Brasov\n008==Cluj\nA==Arad\nx\n0==Zero\n7==Sapte\n08==Opt");
  // A boolean's lines: plain (false, true), coded in order, coded the other way round, spelled as words; the yes/no
  // list.
  const rtl::StringList paid("Neplătit\nPlătit"), paid01("0==Neplătit\n1==Plătit"), paid10("1==Plătit\n0==Neplătit"),
      paidWords("true==Plătit\nfalse==Neplătit"), paidLetters(" F ==Neplătit\nT== Plătit"), yesNo("0==\nDa");
  struct Case {
    const char* field;
    int kind;
    const char* cell;
    int warnings = 0;  // what composing the cell reports; the local matcher reports nothing of its own
    const rtl::StringList* pick = nullptr;  // the pick list of a column that shows its codes as texts
    const char* keeps = nullptr;  // over the boolean column: the rows kept, "t" true, "f" false, "n" empty
  } cases[] = {
      {"N", fkNumber, "=1;=5"},  {"N", fkNumber, ">=2&<=4"}, {"N", fkNumber, "!=3"},    {"N", fkNumber, "2/4"},
      {"N", fkNumber, "/2"},     {"N", fkNumber, "10/"},     {"N", fkNumber, "<>1"},    {"T", fkText, "!ABC"},
      {"T", fkText, "ABC/"},     {"T", fkText, "=ABC"},      {"T", fkText, "AB"},       {"T", fkText, "ZETA;NORD"},
      {"T", fkText, "O'HARA"},   {"T", fkText, "AB\"C"},     {"D", fkDate, "3.2024"},   {"D", fkDate, "2024"},
      {"D", fkDate, "1.3.2024/"}, {"D", fkDate, "/2.2024"},  {"D", fkDate, ">=31.3.2024"}, {"D", fkDate, "5.3.2024"},
      {"D", fkDate, "<>1.3.2024"}, {"B", fkYesNo, "D"},      {"B", fkYesNo, "N"},
      // the server's meaning of every form a user may type: each comparison, negations, ranges both ways, short
      // years, days of time stamps, and the null marks
      {"N", fkNumber, "<=4"},    {"N", fkNumber, "<4"},      {"N", fkNumber, ">=5"},     {"N", fkNumber, ">5"},
      {"N", fkNumber, "=10"},    {"N", fkNumber, "!<>10"},   {"N", fkNumber, "!>=3"},    {"N", fkNumber, "1,5"},
      {"N", fkNumber, "=1,5"},   {"N", fkNumber, "!2/4"},    {"N", fkNumber, "!=1;=5"},  {"T", fkText, "/A"},
      {"T", fkText, "/D"},       {"T", fkText, "M/O"},       {"T", fkText, "!ZETA"},     {"T", fkText, "?"},
      {"T", fkText, "!?"},       {"T", fkText, "?;ZETA"},    {"T", fkText, "!?;ZETA"},   {"T", fkText, "!/A"},
      {"D", fkDate, "1.1.2024"}, {"D", fkDate, "1.1.24"},    {"D", fkDate, "31.12.2023/1.1.2024"},
      {"D", fkDate, ">1.1.2024"}, {"D", fkDate, "<1.3.2024"}, {"D", fkDate, "<=1.1.2024"}, {"D", fkDate, ">=1.1.2024"},
      {"D", fkDate, "!3.2024"},  {"D", fkDate, "?"},         {"D", fkDate, "!?"},        {"D", fkDate, "/1.1.2024"},
      {"N", fkNumber, "?;>4"},   {"B", fkYesNo, "!D"},
      // numbers pasted with a decimal point or thousand groups, read as typed ones are
      {"N", fkNumber, "=1.5"},   {"N", fkNumber, "1.5/4"},   {"N", fkNumber, "<2.50"},   {"N", fkNumber, "1.000/"},
      // pattern and escape characters are the user's text
      {"T", fkText, "A_B"},      {"T", fkText, "BACK\\'SLASH"}, {"T", fkText, "50%"},  {"T", fkText, "C:\\TEMP"},
      {"T", fkText, "A_"},       {"T", fkText, "/%"},        {"T", fkText, "X!Y"},     {"T", fkText, "!A_B"},
      {"T", fkText, "=A_B"},     {"T", fkText, "C:\\/"},
      // a leading ";" is the column's join: the cell keeps what its condition keeps
      {"N", fkNumber, ";<=4"},   {"N", fkNumber, ";=1;=5"},  {"T", fkText, ";ZETA"},   {"D", fkDate, ";3.2024"},
      // "&" binds before ";": the runs of a cell are joined by OR on both roads
      {"N", fkNumber, ">=10&<=12;>=1&<=3"}, {"N", fkNumber, "5;1&0"}, {"N", fkNumber, "=1&=2;=3&<5;=15"},
      {"T", fkText, "ZETA;NORD&N"},        {"T", fkText, "!Z&A;?"},  {"B", fkYesNo, "N;D&D"},
      {"D", fkDate, "1.1.2024/29.2.2024;1.3.2024/31.3.2024&>1.3.2024"}, {"D", fkDate, "3.2024;2024&<=1.1.2024"},
      // a term that does not read is reported once and leaves its run on both roads
      {"N", fkNumber, "<3;20.5.3", 1},     {"N", fkNumber, "20.5.3;<3", 1},  {"N", fkNumber, ">1&ABC;=5", 1},
      {"N", fkNumber, "<3&1,2,3", 1},      {"N", fkNumber, "4/2;=5", 1},     {"N", fkNumber, "=10;<2&X", 1},
      {"D", fkDate, "<5.1.2024;<32.13.2024", 1}, {"D", fkDate, "<32.13.2024;5.3.2024", 1},
      {"D", fkDate, "31.2.2024;1.3.2024", 1},    {"D", fkDate, ">=1.1.2024&>30.2.2024", 1},
      {"D", fkDate, "2.2024;1.3.2024/13.13.2024", 1},  {"N", fkNumber, ">=1&X;>=10", 1},
      {"N", fkNumber, "<2;X&>=10", 1},
      // codes shown as texts: the value the grid shows the line for
      {"P", fkText, "IAS", 0, &towns},     {"P", fkText, "=CLUJ", 0, &towns}, {"P", fkText, "!IAS", 0, &towns},
      {"P", fkText, "CLUJ;BRASOV&BRA", 0, &towns}, {"P", fkText, "?;IAS", 0, &towns},
      {"P", fkText, "IAS", 0, &coded},     {"P", fkText, "ORADEA;BRA", 1, &coded},
      {"Q", fkText, "IAS", 0, &towns},     {"Q", fkText, "!IAS", 0, &towns},  {"Q", fkText, "ORADEA;BRA", 1, &coded},
      // codes a text column holds as written (zero-padded, letters), and zero-padded codes over an integer column
      {"R", fkText, "CLUJ", 0, &written},  {"R", fkText, "=BACAU", 0, &written}, {"R", fkText, "ARAD;IASI", 0, &written},
      {"R", fkText, "!CLUJ", 0, &written}, {"R", fkText, "?;SIB", 0, &written}, {"R", fkText, "ORADEA;SIB", 1, &written},
      {"P", fkText, "IAS", 0, &padded},    {"P", fkText, "!BRASOV", 0, &padded},
      // codes spelled otherwise than their lines ('7', ' 007', '+7' for "007==..."; '4' for the fourth plain line):
      // the server keeps the rows that show the line, negated the others
      {"R", fkText, "BRASOV", 0, &spelled}, {"R", fkText, "!BRASOV", 0, &spelled}, {"R", fkText, "=CLUJ", 0, &spelled},
      {"R", fkText, "!CLUJ", 0, &spelled},  {"R", fkText, "X", 0, &spelled},       {"R", fkText, "!X", 0, &spelled},
      {"R", fkText, "ARAD", 0, &spelled},   {"R", fkText, "ZERO", 0, &spelled},    {"R", fkText, "!ZERO;ARAD", 0, &spelled},
      {"R", fkText, "?;SAPTE", 0, &spelled}, {"R", fkText, "!SAPTE", 0, &spelled}, {"R", fkText, "OPT", 0, &spelled},
      {"R", fkText, "IAS", 0, &padded},     {"R", fkText, "!IAS", 0, &padded},     {"R", fkText, "!IAS", 0, &towns},
      {"P", fkText, "X", 0, &spelled},      {"P", fkText, "!X", 0, &spelled},      {"Q", fkText, "!BRASOV", 0, &spelled},
      // a boolean column: yes is true, and a line stands for its code, or for its place when it has none
      {"BL", fkYesNo, "D", 0, nullptr, "t"},      {"BL", fkYesNo, "N", 0, nullptr, "f"},
      {"BL", fkYesNo, "!D", 0, nullptr, "f"},     {"BL", fkYesNo, "?;D", 0, nullptr, "tn"},
      {"BL", fkYesNo, "D", 0, &yesNo, "t"},       {"BL", fkText, "N", 0, &yesNo, "f"},
      {"BL", fkText, "=PLĂTIT", 0, &paid, "t"},   {"BL", fkText, "NEPL", 0, &paid, "f"},
      {"BL", fkText, "PLĂTIT", 0, &paid, "f"},    {"BL", fkYesNo, "!=PLĂTIT", 0, &paid, "f"},
      {"BL", fkText, "=PLĂTIT", 0, &paid01, "t"}, {"BL", fkText, "NEPL", 0, &paid01, "f"},
      {"BL", fkYesNo, "=PLĂTIT", 0, &paid01, "t"}, {"BL", fkText, "?;NEPL", 0, &paid01, "fn"},
      {"BL", fkText, "=PLĂTIT", 0, &paid10, "t"}, {"BL", fkText, "PLĂTIT", 0, &paid10, "t"},
      {"BL", fkText, "NEPL", 0, &paid10, "f"},    {"BL", fkYesNo, "!PLĂTIT", 0, &paid10, "f"},
      {"BL", fkText, "=PLĂTIT", 0, &paidWords, "t"}, {"BL", fkYesNo, "NEPL", 0, &paidWords, "f"},
      {"BL", fkText, "=PLĂTIT", 0, &paidLetters, "t"}, {"BL", fkText, "NEPL;=PLĂTIT", 0, &paidLetters, "ft"},
      {"BL", fkText, "POATE;=PLĂTIT", 1, &paid10, "t"},
  };
  g_PostgreSQL = true;
  std::vector<std::string> warned;
  g_FilterWarning = [&](const std::string& Text, const std::string&) { warned.push_back(Text); };
  // Under the program's settings and under decimal-point ones (where "1,5" is no longer one and a half).
  for (const bool point : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(point ? "decimal point" : "decimal comma");
    std::optional<kvz::testing::DecimalPointSettings> settings;
    if (point) settings.emplace();
    const bool booleans = local.fieldByName(c.field).dataType() == db::ftBoolean;
    TFilterColumnInfo info{c.kind, c.pick != nullptr, c.pick, booleans};
    std::set<int> expected;
    warned.clear();
    const std::string where = ComposeColumnFilter(c.field, c.field, c.cell, c.kind, c.pick, false, booleans).Condition;
    if (!point) { EXPECT_EQ(warned.size(), std::size_t(c.warnings)) << c.cell; }
    warned.clear();
    for (local.first(); !local.eof(); local.next())
      if (MatchFilterText(info, &local.fieldByName(c.field), c.cell)) expected.insert(local.fieldByName("K").asInteger());
    EXPECT_TRUE(warned.empty()) << c.cell;
    if (c.keeps) {
      // What the rows hold, not only that both roads agree.
      std::set<int> held;
      for (local.first(); !local.eof(); local.next()) {
        const db::Field& b = local.fieldByName("BL");
        const char value = b.isNull() ? 'n' : b.asBoolean() ? 't' : 'f';
        if (std::string(c.keeps).find(value) != std::string::npos) held.insert(local.fieldByName("K").asInteger());
      }
      EXPECT_EQ(expected, held) << c.cell;
    }
    // A cell with no term that reads filters nothing, on the server as here.
    if (!point) { EXPECT_FALSE(where.empty()) << c.cell; }
    EXPECT_TRUE(IsSafeSqlFragment(where)) << c.cell << " -> " << where;
    const auto kept = [&](const std::string& condition) {
      db::Query q;
      q.setConnection(&conn);
      q.setSql("SELECT k FROM kvzfilter.t" + (condition.empty() ? std::string() : " WHERE " + condition) + " ORDER BY k");
      q.open();
      std::set<int> got;
      for (q.first(); !q.eof(); q.next()) got.insert(q.fieldByName("K").asInteger());
      return got;
    };
    EXPECT_EQ(kept(where), expected) << c.cell << " -> " << where;
    // A text column its server orders by bytes is searched through its index: the same rows.
    if (c.pick && db::storageOf(local.fieldByName(c.field).dataType()) == db::Storage::String) {
      warned.clear();
      const std::string indexed =
          ComposeColumnFilter(c.field, c.field, c.cell, c.kind, c.pick, false, false, true).Condition;
      EXPECT_TRUE(IsSafeSqlFragment(indexed)) << c.cell << " -> " << indexed;
      EXPECT_EQ(kept(indexed), expected) << c.cell << " -> " << indexed;
    }
  }
  g_PostgreSQL = false;
  g_FilterWarning = nullptr;
  conn.executeDirect("DROP SCHEMA kvzfilter CASCADE");
}

// The program's connection to a server, set up as every session of the program is.
std::unique_ptr<TKalvSQLConnection> ProgramConnection(const kvz::testing::PgServer& srv, const std::string& database) {
  auto c = std::make_unique<TKalvSQLConnection>();
  c->setParams({{"DriverID", "PG"}, {"Database", database}, {"Server", srv.host}, {"Port", srv.port},
                {"User_Name", srv.user}, {"Password", srv.password}});
  c->SetAdmin("");
  c->setConnected(true);
  c->SetSessionSetings();
  return c;
}

// On databases that order texts by a Romanian collation of the C library or of ICU (whose C library collation is
// bytes, so only its ICU order can give the server's rows), text ranges over words with diacritics keep on the client
// the rows the server keeps: the rows read from a server are ordered as that server orders them, though connections
// to databases of other orders were set up since, and once the connection they were read with is gone. A column of a
// collation of its own (bytes in a Romanian database, Romanian ICU in a bytes one) and expressions over it or with
// a COLLATE of their own are ordered by their collation. Texts are upper-cased as the server's upper() does under the
// same collation: ICU's full mappings ("Fuß" is "FUSS") for an ICU one. Rows whose server was gone before it could say
// how they are ordered refuse a range instead of guessing. Sorted by a field, as a click on its column's title sorts
// them, the rows stand as the server's ORDER BY of that field gives them, up and down.
TEST(FilterSqlPg, TextRangesKeepTheRowsOfTheServersCollation) {
  KVZ_REQUIRE_PG(srv);
  g_PostgreSQL = true;
  struct Database {
    const char* name;
    const char* order;  // how it is made
  } databases[] = {
      {"kvzfilter_ro", kvz::testing::kRomanianLibcOrder},
      {"kvzfilter_icu", kvz::testing::kRomanianIcuOrder},
      {"kvzfilter_c", "LC_COLLATE 'C' LC_CTYPE 'ro_RO.UTF-8'"},  // both change case alike: only the order differs
  };
  constexpr std::size_t count = std::size(databases);
  auto server = ProgramConnection(srv, srv.database);
  for (const Database& d : databases) {
    for (const std::string& sql : kvz::testing::freshDatabaseSql(d.name, d.order)) server->executeDirect(sql);
  }
  const char* names[] = {"apă",  "Apa",   "arbore", "ăla",  "âine", "bec",   "becă", "beton", "țară",
                         "ștampilă", "zebra", "Îngheț", "inel", "șa",  "sac",   "tac",  "a b",   "a-c",
                         "Fuß",  "FUSS",  "fusta",  "Straße", "zmeură", "înger", "șosea", "iarbă"};
  const char* cells[] = {"APA/BEC", "A/B",  "Ă/Â",  "S/Ț",    "ÎN/Z",  "Ș/T",        "!A/C", "Ă/",
                         "/Ă",      "ĂLA",  "=ȘA",  "Â/ȘA",   "A/Ă",   "ȚARĂ;A/B&!APĂ", "B/BEC", "A B/A-C",
                         "FUSS",    "ß",    "SS",   "=FUSS",  "FUSS/FUT", "STRASSE", "/SS", "!ß"};
  // the database's order, a column's own bytes and Romanian ICU orders, expressions that inherit them or name one
  const char* fields[] = {"t", "tc", "ti", "te", "tx", "tu"};
  const std::string rowsSql =
      "SELECT k, t, tc, ti, tc || '' AS te, t COLLATE \"C\" AS tx, upper(ti) AS tu FROM t ORDER BY k";
  std::vector<std::string> warned;
  g_FilterWarning = [&](const std::string& Text, const std::string&) { warned.push_back(Text); };
  const TFilterColumnInfo info{fkText, false, nullptr};
  {
    // the list reads its rows from each database in turn, connecting to the next one meanwhile
    std::unique_ptr<TKalvSQLConnection> conns[count];
    db::Query rows[count];
    std::vector<std::set<int>> byServer[count][std::size(fields)];
    std::vector<std::string> sortedByServer[count][std::size(fields)][2];  // up, down
    for (std::size_t i = 0; i < count; ++i) {
      conns[i] = ProgramConnection(srv, databases[i].name);
      conns[i]->executeDirect("CREATE TABLE t (k int, t varchar(30), tc varchar(30) COLLATE \"C\", "
                              "ti varchar(30) COLLATE \"ro-RO-x-icu\")");
      for (int n = 0; n < static_cast<int>(std::size(names)); ++n)
        conns[i]->executeDirect("INSERT INTO t VALUES (" + std::to_string(n + 1) + ", '" + names[n] + "', '" +
                                names[n] + "', '" + names[n] + "')");
      rows[i].setConnection(conns[i].get());
      rows[i].setSql(rowsSql);
      rows[i].open();
      for (std::size_t f = 0; f < std::size(fields); ++f)
        for (const char* cell : cells) {
          const std::string where = ComposeColumnFilter("T", fields[f], cell, fkText, nullptr, false).Condition;
          ASSERT_FALSE(where.empty()) << cell;
          db::Query q;
          q.setConnection(conns[i].get());
          q.setSql("SELECT k FROM (" + rowsSql + ") s WHERE " + where + " ORDER BY k");
          q.open();
          std::set<int> got;
          for (q.first(); !q.eof(); q.next()) got.insert(q.fieldByName("K").asInteger());
          byServer[i][f].push_back(got);
        }
      for (std::size_t f = 0; f < std::size(fields); ++f)
        for (const bool down : {false, true}) {
          db::Query q;
          q.setConnection(conns[i].get());
          q.setSql("SELECT " + std::string(fields[f]) + " FROM (" + rowsSql + ") s ORDER BY 1" + (down ? " DESC" : ""));
          q.open();
          for (q.first(); !q.eof(); q.next()) sortedByServer[i][f][down].push_back(q.fields(0)->asString());
        }
    }
    const auto kept = [&](db::Query& q, const char* field, const char* cell) {
      std::set<int> k;
      EXPECT_FALSE(CellNeedsServerTextOrder(info, q.fieldByName(field), cell)) << field << " " << cell;
      for (q.first(); !q.eof(); q.next())
        if (MatchFilterText(info, &q.fieldByName(field), cell)) k.insert(q.fieldByName("K").asInteger());
      return k;
    };
    for (const bool connected : {true, false}) {
      SCOPED_TRACE(connected ? "connected" : "after the connections were freed");
      for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(databases[i].name);
        for (std::size_t f = 0; f < std::size(fields); ++f)
          for (std::size_t c = 0; c < std::size(cells); ++c)
            EXPECT_EQ(kept(rows[i], fields[f], cells[c]), byServer[i][f][c]) << fields[f] << " " << cells[c];
        for (std::size_t f = 0; f < std::size(fields); ++f)
          for (const bool down : {false, true}) {
            SortDataSetByField(&rows[i], fields[f], down);
            std::vector<std::string> sorted;
            for (rows[i].first(); !rows[i].eof(); rows[i].next())
              sorted.push_back(rows[i].fieldByName(fields[f]).asString());
            EXPECT_EQ(sorted, sortedByServer[i][f][down]) << fields[f] << (down ? " down" : " up");
          }
      }
      for (auto& conn : conns) conn.reset();
    }
    // each Romanian order keeps other rows than bytes do, in a column as in a database
    for (std::size_t i = 0; i + 1 < count; ++i) EXPECT_NE(byServer[i][0], byServer[count - 1][0]) << databases[i].name;
    EXPECT_NE(byServer[0][0], byServer[0][1]);
    EXPECT_NE(byServer[count - 1][0], byServer[count - 1][2]);
  }
  {
    // rows whose connection went before anything asked how their texts are ordered
    auto conn = ProgramConnection(srv, databases[0].name);
    db::Query rows;
    rows.setConnection(conn.get());
    rows.setSql(rowsSql);
    rows.open();
    conn.reset();
    for (const char* field : fields) {
      EXPECT_TRUE(CellNeedsServerTextOrder(info, rows.fieldByName(field), "A/B")) << field;
      EXPECT_FALSE(CellNeedsServerTextOrder(info, rows.fieldByName(field), "AB")) << field;
    }
  }
  EXPECT_TRUE(warned.empty());
  g_FilterWarning = nullptr;
  // the program works with the first server again
  server = ProgramConnection(srv, srv.database);
  for (const Database& d : databases) server->executeDirect(std::string("DROP DATABASE ") + d.name);
  g_PostgreSQL = false;
}

// The order a server gives its texts, as the program reads what the server says of it: the C library's and ICU's
// orders as named, byte order for "C" and the built-in provider, and an order this process cannot reproduce named as
// such (another ICU version, the database's own rules, a locale not installed here, a provider unknown here).
TEST(FilterSqlPg, TheServersTextOrderIsReadWhereItCanBeKept) {
  const std::string here = pf::rtl::icuCollationVersion("ro-RO");
  ASSERT_FALSE(here.empty());
  struct Case {
    const char *provider, *collate, *locale, *version, *rules, *order;
  } cases[] = {
      {"", "ro_RO.UTF-8", "", "", "", "ro_RO.UTF-8"},
      {"c", "ro_RO.UTF-8", "", "", "", "ro_RO.UTF-8"},
      {"c", "C", "", "", "", ""},
      {"c", "POSIX", "", "", "", ""},
      {"b", "C", "C.UTF-8", "", "", ""},
      {"i", "C", "ro-RO", here.c_str(), "", "icu:ro-RO"},
      {"i", "C", "ro-RO", "", "", "icu:ro-RO"},
      {"i", "C", "ro-RO", "1.0", "", "?icu:ro-RO"},
      {"i", "C", "ro-RO", here.c_str(), "&b < a", "?icu:ro-RO"},
      {"c", "xx_NOWHERE.UTF-8", "", "", "", "?xx_NOWHERE.UTF-8"},
      {"z", "C", "any", "", "", "?z:any"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PgTextOrder(c.provider, c.collate, c.locale, c.version, c.rules), c.order)
        << c.provider << " " << c.collate << " " << c.locale << " " << c.version;
  // what cannot be ordered here is ordered by bytes, and a cell that needs the order says so
  EXPECT_FALSE(pf::rtl::collationAvailable("?icu:ro-RO"));
  EXPECT_TRUE(pf::rtl::collationAvailable("icu:ro-RO"));
  EXPECT_TRUE(pf::rtl::collationAvailable(""));
  EXPECT_LT(pf::rtl::compareCollated("Z", "ă", "?icu:ro-RO"), 0);
  EXPECT_GT(pf::rtl::compareCollated("Z", "ă", "icu:ro-RO"), 0);
}

}  // namespace
