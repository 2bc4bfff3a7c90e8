// Package variables as a logged-in session translates them: read inside the SQL statements of their package with
// their declaration's kind, anchored to a table's row or a column, or of a subtype another package declares. The
// program logs in through the installer's own forms; each package is created on the test server and its routines
// give Oracle's values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "installer/LoginInstallFrm.h"
#include "installer/MainInstallFrm.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

namespace {

class PackageVariablesTest : public ::testing::Test {
protected:
  PackageVariablesTest() : exchange_("ora2pg-pkgvars"), agent_(exchange_.folder()) {}

  // The program's login: the main form makes its PostgreSQL connection the current one, the login form connects it
  // with what the user types. Every statement of the test then runs in one transaction the tear-down rolls back.
  void SetUp() override {
    ASSERT_TRUE(g_TranslateOraSqlToPG) << "the start-up sets the translator's hook";
    ASSERT_TRUE(agent_.running());
    const auto Srv = kvz::testing::pgServerFromEnv();
    ASSERT_TRUE(Srv) << "PostgreSQL test server not set up (scripts/pg-cluster)";
    CreateTextModules();
    g_PostgreSQL = true;
    g_DBName = Srv->database;
    g_ServerAlias = "TEST";
    g_ServerHost = Srv->host;
    g_ServerPort = Srv->port;
    FrmMainInstall = new TFrmMainInstall(nullptr);
    std::unique_ptr<TFrmLoginInstall> Login(new TFrmLoginInstall(nullptr));
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto& L = static_cast<TFrmLoginInstall&>(F);
      L.oUsers->setText(Srv->user);
      pf::ui::test::click(*L.oPassw, pf::ui::test::centre(*L.oPassw));
      pf::ui::test::typeText(*L.oPassw, Srv->password);
      pf::ui::test::click(*L.oOk, pf::ui::test::centre(*L.oOk));
    });
    ASSERT_EQ(Login->showModal(), pf::ui::mrOk);
    ASSERT_TRUE(g_CurrentConnection && g_CurrentConnection->connected()) << "the login makes the session's connection";
    c_ = g_CurrentConnection;
    c_->executeDirect("BEGIN");
    c_->executeDirect("CREATE SCHEMA kvz_package_variables");
    c_->executeDirect("SET LOCAL search_path TO kvz_package_variables");
    c_->executeDirect("CREATE TABLE orders (order_id numeric PRIMARY KEY, status varchar(10), qty numeric)");
    c_->executeDirect("INSERT INTO orders VALUES (5, 'open', 1), (10, 'open', 2), (11, 'closed', 3), (12, 'open', 4), "
                      "(20, 'open', 5)");
    c_->executeDirect("CREATE TABLE customers (id numeric PRIMARY KEY, name varchar(30), city varchar(40), "
                      "since timestamp(0))");
    c_->executeDirect("INSERT INTO customers VALUES (1, 'Ann', 'Paris', '2024-03-01'), (2, 'Bo', 'Oslo', NULL)");
  }
  void TearDown() override {
    if (c_ && c_->connected()) c_->executeDirect("ROLLBACK");
    delete FrmMainInstall;
    FrmMainInstall = nullptr;
    g_PostgreSQL = false;
  }

  // The package converted without a marker and its text created on the server.
  void CreatePackage(const std::string& Name, const std::string& Spec, const std::string& Body) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    EXPECT_TRUE(T.OraPackageToPGFunctions(Name, "ZEDERI", pf::rtl::StringList(Spec), pf::rtl::StringList(Body)))
        << T.Markers().text();
    Execute(T.FPGOutput.text());
  }
  // The package converted with these markers only.
  void CreateMarkedPackage(const std::string& Name, const std::string& Spec, const std::string& Body,
                           const std::vector<std::string>& Markers) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    EXPECT_FALSE(T.OraPackageToPGFunctions(Name, "ZEDERI", pf::rtl::StringList(Spec), pf::rtl::StringList(Body)));
    EXPECT_EQ(T.Markers().toVector(), Markers);
  }
  void Execute(const std::string& PG) {
    try {
      c_->executeDirect(PG);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "the server refused: " << E.what() << "\n" << PG;
    }
  }
  std::string Scalar(const std::string& Query) {
    c_->executeDirect("SAVEPOINT one_query");
    try {
      std::string S = c_->execScalar(Query).asString();
      c_->executeDirect("RELEASE SAVEPOINT one_query");
      return S;
    } catch (const std::exception& E) {
      c_->executeDirect("ROLLBACK TO SAVEPOINT one_query");
      ADD_FAILURE() << Query << ": " << E.what();
      return "<refused>";
    }
  }
  // Calls run in order, each with the value Oracle gives (numbers without their scale's trailing zeros).
  struct Call {
    const char* Name;
    std::string Query;
    std::string Expected;
  };
  void ExpectResults(const std::vector<Call>& Calls) {
    for (const Call& C : Calls) {
      SCOPED_TRACE(C.Name);
      EXPECT_EQ(Scalar(C.Query), C.Expected);
    }
  }

  ExchangeFolder exchange_;
  AgentProcess agent_;
  TKalvSQLConnection* c_ = nullptr;
};

