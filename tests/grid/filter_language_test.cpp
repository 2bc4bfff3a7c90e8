// The filter cell language: local matching, the SQL it becomes in both forms, the key filter and the condition
// dialog's results; the Oracle form must keep, through the platform's filter expressions, the rows the local
// matcher keeps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/KalvDBCtrlUtils.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"

using namespace kvz;
namespace db = pf::db;
namespace rtl = pf::rtl;

namespace {

struct Warnings {
  std::vector<std::string> texts;
  Warnings() {
    g_FilterWarning = [this](const std::string& t, const std::string&) { texts.push_back(t); };
  }
  ~Warnings() { g_FilterWarning = nullptr; }
};

// N float, T text, D date-time, B yes/no (0/1), P a code of a pick list, BL a Boolean (true, false, empty in turn).
struct Table {
  db::MemTable t;
  Table() {
    t.fieldDefs().add("N", db::ftFloat);
    t.fieldDefs().add("T", db::ftString, 30);
    t.fieldDefs().add("D", db::ftDateTime);
    t.fieldDefs().add("B", db::ftInteger);
    t.fieldDefs().add("P", db::ftInteger);
    t.fieldDefs().add("K", db::ftInteger);
    t.fieldDefs().add("C", db::ftString, 5);
    t.fieldDefs().add("BL", db::ftBoolean);
    t.createDataSet();
    const char* names[] = {"ABC", "xabcx", "Zeta", "O'Hara", "abd", "Mara", "ab\"c", "Nord"};
    const double nums[] = {1, 2, 3, 4, 5, 10, 15, 1.5};
    const rtl::DateTime dates[] = {
        rtl::encodeDate(2024, 3, 1),  rtl::encodeDate(2024, 3, 31), rtl::encodeDate(2024, 4, 1),
        rtl::encodeDate(2023, 12, 31), rtl::encodeDate(2024, 1, 1) + 0.5, rtl::encodeDate(2024, 2, 29),
        rtl::encodeDate(2024, 3, 5),  rtl::encodeDate(2025, 6, 15)};
    const char* codes[] = {"003", "A", "001", "B", "003", "A", "x", "7"};
    for (int i = 0; i < 8; ++i)
      t.appendRecord({nums[i], std::string(names[i]), dates[i], i % 2, i % 3 + 1, i + 1, std::string(codes[i])});
    for (t.first(); !t.eof(); t.next()) {
      const int k = t.fieldByName("K").asInteger();
      if (k % 3 == 0) continue;
      t.edit();
      t.fieldByName("BL").setAsBoolean(k % 3 == 1);
      t.post();
    }
  }
  // Row numbers (from 1) the local matcher keeps.
  std::set<int> Local(const char* field, int kind, const std::string& cell, const rtl::StringList* pick = nullptr) {
    std::set<int> rows;
    TFilterColumnInfo c{kind, pick != nullptr, pick};
    int i = 0;
    for (t.first(); !t.eof(); t.next()) {
      ++i;
      if (MatchFilterText(c, &t.fieldByName(field), cell)) rows.insert(i);
    }
    return rows;
  }
  std::set<int> Expr(const std::string& where) {
    t.setFilter(where);
    t.setFiltered(true);
    std::set<int> kept;
    for (t.first(); !t.eof(); t.next()) kept.insert(t.fieldByName("K").asInteger());
    t.setFiltered(false);
    return kept;
  }
};

struct LocalCase {
  const char* field;
  int kind;
  const char* cell;
  std::set<int> rows;
};

TEST(FilterLanguage, LocalCases) {
  Table tb;
  const LocalCase cases[] = {
      {"N", fkNumber, "1;5", {1, 5, 6, 7, 8}},           // text of the value contains 1 or 5
      {"N", fkNumber, "=1;=5", {1, 5}},
      {"N", fkNumber, ">=2&<=4", {2, 3, 4}},
      {"N", fkNumber, "!=3", {1, 2, 4, 5, 6, 7, 8}},
      {"N", fkNumber, "10/5", {1, 2, 3, 4, 5, 6, 7, 8}},  // lower above upper: everything
      {"N", fkNumber, "2/4", {2, 3, 4}},
      {"N", fkNumber, "/2", {1, 2, 8}},
      {"N", fkNumber, "10/", {6, 7}},
      {"N", fkNumber, ">4", {5, 6, 7}},
      {"N", fkNumber, "<>1", {2, 3, 4, 5, 6, 7, 8}},
      {"N", fkNumber, "=1,5", {8}},
      {"N", fkNumber, ">X", {1, 2, 3, 4, 5, 6, 7, 8}},    // unreadable: no condition, every row
      {"N", fkNumber, "<3;20.5.3", {1, 2, 8}},            // an unreadable term leaves its run
      {"N", fkNumber, ">4&X", {5, 6, 7}},
      {"N", fkNumber, ">4&X;=1", {1, 5, 6, 7}},
      // "&" binds before ";", as on the server
      {"N", fkNumber, ">=10&<=12;>=1&<=3", {1, 2, 3, 6, 8}},
      {"N", fkNumber, "5;1&0", {5, 6, 7, 8}},
      {"N", fkNumber, "=1&=2;=3&<5;=15", {3, 7}},
      {"N", fkNumber, "10/5;=1", {1}},                     // an inverted range is dropped too
      {"T", fkText, "!ABC", {3, 4, 5, 6, 7, 8}},
      {"T", fkText, "ABC/", {1}},
      {"T", fkText, "/XYZ", {}},                          // ends with XYZ, as the server reads it
      {"T", fkText, "/A", {3, 4, 6}},
      {"T", fkText, "ABC/N", {5, 6}},                     // between "ABC%" and "N%", as the server compares
      {"T", fkText, "=ABC", {1}},
      {"T", fkText, "AB", {1, 2, 5, 7}},
      {"T", fkText, "AB&!C", {5}},
      {"T", fkText, "ZETA;NORD&N", {3, 8}},
      {"T", fkText, "ZETA&!Z;NORD", {8}},
      {"D", fkDate, "3.2024", {1, 2, 7}},
      {"D", fkDate, "2024", {1, 2, 3, 5, 6, 7}},
      {"D", fkDate, "1.3.2024/", {1, 2, 3, 7, 8}},
      {"D", fkDate, "/2.2024", {4, 5, 6}},
      {"D", fkDate, "1.1.2024", {5}},                     // the day of a value with a time of day, as the server
      {"D", fkDate, "1.1.24", {5}},                       // a short year is this century's, as the server reads it
      {"D", fkDate, ">=31.3.2024", {2, 3, 8}},
      {"D", fkDate, "31.2.2024", {1, 2, 3, 4, 5, 6, 7, 8}},  // no calendar date: no condition
      {"D", fkDate, "1.1.2024;<32.13.2024", {5}},              // the unreadable term leaves its run
      {"D", fkDate, "3.2024;2024&<=1.1.2024", {1, 2, 5, 7}},
      {"D", fkDate, "1.1.2024/29.2.2024;1.3.2024/31.3.2024&>1.3.2024", {2, 5, 6, 7}},
      {"D", fkDate, "5.2024/3.2024", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"B", fkYesNo, "D", {2, 4, 6, 8}},
      {"B", fkYesNo, "N", {1, 3, 5, 7}},
      {"T", fkText, ";", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"T", fkText, "!", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"N", fkNumber, "=", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"T", fkText, "ZETA;;ABC", {3}},                    // an empty term ends the cell
  };
  for (const LocalCase& c : cases) EXPECT_EQ(tb.Local(c.field, c.kind, c.cell), c.rows) << c.field << " " << c.cell;
}

// A pick-list cell keeps the rows the grid shows with a line that holds the term (FieldValueToText), on both roads:
// plain lines are shown for their position from 1, coded lines for their code.
TEST(FilterLanguage, PickListCodes) {
  Warnings w;
  Table tb;  // P holds 1, 2, 3, 1, 2, 3, 1, 2
  const rtl::StringList towns("Cluj\nIasi\nBrasov"), coded("3==Brasov\n1==Cluj\n2==Iasi"),
      zero("0 none\n1 one\n2 two"), yesNo("0==\n1==Da"), padded("001==Unu\n002==Doi\n003==Trei"),
      texts("001==Arad\n003==Cluj\nA==Bacau\nB==Iasi\n7==Sibiu");
  struct Case {
    const char* field;
    int kind;
    const rtl::StringList* list;
    const char* cell;
    std::set<int> rows;
  } cases[] = {
      {"P", fkText, &towns, "IAS", {2, 5, 8}},
      {"P", fkText, &towns, "=CLUJ", {1, 4, 7}},
      {"P", fkText, &towns, "!IAS", {1, 3, 4, 6, 7}},
      {"P", fkText, &towns, "ORADEA;IAS", {2, 5, 8}},
      {"P", fkText, &towns, "CLUJ;BRASOV&BRA", {1, 3, 4, 6, 7}},
      {"P", fkText, &coded, "IAS", {2, 5, 8}},
      {"P", fkText, &coded, "=BRASOV", {3, 6}},
      {"P", fkText, &zero, "TWO", {3, 6}},
      {"P", fkText, &zero, "=1 ONE", {2, 5, 8}},
      // Codes a text column holds as written: zero-padded, letters, a number; a row no line shows is kept by none.
      {"C", fkText, &texts, "CLUJ", {1, 5}},
      {"C", fkText, &texts, "=BACAU", {2, 6}},
      {"C", fkText, &texts, "ARAD;IASI", {3, 4}},
      {"C", fkText, &texts, "SIB", {8}},
      {"C", fkText, &texts, "!CLUJ", {2, 3, 4, 6, 7, 8}},
      // Zero-padded codes over an integer column.
      {"P", fkText, &padded, "DOI", {2, 5, 8}},
      {"B", fkYesNo, &yesNo, "D", {2, 4, 6, 8}},
      {"B", fkYesNo, &yesNo, "N", {1, 3, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const std::set<int> local = tb.Local(c.field, c.kind, c.cell, c.list);
    EXPECT_EQ(local, c.rows);
    const std::string where = ComposeColumnFilter(c.field, c.field, c.cell, c.kind, c.list, true).Condition;
    EXPECT_EQ(tb.Expr(where), local) << where;
    // what the grid shows on each kept row is the line the term named
    const std::string term = std::string(c.cell).substr(c.cell[0] == '=' ? 1 : 0);
    if (c.list == &yesNo || term.find_first_of("!;&") != std::string::npos) continue;
    int i = 0;
    for (tb.t.first(); !tb.t.eof(); tb.t.next())
      if (local.count(++i)) {
        std::string shown;
        FieldValueToText(&tb.t.fieldByName(c.field), shown, c.list);
        EXPECT_NE(rtl::ansiUpperCase(shown).find(term), std::string::npos) << "row " << i << " shows " << shown;
      }
  }
  // A text no line holds gives the server no condition and is refused with a message, once; the local road keeps
  // every row, as the server does, and tells nothing again.
  w.texts.clear();
  EXPECT_EQ(tb.Local("P", fkText, "ORADEA", &towns), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(w.texts.empty());
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "ORADEA", fkText, &towns, true).Condition, "");
  EXPECT_EQ(w.texts, std::vector<std::string>{"Eroare in conditia ORADEA!"});
}

struct SqlCase {
  const char* cell;
  int kind;
  bool pg;
  const char* condition;
};

TEST(FilterSql, ExactText) {
  Warnings w;
  const SqlCase cases[] = {
      {"5/10", fkNumber, false, "PRET is not null and (PRET BETWEEN 5 AND 10)"},
      {"5/10", fkNumber, true, "PRET is not null and (PRET>=5 AND PRET<=10)"},
      {"1,5/2,5", fkNumber, false, "PRET is not null and (PRET BETWEEN 1.5 AND 2.5)"},
      {"?", fkNumber, false, "PRET is  null "},
      {"!?", fkNumber, false, "PRET is not null "},
      {"?;5", fkNumber, false, "PRET is null or (PRET is not null and (PRET LIKE '%5%'))"},
      {"!?;5", fkNumber, false, "PRET is not null and (PRET LIKE '%5%')"},
      {"5", fkNumber, true, "PRET is not null and (PRET::VARCHAR LIKE '%5%')"},
      {">=2&<=4", fkNumber, false, "PRET is not null and (COALESCE(PRET,0)>=2 AND COALESCE(PRET,0)<=4)"},
      {">=2&<=4", fkNumber, true, "PRET is not null and (COALESCE(PRET,0)>=2 AND COALESCE(PRET,0)<=4)"},
      {"!=3;", fkNumber, false, "PRET is not null and (NOT(PRET=3))"},
      {"<>3", fkNumber, false, "PRET is not null and (PRET<>3)"},
      {"/7", fkNumber, false, "PRET is not null and (PRET<=7)"},
      {"7/", fkNumber, false, "PRET is not null and (PRET>=7)"},
      {"10/5", fkNumber, false, ""},
      {"X", fkNumber, false, ""},
      {"O'HARA", fkText, false, "PRET is not null and (UPPER(PRET) like '%O''HARA%')"},
      {"A\"B", fkText, false, "PRET is not null and (UPPER(PRET) like '%A\"B%')"},
      {"ABC", fkText, true, "PRET is not null and (UPPER(PRET::text) like '%ABC%')"},
      {"=ABC", fkText, false, "PRET is not null and (UPPER(PRET) = 'ABC')"},
      {"AB/", fkText, false, "PRET is not null and (UPPER(PRET) like 'AB%')"},
      {"AB/CD", fkText, false, "PRET is not null and (UPPER(PRET) BETWEEN 'AB%' AND 'CD%')"},
      {"/CD", fkText, false, "PRET is not null and (UPPER(PRET) like '%CD')"},
      {"!AB;CD", fkText, false, "PRET is not null and (NOT(UPPER(PRET) like '%AB%') OR UPPER(PRET) like '%CD%')"},
      {">=10&<=12;>=1&<=3", fkNumber, true,
       "PRET is not null and ((COALESCE(PRET,0)>=10 AND COALESCE(PRET,0)<=12) OR (COALESCE(PRET,0)>=1 AND "
       "COALESCE(PRET,0)<=3))"},
      {"5;7&17", fkNumber, false, "PRET is not null and (PRET LIKE '%5%' OR (PRET LIKE '%7%' AND PRET LIKE '%17%'))"},
      {"5;X&17", fkNumber, false, "PRET is not null and (PRET LIKE '%5%' OR PRET LIKE '%17%')"},
      {"X&17;5", fkNumber, false, "PRET is not null and (PRET LIKE '%17%' OR PRET LIKE '%5%')"},
      {"D", fkYesNo, false, "PRET is not null and (COALESCE(PRET,0)=1)"},
      {"N", fkYesNo, true, "PRET is not null and (COALESCE(PRET,0)=0)"},
      {"2024", fkDate, false,
       "PRET is not null and (trunc(PRET) BETWEEN to_date('01.01.2024', 'dd.mm.yyyy') AND to_date('31.12.2024', "
       "'dd.mm.yyyy'))"},
      {"2.2024", fkDate, true,
       "PRET is not null and (to_date(To_Char(PRET, 'DD.MM.YYYY'),'DD.MM.YYYY')>=to_date('01.02.2024', 'dd.mm.yyyy') "
       "AND to_date(To_Char(PRET, 'DD.MM.YYYY'),'DD.MM.YYYY')<=to_date('29.02.2024', 'dd.mm.yyyy'))"},
      {">5.3.2024", fkDate, false, "PRET is not null and (trunc(PRET) > to_date('5.3.2024', 'dd.mm.yyyy'))"},
      {">=5.3.2024", fkDate, false, "PRET is not null and (trunc(PRET) >= to_date('5.3.2024', 'dd.mm.yyyy'))"},
      {"5.3.2024", fkDate, false, "PRET is not null and (trunc(PRET) = to_date('05.03.2024', 'dd.mm.yyyy'))"},
      {"5.3.24", fkDate, true,
       "PRET is not null and (PRET between to_timestamp('05.03.2024 00:00:00','dd.mm.yyyy hh24:mi:ss') and  "
       "to_timestamp('05.03.2024 23:59:59','dd.mm.yyyy hh24:mi:ss'))"},
      {"/2.2024", fkDate, false, "PRET is not null and (trunc(PRET) <= to_date('29.02.2024', 'dd.mm.yyyy'))"},
      {"3.2024/", fkDate, false, "PRET is not null and (trunc(PRET) >= to_date('01.03.2024', 'dd.mm.yyyy'))"},
      {"31.2.2024", fkDate, false, ""},
      {"", fkText, false, ""},
      {";", fkText, false, ""},
  };
  for (const SqlCase& c : cases) {
    g_PostgreSQL = c.pg;
    TColumnFilter f = ComposeColumnFilter("Pret", "PRET", c.cell, c.kind, nullptr, false);
    EXPECT_EQ(f.Condition, c.condition) << c.cell << (c.pg ? " (pg)" : "");
  }
  g_PostgreSQL = false;
}

TEST(FilterSql, CaptionsAndWarnings) {
  Warnings w;
  g_PostgreSQL = false;
  TColumnFilter f = ComposeColumnFilter("Pret", "PRET", "5/10", fkNumber, nullptr, false);
  EXPECT_EQ(f.CaptionPart, " $5@9 Pret~=~@11 $1 5..10 $5");
  f = ComposeColumnFilter("Nume", "NUME", "AB;!CD", fkText, nullptr, false);
  EXPECT_EQ(f.CaptionPart, " $5@9 Nume~=~@11 $1 'contine AB $5$5 sau $1NU 'contine CD $5");
  EXPECT_TRUE(w.texts.empty());
  ComposeColumnFilter("Pret", "PRET", "10/5", fkNumber, nullptr, false);
  ComposeColumnFilter("Data", "DATA", "31.2.2024", fkDate, nullptr, false);
  ComposeColumnFilter("Data", "DATA", "5.2024/3.2024", fkDate, nullptr, false);
  ASSERT_EQ(w.texts.size(), 3u);
  EXPECT_EQ(w.texts[0], "Eroare in conditie!");
  EXPECT_EQ(w.texts[1], "Eroare in conditia 31.02.2024!");
  EXPECT_EQ(w.texts[2], "Eroare in conditie! 01.05.2024>31.03.2024");
  // A dropped term adds no join: the rest stays one expression, and its caption ends with its last term.
  f = ComposeColumnFilter("Pret", "PRET", "10/5;3", fkNumber, nullptr, false);
  EXPECT_EQ(f.Condition, "PRET is not null and (PRET LIKE '%3%')");
  f = ComposeColumnFilter("Pret", "PRET", "<3;20.5.3", fkNumber, nullptr, false);
  EXPECT_EQ(f.Condition, "PRET is not null and (COALESCE(PRET,0)<3)");
  EXPECT_EQ(f.CaptionPart, " $5@9 Pret~=~@11 $1  < 3 $5");
  f = ComposeColumnFilter("Pret", "PRET", ">1&20.5.3;<3&>0", fkNumber, nullptr, false);
  EXPECT_EQ(f.CaptionPart, " $5@9 Pret~=~@11 $1  > 1 $5$5 sau $1  < 3 $5$5 si $1  > 0 $5");
  EXPECT_EQ(w.texts.size(), 6u);  // each dropped term once
  // The null mark is named in the label as the choice it is.
  const std::pair<const char*, const char*> nulls[] = {
      {"?;>100", " $5@9 Pret~=~@11 $1 null $5$5 sau $1  > 100 $5"},
      {"?", " $5@9 Pret~=~@11 $1 null $5"},
      {"!?", " $5@9 Pret~=~@11 $1 not null $5"},
      {"!?;>100", " $5@9 Pret~=~@11 $1  > 100 $5"},
      {"?;>1;<0", " $5@9 Pret~=~@11 $1 null $5$5 sau $1  > 1 $5$5 sau $1  < 0 $5"},
  };
  for (const auto& [cell, caption] : nulls)
    EXPECT_EQ(ComposeColumnFilter("Pret", "PRET", cell, fkNumber, nullptr, false).CaptionPart, caption) << cell;
}

TEST(FilterSql, PickListCodesAreTheValuesTheGridShowsTheLineFor) {
  Warnings w;
  rtl::StringList towns("Cluj\nIasi\nBrasov");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "IAS", fkText, &towns, true).Condition,
            "ORAS is not null and (ORAS='2')");
  rtl::StringList coded("3==Brasov\n1==Cluj\n2==Iasi");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "BRA", fkText, &coded, true).Condition,
            "ORAS is not null and (ORAS='3')");
  rtl::StringList texts("001==Arad\nA==Bacau\nO'B==Iasi");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "ARAD", fkText, &texts, true).Condition,
            "ORAS is not null and (ORAS='001')");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "BAC", fkText, &texts, true).Condition,
            "ORAS is not null and (ORAS='A')");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "IASI", fkText, &texts, true).Condition,
            "ORAS is not null and (ORAS='O''B')");
  rtl::StringList yesNo("0==\n1==Da");
  EXPECT_EQ(ComposeColumnFilter("Activ", "ACTIV", "DA", fkYesNo, &yesNo, true).Condition,
            "ACTIV is not null and (NVL(ACTIV,0)=1)");
  EXPECT_EQ(ComposeColumnFilter("Oras", "ORAS", "ORADEA", fkText, &towns, true).Condition, "");
}

