// A package's cursor, declared in its specification or its body, keeps its state between calls of the package's
// routines: one routine opens it, another fetches from it or asks whether it is open, a third closes it. Each call
// below is a statement of its own, run on the test server, with the value Oracle gives; what has no faithful form
// is marked.

#include <string>
#include <utility>
#include <vector>

#include "server_translation.h"

namespace {

class PackageCursorsTest : public ServerTranslationTest {
protected:
  PackageCursorsTest() : ServerTranslationTest("ora2pg-pkgcur") {}
  void SetUp() override {
    StartOnSchema("kvz_package_cursors");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE employees (employee_id numeric PRIMARY KEY, last_name varchar(25))");
    c_.executeDirect("INSERT INTO employees VALUES (1, 'Smith'), (2, 'Jones'), (3, 'Scott')");
  }
};

}  // namespace

// Every use of a package's cursor by the package's routines: %ISOPEN before OPEN, after OPEN in another call and
// after CLOSE; FETCH in a call after the one that opened it, %FOUND and %NOTFOUND right after it, past the last
// row; OPEN of an open cursor (CURSOR_ALREADY_OPEN), CLOSE and FETCH of a closed one (INVALID_CURSOR); a FOR loop
// over it while a routine holds it open, and once closed; a cursor with parameters, qualified by the cursor's name
// in its query. Its count, its state read apart from a FETCH, and a cursor locking its rows are marked.
TEST_F(PackageCursorsTest, EveryUseOfAPackagesCursorGivesOraclesResult) {
  CreatePartlyTranslatedPackage(
      "PKG_PC",
      "PACKAGE pkg_pc IS\n"
      "  CURSOR c_all IS SELECT employee_id, last_name FROM employees ORDER BY employee_id;\n"
      "  FUNCTION run(k NUMBER) RETURN VARCHAR2;\n"
      "END;",
      "PACKAGE BODY pkg_pc IS\n"
      "  CURSOR c_from(p_id NUMBER) IS\n"
      "    SELECT last_name FROM employees WHERE employee_id >= c_from.p_id ORDER BY employee_id;\n"
      "  CURSOR c_lock IS SELECT last_name FROM employees FOR UPDATE;\n"
      "  FUNCTION is_open RETURN VARCHAR2 IS\n"
      "  BEGIN\n"
      "    IF c_all%ISOPEN THEN\n      RETURN 'Y';\n    END IF;\n    RETURN 'N';\n"
      "  END;\n"
      "  PROCEDURE open_all(close_if_open BOOLEAN := TRUE) IS\n"
      "  BEGIN\n"
      "    IF c_all%ISOPEN AND close_if_open THEN\n      CLOSE c_all;\n    END IF;\n"
      "    OPEN c_all;\n"
      "  END;\n"
      "  FUNCTION next_name RETURN VARCHAR2 IS\n"
      "    v_id NUMBER;\n    v_name VARCHAR2(25);\n"
      "  BEGIN\n"
      "    FETCH c_all INTO v_id, v_name;\n"
      "    IF c_all%NOTFOUND THEN\n      RETURN 'none';\n    END IF;\n"
      "    RETURN v_name;\n"
      "  END;\n"
      "  PROCEDURE close_all IS\n  BEGIN\n    CLOSE c_all;\n  END;\n"
      "  FUNCTION next_from RETURN VARCHAR2 IS\n"
      "    v VARCHAR2(25);\n"
      "  BEGIN\n"
      "    FETCH c_from INTO v;\n"
      "    IF c_from%FOUND THEN\n      RETURN v;\n    END IF;\n"
      "    RETURN 'none';\n"
      "  END;\n"
      "  FUNCTION loop_all RETURN VARCHAR2 IS\n"
      "    s VARCHAR2(100);\n"
      "  BEGIN\n"
      "    FOR r IN c_all LOOP\n      s := s || r.last_name || ';';\n    END LOOP;\n"
      "    RETURN s;\n"
      "  END;\n"
      "  FUNCTION fetched RETURN NUMBER IS\n  BEGIN\n    RETURN c_all%ROWCOUNT;\n  END;\n"
      "  FUNCTION found_now RETURN VARCHAR2 IS\n"
      "  BEGIN\n    IF c_all%FOUND THEN\n      RETURN 'Y';\n    END IF;\n    RETURN 'N';\n  END;\n"
      "  PROCEDURE lock_all IS\n  BEGIN\n    OPEN c_lock;\n  END;\n"
      "  FUNCTION run(k NUMBER) RETURN VARCHAR2 IS\n"
      "  BEGIN\n"
      "    IF k = 1 THEN\n      RETURN is_open;\n"
      "    ELSIF k = 2 THEN\n      open_all;\n      RETURN is_open;\n"
      "    ELSIF k = 3 THEN\n      RETURN next_name;\n"
      "    ELSIF k = 4 THEN\n      open_all(FALSE);\n"
      "    ELSIF k = 5 THEN\n      open_all(TRUE);\n      RETURN next_name;\n"
      "    ELSIF k = 6 THEN\n      RETURN loop_all;\n"
      "    ELSIF k = 7 THEN\n      close_all;\n      RETURN is_open;\n"
      "    ELSIF k = 8 THEN\n      close_all;\n"
      "    ELSIF k = 9 THEN\n      RETURN next_name;\n"
      "    ELSIF k = 10 THEN\n      open_all;\n      RETURN next_name || next_name || next_name || next_name;\n"
      "    ELSIF k = 11 THEN\n      OPEN c_from(2);\n      RETURN next_from;\n"
      "    ELSIF k = 12 THEN\n      RETURN next_from || next_from;\n"
      "    ELSIF k = 13 THEN\n      CLOSE c_from;\n      IF c_from%ISOPEN THEN\n        RETURN 'open';\n"
      "      END IF;\n      RETURN 'closed';\n"
      "    END IF;\n"
      "    RETURN 'ok';\n"
      "  EXCEPTION\n"
      "    WHEN CURSOR_ALREADY_OPEN THEN\n      RETURN 'already open ' || SQLCODE;\n"
      "    WHEN INVALID_CURSOR THEN\n      RETURN 'invalid ' || SQLCODE;\n"
      "  END;\n"
      "END;",
      {{"PKG_PC_fetched", {"c_all%ROWCOUNT of a cursor at line 52"}},
       {"PKG_PC_found_now", {"c_all%FOUND of a package cursor apart from its FETCH at line 56"}},
       {"PKG_PC_lock_all", {"package cursor c_lock of a FOR UPDATE query opened by a routine at line 63"}}});
  const std::vector<std::pair<int, std::string>> Calls = {
      {1, "N"},                     // never opened
      {2, "Y"},                     // opened by open_all, asked by is_open
      {3, "Smith"},                 // fetched in a call of its own
      {4, "already open -6511"},    // OPEN of the open cursor
      {3, "Jones"},                 // the failed OPEN left it where it was
      {5, "Smith"},                 // closed and opened again: from the first row
      {6, "already open -6511"},    // the loop opens the cursor a routine holds open
      {7, "N"},                     // closed by close_all
      {8, "invalid -1001"},         // CLOSE of the closed cursor
      {9, "invalid -1001"},         // FETCH from the closed cursor
      {6, "Smith;Jones;Scott;"},    // the loop once it is closed
      {10, "SmithJonesScottnone"},  // past the last row
      {11, "Jones"},                // its parameter bound, the query qualifying it by the cursor's name
      {12, "Scottnone"},
      {13, "closed"}};
  for (const auto& [K, Oracle] : Calls)
    EXPECT_EQ(Scalar("SELECT kvz_result FROM PKG_PC_run(NULL, " + std::to_string(K) + ")"), Oracle) << K;
  // Open across the end of a transaction, as Oracle's stays open across COMMIT.
  EXPECT_EQ(Scalar("SELECT is_holdable::text FROM pg_cursors WHERE name = 'pkg_pc.c_all'"), "true");
}

