// Collections whose elements are collections (a nested table or VARRAY of nested tables or VARRAYs), of a block and
// of a package, run on the test server through the start-up's hook over a real parser agent: each level keeps its
// own count, an element of an element is read and written in place, each level's methods and constructor act on
// that level alone, an assignment copies the value, and Oracle's errors are raised where Oracle raises them.

#include "server_translation.h"

namespace {

class NestedCollectionsTest : public ServerTranslationTest {
protected:
  NestedCollectionsTest() : ServerTranslationTest("ora2pg-nested") {}
  void SetUp() override {
    StartOnSchema("kvz_nested_collections");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE res (s varchar(400), n numeric)");
  }
};

const char* const kNestedRes = "SELECT s || ':' || trim_scale(n) FROM res";

// A block declaring a row type (Row) and a matrix type of rows (Matrix), a matrix m starting as Start, then Body.
std::string MatrixBlock(const std::string& Row, const std::string& Of, const std::string& Start, const std::string& Body) {
  return "DECLARE\n  TYPE row_t IS " + Row + ";\n  TYPE matrix_t IS " + Of + " row_t;\n  m matrix_t" +
         (Start.empty() ? "" : " := " + Start) +
         ";\n  r row_t;\n  s VARCHAR2(400);\n  n NUMBER;\nBEGIN\n" + Body + "END;";
}

// The same, its Failing statement under a handler of Names that stores SQLCODE.
std::string MatrixHandled(const std::string& Start, const std::string& Failing, const std::string& Names) {
  return MatrixBlock("TABLE OF NUMBER", "TABLE OF", Start,
                "  " + Failing + ";\n  INSERT INTO res (s, n) VALUES ('ran on', 0);\nEXCEPTION\n  WHEN " + Names +
                    " THEN\n    INSERT INTO res (s, n) VALUES ('taken', SQLCODE);\n");
}

// Every element of m, row by row ('-' for an atomically null row, '_' for a NULL element).
const char* const kNestedShow =
    "  FOR i IN 1 .. m.COUNT LOOP\n    IF m(i) IS NULL THEN\n      s := s || '-';\n    ELSE\n"
    "      FOR j IN 1 .. m(i).COUNT LOOP\n        s := s || NVL(TO_CHAR(m(i)(j)), '_');\n      END LOOP;\n"
    "    END IF;\n    s := s || '/';\n  END LOOP;\n";

const char* const kNestedRagged = "matrix_t(row_t(1, 2, 3), row_t(4), NULL, row_t())";

}  // namespace

