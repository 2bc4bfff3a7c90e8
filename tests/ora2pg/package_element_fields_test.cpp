// Fields of the elements of a package's collections of records, written and read, run on the test server through
// the start-up's hook over a real parser agent, each compared with what Oracle gives. The members: index-by tables
// keyed by PLS_INTEGER, BINARY_INTEGER and VARCHAR2, a nested table, a VARRAY, elements of a record type, of a
// table's %ROWTYPE and of a record with a record field (t(i).r.f); the variable declared in the package's head or
// body, read by a routine of its own package keeping a copy of it or keeping none (a routine of the package that
// changes it is called under a handler), and by another package's routine (pkg.t(i).f); keys a literal, a variable,
// an expression and a text; fields assigned, read in PL/SQL and in SQL (WHERE, VALUES). Oracle raises NO_DATA_FOUND
// on a read of a missing index-by element and makes the element, of NULL fields, where a field of it is assigned.
// Fields are SELECT and FETCH INTO targets too (a FETCH finding no row leaves them, and a SELECT finding none makes
// no element). What is not written is marked: a nested table's or a VARRAY's field where no copy is kept, and a
// field given as an OUT or IN OUT argument or as a RETURNING INTO target.

#include "server_translation.h"

namespace {

class PackageElementFieldsTest : public ServerTranslationTest {
protected:
  PackageElementFieldsTest() : ServerTranslationTest("ora2pg-element-fields") {}
  void SetUp() override {
    StartOnSchema("kvz_element_fields");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE ef_src (n numeric, s varchar(20))");
  }
};

const char* const kFieldsHead =
    "PACKAGE pkg_ef IS\n"
    "  TYPE r_in IS RECORD (x NUMBER, y VARCHAR2(10));\n"
    "  TYPE r_t IS RECORD (n NUMBER, s VARCHAR2(20), inner r_in);\n"
    "  TYPE t_ib IS TABLE OF r_t INDEX BY PLS_INTEGER;\n"
    "  TYPE t_bi IS TABLE OF r_t INDEX BY BINARY_INTEGER;\n"
    "  TYPE t_iv IS TABLE OF r_t INDEX BY VARCHAR2(10);\n"
    "  TYPE t_nt IS TABLE OF r_t;\n"
    "  TYPE t_va IS VARRAY(5) OF r_t;\n"
    "  TYPE t_rw IS TABLE OF ef_src%ROWTYPE INDEX BY PLS_INTEGER;\n"
    "  g_ib t_ib;\n  g_iv t_iv;\n  g_nt t_nt := t_nt();\n  g_rw t_rw;\n"
    "  FUNCTION w_ib(k NUMBER, v NUMBER) RETURN VARCHAR2;\n  FUNCTION r_ib(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION r_missing(k NUMBER) RETURN VARCHAR2;\n  FUNCTION bump(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION w_new(k NUMBER) RETURN VARCHAR2;\n  FUNCTION w_bi(k NUMBER, v VARCHAR2) RETURN VARCHAR2;\n"
    "  FUNCTION w_iv(k VARCHAR2, v VARCHAR2) RETURN VARCHAR2;\n  FUNCTION w_nt(v NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION w_va(v NUMBER) RETURN VARCHAR2;\n  FUNCTION w_rw(k NUMBER, v NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION r_sql(k NUMBER) RETURN VARCHAR2;\n  FUNCTION g_w(k NUMBER, v NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION g_missing(k NUMBER) RETURN VARCHAR2;\n  FUNCTION s_into(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION f_into(k NUMBER) RETURN VARCHAR2;\n  FUNCTION g_into(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION s_none(k NUMBER) RETURN VARCHAR2;\n"
    "END pkg_ef;";

const char* const kFieldsBody =
    "PACKAGE BODY pkg_ef IS\n"
    "  g_bi t_bi;\n  g_va t_va := t_va();\n"
    "  FUNCTION w_ib(k NUMBER, v NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    g_ib(k).n := v;\n"
    "    g_ib(k + 1).s := 'e' || v;\n    g_ib(7).inner.x := v * 2;\n    RETURN 'ok';\n  END;\n"
    "  FUNCTION r_ib(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n"
    "    RETURN g_ib(k).n || '/' || g_ib(k + 1).s || '/' || g_ib(7).inner.x || '/' || g_ib.COUNT;\n  END;\n"
    "  FUNCTION r_missing(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN g_ib(k).n;\n"
    "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n      RETURN 'no data';\n  END;\n"
    "  FUNCTION bump(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    g_ib(k).n := g_ib(k).n + 1;\n"
    "    RETURN g_ib(k).n;\n  END;\n"
    "  FUNCTION w_new(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    g_ib(k).n := 5;\n"
    "    RETURN NVL(g_ib(k).s, 'null') || g_ib(k).n || g_ib.COUNT;\n  END;\n"
    "  FUNCTION w_bi(k NUMBER, v VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n    g_bi(k).s := v;\n"
    "    RETURN g_bi(k).s || g_bi.COUNT;\n  END;\n"
    "  FUNCTION w_iv(k VARCHAR2, v VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n    g_iv(k).s := v;\n"
    "    g_iv(k || '2').s := 'two';\n    g_iv('lit').n := 1;\n"
    "    RETURN g_iv.FIRST || ':' || g_iv(k).s || ':' || g_iv(k || '2').s || ':' || g_iv('lit').n || ':' || "
    "g_iv.COUNT;\n  END;\n"
    "  FUNCTION w_nt(v NUMBER) RETURN VARCHAR2 IS\n    l PLS_INTEGER;\n  BEGIN\n    g_nt.EXTEND;\n    l := g_nt.COUNT;\n"
    "    g_nt(l).n := v;\n    g_nt(l).inner.y := 'y';\n    RETURN g_nt.COUNT || g_nt(l).n || g_nt(l).inner.y;\n  END;\n"
    "  FUNCTION w_va(v NUMBER) RETURN VARCHAR2 IS\n    l PLS_INTEGER;\n  BEGIN\n    g_va.EXTEND;\n    l := g_va.COUNT;\n"
    "    g_va(l).n := v;\n    g_va(l).inner.y := 'y';\n    RETURN g_va.COUNT || g_va(l).n || g_va(l).inner.y;\n  END;\n"
    "  FUNCTION w_rw(k NUMBER, v NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    g_rw(k).n := v;\n    g_rw(k).s := 'row';\n"
    "    RETURN g_rw(k).n || g_rw(k).s || g_rw.COUNT;\n  END;\n"
    "  FUNCTION r_sql(k NUMBER) RETURN VARCHAR2 IS\n    c NUMBER;\n  BEGIN\n"
    "    INSERT INTO ef_src (n, s) VALUES (g_ib(k).n, g_iv('b').s);\n"
    "    SELECT COUNT(*) INTO c FROM ef_src WHERE n = g_ib(k).n AND s = g_iv('b').s;\n    RETURN c;\n  END;\n"
    "  PROCEDURE touch(k NUMBER) IS\n  BEGIN\n    g_ib(k).s := 'touched';\n    g_iv('t').s := 't';\n  END;\n"
    "  FUNCTION g_w(k NUMBER, v NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    touch(k);\n    g_ib(k).n := v;\n"
    "    g_ib(k).n := g_ib(k).n + 1;\n    g_ib(k).inner.y := 'in';\n    g_iv('g').n := v;\n"
    "    RETURN g_ib(k).s || ':' || g_ib(k).n || ':' || g_ib(k).inner.y || ':' || g_iv('g').n || ':' || g_iv.COUNT;\n"
    "  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN 'error ' || SQLCODE;\n  END;\n"
    "  FUNCTION g_missing(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    touch(0);\n    RETURN g_ib(k).n;\n"
    "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n      RETURN 'no data';\n  END;\n"
    "  FUNCTION s_into(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n"
    "    SELECT n, s INTO g_ib(k).n, g_iv('q').s FROM ef_src WHERE n = 11;\n    RETURN g_ib(k).n || g_iv('q').s;\n"
    "  END;\n"
    "  FUNCTION f_into(k NUMBER) RETURN VARCHAR2 IS\n    CURSOR c IS SELECT s FROM ef_src;\n    r VARCHAR2(30);\n"
    "  BEGIN\n    OPEN c;\n    FETCH c INTO g_ib(k).s;\n    r := g_ib(k).s;\n    FETCH c INTO g_ib(k).s;\n"
    "    IF c%NOTFOUND THEN\n      r := r || ':kept ' || g_ib(k).s;\n    END IF;\n    CLOSE c;\n    RETURN r;\n"
    "  END;\n"
    "  FUNCTION g_into(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    touch(k);\n"
    "    SELECT n INTO g_ib(k).n FROM ef_src WHERE n = 11;\n    RETURN g_ib(k).s || g_ib(k).n;\n"
    "  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN 'error ' || SQLCODE;\n  END;\n"
    "  FUNCTION s_none(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n"
    "    SELECT n INTO g_ib(k).n FROM ef_src WHERE n = -1;\n    RETURN 'found';\n"
    "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n"
    "      RETURN CASE WHEN g_ib.EXISTS(k) THEN 'made' ELSE 'not made' END;\n  END;\n"
    "END pkg_ef;";

const char* const kOtherHead =
    "PACKAGE pkg_ef2 IS\n  FUNCTION o_w(k NUMBER, v NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION o_missing(k NUMBER) RETURN VARCHAR2;\n  FUNCTION o_new(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION o_sql(k NUMBER) RETURN VARCHAR2;\n  FUNCTION o_into(k NUMBER) RETURN VARCHAR2;\nEND pkg_ef2;";

const char* const kOtherBody =
    "PACKAGE BODY pkg_ef2 IS\n"
    "  FUNCTION o_w(k NUMBER, v NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    pkg_ef.g_ib(k).n := v;\n"
    "    pkg_ef.g_ib(k).inner.x := pkg_ef.g_ib(k).n + 1;\n    pkg_ef.g_iv('o').s := 'other';\n"
    "    RETURN pkg_ef.g_ib(k).n || ':' || pkg_ef.g_ib(k).inner.x || ':' || pkg_ef.g_ib(k).inner.y || ':' || "
    "pkg_ef.g_iv('o').s;\n  END;\n"
    "  FUNCTION o_missing(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN pkg_ef.g_ib(k).n;\n"
    "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n      RETURN 'no data';\n  END;\n"
    "  FUNCTION o_new(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    pkg_ef.g_ib(k).s := 'made';\n"
    "    RETURN pkg_ef.g_ib(k).s || NVL(TO_CHAR(pkg_ef.g_ib(k).n), 'null') || pkg_ef.g_ib.COUNT;\n  END;\n"
    "  FUNCTION o_sql(k NUMBER) RETURN VARCHAR2 IS\n    c NUMBER;\n  BEGIN\n"
    "    SELECT COUNT(*) INTO c FROM ef_src WHERE n = pkg_ef.g_ib(k).n - 29;\n    RETURN c;\n  END;\n"
    "  FUNCTION o_into(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n"
    "    SELECT n INTO pkg_ef.g_ib(k).n FROM ef_src WHERE n = 11;\n    RETURN pkg_ef.g_ib(k).n;\n  END;\n"
    "END pkg_ef2;";

}  // namespace