// The Oracle form, read by the platform's filter expressions, keeps the rows the local matcher keeps.
TEST(FilterSql, ExpressionFormAgreesWithLocalMatching) {
  Warnings w;
  Table tb;
  const LocalCase cases[] = {
      {"N", fkNumber, "=1;=5", {}},  {"N", fkNumber, ">=2&<=4", {}}, {"N", fkNumber, "!=3", {}},
      {"N", fkNumber, "2/4", {}},    {"N", fkNumber, "/2", {}},      {"N", fkNumber, "10/", {}},
      {"N", fkNumber, ">4", {}},     {"N", fkNumber, "<>1", {}},     {"T", fkText, "!ABC", {}},
      {"T", fkText, "ABC/", {}},     {"T", fkText, "=ABC", {}},      {"T", fkText, "AB", {}},
      {"T", fkText, "ZETA;NORD", {}}, {"T", fkText, "O'HARA", {}},   {"D", fkDate, "3.2024", {}},
      {"D", fkDate, "2024", {}},     {"D", fkDate, "1.3.2024/", {}}, {"D", fkDate, "/2.2024", {}},
      {"D", fkDate, ">=31.3.2024", {}}, {"D", fkDate, "<>1.3.2024", {}}, {"B", fkYesNo, "D", {}},
      {"B", fkYesNo, "N", {}},
  };
  for (const LocalCase& c : cases) {
    std::string where = ComposeColumnFilter(c.field, c.field, c.cell, c.kind, nullptr, true).Condition;
    ASSERT_FALSE(where.empty()) << c.cell;
    EXPECT_EQ(tb.Expr(where), tb.Local(c.field, c.kind, c.cell)) << c.cell << " -> " << where;
  }
  // A Boolean: yes is true, and its lines stand for their codes or places; rows 1, 4, 7 true, 2, 5, 8 false.
  const rtl::StringList plain("Neplatit\nPlatit"), reversed("1==Platit\n0==Neplatit"), words("true==Da\nfalse==Nu");
  struct BooleanCase {
    int kind;
    const char* cell;
    const rtl::StringList* pick;
    std::set<int> rows;
  } booleans[] = {
      {fkYesNo, "D", nullptr, {1, 4, 7}},     {fkYesNo, "N", nullptr, {2, 5, 8}},
      {fkText, "=PLATIT", &plain, {1, 4, 7}}, {fkText, "NEPL", &plain, {2, 5, 8}},
      {fkText, "PLATIT", &reversed, {1, 4, 7}}, {fkYesNo, "!NEPL", &reversed, {1, 4, 7}},
      {fkText, "NU", &words, {2, 5, 8}},
  };
  for (const BooleanCase& c : booleans) {
    const std::string where = ComposeColumnFilter("BL", "BL", c.cell, c.kind, c.pick, true, true).Condition;
    EXPECT_EQ(tb.Expr(where), c.rows) << c.cell << " -> " << where;
    EXPECT_EQ(tb.Local("BL", c.kind, c.cell, c.pick), c.rows) << c.cell;
  }
}