// Each level of a table of tables: constructors of both levels (rows of different lengths, a NULL row, an empty
// one), elements of elements read and written, each level's methods, whole rows assigned, the collection copied by
// value on assignment.
TEST_F(NestedCollectionsTest, EachLevelOfATableOfTablesActsAsOracles) {
  for (const auto& [Row, Of] : std::vector<std::pair<std::string, std::string>>{
           {"TABLE OF NUMBER", "TABLE OF"}, {"VARRAY(5) OF NUMBER", "TABLE OF"},
           {"TABLE OF NUMBER", "VARRAY(6) OF"}, {"VARRAY(5) OF NUMBER", "VARRAY(6) OF"}}) {
    SCOPED_TRACE(Row + " / " + Of);
    ExpectOraclesResults({
        {"constructors of both levels, read row by row",
         MatrixBlock(Row, Of, kNestedRagged, std::string(kNestedShow) + "  INSERT INTO res (s, n) VALUES (s, m.COUNT);\n"), kNestedRes,
         "123/4/-//:4"},
        {"an element of an element written and read",
         MatrixBlock(Row, Of, kNestedRagged,
                "  m(1)(2) := 20;\n  m(2)(1) := m(1)(2) + m(1)(3);\n  n := 1;\n  m(n + 1)(n) := m(n + 1)(n) + 1;\n" +
                    std::string(kNestedShow) + "  INSERT INTO res (s, n) VALUES (s, m(2)(1));\n"),
         kNestedRes, "1203/24/-//:24"},
        {"methods of the inner level: COUNT, FIRST, LAST, EXISTS, NEXT, PRIOR",
         MatrixBlock(Row, Of, kNestedRagged,
                "  s := m(1).COUNT || m(1).FIRST || m(1).LAST || m(4).COUNT || NVL(TO_CHAR(m(4).FIRST), '_');\n"
                "  IF m(1).EXISTS(3) AND NOT m(1).EXISTS(4) AND NOT m(3).EXISTS(1) THEN\n    s := s || 'e';\n  END IF;\n"
                "  s := s || m(1).NEXT(1) || m(1).PRIOR(3) || NVL(TO_CHAR(m(1).NEXT(3)), '_');\n"
                "  INSERT INTO res (s, n) VALUES (s, m.COUNT);\n"),
         kNestedRes, "3130_e22_:4"},
        {"EXTEND and TRIM of a row, EXTEND of the matrix, a row assigned whole",
         MatrixBlock(Row, Of, kNestedRagged,
                "  m(2).EXTEND(2);\n  m(2)(3) := 6;\n  m(1).TRIM;\n  m(4).EXTEND;\n  m(4)(1) := 7;\n"
                "  m.EXTEND;\n  m(5) := row_t(8, 9);\n  m(3) := m(5);\n  m(5)(1) := 0;\n" +
                    std::string(kNestedShow) + "  INSERT INTO res (s, n) VALUES (s, m.COUNT);\n"),
         kNestedRes, "12/4_6/89/7/09/:5"},
        {"a row read into a variable and a matrix assigned are copies",
         MatrixBlock(Row, Of, kNestedRagged,
                "  r := m(1);\n  r(1) := 100;\n  DECLARE\n    c matrix_t := m;\n  BEGIN\n    c(1)(1) := 50;\n"
                "    m(2)(1) := c(1)(1) + r(1);\n  END;\n" +
                    std::string(kNestedShow) + "  INSERT INTO res (s, n) VALUES (s, r(1));\n"),
         kNestedRes, "123/150/-//:100"},
        {"a matrix built row by row from an empty one",
         MatrixBlock(Row, Of, "matrix_t()",
                "  FOR i IN 1 .. 3 LOOP\n    m.EXTEND;\n    m(i) := row_t();\n    FOR j IN 1 .. i LOOP\n"
                "      m(i).EXTEND;\n      m(i)(j) := i * 10 + j;\n    END LOOP;\n  END LOOP;\n" +
                    std::string(kNestedShow) + "  INSERT INTO res (s, n) VALUES (s, m(3).COUNT);\n"),
         kNestedRes, "11/2122/313233/:3"},
    });
  }
  // Rows of records: an element of a row assigned whole, its fields read.
  ExpectOraclesResults({
      {"a field of an element of a row",
       "DECLARE\n  TYPE r_t IS RECORD (a NUMBER, b VARCHAR2(10));\n  TYPE row_t IS TABLE OF r_t;\n"
       "  TYPE m_t IS TABLE OF row_t;\n  m m_t := m_t(row_t(), row_t());\n  x r_t;\nBEGIN\n"
       "  x.a := 1;\n  x.b := 'p';\n  m(2).EXTEND;\n  m(2)(1) := x;\n  x.a := 2;\n  m(1).EXTEND;\n  m(1)(1) := x;\n"
       "  INSERT INTO res (s, n) VALUES (m(2)(1).b || m(1)(1).a, m(2)(1).a);\nEND;",
       kNestedRes, "p2:1"},
  });
}

