// A package's collections read and written by a routine that calls the package's routines changing them, run on
// the test server through the start-up's hook over a real parser agent. The routine keeps a copy of the collection,
// stored before each such call and read again after it, so every member gives what Oracle gives: elements read and
// written, fields of record elements read and written, the methods (COUNT FIRST LAST NEXT PRIOR EXISTS EXTEND TRIM
// DELETE), of a nested table and of index-by tables keyed by number and by text (in the order of the keys' character
// codes), a copy read by a declaration, a routine calling itself, and Oracle's errors (SUBSCRIPT_BEYOND_COUNT,
// NO_DATA_FOUND). Where the order of a call and of a read is no rule, or a handler would take the call's error, the
// member is marked.

#include "server_translation.h"

namespace {

class PackageCollectionCopiesTest : public ServerTranslationTest {
protected:
  PackageCollectionCopiesTest() : ServerTranslationTest("ora2pg-copies") {}
  void SetUp() override {
    StartOnSchema("kvz_collection_copies");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE res (s varchar(200), n numeric)");
  }
};

const char* const kCopiesSpec =
    "PACKAGE pkg_keep IS\n"
    "  FUNCTION fill RETURN VARCHAR2;\n  FUNCTION first_a RETURN VARCHAR2;\n  FUNCTION depth(n NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION b_at(i NUMBER) RETURN VARCHAR2;\n  FUNCTION shrink RETURN VARCHAR2;\n"
    "  FUNCTION fix(p VARCHAR2) RETURN VARCHAR2;\n  FUNCTION msg_at(k NUMBER) RETURN VARCHAR2;\n"
    "  FUNCTION walk RETURN VARCHAR2;\nEND pkg_keep;";

const char* const kCopiesBody =
    "PACKAGE BODY pkg_keep IS\n"
    "  TYPE t_msg IS RECORD (a VARCHAR2(20), b NUMBER);\n"
    "  TYPE t_stack IS TABLE OF t_msg;\n"
    "  TYPE t_errs IS TABLE OF t_msg INDEX BY PLS_INTEGER;\n"
    "  TYPE t_kv IS TABLE OF NUMBER INDEX BY VARCHAR2(10);\n"
    "  g_stack t_stack;\n  g_errs t_errs;\n  g_kv t_kv;\n  g_out VARCHAR2(200);\n"
    "  PROCEDURE note(p VARCHAR2) IS\n  BEGIN\n    g_out := g_out || p || ';';\n  END;\n"
    "  PROCEDURE init_stack IS\n  BEGIN\n    g_stack := t_stack();\n  END;\n"
    "  PROCEDURE push(p VARCHAR2) IS\n    l PLS_INTEGER;\n  BEGIN\n    IF g_stack IS NULL THEN\n      init_stack;\n"
    "    END IF;\n    g_stack.EXTEND;\n    l := g_stack.LAST;\n    g_stack(l).a := p;\n    g_stack(l).b := LENGTH(p);\n"
    "  END;\n"
    "  FUNCTION fill RETURN VARCHAR2 IS\n  BEGIN\n    push('x');\n    push('yy');\n"
    "    note(g_stack(g_stack.LAST).a);\n    RETURN g_stack.COUNT || g_stack(g_stack.LAST).a || g_stack(1).b || g_out;\n"
    "  END;\n"
    "  FUNCTION first_a RETURN VARCHAR2 IS\n    v VARCHAR2(20) := g_stack(1).a;\n  BEGIN\n"
    "    RETURN v || g_stack.COUNT;\n  END;\n"
    "  FUNCTION depth(n NUMBER) RETURN VARCHAR2 IS\n    r VARCHAR2(100);\n  BEGIN\n    g_stack.EXTEND;\n"
    "    g_stack(g_stack.COUNT).b := n;\n    IF n > 0 THEN\n      r := depth(n - 1);\n    END IF;\n"
    "    RETURN g_stack.COUNT || ',' || r;\n  END;\n"
    "  FUNCTION b_at(i NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN g_stack(i).b || '/' || g_stack(i).a;\n"
    "  EXCEPTION\n    WHEN SUBSCRIPT_BEYOND_COUNT THEN\n      RETURN 'beyond ' || SQLCODE;\n  END;\n"
    "  FUNCTION shrink RETURN VARCHAR2 IS\n    s VARCHAR2(100);\n  BEGIN\n    push('zzz');\n    g_stack.TRIM(2);\n"
    "    s := g_stack.COUNT || g_stack(g_stack.LAST).b;\n    push('w');\n    s := s || g_stack.LAST || g_stack(5).a;\n"
    "    IF g_stack.EXISTS(5) AND NOT g_stack.EXISTS(6) THEN\n      s := s || 'e';\n    END IF;\n"
    "    s := s || g_stack.PRIOR(5) || NVL(TO_CHAR(g_stack.NEXT(5)), '_') || g_stack.FIRST;\n    g_stack.DELETE;\n"
    "    push('v');\n    RETURN s || g_stack.COUNT || g_stack(1).a;\n  END;\n"
    "  FUNCTION fix(p VARCHAR2) RETURN VARCHAR2 IS\n    l PLS_INTEGER;\n  BEGIN\n    l := g_errs.COUNT + 1;\n"
    "    g_errs(l).a := p;\n    g_errs(l).b := l * 10;\n    note(g_errs(l).a);\n"
    "    RETURN g_errs.COUNT || g_errs(l).a || g_errs(l).b;\n  END;\n"
    "  FUNCTION msg_at(k NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN g_errs(k).a;\n"
    "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n      RETURN 'none';\n  END;\n"
    "  PROCEDURE load_kv IS\n  BEGIN\n    g_kv('b') := 1;\n    g_kv('a') := 2;\n    g_kv('B') := 3;\n    g_kv(' ') := 4;\n"
    "    g_kv('ab') := 5;\n    g_kv('\xC3\xA9') := 6;\n    g_kv('Z') := 7;\n  END;\n"
    "  FUNCTION walk RETURN VARCHAR2 IS\n    k VARCHAR2(10);\n    s VARCHAR2(100);\n  BEGIN\n    load_kv;\n"
    "    k := g_kv.FIRST;\n    WHILE k IS NOT NULL LOOP\n      s := s || '[' || k || ']' || g_kv(k);\n"
    "      k := g_kv.NEXT(k);\n    END LOOP;\n    RETURN s || g_kv.LAST || g_kv.PRIOR('a') || g_kv.COUNT;\n  END;\n"
    "END pkg_keep;";

}  // namespace