TEST(FilterSql, RawConditions) {
  Warnings w;
  TColumnFilter f = ComposeColumnFilter("Pret", "PRET", "@X>0", fkNumber, nullptr, false);
  EXPECT_EQ(f.Condition, "PRET is not null and (X>0)");
  EXPECT_EQ(f.CaptionPart, "@11 $1X>0");
  f = ComposeColumnFilter("Pret", "PRET", "@NUME IN ('A;B', 'C')", fkText, nullptr, false);
  EXPECT_EQ(f.Condition, "PRET is not null and (NUME IN ('A;B', 'C'))");
  EXPECT_TRUE(w.texts.empty());
  const char* refused[] = {"@1=1; DELETE FROM X", "@1=1) OR (1=1", "@X>0 -- rest", "@X>0 /* c */", "@NUME='A",
                           "@(X>0", "@ "};
  for (const char* cell : refused) {
    f = ComposeColumnFilter("Pret", "PRET", cell, fkNumber, nullptr, false);
    EXPECT_EQ(f.Condition, "") << cell;
    EXPECT_EQ(f.CaptionPart, "") << cell;
  }
  EXPECT_EQ(w.texts.size(), std::size(refused));
}

TEST(FilterKeys, KeyFilterByKind) {
  struct K {
    int kind;
    char32_t in, out;
  } cases[] = {
      {fkText, U'a', U'a'},  {fkText, U'%', 0},     {fkText, U'~', 0},    {fkText, 8, 8},
      {fkYesNo, U'D', U'D'}, {fkNumber, U'.', U','}, {fkNumber, U'a', 0},  {fkNumber, U'@', U'@'},
      {fkNumber, U'/', U'/'}, {fkNumber, U'-', U'-'}, {fkDate, U'.', U'.'}, {fkDate, U',', 0},
      {fkDate, U'-', 0},     {7, U'1', 0},          {fkDate, 13, 13},     {fkText, 0x103, 0},
      {fkNumber, U',', U','},
  };
  for (const K& k : cases) {
    char32_t key = k.in;
    FilterCellKeyPress(k.kind, key);
    EXPECT_EQ(key, k.out) << k.kind << " " << static_cast<int>(k.in);
  }
}

