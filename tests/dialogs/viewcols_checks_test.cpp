// The extra-columns designer without its form: the check of the new columns' names, and how catalogue rows are made
// from join tables and sub-select columns.
#include <gtest/gtest.h>

#include "dialogs/ViewColsFrm.h"
#include "pf/db/driver.h"

using namespace kvz;

namespace {
// The expressions are numbered from 1 (expr1, expr2) so that a message shows which row it means,
// while StopRow counts from 0: a fault that stops at expr2 has StopRow 1.
std::vector<TViewDesignColumn> Rows(const std::vector<std::string>& Aliases) {
  std::vector<TViewDesignColumn> R;
  for (size_t i = 0; i < Aliases.size(); ++i) R.push_back({"expr" + std::to_string(i + 1), Aliases[i], ""});
  return R;
}
}  // namespace

// One alias can break several rules, and all the messages come back in order: "_X1" is both too
// short and without a letter at its start. A special character is reported once for each time it
// occurs, so "AB-CD-E" gives the same message twice. Letters count whole, not as bytes: "ț" takes
// two bytes in UTF-8 but gives one message. An alias of blanks counts as empty and gives only the
// request for one.
TEST(ViewColsAliases, EachRuleGivesItsMessages) {
  struct Case {
    std::string alias;
    std::vector<std::string> messages;
  };
  for (const Case& c : {
           Case{"ABCDE", {}},
           Case{"Cod_Art2", {}},
           Case{"ABCD", {"Aliasul trebuie sa aiba minim 5 caractere##'ABCD'"}},
           Case{"1ABCDE", {"Aliasul trebuie sa inceapa cu o litera##'1ABCDE'"}},
           Case{"AB-CD-E",
                {"Aliasul nu poate contine caracterul special: '-' ##Alias: AB-CD-E",
                 "Aliasul nu poate contine caracterul special: '-' ##Alias: AB-CD-E"}},
           Case{"Ab_1", {"Aliasul trebuie sa aiba minim 5 caractere##'Ab_1'"}},
           Case{"_X1", {"Aliasul trebuie sa aiba minim 5 caractere##'_X1'", "Aliasul trebuie sa inceapa cu o litera##'_X1'"}},
           Case{"Țara_X", {"Aliasul trebuie sa inceapa cu o litera##'Țara_X'"}},
           Case{"Cod țară", {"Aliasul nu poate contine caracterul special: ' ' ##Alias: Cod țară",
                             "Aliasul nu poate contine caracterul special: 'ț' ##Alias: Cod țară",
                             "Aliasul nu poate contine caracterul special: 'ă' ##Alias: Cod țară"}},
           Case{"   ", {"Alege un alias (coloana a.x)"}},
       })
    EXPECT_EQ(ValidateAlias("a.x", c.alias), c.messages) << c.alias;
}

// A reserved name or a duplicate ends the walk, so the faulty "ab" and "x" behind them get no
// message. Both comparisons ignore case: "unitar" is refused as UNITAR, and "VALOARE" repeats
// "Valoare".
TEST(ViewColsAliases, ReservedNameAndDuplicatesStopTheWalk) {
  TAliasCheck R = ValidateAliases(Rows({"GOOD_ONE", "unitar", "ab"}));
  EXPECT_EQ(R.Messages, (std::vector<std::string>{"UNITAR este un nume rezervat. Gaseste alt nume!"}));
  EXPECT_EQ(R.StopRow, 1);
  R = ValidateAliases(Rows({"Valoare", "VALOARE", "x"}));
  EXPECT_EQ(R.Messages, (std::vector<std::string>{"Aliasurile trebuie sa fie unice (coloana expr2)"}));
  EXPECT_EQ(R.StopRow, 1);
  // the first empty alias is asked for, the second is a duplicate of it
  R = ValidateAliases(Rows({"", ""}));
  EXPECT_EQ(R.Messages, (std::vector<std::string>{"Alege un alias (coloana expr1)",
                                                  "Aliasurile trebuie sa fie unice (coloana expr2)"}));
  R = ValidateAliases(Rows({"First", "Second_2"}));
  EXPECT_TRUE(R.Messages.empty());
  // -1 means that the walk reached the end.
  EXPECT_EQ(R.StopRow, -1);
}

// A sub-select join has no table to look up and is left out together with its comma; a list of
// sub-selects alone gives an empty text.
TEST(ViewColsCatalogue, JoinTablesGoUpperCasedSeparatedBySingleCommas) {
  EXPECT_EQ(JoinTableList({{"p", "parteneri", "c", ""}, {"s", "", "c", "select 1"}, {"a", "articole", "c", ""}}),
            "PARTENERI P,ARTICOLE A");
  EXPECT_EQ(JoinTableList({{"s", "", "c", "select 1"}}), "");
}

// A text keeps its declared size up to the limit, so 40 stays 40 and 10000 becomes 4000, while the
// memo and the blob, which declare none, get 4000. The numeric column of 12 digits with 2 decimals
// gets 34, and a large integer is listed as VARCHAR2.
TEST(ViewColsCatalogue, SubSelectColumnsGetTypeNamesAndLengthsUpTo4000) {
  using pf::db::SqlType;
  struct Case {
    pf::db::ColumnInfo column;
    std::string type;
    int length;
  };
  for (const Case& c : {Case{{"A", SqlType::Integer}, "NUMBER", 4}, Case{{"B", SqlType::Numeric, 0, 12, 2}, "NUMBER", 34},
                        Case{{"C", SqlType::Float}, "NUMBER", 8}, Case{{"D", SqlType::SmallInt}, "NUMBER", 2},
                        Case{{"E", SqlType::LargeInt}, "VARCHAR2", 8}, Case{{"F", SqlType::Date}, "DATE", 4},
                        Case{{"G", SqlType::DateTime}, "DATE", 8}, Case{{"H", SqlType::String, 40}, "VARCHAR2", 40},
                        Case{{"I", SqlType::String, 10000}, "VARCHAR2", 4000},
                        Case{{"J", SqlType::Memo}, "NCLOB", 4000}, Case{{"K", SqlType::Blob}, "BLOB", 4000}}) {
    EXPECT_EQ(CatalogueTypeName(c.column), c.type) << c.column.name;
    EXPECT_EQ(CatalogueLength(c.column), c.length) << c.column.name;
  }
}