// Each member, one call after another as a session makes them: what each call left is what the next reads.
TEST_F(PackageElementFieldsTest, EveryFieldOfAnElementIsWrittenAndReadAsOracleDoes) {
  CreatePackage("PKG_EF", kFieldsHead, kFieldsBody);
  CreatePackage("PKG_EF2", kOtherHead, kOtherBody);
  ExpectResults(
      {
          {"index-by by PLS_INTEGER: a variable key, an expression key, a literal key and a field of a record field",
           "SELECT kvz_result FROM PKG_EF_w_ib(NULL, 1, 10)", "ok"},
          {"the fields the call before wrote, and the count of the elements their writes made",
           "SELECT kvz_result FROM PKG_EF_r_ib(NULL, 1)", "10/e10/20/3"},
          {"a missing element read raises NO_DATA_FOUND", "SELECT kvz_result FROM PKG_EF_r_missing(NULL, 3)", "no data"},
          {"a field given a value read from itself", "SELECT kvz_result FROM PKG_EF_bump(NULL, 1)", "11"},
          {"a field of a missing element assigned makes the element, its other fields NULL",
           "SELECT kvz_result FROM PKG_EF_w_new(NULL, 5)", "null54"},
          {"index-by by BINARY_INTEGER of the package's body, a negative key",
           "SELECT kvz_result FROM PKG_EF_w_bi(NULL, -2, 'neg')", "neg1"},
          {"index-by by VARCHAR2: a text key of a variable, of an expression and a literal",
           "SELECT kvz_result FROM PKG_EF_w_iv(NULL, 'b', 'bee')", "b:bee:two:1:3"},
          {"nested table: a field and a field of a record field of an element extended",
           "SELECT kvz_result FROM PKG_EF_w_nt(NULL, 3)", "13y"},
          {"VARRAY of the package's body: the same", "SELECT kvz_result FROM PKG_EF_w_va(NULL, 4)", "14y"},
          {"index-by of a table's %ROWTYPE", "SELECT kvz_result FROM PKG_EF_w_rw(NULL, 2, 8)", "8row1"},
          {"fields read in VALUES and in WHERE", "SELECT kvz_result FROM PKG_EF_r_sql(NULL, 1)", "1"},
          {"no copy kept: fields written after a call changing the table, one read from itself, a field of a record "
           "field, a text key",
           "SELECT kvz_result FROM PKG_EF_g_w(NULL, 1, 30)", "touched:31:in:30:5"},
          {"no copy kept: a missing element read raises NO_DATA_FOUND",
           "SELECT kvz_result FROM PKG_EF_g_missing(NULL, 9)", "no data"},
          {"what the routines keeping no copy left", "SELECT kvz_result FROM PKG_EF_r_ib(NULL, 1)", "31/e10/20/5"},
          {"another package's: a field, a field of a record field (its sibling field kept), a text key",
           "SELECT kvz_result FROM PKG_EF2_o_w(NULL, 1, 40)", "40:41:in:other"},
          {"another package's: a missing element read raises NO_DATA_FOUND",
           "SELECT kvz_result FROM PKG_EF2_o_missing(NULL, 3)", "no data"},
          {"another package's: a field of a missing element assigned makes the element",
           "SELECT kvz_result FROM PKG_EF2_o_new(NULL, 8)", "madenull6"},
          {"another package's: a field read in WHERE", "SELECT kvz_result FROM PKG_EF2_o_sql(NULL, 1)", "1"},
          {"what another package's routines left, read by the package's own",
           "SELECT kvz_result FROM PKG_EF_r_ib(NULL, 1)", "40/e10/20/6"},
          {"SELECT INTO fields of a missing element of a number key and of a text key",
           "SELECT kvz_result FROM PKG_EF_s_into(NULL, 20)", "11bee"},
          {"FETCH INTO a field; a FETCH finding no row leaves it", "SELECT kvz_result FROM PKG_EF_f_into(NULL, 21)",
           "bee:kept bee"},
          {"no copy kept: SELECT INTO a field after a call changing the table",
           "SELECT kvz_result FROM PKG_EF_g_into(NULL, 1)", "touched11"},
          {"SELECT INTO finding no row raises NO_DATA_FOUND and makes no element",
           "SELECT kvz_result FROM PKG_EF_s_none(NULL, 30)", "not made"},
          {"another package's: SELECT INTO a field", "SELECT kvz_result FROM PKG_EF2_o_into(NULL, 22)", "11"},
          {"what the INTO targets left", "SELECT kvz_result FROM PKG_EF_r_ib(NULL, 1)", "11/e10/20/9"},
      },
      Calls::InOrder);
}

