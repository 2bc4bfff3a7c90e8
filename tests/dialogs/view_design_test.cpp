// The view design text: the sections the writer makes, and what the designer's reader gets back from a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/KalvDBDataView.h"
#include "dialogs/ViewColsFrm.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"

using namespace kvz;

namespace {

// Only the directory is created here, so a test that wants a missing file just asks for a name
// nobody has written, as "missing_Design_X" does.
std::string TempFile(const std::string& Name) {
  const std::string Dir = kvz::testing::scratchDir("view_design");
  std::filesystem::create_directories(Dir);
  return Dir + "/" + Name;
}

// Several tests use the default name, so each write has to replace the whole text of the one
// before. A failed read is recorded by EXPECT_TRUE but does not stop the caller, who then gets an
// empty design; this is why the callers assert the sizes before they index.
TViewDesign RoundTrip(const TViewDesign& D, const std::string& Name = "rt_Design_FIRMA") {
  const std::string F = TempFile(Name);
  WriteViewDesignFile(F, D);
  TViewDesign Back;
  EXPECT_TRUE(ReadViewDesignFile(F, Back));
  return Back;
}

// Binary mode leaves "\r\n" as it is on every platform, so the caller can compare the file byte
// for byte.
std::string Slurp(const std::string& F) {
  std::ifstream In(F, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

}  // namespace

// With the flag set the company argument is dropped: a custom form's view name, such as
// MOD_vCust_FIRMA, can hold the company already, and "_Design" becomes the end of the name.
TEST(ViewDesignText, FileNameHasTheCompanyUnlessTheViewIsOfACustomForm) {
  EXPECT_EQ(ViewDesignFileName("/s/", "MOD_vArt", false, "FIRMA"), "/s/MOD_vArt_Design_FIRMA");
  EXPECT_EQ(ViewDesignFileName("/s/", "MOD_vCust_FIRMA", true, "FIRMA"), "/s/MOD_vCust_FIRMA_Design");
}

// Pins the section order and the exact bytes of an empty section: the opening tag, a line break, a
// blank, the closing tag. The reader's result tells whether there was a text to read, not whether
// it held any design, so this file gives true with empty lists and a missing file gives false.
TEST(ViewDesignText, EmptyDesignWritesFiveEmptySectionsAndReadsBackEmpty) {
  const std::string F = TempFile("empty_Design_X");
  WriteViewDesignFile(F, {});
  EXPECT_EQ(Slurp(F),
            "<SuplimJoins\r\n SuplimJoins>\r\n<SuplimCols\r\n SuplimCols>\r\n<SuplimColsDisplay\r\n SuplimColsDisplay>\r\n"
            "<SuplimColsAlias\r\n SuplimColsAlias>\r\n<SuplimFilter\r\n SuplimFilter>\r\n");
  TViewDesign Back;
  EXPECT_TRUE(ReadViewDesignFile(F, Back));  // the file exists and is not empty
  EXPECT_TRUE(Back.Columns.empty());
  EXPECT_TRUE(Back.Joins.empty());
  EXPECT_EQ(Back.Filter, "");
  TViewDesign None;
  EXPECT_FALSE(ReadViewDesignFile(TempFile("missing_Design_X"), None));
}

// Each section has its own idea of an incomplete row. The second row lacks an alias and the fourth
// an expression: the columns section drops both, the alias section drops only the second, and the
// display section keeps an empty place for each, which gives the ", , " in the middle and the ", "
// at the end.
TEST(ViewDesignText, SectionsOfColumnsSkipIncompleteRows) {
  const std::vector<TViewDesignColumn> Cols = {
      {"a.cod", "COD_A", "Cod"}, {"a.den", "", "Denumire"}, {"b.val * 2", "VAL_B", " Valoare "}, {"", "ONLY_ALIAS", ""}};
  EXPECT_EQ(getStringForSuplimCols(Cols), "a.cod as COD_A /*lc*/, b.val * 2 as VAL_B");
  EXPECT_EQ(getStringForSuplimColsAlias(Cols), "COD_A, VAL_B, ONLY_ALIAS");
  EXPECT_EQ(getStringForSuplimColsDisplay(Cols), "<COD_A Cod COD_A>, , <VAL_B Valoare VAL_B>, ");
  TViewDesign D;
  D.Columns = Cols;
  TViewDesign Back = RoundTrip(D);
  // The rows are rebuilt from the columns section, so ONLY_ALIAS does not come back although the
  // alias section names it. Of the four rows two remain, and the caption " Valoare " has lost its
  // outer blanks.
  ASSERT_EQ(Back.Columns.size(), 2u);
  EXPECT_EQ(Back.Columns[0].Coloana, "a.cod");
  EXPECT_EQ(Back.Columns[0].Alias, "COD_A");
  EXPECT_EQ(Back.Columns[0].Display, "Cod");
  EXPECT_EQ(Back.Columns[1].Coloana, "b.val * 2");
  EXPECT_EQ(Back.Columns[1].Display, "Valoare");
}

TEST(ViewDesignText, TableAndSubSelectJoinsAreWrittenWithTheirMarkers) {
  const std::vector<TViewDesignJoin> Joins = {{"P", "PARTENERI", "P.COD = A.CODP", ""},
                                              {"S", "", "S.COD = A.COD", "select cod, sum(x) t from m group by cod"},
                                              {"", "NOALIAS", "1=1", ""},
                                              {"X", "NOCOND", "", ""}};
  EXPECT_EQ(getStringForSQLJoins(Joins),
            " /*lj*/ left join PARTENERI P on P.COD = A.CODP "
            " /*lj*/ left join /*clj*/(select cod, sum(x) t from m group by cod)/*clj*/ S on S.COD = A.COD ");
  TViewDesign D;
  D.Joins = Joins;
  TViewDesign Back = RoundTrip(D);
  ASSERT_EQ(Back.Joins.size(), 2u);  // rows without alias or condition are lost
  EXPECT_EQ(Back.Joins[0].TableName, "PARTENERI");
  EXPECT_EQ(Back.Joins[0].Alias, "P");
  EXPECT_EQ(Back.Joins[0].JoinCond, "P.COD = A.CODP");
  EXPECT_EQ(Back.Joins[0].SQL, "");
  // A join read back has either a table name or a sub-select, and the other field is empty.
  EXPECT_EQ(Back.Joins[1].TableName, "");
  EXPECT_EQ(Back.Joins[1].Alias, "S");
  EXPECT_EQ(Back.Joins[1].SQL, "select cod, sum(x) t from m group by cod");
  EXPECT_EQ(Back.Joins[1].JoinCond, "S.COD = A.COD");
}

// The writer has to keep a break inside an expression, a condition or a sub-select in a form the
// reader can turn back into "\r\n". The filter is flattened instead: "  a.x > 0\r\nand a.y < 5 "
// comes back as "a.x > 0 and a.y < 5", with one blank for the break and the ends trimmed.
TEST(ViewDesignText, LineBreaksSurviveInExpressionsConditionsAndSubSelectsButNotInTheFilter) {
  TViewDesign D;
  D.Columns = {{"case when a.x > 0\r\n  then 1 else 0 end", "FLAG_X", "Are x"}, {"/*cr*/a.y", "COL_Y", "Y"}};
  D.Joins = {{"Q", "", "Q.COD = A.COD\r\nand Q.AN = 2026", "select cod,\r\n an from q"}};
  D.Filter = "  a.x > 0\r\nand a.y < 5 ";
  TViewDesign Back = RoundTrip(D);
  ASSERT_EQ(Back.Columns.size(), 2u);
  EXPECT_EQ(Back.Columns[0].Coloana, "case when a.x > 0\r\n  then 1 else 0 end");
  EXPECT_EQ(Back.Columns[1].Coloana, "a.y");  // "/*cr*/" typed by the user became a line break, trimmed at the start
  ASSERT_EQ(Back.Joins.size(), 1u);
  EXPECT_EQ(Back.Joins[0].JoinCond, "Q.COD = A.COD\r\nand Q.AN = 2026");
  EXPECT_EQ(Back.Joins[0].SQL, "select cod,\r\n an from q");
  EXPECT_EQ(Back.Filter, "a.x > 0 and a.y < 5");
}

// A caption belongs to a column by the alias on both of its sides, not by its place in the list.
// Here the captions come in the opposite order with an empty item between them, and ALIAS3, which
// has none, gets an empty caption instead of an error.
TEST(ViewDesignText, CaptionsAreFoundByTheirAliasMarkersAnywhere) {
  std::vector<TViewDesignColumn> Cols;
  decodeSuplimCols("/*cr*/a.c1 as ALIAS1 /*lc*/, a.c2 as ALIAS2 /*lc*/, a.c3 as ALIAS3 ",
                   "/*cr*/, <ALIAS2 Doi ALIAS2>, , <ALIAS1 Unu ALIAS1>", Cols);
  ASSERT_EQ(Cols.size(), 3u);
  EXPECT_EQ(Cols[0].Display, "Unu");
  EXPECT_EQ(Cols[1].Display, "Doi");
  EXPECT_EQ(Cols[2].Display, "");
}

// The written piece is "cast(a.val as varchar2(20)) as VAL_TEXT", so the alias must be split off
// at the last " as ". A split at the first one would cut the cast in two.
TEST(ViewDesignText, AnExpressionWithItsOwnAsKeepsItsAlias) {
  TViewDesign D;
  D.Columns = {{"cast(a.val as varchar2(20))", "VAL_TEXT", "Text"}};
  TViewDesign Back = RoundTrip(D);
  ASSERT_EQ(Back.Columns.size(), 1u);
  EXPECT_EQ(Back.Columns[0].Coloana, "cast(a.val as varchar2(20))");
  EXPECT_EQ(Back.Columns[0].Alias, "VAL_TEXT");
  EXPECT_EQ(Back.Columns[0].Display, "Text");
}

TEST(ViewDesignText, RomanianLettersSurviveAndAnOlderWindows1250FileIsRead) {
  TViewDesign D;
  D.Columns = {{"a.den", "DEN_ART", "Denumire și țară"}};
  D.Filter = "a.oras = 'Brașov'";
  TViewDesign Back = RoundTrip(D);
  ASSERT_EQ(Back.Columns.size(), 1u);
  EXPECT_EQ(Back.Columns[0].Display, "Denumire și țară");
  EXPECT_EQ(Back.Filter, "a.oras = 'Brașov'");
  const std::string F = TempFile("cp1250_Design_X");
  {
    // The inner block closes the stream, and so flushes the file, before the reader opens it.
    std::ofstream Out(F, std::ios::binary);
    // The literals are broken after \xBA and \xFE so that the letters that follow are not taken
    // into the escape: the "a" of "ar" is a hex digit too. These tags are followed by "\r" alone,
    // which the reader must accept as well.
    Out << "<SuplimJoins\r SuplimJoins>\r\n<SuplimCols\r a.den as DEN_ART SuplimCols>\r\n"
           "<SuplimColsDisplay\r <DEN_ART \xBA" "i \xFE" "ar\xE3 DEN_ART> SuplimColsDisplay>\r\n"
           "<SuplimColsAlias\r DEN_ART SuplimColsAlias>\r\n<SuplimFilter\r  SuplimFilter>\r\n";
  }
  TViewDesign Old;
  ASSERT_TRUE(ReadViewDesignFile(F, Old));
  ASSERT_EQ(Old.Columns.size(), 1u);
  EXPECT_EQ(Old.Columns[0].Display, "\u015Fi \u0163ar\u0103");  // the code page's s and t with cedilla
}

// The columns' tag stands alone: "<SuplimColsDisplay" is not the start of the columns, so a text without its
// columns section has no columns (it used to read the captions and the rest as one expression).
TEST(ViewDesignText, WithoutTheColumnsSectionThereAreNoColumns) {
  TViewDesign D;
  // A lacking section is not a fault: the result is true and the filter behind the gap is still
  // read.
  EXPECT_TRUE(DecodeViewDesignText(
      "<SuplimJoins\r\n SuplimJoins>\r\n<SuplimColsDisplay\r\n <AAAAA Cap AAAAA> SuplimColsDisplay>\r\n"
      "<SuplimColsAlias\r\n AAAAA SuplimColsAlias>\r\n<SuplimFilter\r\n x = 1 SuplimFilter>\r\n",
      D));
  EXPECT_EQ(D.Filter, "x = 1");
  EXPECT_TRUE(D.Columns.empty());
}

// One reader for the designer and the list: what it refuses, with the section and its line.
TEST(ViewDesignText, TheReaderRefusesASectionThatNeverClosesAndAPieceTheCheckRefuses) {
  struct Case {
    const char* Text;
    const char* Fault;
  };
  const Case Cases[] = {
      {"<SuplimJoins\r\n SuplimJoins>\r\n<SuplimCols\r\na.pret as PRET_X /*lc*/, a.co", 
       "the section SuplimCols (line 3) is never closed"},
      {"<SuplimJoins\r\n SuplimJoins>\r\n<SuplimCols\r\na.pret * 2 -- dublu as DUBLU SuplimCols>",
       "the section SuplimCols (line 3) holds a comment outside quotes"},
      {"<SuplimFilter\r\n x = 1; delete from t SuplimFilter>", "the section SuplimFilter (line 1) holds a statement "
                                                                "separator (;) outside quotes"},
      {"<SuplimColsDisplay\r\n<AAAAA Pret -- brut AAAAA> SuplimColsDisplay>", ""},  // captions are no SQL
      {"<SuplimCols\r\na.pret as PRET_X SuplimCols>\r\n<SuplimColsDisplay\r\n<PRET_X Pret PRET_X> "
       "SuplimColsDisplay>",
       ""},
  };
  for (const Case& C : Cases) {
    TViewDesignSections S;
    EXPECT_EQ(ReadViewDesignText(C.Text, S), C.Fault) << C.Text;
  }
  TViewDesign D;
  EXPECT_FALSE(DecodeViewDesignText(Cases[0].Text, D));
  // the designer names the piece: an imported sub-select that would leave its brackets
  D = {};
  D.Joins.push_back({"z", "", "true", "select 1 as k) z1, lateral (select setval('s',1000)) z2 --"});
  // The message counts the joins from 1 and quotes the sub-select, so the user can find the row.
  EXPECT_EQ(ViewDesignFault(D), "Legatura 1 (select 1 as k) z1, lateral (select setval('s',1000)) z2 --): a closing "
                                "parenthesis without its opening one");
}

TEST(ViewDesignText, AJoinItemWithoutOnLosesItsAliasAndThreeCharacters) {
  std::vector<TViewDesignJoin> J;
  decodeGeneratedSQLJoins(" /*lj*/ left join T1 abcdef ", J);
  ASSERT_EQ(J.size(), 1u);
  EXPECT_EQ(J[0].TableName, "T1");
  EXPECT_EQ(J[0].Alias, "");
  EXPECT_EQ(J[0].JoinCond, "def");
}

TEST(ViewDesignText, TheViewDefinitionReadsWhatTheDesignerWrote) {
  const std::string Folder = kvz::testing::scratchDir("view_design_view");
  const std::string OldFolder = g_SettingsFolder;
  // LoadSQLConfig takes no path and looks in this global folder, so it is changed before the load
  // and put back right after it, ahead of the checks.
  g_SettingsFolder = Folder;
  TViewDesign D;
  D.Columns = {{"p.nume", "NUME_P", "Partener"}, {"s.total\r\n * 2", "DUBLU_S", "Dublu"}};
  D.Joins = {{"p", "parteneri", "p.cod = a.codp", ""}, {"s", "", "s.cod = a.cod", "select cod, sum(v) total from m group by cod"}};
  D.Filter = "p.nume like 'A%'";
  WriteViewDesignFile(ViewDesignFileName(Folder, "MOD_vArt", true, ""), D);
  TKalvDBDataViewInfo V;
  // The flag and SaveName must match what was given to ViewDesignFileName above, otherwise the
  // view looks for a file of another name.
  V.SetIsCustomForm(true);
  V.SaveName = "MOD_vArt";
  V.LoadSQLConfig();
  g_SettingsFolder = OldFolder;
  // For the list the columns and aliases start with ", ", ready to follow other columns. A line
  // break becomes a blank here, unlike in the designer's reader: "s.total\r\n * 2" gives "s.total
  // * 2", one blank for the break and one that was there before.
  EXPECT_EQ(V.SuplimCols, ", p.nume as NUME_P /*lc*/, s.total  * 2 as DUBLU_S");
  EXPECT_EQ(V.SuplimColsAlias, ", NUME_P, DUBLU_S");
  EXPECT_EQ(V.SuplimFilter, "p.nume like 'A%'");
  EXPECT_EQ(V.SuplimJoins,
            " /*lj*/ left join parteneri p on p.cod = a.codp  /*lj*/ left join /*clj*/(select cod, sum(v) total from m "
            "group by cod)/*clj*/ s on s.cod = a.cod  ");
  EXPECT_NE(V.SuplimColsDisplay.find("<DUBLU_S Dublu DUBLU_S>"), std::string::npos);
}

TEST(ViewDesignText, AMarkerDoesNotHideAStatementOfItsOwn) {
  const std::string Folder = kvz::testing::scratchDir("view_design_view_bad");
  const std::string OldFolder = g_SettingsFolder;
  g_SettingsFolder = Folder;
  TViewDesign D;
  D.Columns = {{"1 as X from dual; drop table t /*lc*/", "ALIAS_X", ""}};
  WriteViewDesignFile(ViewDesignFileName(Folder, "MOD_vBad", true, ""), D);
  TKalvDBDataViewInfo V;
  V.SetIsCustomForm(true);
  V.SaveName = "MOD_vBad";
  V.LoadSQLConfig();
  g_SettingsFolder = OldFolder;
  EXPECT_EQ(V.SuplimCols, "");
}