// Each member of a package's collections in routines calling the package's routines that change them, one call
// after another as a session makes them: what each call left is what the next reads.
TEST_F(PackageCollectionCopiesTest, EveryMemberReadsWhatTheCallsLeft) {
  CreatePackage("PKG_KEEP", kCopiesSpec, kCopiesBody);
  ExpectResults(
      {
          {"fields of the elements a called routine wrote, an element's field passed to a routine reading it",
           "SELECT kvz_result FROM PKG_KEEP_fill(NULL, NULL)", "2yy1yy;"},
          {"an element read by a declaration", "SELECT kvz_result FROM PKG_KEEP_first_a(NULL, NULL)", "x2"},
          {"a routine calling itself, each level reading what the deeper ones wrote",
           "SELECT kvz_result FROM PKG_KEEP_depth(NULL, 2)", "5,5,5,"},
          {"an element's fields after the calls", "SELECT kvz_result FROM PKG_KEEP_b_at(NULL, 5)", "0/"},
          {"an element beyond the count raises SUBSCRIPT_BEYOND_COUNT", "SELECT kvz_result FROM PKG_KEEP_b_at(NULL, 6)",
           "beyond -6533"},
          {"TRIM, LAST, EXISTS, PRIOR, NEXT, FIRST and DELETE between calls that EXTEND",
           "SELECT kvz_result FROM PKG_KEEP_shrink(NULL, NULL)", "415we4_11v"},
          {"an index-by table of records written field by field, a field passed on",
           "SELECT kvz_result FROM PKG_KEEP_fix(NULL, 'm1')", "1m110"},
          {"the next element after the call before", "SELECT kvz_result FROM PKG_KEEP_fix(NULL, 'm2')", "2m220"},
          {"an element the calls wrote", "SELECT kvz_result FROM PKG_KEEP_msg_at(NULL, 2)", "m2"},
          {"an absent key raises NO_DATA_FOUND", "SELECT kvz_result FROM PKG_KEEP_msg_at(NULL, 3)", "none"},
          {"text keys a call wrote walked by FIRST and NEXT in the order of their codes; LAST, PRIOR, COUNT",
           "SELECT kvz_result FROM PKG_KEEP_walk(NULL, NULL)", "[ ]4[B]3[Z]7[a]2[ab]5[b]1[\xC3\xA9]6\xC3\xA9Z7"},
      },
      Calls::InOrder);
}