// Where Oracle raises at either level: COLLECTION_IS_NULL for an atomically null row read, written or extended,
// SUBSCRIPT_BEYOND_COUNT past a row's count, SUBSCRIPT_OUTSIDE_LIMIT below 1, each taken by its handler.
TEST_F(NestedCollectionsTest, EitherLevelRaisesOraclesErrors) {
  const std::string Null = "COLLECTION_IS_NULL", Beyond = "SUBSCRIPT_BEYOND_COUNT", Outside = "SUBSCRIPT_OUTSIDE_LIMIT";
  ExpectOraclesResults({
      {"an element of a null row read", MatrixHandled(kNestedRagged, "n := m(3)(1)", Null), kNestedRes, "taken:-6531"},
      {"an element of a null row written", MatrixHandled(kNestedRagged, "m(3)(1) := 1", Null), kNestedRes, "taken:-6531"},
      {"COUNT of a null row", MatrixHandled(kNestedRagged, "n := m(3).COUNT", Null), kNestedRes, "taken:-6531"},
      {"EXTEND of a null row", MatrixHandled(kNestedRagged, "m(3).EXTEND", Null), kNestedRes, "taken:-6531"},
      {"an element read past a row's count", MatrixHandled(kNestedRagged, "n := m(2)(2)", Beyond), kNestedRes, "taken:-6533"},
      {"an element written past a row's count", MatrixHandled(kNestedRagged, "m(4)(1) := 1", Beyond), kNestedRes,
       "taken:-6533"},
      {"a row past the matrix's count", MatrixHandled(kNestedRagged, "n := m(5)(1)", Beyond), kNestedRes, "taken:-6533"},
      {"subscript 0 of a row", MatrixHandled(kNestedRagged, "n := m(1)(0)", Outside), kNestedRes, "taken:-6532"},
      {"an element of a null matrix", MatrixHandled("", "n := m(1)(1)", Null), kNestedRes, "taken:-6531"},
  });
}

// A package's table of tables, kept between calls: one call builds it row by row, later calls read an element of
// a row, each row's count, and write an element in place, each seeing what the one before left; a row past its count
// raises SUBSCRIPT_BEYOND_COUNT as Oracle does.
TEST_F(NestedCollectionsTest, APackagesTableOfTablesKeepsItsRowsBetweenCalls) {
  CreatePackage("PKG_GRID",
                "PACKAGE pkg_grid AS\n  FUNCTION fill(n NUMBER) RETURN NUMBER;\n"
                "  FUNCTION cell(r NUMBER, c NUMBER) RETURN NUMBER;\n  FUNCTION counts RETURN VARCHAR2;\n"
                "  FUNCTION bump(r NUMBER, c NUMBER) RETURN NUMBER;\nEND pkg_grid;",
                "PACKAGE BODY pkg_grid AS\n  TYPE row_t IS TABLE OF NUMBER;\n  TYPE grid_t IS TABLE OF row_t;\n"
                "  g grid_t := grid_t();\n"
                "  FUNCTION fill(n NUMBER) RETURN NUMBER IS\n  BEGIN\n    g := grid_t();\n"
                "    FOR i IN 1 .. n LOOP\n      g.EXTEND;\n      g(i) := row_t();\n      FOR j IN 1 .. i LOOP\n"
                "        g(i).EXTEND;\n        g(i)(j) := i * 10 + j;\n      END LOOP;\n    END LOOP;\n"
                "    RETURN g.COUNT;\n  END;\n"
                "  FUNCTION cell(r NUMBER, c NUMBER) RETURN NUMBER IS\n  BEGIN\n    RETURN g(r)(c);\n  END;\n"
                "  FUNCTION counts RETURN VARCHAR2 IS\n    s VARCHAR2(100);\n  BEGIN\n"
                "    FOR i IN 1 .. g.COUNT LOOP\n      s := s || g(i).COUNT || ',';\n    END LOOP;\n    RETURN s;\n"
                "  END;\n"
                "  FUNCTION bump(r NUMBER, c NUMBER) RETURN NUMBER IS\n  BEGIN\n    g(r)(c) := g(r)(c) + 100;\n"
                "    RETURN g(r)(c);\n  END;\nEND pkg_grid;");
  ExpectResults({{"built", "SELECT trim_scale(kvz_result)::text FROM PKG_GRID_fill(NULL, 3)", "3"},
                 {"an element of a row", "SELECT trim_scale(kvz_result)::text FROM PKG_GRID_cell(NULL, 2, 2)", "22"},
                 {"each row's count", "SELECT kvz_result FROM PKG_GRID_counts(NULL, NULL)", "1,2,3,"},
                 {"an element written", "SELECT trim_scale(kvz_result)::text FROM PKG_GRID_bump(NULL, 3, 1)", "131"},
                 {"kept for the next call", "SELECT trim_scale(kvz_result)::text FROM PKG_GRID_cell(NULL, 3, 1)",
                  "131"}},
                Calls::InOrder);
  EXPECT_NE(ServersError("SELECT kvz_result FROM PKG_GRID_cell(NULL, 1, 2)").find("ORA-06533: Subscript beyond count"),
            std::string::npos);
}