// A package variable inside a SQL statement of its package has its declaration's kind, as it has in PL/SQL: a
// number, a text, a constant, read plain or named with its package, in WHERE and in SET; each gives the rows
// Oracle gives, also after a routine changed it.
TEST_F(PackageVariablesTest, APackageVariableInsideSqlHasItsDeclaredKind) {
  CreatePackage(
      "PKG_ORD",
      "PACKAGE pkg_ord IS\n  FUNCTION above RETURN NUMBER;\n  FUNCTION above_named RETURN NUMBER;\n"
      "  FUNCTION of_status RETURN NUMBER;\n  FUNCTION named_status RETURN NUMBER;\n"
      "  FUNCTION up_to RETURN NUMBER;\n  FUNCTION up_to_named RETURN NUMBER;\n"
      "  FUNCTION first_of_status RETURN NUMBER;\n  FUNCTION since_min RETURN NUMBER;\n"
      "  PROCEDURE bump;\n  PROCEDURE bump_named;\n  PROCEDURE set_min(p NUMBER);\nEND;",
      "PACKAGE BODY pkg_ord IS\n  g_min NUMBER := 10;\n  g_step NUMBER(5) := 5;\n  g_status VARCHAR2(10) := 'open';\n"
      "  c_max CONSTANT NUMBER := 11;\n  g_day DATE := DATE '2024-03-01';\n"
      "  FUNCTION above RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders WHERE order_id > g_min;\n    RETURN n;\n  END;\n"
      "  FUNCTION above_named RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders WHERE order_id > pkg_ord.g_min;\n    RETURN n;\n  END;\n"
      "  FUNCTION of_status RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders WHERE status = g_status;\n    RETURN n;\n  END;\n"
      "  FUNCTION named_status RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders o WHERE pkg_ord.g_status = o.status;\n    RETURN n;\n  END;\n"
      "  FUNCTION up_to RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders WHERE order_id <= c_max;\n    RETURN n;\n  END;\n"
      "  FUNCTION up_to_named RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM orders WHERE order_id <= pkg_ord.c_max AND qty < g_step;\n"
      "    RETURN n;\n  END;\n"
      "  FUNCTION first_of_status RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT MIN(order_id) INTO n FROM orders WHERE status = g_status AND order_id > g_min;\n"
      "    RETURN n;\n  END;\n"
      "  FUNCTION since_min RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM customers WHERE since >= g_day;\n    RETURN n;\n  END;\n"
      "  PROCEDURE bump IS\n  BEGIN\n    UPDATE orders SET qty = qty + g_step WHERE order_id = g_min;\n  END;\n"
      "  PROCEDURE bump_named IS\n  BEGIN\n"
      "    UPDATE orders SET qty = qty * pkg_ord.g_step, status = g_status WHERE order_id > pkg_ord.c_max;\n"
      "  END;\n"
      "  PROCEDURE set_min(p NUMBER) IS\n  BEGIN\n    g_min := p;\n  END;\nEND;");
  ExpectResults({
      {"number", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_above(NULL, NULL)", "3"},
      {"number named with its package", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_above_named(NULL, NULL)",
       "3"},
      {"text", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_of_status(NULL, NULL)", "4"},
      {"text named with its package, on the left",
       "SELECT trim_scale(kvz_result)::text FROM pkg_ord_named_status(NULL, NULL)", "4"},
      {"constant", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_up_to(NULL, NULL)", "3"},
      {"constant named with its package, and a NUMBER(5)",
       "SELECT trim_scale(kvz_result)::text FROM pkg_ord_up_to_named(NULL, NULL)", "3"},
      {"text and number in one condition", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_first_of_status(NULL, NULL)",
       "12"},
      {"date", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_since_min(NULL, NULL)", "1"},
      {"SET from a variable", "SELECT pkg_ord_bump()::text", ""},
      {"the row SET changed", "SELECT qty::text FROM orders WHERE order_id = 10", "7"},
      {"SET and WHERE named with the package", "SELECT pkg_ord_bump_named()::text", ""},
      {"the rows SET changed", "SELECT string_agg(qty || status, ',' ORDER BY order_id) FROM orders",
       "1open,7open,3closed,20open,25open"},
      {"the variable changed", "SELECT pkg_ord_set_min(11)::text", ""},
      {"read after the change", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_above(NULL, NULL)", "2"},
      {"both after the change", "SELECT trim_scale(kvz_result)::text FROM pkg_ord_first_of_status(NULL, NULL)",
       "12"},
  });
}

}  // namespace

// The program started as one with the translator part and the installer's login: its query preparation reaches the
// translator through the hook the start-up sets.
#include "dialogs/DialogForms.h"
#include "framework_main.h"
#include "grid/SelCol.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.Dialogs = &kvz::InstallDialogForms;
  parts.OraToPG = InstallOraToPGTranslation;
  return RunFrameworkTests(argc, argv, parts);
}