// A routine's own index-by table of text keys: FIRST, LAST, NEXT and PRIOR in the order of the keys' character
// codes (capitals before small letters, a blank and '_' by their codes, a letter beyond ASCII last), NULL past the
// ends.
TEST_F(PackageCollectionCopiesTest, TextKeysFollowTheirCharacterCodes) {
  ExpectOraclesResults({
      {"LAST and PRIOR down, FIRST, NEXT, NEXT of the last key",
       "DECLARE\n  TYPE t IS TABLE OF NUMBER INDEX BY VARCHAR2(10);\n  v t;\n  k VARCHAR2(10);\n  s VARCHAR2(100);\n"
       "BEGIN\n  v('b') := 1;\n  v('B') := 2;\n  v('a b') := 3;\n  v('\xC3\xA4') := 4;\n  v('_') := 5;\n"
       "  k := v.LAST;\n  WHILE k IS NOT NULL LOOP\n    s := s || k || ',';\n    k := v.PRIOR(k);\n  END LOOP;\n"
       "  INSERT INTO res (s, n) VALUES (s || v.FIRST || v.NEXT('B') || NVL(v.NEXT('\xC3\xA4'), '-') || "
       "NVL(v.PRIOR('B'), '-'), v.COUNT);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "\xC3\xA4,b,a b,_,B,B_--:5"},
  });
}

// Where a copy cannot follow the call, the member is marked: the call under a handler of the routine (the handler
// would store the copy over what the call left before it failed), a statement both calling a routine that changes
// the collection and reading it (Oracle does not document which comes first), and a declaration of a block inside
// calling it.
TEST_F(PackageCollectionCopiesTest, ACallTheCopyCannotFollowIsMarked) {
  CreatePartlyTranslatedPackage(
      "PKG_KEEP_M",
      "PACKAGE pkg_keep_m IS\n  FUNCTION guarded RETURN NUMBER;\n  FUNCTION at_once RETURN NUMBER;\n"
      "  FUNCTION declared RETURN NUMBER;\nEND pkg_keep_m;",
      "PACKAGE BODY pkg_keep_m IS\n"
      "  TYPE t_num IS TABLE OF NUMBER;\n"
      "  g t_num := t_num();\n"
      "  FUNCTION pushed RETURN NUMBER IS\n  BEGIN\n    g.EXTEND;\n    g(g.COUNT) := 1;\n    RETURN 1;\n  END;\n"
      "  FUNCTION guarded RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n    n := pushed;\n    RETURN g.COUNT;\n"
      "  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN -1;\n  END;\n"
      "  FUNCTION at_once RETURN NUMBER IS\n  BEGIN\n    RETURN pushed + g.COUNT;\n  END;\n"
      "  FUNCTION declared RETURN NUMBER IS\n  BEGIN\n    DECLARE\n      n NUMBER := pushed;\n    BEGIN\n"
      "      RETURN g.COUNT;\n    END;\n  END;\n"
      "END pkg_keep_m;",
      {{"PKG_KEEP_M_guarded", {"g.COUNT of a package collection at line 14"}},
       {"PKG_KEEP_M_at_once", {"g.COUNT of a package collection at line 21"}},
       {"PKG_KEEP_M_declared", {"g.COUNT of a package collection at line 28"}}});
}

// A field named by a word PostgreSQL reserves, of a record element of a routine's index-by table and nested table:
// read and written as any other field.
TEST_F(PackageCollectionCopiesTest, AFieldNamedByAReservedWordIsAField) {
  ExpectOraclesResults({
      {"index-by table and nested table of records with a field PRIMARY",
       "DECLARE\n  TYPE r IS RECORD (kind VARCHAR2(5), primary BOOLEAN);\n  TYPE t IS TABLE OF r INDEX BY PLS_INTEGER;\n"
       "  TYPE n IS TABLE OF r;\n  l t;\n  m n := n();\n  s VARCHAR2(20);\nBEGIN\n  l(1).kind := 'a';\n  l(1).primary := TRUE;\n"
       "  m.EXTEND;\n  m(1).primary := FALSE;\n"
       "  IF l(1).primary AND NOT m(1).primary THEN\n    s := 'yes';\n  END IF;\n"
       "  INSERT INTO res (s, n) VALUES (s || l(1).kind, l.COUNT + m.COUNT);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "yesa:2"},
  });
  // The same of a package's index-by table, in its own routine after a call that wrote it, and in another package's.
  CreatePackage("PKG_RW",
                "PACKAGE pkg_rw IS\n  TYPE r IS RECORD (kind VARCHAR2(5), primary BOOLEAN);\n"
                "  TYPE t IS TABLE OF r INDEX BY PLS_INTEGER;\n  g t;\n  FUNCTION own RETURN VARCHAR2;\nEND pkg_rw;",
                "PACKAGE BODY pkg_rw IS\n  PROCEDURE set_one IS\n  BEGIN\n    g(1).kind := 'k';\n    g(1).primary := TRUE;\n"
                "  END;\n  FUNCTION own RETURN VARCHAR2 IS\n  BEGIN\n    set_one;\n    IF g(1).primary THEN\n"
                "      RETURN g(1).kind;\n    END IF;\n    RETURN 'no';\n  END;\nEND pkg_rw;");
  CreatePackage("PKG_RW2", "PACKAGE pkg_rw2 IS\n  FUNCTION other RETURN VARCHAR2;\nEND pkg_rw2;",
                "PACKAGE BODY pkg_rw2 IS\n  FUNCTION other RETURN VARCHAR2 IS\n  BEGIN\n"
                "    IF pkg_rw.g(1).primary THEN\n      RETURN 'other ' || pkg_rw.g(1).kind;\n    END IF;\n"
                "    RETURN 'no';\n  END;\nEND pkg_rw2;");
  ExpectResults({{"the package's own routine", "SELECT kvz_result FROM PKG_RW_own(NULL, NULL)", "k"},
                 {"another package's routine", "SELECT kvz_result FROM PKG_RW2_other(NULL, NULL)", "other k"}},
                Calls::InOrder);
}
