// SQL editor support on a fake catalogue: alias detection while typing and after a paste, the completion token and
// the lists it gives.
#include <gtest/gtest.h>

#include "dialogs/KalvSQLEdit.h"
#include "fake_sql_catalogue.h"
#include "pf/db/driver.h"
#include "pf/ui/sqledit.h"

using namespace kvz;

namespace {

// The editor keeps a pointer to Proposal, so Ed is declared after it and is destroyed first. The
// catalogue is shared with the editor and logs each call, which lets a test prove that a list came
// without one.
struct SqlEditorSupport : ::testing::Test {
  std::shared_ptr<kvz::testing::TFakeCatalogue> Cat = std::make_shared<kvz::testing::TFakeCatalogue>();
  pf::ui::CompletionProposal Proposal{nullptr};
  std::unique_ptr<TSQLEditor> Ed;
  void SetUp() override {
    // These lines are the keyword list, offered when the token is neither FROM nor a name with a
    // dot.
    Proposal.insertList().setText("Select\nFrom\nWhere");
    // With "?" there is no temporary table, so LISTA is missing until a test calls Make with a
    // name.
    Make("?");
  }
  // Replaces the editor, so its aliases and last list start afresh, while the catalogue keeps the
  // calls logged so far.
  void Make(const std::string& Tmp) { Ed = std::make_unique<TSQLEditor>(nullptr, &Proposal, nullptr, Tmp, Cat); }
  std::vector<std::string> Items() {
    std::vector<std::string> R;
    for (int i = 0; i < Proposal.itemList().count(); ++i) R.push_back(Proposal.itemList().strings(i));
    return R;
  }
  // Asks for the list as if the cursor stood at the end of the text.
  std::vector<std::string> Offer(const std::string& Text) {
    Ed->RefillProposal(Text, static_cast<int>(Text.size()));
    return Items();
  }
  // Typing: the detection runs on the text before every space or comma typed.
  void Type(const std::string& Text) {
    // The text passed stops before the separator, so a last word with no space or comma after it
    // is never looked at. That is why the texts below end in a blank.
    for (size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == ' ' || Text[i] == ',') Ed->DetectAlias(Text.substr(0, i));
  }
};

}  // namespace

TEST_F(SqlEditorSupport, TableListIsUpperCasedWithListaOnlyForATemporaryTable) {
  EXPECT_EQ(Ed->Tbls.indexOf("lista"), -1);
  // The tables are ARTICOLE, PARTENERI, T1 and T2, so T1 is at index 2, found here in lower case.
  EXPECT_EQ(Ed->Tbls.indexOf("t1"), 2);
  Make("TMP_LISTA_X");
  EXPECT_GE(Ed->Tbls.indexOf("LISTA"), 0);
}

TEST_F(SqlEditorSupport, TypingTableAndAliasRegistersTheAliasAndOffersTheTablesColumns) {
  Type("select * FROM T1 A ");
  EXPECT_EQ(Ed->Alias.values("a"), "T1");
  EXPECT_EQ(Offer("select A."), (std::vector<std::string>{"COD", "DEN"}));
  // Typing made no call of its own; the one call is for the columns, when the list is asked for.
  EXPECT_EQ(Cat->Calls, (std::vector<std::string>{"table T1"}));
}

TEST_F(SqlEditorSupport, AKnownTableFollowedByASpaceRegistersNothing) {
  Type("select * from T1 ");
  EXPECT_EQ(Ed->Alias.count(), 0);
}