TEST(FilterDialog, Results) {
  struct R {
    int type, row;
    const char *v, *v2;
    int nullChoice;
    const char* out;
  } cases[] = {
      {fkText, 0, "AB", "", 1, "AB"},     {fkText, 1, "AB", "", 1, "AB/"},    {fkText, 2, "AB", "", 1, "!AB"},
      {fkNumber, 0, "5", "", 1, "=5"},    {fkNumber, 1, "5", "", 1, "!=5"},   {fkNumber, 2, "5", "", 1, "5/"},
      {fkNumber, 3, "5", "", 1, "/5"},    {fkNumber, 4, "5", "9", 1, "5/9"},  {fkNumber, 0, "", "", 1, "!?"},
      {fkNumber, 0, "", "", 0, "?"},      {fkNumber, 0, "5", "", 0, "?;=5"},  {fkDate, 1, "3.2024", "", 1, "!3.2024"},
      {fkYesNo, 0, "", "", 0, "d"},       {fkYesNo, 1, "", "", 1, "n"},
  };
  for (const R& c : cases) EXPECT_EQ(MiniFilterResult(c.type, c.row, c.v, c.v2, c.nullChoice), c.out);
}

TEST(FilterNumbers, ExpressionRoutines) {
  bool err = true, muldiv = false;
  EXPECT_DOUBLE_EQ(EvaluateNumberText("12*3", err, muldiv), 36);
  EXPECT_FALSE(err);
  EXPECT_TRUE(muldiv);
  EXPECT_DOUBLE_EQ(RoundToDecimals(EvaluateNumberText("10/3", err, muldiv), 2), 3.33);
  EXPECT_EQ(NumberToExprText(7), "7");
  EXPECT_EQ(NumberToExprText(2.5), "2,5");
  EvaluateNumberText("2*(", err, muldiv);
  EXPECT_TRUE(err);
}

}  // namespace
