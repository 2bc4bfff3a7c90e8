// Views and SQL statements standing alone, which the server checks when it creates them, translated through the
// start-up's hook over a real parser agent and run on the test server: an operator whose meaning depends on an
// operand's kind follows Oracle's rule for the kind the session's server holds, and a view the translator cannot
// write whole is not created.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server_translation.h"

namespace {

class ViewsTest : public ServerTranslationTest {
protected:
  ViewsTest() : ServerTranslationTest("ora2pg-views") {}
  // CODE is text in one table and a number in the other: only the table a statement reads tells which it reads.
  void SetUp() override {
    StartOnSchema("kvz_views");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE codes (id numeric, code varchar(10), amount numeric)");
    c_.executeDirect("INSERT INTO codes VALUES (1, '1', 10), (2, '03', 20), (3, '10', 30)");
    c_.executeDirect("CREATE TABLE parts (code numeric, ref varchar(10), note varchar(10))");
    c_.executeDirect("INSERT INTO parts VALUES (1, '01', 'a'), (3, '3', 'b'), (10, '10', 'c')");
    c_.executeDirect("CREATE TABLE res (s varchar(60), n numeric)");
  }
  // The rows of view v, one text each, in the order of their first column.
  static std::string Rows(const std::string& Row) {
    return "SELECT string_agg(" + Row + ", ',' ORDER BY 1) FROM v";
  }
};

const char* const kS = "SELECT string_agg(s, ',' ORDER BY s) FROM res";

// Oracle reads the text of a comparison with a number as a number, whichever side either stands on: in a view, in a
// statement standing alone and in a routine, by the column the statement's own table holds.
TEST_F(ViewsTest, TextColumnsComparedWithNumbersAreReadAsNumbers) {
  const SessionConnection Session(&c_);
  const std::string Ids = Rows("id::text");
  ExpectOraclesResults({
      {"= of a qualified column", "CREATE OR REPLACE VIEW v AS SELECT c.id FROM codes c WHERE c.code = 3", Ids, "2"},
      {"a simple CASE's selector",
       "CREATE OR REPLACE VIEW v AS SELECT id, CASE code WHEN 10 THEN 'ten' WHEN 1 THEN 'one' ELSE 'other' END t "
       "FROM codes",
       Rows("id || t"), "1one,2other,3ten"},
      {"IN", "CREATE OR REPLACE VIEW v AS SELECT id FROM codes WHERE code IN (1, 10)", Ids, "1,3"},
      {"NOT IN", "CREATE OR REPLACE VIEW v AS SELECT id FROM codes WHERE code NOT IN (1, 10)", Ids, "2"},
      {"BETWEEN", "CREATE OR REPLACE VIEW v AS SELECT id FROM codes WHERE code BETWEEN 2 AND 9", Ids, "2"},
      {"DECODE", "CREATE OR REPLACE VIEW v AS SELECT id, DECODE(code, 3, 'three', 10, 'ten', 'other') t FROM codes",
       Rows("id || t"), "1other,2three,3ten"},
      {"a number column with a text literal", "CREATE OR REPLACE VIEW v AS SELECT p.note FROM parts p WHERE p.code = '3'",
       Rows("note"), "b"},
      {"a number column with a text column",
       "CREATE OR REPLACE VIEW v AS SELECT p.note FROM parts p, codes c WHERE c.id = 2 AND p.code = c.code",
       Rows("note"), "b"},
      {"a column only one table of a join holds",
       "CREATE OR REPLACE VIEW v AS SELECT c.id FROM codes c JOIN parts p ON p.code = c.id WHERE ref = 3", Ids, "3"},
      {"an inner query's own table before the outer one's",
       "CREATE OR REPLACE VIEW v AS SELECT c.id FROM codes c WHERE EXISTS (SELECT 1 FROM parts WHERE note = 'b' AND "
       "code = c.code)",
       Ids, "2"},
      {"a SELECT standing alone", "SELECT id FROM codes WHERE code = 10", "", "3"},
      {"an UPDATE standing alone", "UPDATE codes SET amount = amount + 1 WHERE code = 1",
       "SELECT string_agg(amount::text, ',' ORDER BY id) FROM codes", "11,20,30"},
      {"a MERGE standing alone",
       "MERGE INTO codes c USING (SELECT 2 AS k FROM dual) x ON (c.id = x.k)\n"
       "WHEN MATCHED THEN UPDATE SET c.amount = 7 WHERE c.code = 3",
       "SELECT string_agg(amount::text, ',' ORDER BY id) FROM codes", "10,7,30"},
      {"a routine's query",
       "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT count(*) INTO n FROM codes WHERE code > 2;\n"
       "  INSERT INTO res (s) VALUES (TO_CHAR(n));\nEND;",
       kS, "2"},
      {"a field of a record of the table's row type",
       "DECLARE\n  r codes%ROWTYPE;\nBEGIN\n  SELECT * INTO r FROM codes WHERE id = 2;\n  IF r.code = 3 THEN\n"
       "    INSERT INTO res (s) VALUES ('three');\n  END IF;\nEND;",
       kS, "three"},
      {"a number inserted into the text column: Oracle's text of it",
       "INSERT INTO codes (id, code) VALUES (4, 12.50)", "SELECT code FROM codes WHERE id = 4", "12.5"},
  });
}

// TO_CHAR of a text with a format formats the number Oracle reads in it; a text that holds none fails with
// INVALID_NUMBER, and a format of dates, which Oracle refuses for a number, is marked.
TEST_F(ViewsTest, TextsFormattedByToCharAreReadAsNumbers) {
  const SessionConnection Session(&c_);
  c_.executeDirect("INSERT INTO parts VALUES (11, 'x', 'd')");
  ExpectOraclesResults({
      {"in a view", "CREATE OR REPLACE VIEW v AS SELECT id, TO_CHAR(code, 'FM990.00') t FROM codes WHERE id < 3",
       Rows("id || ':' || t"), "1:1.00,2:3.00"},
      {"standing alone", "SELECT TO_CHAR(c.code, '000') FROM codes c WHERE c.id = 3", "", " 010"},
      {"a text that holds no number",
       "DECLARE\n  v VARCHAR2(20);\nBEGIN\n  SELECT TO_CHAR(ref, '99') INTO v FROM parts WHERE code = 11;\nEXCEPTION\n"
       "  WHEN INVALID_NUMBER THEN\n    INSERT INTO res (s) VALUES ('invalid number');\nEND;",
       kS, "invalid number"},
  });
  ExpectMarked({
      {"a format of dates", "CREATE OR REPLACE VIEW v AS SELECT TO_CHAR(code, 'DD.MM.YYYY') t FROM codes",
       {"TO_CHAR of a text with a format of dates at line 1"}},
  });
}

// A view holding a construct no rule writes is not created: its markers stand in its place and the caller learns
// each view's and routine's outcome. A later view or routine of the text reading it is marked too: created, the
// view would be refused, and the routine would fail only when called.
TEST_F(ViewsTest, AMarkedViewIsNotCreatedAndWhatReadsItIsMarked) {
  const SessionConnection Session(&c_);
  TOracleToPostGre T;
  ASSERT_TRUE(T.OracleToXmlByClipBoard(
      pf::rtl::StringList(
          "CREATE OR REPLACE VIEW v_priced AS SELECT id, pkg_rates.rate_of(code) AS rate FROM codes;\n"
          "CREATE OR REPLACE VIEW v_dear AS SELECT id FROM v_priced WHERE rate > 1;\n"
          "CREATE OR REPLACE VIEW v_whole AS SELECT id FROM codes WHERE code = 10;\n"
          "CREATE OR REPLACE FUNCTION count_priced RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
          "  SELECT count(*) INTO n FROM v_priced;\n  RETURN n;\nEND;"),
      false))
      << T.LastAgentError();
  EXPECT_FALSE(T.XmlToPostgres());
  std::vector<std::pair<std::string, std::vector<std::string>>> Outcomes;
  for (const TOracleToPostGre::TRoutineOutcome& R : T.RoutineOutcomes()) Outcomes.emplace_back(R.Name, R.Marked);
  const std::vector<std::pair<std::string, std::vector<std::string>>> Expected{
      {"v_priced", {"routine pkg_rates.rate_of that neither the text nor the server declares at line 1"}},
      {"v_dear",
       {"view v_priced that was not translated at line 2",
        "comparison with a number of a value of unknown type: rate at line 2"}},
      {"v_whole", {}},
      {"count_priced", {"view v_priced that was not translated at line 7"}}};
  EXPECT_EQ(Outcomes, Expected);
  Execute(T.FPGOutput.text());
  EXPECT_EQ(Scalar("SELECT coalesce(to_regclass('v_priced')::text, 'none') || ',' || "
                   "coalesce(to_regclass('v_dear')::text, 'none')"),
            "none,none");
  EXPECT_EQ(Scalar("SELECT string_agg(id::text, ',') FROM v_whole"), "3");
  ExpectNotTranslated("SELECT kvz_result FROM count_priced(NULL, NULL)", "view v_priced that was not translated at line 7");
}

// What decides an operator's meaning is the kind of its operand: a variable anchored to a column (%TYPE, also through
// another variable) takes the kind the session's server holds the column as. A column whose kind nothing tells (no
// declaration, no harvest, no server), in a view, a statement standing alone or a block, is marked where a
// comparison with a number, a date or a text variable, a number added to it or TO_CHAR's format depends on the kind:
// the server would refuse the text for another kind, or read it otherwise.
TEST_F(ViewsTest, OperandsOfUnknownKindAreMarked) {
  c_.executeDirect("CREATE TABLE orders (id numeric, order_date timestamp(0), ship_by timestamp(0), sku varchar(10))");
  c_.executeDirect("INSERT INTO orders VALUES (1, '2024-02-27 10:30:00', NULL, '01042')");
  const std::string Sku = "CREATE OR REPLACE VIEW v AS SELECT id FROM orders WHERE sku = 1042";
  const std::string Due = "CREATE OR REPLACE VIEW v AS SELECT order_date + 3 AS due FROM orders";
  const std::string Ship = "UPDATE orders SET ship_by = order_date + 3";
  const std::string Query = "SELECT id FROM orders WHERE sku = 1042";
  const std::string Block =
      "DECLARE\n  p_sku NUMBER := 1042;\nBEGIN\n  UPDATE orders SET ship_by = order_date + 3 WHERE sku = p_sku;\nEND;";
  const std::string Shipped = "SELECT to_char(ship_by, 'DD.MM.YYYY HH24:MI') FROM orders";
  const std::string Dated = "SELECT COUNT(*) FROM orders WHERE order_date < SYSDATE";
  const std::string ByText =
      "DECLARE\n  v VARCHAR2(10) := '01042';\nBEGIN\n  UPDATE orders SET ship_by = order_date WHERE sku = v;\nEND;";
  {
    // Translated with no session, as before a log-in.
    const SessionConnection NoServer(nullptr);
    ExpectMarked({
      {"a comparison with a number", Sku, {"comparison with a number of a value of unknown type: sku at line 1"}},
      {"days added", Due, {"date arithmetic with a value of unknown type: order_date + 3 at line 1"}},
      {"a DECODE", "CREATE OR REPLACE VIEW v AS SELECT DECODE(sku, 1042, 'a', 'b') AS k FROM orders",
       {"comparison with a number of a value of unknown type: sku at line 1"}},
      {"TO_CHAR with a format", "CREATE OR REPLACE VIEW v AS SELECT TO_CHAR(sku, '99999') AS k FROM orders",
       {"TO_CHAR with a format of a value of unknown type: sku at line 1"}},
      {"days added in an UPDATE standing alone", Ship,
       {"date arithmetic with a value of unknown type: order_date + 3 at line 1"}},
      {"a comparison with a number in a query standing alone", Query,
       {"comparison with a number of a value of unknown type: sku at line 1"}},
      {"both in a block's statement, the number a variable's", Block,
       {"date arithmetic with a value of unknown type: order_date + 3 at line 4",
        "comparison with a number of a value of unknown type: sku at line 4"}},
      {"a comparison with a date", Dated, {"comparison with a date of a value of unknown type: order_date at line 1"}},
      {"a comparison with a text variable", ByText,
       {"comparison with a text of a value of unknown type: sku at line 4"}},
    });
  }
  ExpectOraclesResults({
      {"a comparison with a number, the server connected", Sku, Rows("id::text"), "1"},
      {"days added, the server connected", Due, Rows("to_char(due, 'DD.MM.YYYY HH24:MI')"), "01.03.2024 10:30"},
      {"days added in an UPDATE standing alone, the server connected", Ship, Shipped, "01.03.2024 10:30"},
      {"a comparison with a number in a query standing alone, the server connected", Query, "", "1"},
      {"both in a block's statement, the server connected", Block, Shipped, "01.03.2024 10:30"},
      {"a comparison with a date, the server connected", Dated, "", "1"},
      {"a comparison with a text variable, the server connected", ByText, Shipped, "27.02.2024 10:30"},
      {"TO_CHAR with a format, the server connected",
       "CREATE OR REPLACE VIEW v AS SELECT TO_CHAR(sku, '99999') AS k FROM orders", Rows("k"), "  1042"},
      {"variables anchored to columns",
       "DECLARE\n  d orders.order_date%TYPE;\n  e d%TYPE;\n  s orders.sku%TYPE;\nBEGIN\n"
       "  SELECT order_date, sku INTO d, s FROM orders WHERE id = 1;\n  e := d + 1;\n"
       "  UPDATE orders SET ship_by = e + 2 WHERE id = 1;\n  IF s = 1042 THEN\n"
       "    INSERT INTO res (s) VALUES (TO_CHAR(d + 3, 'DD.MM.YYYY'));\n  END IF;\nEND;",
       "SELECT s || ' ' || to_char(ship_by, 'DD.MM.YYYY HH24:MI') FROM res, orders", "01.03.2024 01.03.2024 10:30"},
  });
}

}  // namespace