TEST_F(SqlEditorSupport, SubSelectAliasIsLocalAndItsColumnsComeWithoutAServerCall) {
  Type("select * from (select x, y from t1) S ");
  // The value is the word Local followed by the column names in upper case, each with a comma
  // after it. It holds all that the list needs, so no call follows.
  EXPECT_EQ(Ed->Alias.values("S"), "LocalX,Y,");
  // the sub-select was probed, keeping its own case, never run for its rows
  EXPECT_EQ(Cat->Calls, (std::vector<std::string>{"probe select x, y from t1"}));
  Cat->Calls.clear();
  EXPECT_EQ(Offer("where S."), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(Cat->Calls.empty());
}

TEST_F(SqlEditorSupport, CursorLoopRegistersItsRecordOnlyInUpperCase) {
  Type("begin FOR r IN (SELECT COD FROM T2) LOOP ");
  EXPECT_EQ(Ed->Alias.values("r"), "LocalCOD,");
  // Cleared so that the second loop, with "for" and "in" in lower case, is judged without the
  // alias of the first.
  Ed->Alias.clear();
  Type("begin for q in (SELECT COD FROM T2) LOOP ");
  EXPECT_EQ(Ed->Alias.values("q"), "");
}

TEST_F(SqlEditorSupport, ASubSelectThatDoesNotOpenRegistersNothing) {
  Type("from (select broken) B ");
  EXPECT_EQ(Ed->Alias.values("B"), "");
}

TEST_F(SqlEditorSupport, PastedFromClauseRegistersBothAliases) {
  // What CheckAliases does with the whole text after a paste.
  const std::string T = "select * from T1 A, T2 B where A.COD = B.COD ";
  // The comma after A triggers the detection for T1, and the space after B the one for T2.
  Type(T);
  EXPECT_EQ(Ed->Alias.values("A"), "T1");
  EXPECT_EQ(Ed->Alias.values("B"), "T2");
}

TEST_F(SqlEditorSupport, CompletionTokenStopsAtSeparatorsAndSkipsTrailingSpaces) {
  struct Case {
    std::string text, token;
  };
  for (const Case& c : {Case{"select a.", "a."}, Case{"x=b.", "b."}, Case{"1+c.", "c."}, Case{"a,b", "b"},
                        Case{"select from  ", "from"}, Case{"line\nFROM", "FROM"}, Case{"", ""}})
    EXPECT_EQ(TSQLEditor::CompletionToken(c.text, static_cast<int>(c.text.size())), c.token) << c.text;
}

TEST_F(SqlEditorSupport, ListsByToken) {
  const std::vector<std::string> Keywords = {"Select", "From", "Where"};
  EXPECT_EQ(Offer("s"), Keywords);  // one character
  EXPECT_EQ(Offer(""), Keywords);
  // LastList tells which list is showing: 2 for the keywords, 0 for the tables and 1 for the
  // columns, even when there are no columns to show.
  EXPECT_EQ(Ed->LastList, 2);
  EXPECT_EQ(Offer("select * from"), (std::vector<std::string>{"ARTICOLE", "PARTENERI", "T1", "T2"}));
  EXPECT_EQ(Ed->LastList, 0);
  EXPECT_EQ(Offer("select * fRoM"), (std::vector<std::string>{"ARTICOLE", "PARTENERI", "T1", "T2"}));
  EXPECT_TRUE(Offer("where NOPE.").empty());
  EXPECT_EQ(Ed->LastList, 1);
  EXPECT_EQ(Offer("where t2."), (std::vector<std::string>{"COD", "VAL"}));
}

TEST_F(SqlEditorSupport, TheTableListIsNotReloadedWhileItShows) {
  Offer("select * from");
  Proposal.itemList().add("MARK");
  // The added entry survives only if the second request leaves the list alone; a reload would have
  // dropped it.
  EXPECT_EQ(Offer("select * FROM").back(), "MARK");
}

TEST_F(SqlEditorSupport, ListaOffersTheTemporaryTableOnlyWhenThereIsOne) {
  EXPECT_TRUE(Offer("select Lista.").empty());
  EXPECT_TRUE(Cat->Calls.empty());
  Make("TMP_LISTA_X");
  EXPECT_EQ(Offer("select Lista."), (std::vector<std::string>{"ID", "NUME"}));
  EXPECT_EQ(Cat->Calls, (std::vector<std::string>{"table TMP_LISTA_X"}));
}

TEST_F(SqlEditorSupport, ARegisteredSubSelectTextIsProbedForItsColumns) {
  // An alias is stored as name=value. A value without Local in front is the text of a select,
  // which has to be probed for its columns.
  Ed->Alias.add("Q=SELECT COD FROM T2");
  EXPECT_EQ(Offer("Q."), (std::vector<std::string>{"COD"}));
  EXPECT_EQ(Cat->Calls, (std::vector<std::string>{"probe SELECT COD FROM T2"}));
  // The condition 1 = 0 is never true, so the server describes the columns and returns no rows.
  EXPECT_EQ(SubSelectProbe("select 1 x"), "select * from (select 1 x) aPG  where 1 = 0");
}