// A cursor, or a collection a FETCH fills, that neither the routine, its package nor the text declares (its
// declaration is in a specification not given): each use is marked as a name declared nowhere, not as a form the
// translator lacks.
TEST_F(PackageCursorsTest, ACursorDeclaredInNoTextGivenIsMarkedAsSuch) {
  CreatePartlyTranslatedPackage(
      "PKG_ND", "PACKAGE pkg_nd IS\n  PROCEDURE load;\n  PROCEDURE fill;\nEND;",
      "PACKAGE BODY pkg_nd IS\n"
      "  PROCEDURE load IS\n"
      "  BEGIN\n"
      "    IF methods%ISOPEN THEN\n      CLOSE methods;\n    END IF;\n"
      "    OPEN methods;\n"
      "  END;\n"
      "  PROCEDURE fill IS\n"
      "    c SYS_REFCURSOR;\n"
      "  BEGIN\n"
      "    OPEN c FOR SELECT employee_id FROM employees;\n"
      "    FETCH c BULK COLLECT INTO id_arr;\n"
      "    CLOSE c;\n"
      "  END;\n"
      "END;",
      {{"PKG_ND_load",
        {"cursor methods that neither the text nor the server declares at line 4",
         "cursor methods that neither the text nor the server declares at line 5",
         "cursor methods that neither the text nor the server declares at line 7"}},
       {"PKG_ND_fill", {"variable id_arr that neither the text nor the server declares at line 13"}}});
}
