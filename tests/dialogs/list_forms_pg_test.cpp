// A standard list form over an SQL-filtered view on the test server: hostile texts typed into the filter row match
// literally or are refused, and every table stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvSearchForm.h"
#include "list_forms_support.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

namespace {

using listforms_test::Filter;
using listforms_test::Show;

struct Hostile {
  const char* Cell;
  int Rows;       // rows the filter keeps; -1: refused, the rows of the filter before stay
};

TEST(ListFormsPg, HostileFilterCellsMatchLiterallyOrAreRefused) {
  KVZ_REQUIRE_PG(srv);
  CreateTextModules();
  kvz::LookUnitStart();
  InstallViewFormServices();
  kvz::InstallDialogForms();
  g_InteractiveUI = false;
  g_PostgreSQL = true;
  auto Conn = std::make_unique<TKalvSQLConnection>();
  Conn->setParams({{"DriverID", "PG"}, {"Database", srv.database}, {"Server", srv.host}, {"Port", srv.port},
                   {"User_Name", srv.user}, {"Password", srv.password}});
  Conn->SetAdmin("");
  Conn->setConnected(true);
  Conn->SetSessionSetings();
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzlf CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzlf");
  Conn->executeDirect("CREATE TABLE kvzlf.t (cod integer, den varchar(60), val integer)");
  Conn->executeDirect("CREATE TABLE kvzlf.s (x integer)");
  Conn->executeDirect("INSERT INTO kvzlf.s VALUES (1)");
  Conn->executeDirect(
      "INSERT INTO kvzlf.t VALUES (1, 'O''Hara', 10), (2, 'back\\''slash', 20), (3, 'x; drop table kvzlf.s', 30),"
      " (4, 'Nord', 40), (5, 'ab\"c', 50)");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModPg");
  auto* Info = new TKalvDBDataViewInfo(Module);
  Info->setName("vHostile");
  Info->ViewMode = vmQuery;
  Info->SetSQLConnection(Conn.get());
  Info->SQL().setText("SELECT cod, den, val FROM kvzlf.t<where_filter> ORDER BY cod");
  Info->SetSQLFiltered(true);
  Info->PermissionName = "VIEW_T";
  Info->SetCaption("Ostil");
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  const Hostile Cases[] = {
      {"O'HARA", 1},
      {"BACK\\'SLASH", 1},
      {"AB\"C", 1},
      {"X; DROP TABLE KVZLF.S", -2},  // ";" joins two texts: accepted, whatever it keeps
      {"@1=1) union select 1, 'x', 1 from kvzlf.s --", -1},
      {"@1=1; delete from kvzlf.s", -1},
      {"@1=1 /* c */", -1},
      {"@(val > 30", -1},
      {"@val > 30", 2},
  };
  Show(P, [&](TKalvSForm& F) {
    Info->FiltruVid = false;
    for (const Hostile& C : Cases) {
      Filter(F, "COD", "=4");
      ASSERT_EQ(V->recordCount(), 1);
      const std::string Before = P->SQLFilterText();
      Filter(F, "DEN", C.Cell);
      if (C.Rows == -1) {
        EXPECT_EQ(P->SQLFilterText(), Before) << C.Cell;
        EXPECT_EQ(V->recordCount(), 1) << C.Cell;
        EXPECT_EQ(V->fieldByName("den").asString(), "Nord") << C.Cell;
      } else if (C.Rows >= 0) {
        EXPECT_EQ(V->recordCount(), C.Rows) << C.Cell << " -> " << P->SQLFilterText();
      }
      EXPECT_EQ(Conn->execScalar("SELECT count(*) FROM kvzlf.s").asInt64(), 1) << C.Cell;
      EXPECT_EQ(Conn->execScalar("SELECT count(*) FROM kvzlf.t").asInt64(), 5) << C.Cell;
    }
  });
  // start codes: -1 neither filters nor positions, 0 positions without a filter, a missing one filters on it
  Info->FiltruVid = true;
  char32_t Key = 13;
  pf::ui::test::onNextModal([](pf::ui::Form& F) { F.setModalResult(pf::ui::mrCancel); });
  P->SetSQLFilterText("");
  P->ShowSearch(Key, nullptr, -1, 77, -1);
  EXPECT_EQ(P->SQLFilterText(), "cod=77");
  EXPECT_EQ(V->recordCount(), 0);
  // activation of a custom-form view: the schema's routine keeps the view's code for the session
  {
    std::ifstream In(std::string(KVZ_SOURCE_DIR) + "/installer/archive/objects.xml");
    const std::string X((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const std::size_t O = X.find("name=\"pkg_customform_setcodcustom\"");
    ASSERT_NE(O, std::string::npos);
    const std::size_t B = X.find("<![CDATA[", O) + 9, E = X.find("]]>", B);
    Conn->executeDirect("SET search_path TO kvzlf, public");
    Conn->executeDirect(X.substr(B, E - B));
    ListFormHooks().SetCodCustom(Conn.get(), 42);
    EXPECT_EQ(Conn->execScalar("SELECT current_setting('kvz.codcustom')").asString(), "42");
  }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzlf CASCADE");
}

}  // namespace
