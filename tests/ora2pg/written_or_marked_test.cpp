// What the translator writes whole the server creates; what it cannot write is marked in its routine alone, and
// the package with it is still created: another package's name nothing declares (in a body, in a parameter's
// default, in a call taking that default), a type of a schema's package named with a quoted part, a record copied
// where its routine's work may be undone, and rows given back into collections.
// Each case runs on the test server, translated through the start-up's translator part over a real parser agent.

#include "server_translation.h"

namespace {

class WrittenOrMarkedTest : public ServerTranslationTest {
protected:
  WrittenOrMarkedTest() : ServerTranslationTest("ora2pg-written-or-marked") {}
  void SetUp() override {
    StartOnSchema("kvz_written_or_marked");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE tally (n numeric)");
    c_.executeDirect("CREATE TABLE my_tab (id numeric, v1 varchar(50))");
    c_.executeDirect("INSERT INTO my_tab VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  }
};

}  // namespace

// Every position a name of a package nothing declares stands in: a body's expression, a parameter's default and a
// call taking that default; the routines beside them are created and give Oracle's results.
TEST_F(WrittenOrMarkedTest, ANameOfAPackageNothingDeclaresIsMarkedWhereverItStands) {
  CreatePartlyTranslatedPackage(
      "PKG_UNK",
      "PACKAGE pkg_unk IS\n  FUNCTION version(p IN INTEGER DEFAULT const.c_spec) RETURN VARCHAR2;\n"
      "  FUNCTION compare(p IN INTEGER) RETURN VARCHAR2;\n  FUNCTION defaulted RETURN VARCHAR2;\n"
      "  FUNCTION given RETURN VARCHAR2;\n  FUNCTION own(p IN INTEGER DEFAULT 4) RETURN NUMBER;\n"
      "  FUNCTION own_default RETURN NUMBER;\nEND pkg_unk;",
      "PACKAGE BODY pkg_unk IS\n"
      "  FUNCTION version(p IN INTEGER DEFAULT const.c_spec) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'v' || p;\n"
      "  END;\n"
      "  FUNCTION compare(p IN INTEGER) RETURN VARCHAR2 IS\n  BEGIN\n"
      "    IF p = konst.c_body THEN\n      RETURN 'body';\n    END IF;\n    RETURN 'spec';\n  END;\n"
      "  FUNCTION defaulted RETURN VARCHAR2 IS\n  BEGIN\n    RETURN version;\n  END;\n"
      "  FUNCTION given RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'given';\n  END;\n"
      "  FUNCTION own(p IN INTEGER DEFAULT 4) RETURN NUMBER IS\n  BEGIN\n    RETURN p * 10;\n  END;\n"
      "  FUNCTION own_default RETURN NUMBER IS\n  BEGIN\n    RETURN own;\n  END;\n"
      "END pkg_unk;",
      {{"PKG_UNK_version",
        {"variable const.c_spec of another package that neither the text nor the server declares at line 2"}},
       {"PKG_UNK_compare",
        {"variable konst.c_body of another package that neither the text nor the server declares at line 8"}},
       {"PKG_UNK_defaulted", {"call of version taking the default of p, which is not translated at line 15"}}});
  ExpectResults({{"a routine beside them", "SELECT kvz_result FROM PKG_UNK_given(NULL, NULL)", "given"},
                 {"a default of its own", "SELECT kvz_result FROM PKG_UNK_own_default(NULL, NULL)", "40"}});
}

// A type named schema.package.type or package.type with a quoted part is none the text or the server declares.
TEST_F(WrittenOrMarkedTest, ATypeNameWithAQuotedPartOfAPackageNothingDeclaresIsMarked) {
  CreatePartlyTranslatedPackage(
      "PKG_TOK",
      "PACKAGE pkg_tok IS\n  FUNCTION three RETURN VARCHAR2;\n  FUNCTION two RETURN VARCHAR2;\n"
      "  FUNCTION plain RETURN VARCHAR2;\nEND pkg_tok;",
      "PACKAGE BODY pkg_tok IS\n"
      "  FUNCTION three RETURN VARCHAR2 IS\n    ws MKLibrary.Constants.\"Token\" := 'x';\n  BEGIN\n    RETURN ws;\n"
      "  END;\n"
      "  FUNCTION two RETURN VARCHAR2 IS\n    ws Constants.\"Token\" := 'y';\n  BEGIN\n    RETURN ws;\n  END;\n"
      "  FUNCTION plain RETURN VARCHAR2 IS\n    ws VARCHAR2(5) := 'z';\n  BEGIN\n    RETURN ws;\n  END;\n"
      "END pkg_tok;",
      {{"PKG_TOK_three",
        {"type MKLibrary.Constants.\"Token\" that neither the text nor the server declares at line 3"}},
       {"PKG_TOK_two", {"type Constants.\"Token\" that neither the text nor the server declares at line 8"}}});
  ExpectResults({{"a routine beside them", "SELECT kvz_result FROM PKG_TOK_plain(NULL, NULL)", "z"}});
}

// A routine whose work may be undone keeps a copy of each OUT and IN OUT parameter, and of a variable a call
// assigns: a record's copy is of the record's type, a scalar's of its %TYPE.
TEST_F(WrittenOrMarkedTest, ARecordKeptWhereItsRoutinesWorkMayBeUndoneIsCreated) {
  CreatePackage("PKG_REC", "PACKAGE pkg_rec IS\n  FUNCTION run(p_n NUMBER) RETURN NUMBER;\nEND pkg_rec;",
                "PACKAGE BODY pkg_rec IS\n"
                "  TYPE t_src IS RECORD (len NUMBER, offset NUMBER);\n"
                "  PROCEDURE bump(s IN OUT NOCOPY t_src, n IN OUT NUMBER) IS\n  BEGIN\n"
                "    INSERT INTO tally VALUES (s.len);\n    s.offset := s.offset + 1;\n    n := n + 1;\n  END;\n"
                "  PROCEDURE take_row(r IN OUT my_tab%ROWTYPE) IS\n  BEGIN\n"
                "    INSERT INTO tally VALUES (r.id);\n    r.v1 := r.v1 || '!';\n  END;\n"
                "  FUNCTION grown(s t_src) RETURN t_src IS\n    r t_src := s;\n  BEGIN\n"
                "    INSERT INTO tally VALUES (r.len);\n    r.len := r.len * 2;\n    RETURN r;\n  END;\n"
                "  FUNCTION run(p_n NUMBER) RETURN NUMBER IS\n    s t_src;\n    n NUMBER := p_n;\n"
                "    r my_tab%ROWTYPE;\n  BEGIN\n    s.len := 5;\n    s.offset := 10;\n"
                "    bump(s, n);\n    SELECT * INTO r FROM my_tab WHERE id = 2;\n    take_row(r);\n"
                "    s := grown(s);\n    RETURN s.len * 1000 + s.offset * 10 + n + LENGTH(r.v1);\n"
                "  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN -1;\n  END;\nEND pkg_rec;");
  // len 10, offset 11, n p_n + 1, v1 'b!' of 2 characters.
  ExpectResults({{"records and a number kept", "SELECT kvz_result FROM PKG_REC_run(NULL, 3)", "10116"}});
  EXPECT_EQ(Scalar("SELECT count(*) FROM tally"), "0");
}

// Rows a statement changes given back into collections: PL/pgSQL's INTO takes one row, and a dynamic statement's
// values come back through binds it lacks; one row into variables is written.
TEST_F(WrittenOrMarkedTest, RowsGivenBackIntoCollectionsAreMarkedInEveryStatement) {
  CreatePartlyTranslatedPackage(
      "PKG_RET",
      "PACKAGE pkg_ret IS\n  FUNCTION upd RETURN NUMBER;\n  FUNCTION del RETURN NUMBER;\n"
      "  FUNCTION ins RETURN NUMBER;\n  FUNCTION dyn RETURN NUMBER;\n  FUNCTION one RETURN VARCHAR2;\nEND pkg_ret;",
      "PACKAGE BODY pkg_ret IS\n"
      "  TYPE t_numbers IS TABLE OF NUMBER;\n"
      "  FUNCTION upd RETURN NUMBER IS\n    ids t_numbers;\n  BEGIN\n"
      "    UPDATE my_tab t SET t.v1 = 'x' || t.id WHERE t.id IN (1, 2) RETURNING t.id BULK COLLECT INTO ids;\n"
      "    RETURN ids.COUNT;\n  END;\n"
      "  FUNCTION del RETURN NUMBER IS\n    ids t_numbers;\n  BEGIN\n"
      "    DELETE FROM my_tab t WHERE t.id > 1 RETURNING t.id BULK COLLECT INTO ids;\n    RETURN ids.COUNT;\n"
      "  END;\n"
      "  FUNCTION ins RETURN NUMBER IS\n    ids t_numbers;\n  BEGIN\n"
      "    INSERT INTO my_tab (id, v1) VALUES (9, 'n') RETURNING id BULK COLLECT INTO ids;\n    RETURN ids.COUNT;\n"
      "  END;\n"
      "  FUNCTION dyn RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    EXECUTE IMMEDIATE 'UPDATE my_tab SET v1 = ''d'' WHERE id = :1 RETURNING id INTO :2' USING 1 "
      "RETURNING INTO n;\n    RETURN n;\n  END;\n"
      "  FUNCTION one RETURN VARCHAR2 IS\n    v VARCHAR2(50);\n  BEGIN\n"
      "    UPDATE my_tab t SET t.v1 = 'one' WHERE t.id = 3 RETURNING t.v1 INTO v;\n    RETURN v;\n  END;\n"
      "END pkg_ret;",
      {{"PKG_RET_upd", {"RETURNING BULK COLLECT INTO at line 6"}},
       {"PKG_RET_del", {"RETURNING BULK COLLECT INTO at line 12"}},
       {"PKG_RET_ins", {"RETURNING BULK COLLECT INTO at line 18"}},
       {"PKG_RET_dyn",
        {"EXECUTE IMMEDIATE RETURNING INTO at line 24", "EXECUTE IMMEDIATE of a text without a translation at line 24",
         "EXECUTE IMMEDIATE USING with 1 values for 2 placeholders at line 24"}}});
  ExpectResults({{"one row into a variable", "SELECT kvz_result FROM PKG_RET_one(NULL, NULL)", "one"}});
}

// A nested routine sharing variables of the block around it takes them as parameters after its own: a default of
// its own is then taken by each call, which binds it as Oracle does.
TEST_F(WrittenOrMarkedTest, ANestedRoutineSharingItsBlocksVariablesKeepsItsDefaults) {
  CreatePackage("PKG_NEST", "PACKAGE pkg_nest IS\n  FUNCTION run RETURN VARCHAR2;\nEND pkg_nest;",
                "PACKAGE BODY pkg_nest IS\n"
                "  FUNCTION run RETURN VARCHAR2 IS\n    acc VARCHAR2(100) := '';\n"
                "    PROCEDURE add(v VARCHAR2, sep VARCHAR2 DEFAULT ',') IS\n    BEGIN\n      acc := acc || v || sep;\n"
                "    END;\n    FUNCTION joined(v VARCHAR2, sep VARCHAR2 DEFAULT '+') RETURN VARCHAR2 IS\n    BEGIN\n"
                "      RETURN acc || sep || v;\n    END;\n"
                "  BEGIN\n    add('a');\n    add('b', ';');\n    add('c');\n    RETURN joined('d') || joined('e', '-');\n"
                "  END;\nEND pkg_nest;");
  ExpectResults({{"defaults taken and given", "SELECT kvz_result FROM PKG_NEST_run(NULL, NULL)", "a,b;c,+da,b;c,-e"}});
}

// A method called on a variable of a predefined type, which has none (XMLTYPE aside): the object type the call was
// written for is what is wanting, with or without a member of its result read.
TEST_F(WrittenOrMarkedTest, AMethodOfAVariableOfAPredefinedTypeNamesTheTypeWanting) {
  ExpectMarked({
      {"a member of the method's result",
       "CREATE OR REPLACE FUNCTION kvz_src(p_json JSON) RETURN VARCHAR2 IS\nBEGIN\n"
       "  RETURN p_json.get('source').get_string;\nEND;\n/\n",
       {"type json with the method get that neither the text nor the server declares at line 3",
        "member of a call result .get_string at line 3"}},
      {"the method's result itself",
       "CREATE OR REPLACE FUNCTION kvz_src(p_json JSON) RETURN JSON IS\nBEGIN\n"
       "  RETURN p_json.get('source');\nEND;\n/\n",
       {"type json with the method get that neither the text nor the server declares at line 3"}},
      {"a text variable, called as a statement",
       "DECLARE\n  s VARCHAR2(20) := 'x';\nBEGIN\n  s.put('y');\nEND;",
       {"type varchar2 with the method put that neither the text nor the server declares at line 4"}},
      {"a number variable, in an assignment",
       "DECLARE\n  n NUMBER := 1;\n  m NUMBER;\nBEGIN\n  m := n.value_of(2);\nEND;",
       {"type number with the method value_of that neither the text nor the server declares at line 5"}},
  });
}

// A datetime value seen in another time zone keeps its zone in Oracle and loses it in PostgreSQL; the rows of a
// function named in FROM without TABLE only its own text defines: both are marked where they stand.
TEST_F(WrittenOrMarkedTest, ATimeZoneShiftAndAFunctionInFromAreMarked) {
  ExpectMarked({
      {"AT TIME ZONE",
       "DECLARE\n  t TIMESTAMP WITH TIME ZONE;\nBEGIN\n  t := systimestamp AT TIME ZONE 'UTC';\nEND;",
       {"systimestamp AT TIME ZONE 'UTC', a datetime value in another time zone, without a proven rule at line 4"}},
      {"AT LOCAL",
       "DECLARE\n  t TIMESTAMP WITH TIME ZONE;\nBEGIN\n  t := systimestamp AT LOCAL;\nEND;",
       {"systimestamp AT LOCAL, a datetime value in another time zone, without a proven rule at line 4"}},
      {"a function in FROM",
       "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM pkg.cols(p_table => 'T');\nEND;",
       {"FROM PKG.COLS at line 4"}},
  });
}
