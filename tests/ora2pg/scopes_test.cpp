// What a name sees around it: the WITH queries of its own query and of the queries around it (not those of another
// statement or of a sub-query), a hierarchy over a WITH query, and the cursors of the blocks around a loop. Translated
// through the start-up's hook over a real parser agent with the session connected, and run on the test server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_translation.h"

namespace {

class ScopesTest : public ServerTranslationTest {
protected:
  ScopesTest() : ServerTranslationTest("ora2pg-scopes") {}
  void SetUp() override {
    StartOnSchema("kvz_scopes");
    if (HasFatalFailure()) return;
    // due is a number here; the WITH queries below give a date of the same name.
    c_.executeDirect("CREATE TABLE stock (item_id numeric, qty numeric, due numeric)");
    c_.executeDirect("INSERT INTO stock VALUES (1, 10, 41), (2, 20, 50)");
    c_.executeDirect("CREATE TABLE res (s varchar(60), n numeric)");
  }
};

const char* const kScopesStrings = "SELECT string_agg(s, ',' ORDER BY s) FROM res";

// Days added to a date and a number added to a number read differently: a query reading the WITH query of a real
// table's name, or the real table, where it should not, would give another text or be refused by the server.
TEST_F(ScopesTest, EachNameReadsTheSourceItSees) {
  const SessionConnection Session(&c_);
  ExpectOraclesResults({
      {"a WITH query named like a real table, the real table read in the next statement",
       "BEGIN\n"
       "  INSERT INTO res (s) WITH stock AS (SELECT DATE '2024-02-28' AS due FROM dual)\n"
       "    SELECT TO_CHAR(due + 1, 'DD.MM.YYYY') FROM stock;\n"
       "  INSERT INTO res (s) SELECT TO_CHAR(due + 1) FROM stock WHERE item_id = 1;\n"
       "END;",
       kScopesStrings, "29.02.2024,42"},
      {"a WITH query inside a sub-query, the same name read outside it",
       "BEGIN\n"
       "  INSERT INTO res (s) SELECT TO_CHAR(due + 1) || '/' || (SELECT TO_CHAR(MAX(due) + 1, 'DD.MM.YYYY') FROM\n"
       "    (WITH stock AS (SELECT DATE '2024-02-28' AS due FROM dual) SELECT due FROM stock)) FROM stock\n"
       "    WHERE item_id = 2;\n"
       "END;",
       kScopesStrings, "51/29.02.2024"},
      {"CONNECT BY over a WITH query",
       "BEGIN\n"
       "  INSERT INTO res (s) WITH tree AS (SELECT 1 AS id, NULL AS parent FROM dual UNION ALL\n"
       "    SELECT 2, 1 FROM dual UNION ALL SELECT 3, 2 FROM dual)\n"
       "    SELECT id || ':' || LEVEL FROM tree START WITH parent IS NULL CONNECT BY PRIOR id = parent;\n"
       "END;",
       kScopesStrings, "1:1,2:2,3:3"},
      {"CONNECT BY over a WITH query of one row",
       "BEGIN\n"
       "  INSERT INTO res (n) WITH one AS (SELECT 7 AS n FROM dual) SELECT n * LEVEL FROM one CONNECT BY LEVEL <= 3;\n"
       "END;",
       "SELECT string_agg(n::text, ',' ORDER BY n) FROM res", "7,14,21"},
  });
}

// A COMMIT inside a loop over a cursor that locks its rows, declared in a block or routine around the loop, is
// marked (Oracle's next fetch fails there, PostgreSQL's goes on); a cursor of the same name declared nearer, which
// locks nothing, hides it.
TEST_F(ScopesTest, ACommitInALoopOverALockingCursorOfABlockAroundIsMarked) {
  const SessionConnection Session(&c_);
  const std::string Marker =
      "COMMIT inside a loop over rows locked FOR UPDATE (Oracle's next fetch fails there; PostgreSQL's goes on)";
  ExpectMarked({
      {"the cursor of the routine, the loop in a block of its body",
       "CREATE OR REPLACE PROCEDURE kvz_lock_all IS\n"
       "  CURSOR c IS SELECT item_id FROM stock FOR UPDATE;\n"
       "BEGIN\n"
       "  BEGIN\n"
       "    FOR r IN c LOOP\n"
       "      UPDATE stock SET qty = 0 WHERE item_id = r.item_id;\n"
       "      COMMIT;\n"
       "    END LOOP;\n"
       "  END;\n"
       "END;",
       {Marker + " at line 7"}},
      {"the cursor of an outer block",
       "DECLARE\n"
       "  CURSOR c IS SELECT item_id FROM stock FOR UPDATE;\n"
       "BEGIN\n"
       "  DECLARE\n"
       "    n NUMBER := 0;\n"
       "  BEGIN\n"
       "    FOR r IN c LOOP\n"
       "      n := n + 1;\n"
       "      COMMIT;\n"
       "    END LOOP;\n"
       "  END;\n"
       "END;",
       {Marker + " at line 9"}},
  });
  TOracleToPostGre T;
  ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList("DECLARE\n"
                                                           "  CURSOR c IS SELECT item_id FROM stock FOR UPDATE;\n"
                                                           "BEGIN\n"
                                                           "  DECLARE\n"
                                                           "    CURSOR c IS SELECT item_id FROM stock;\n"
                                                           "  BEGIN\n"
                                                           "    FOR r IN c LOOP\n"
                                                           "      COMMIT;\n"
                                                           "    END LOOP;\n"
                                                           "  END;\n"
                                                           "END;"),
                                       false));
  EXPECT_TRUE(T.XmlToPostgres()) << T.Markers().text();
  EXPECT_NE(T.FPGOutput.text().find("COMMIT;"), std::string::npos) << T.FPGOutput.text();
}

}  // namespace