// What is not written is marked: a field of an element of a nested table the routine keeps no copy of (a routine of
// the package changing it is called under a handler) and of another package's nested table, read or assigned, and a
// field of an element given as an OUT or IN OUT argument or as a target of RETURNING INTO.
TEST_F(PackageElementFieldsTest, AFieldNotWrittenIsMarked) {
  CreatePartlyTranslatedPackage(
      "PKG_EF_M",
      "PACKAGE pkg_ef_m IS\n  TYPE r_t IS RECORD (n NUMBER, s VARCHAR2(20));\n"
      "  TYPE t_ib IS TABLE OF r_t INDEX BY PLS_INTEGER;\n  TYPE t_nt IS TABLE OF r_t;\n"
      "  g_ib t_ib;\n  g_nt t_nt := t_nt();\n"
      "  FUNCTION nt_guarded RETURN NUMBER;\n  FUNCTION w_out RETURN NUMBER;\n  FUNCTION w_inout RETURN NUMBER;\n"
      "  FUNCTION w_returning RETURN NUMBER;\n"
      "END pkg_ef_m;",
      "PACKAGE BODY pkg_ef_m IS\n"
      "  PROCEDURE give(o OUT NUMBER) IS\n  BEGIN\n    o := 7;\n  END;\n"
      "  PROCEDURE add_one(o IN OUT NUMBER) IS\n  BEGIN\n    o := o + 1;\n  END;\n"
      "  PROCEDURE grow IS\n  BEGIN\n    g_nt.EXTEND;\n  END;\n"
      "  FUNCTION nt_guarded RETURN NUMBER IS\n  BEGIN\n    grow;\n    g_nt(1).n := 1;\n    RETURN 1;\n"
      "  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN -1;\n  END;\n"
      "  FUNCTION w_out RETURN NUMBER IS\n  BEGIN\n    give(g_ib(1).n);\n    RETURN 1;\n  END;\n"
      "  FUNCTION w_inout RETURN NUMBER IS\n  BEGIN\n    add_one(g_ib(1).n);\n    RETURN 1;\n  END;\n"
      "  FUNCTION w_returning RETURN NUMBER IS\n  BEGIN\n"
      "    UPDATE ef_src SET n = n + 1 WHERE ROWNUM = 1 RETURNING n INTO g_ib(1).n;\n    RETURN 1;\n  END;\n"
      "END pkg_ef_m;",
      {{"PKG_EF_M_nt_guarded",
        {"field g_nt(1).n of an element of the package collection g_nt that the routine keeps no copy of at line 17"}},
       {"PKG_EF_M_w_out", {"OUT argument 1 of give at line 25"}},
       {"PKG_EF_M_w_inout", {"OUT argument 1 of add_one at line 30"}},
       {"PKG_EF_M_w_returning", {"INTO an element of G_IB, no variable at line 35"}}});
  CreatePartlyTranslatedPackage(
      "PKG_EF_M2",
      "PACKAGE pkg_ef_m2 IS\n  FUNCTION o_nt_w RETURN NUMBER;\n  FUNCTION o_nt_r RETURN NUMBER;\nEND pkg_ef_m2;",
      "PACKAGE BODY pkg_ef_m2 IS\n"
      "  FUNCTION o_nt_w RETURN NUMBER IS\n  BEGIN\n    pkg_ef_m.g_nt(1).n := 1;\n    RETURN 1;\n  END;\n"
      "  FUNCTION o_nt_r RETURN NUMBER IS\n  BEGIN\n    RETURN pkg_ef_m.g_nt(1).n;\n  END;\n"
      "END pkg_ef_m2;",
      {{"PKG_EF_M2_o_nt_w",
        {"field pkg_ef_m.g_nt(1).n of an element of another package's collection, no index-by table its translation "
         "holds at line 4"}},
       {"PKG_EF_M2_o_nt_r", {"element of another package's collection pkg_ef_m.g_nt, no index-by table its "
                             "translation holds at line 9"}}});
}
