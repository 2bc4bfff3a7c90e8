// A standard list form over an SQL-filtered view on the test server: hostile texts typed into the filter row match
// literally or are refused, and every table stays as it was; extra columns saved from the list's designer come back
// with the joined table's values when the list is shown again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvDBSearchBaseForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "dialogs/ViewColsFrm.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/memtable.h"
#include "pf/db/query.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/imaging.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "pf/ui/dialogs.h"
#include "pf/rtl/datetime.h"
#include "services/KalvMultiLangDlg.h"
#include "answering_message_host.h"
#include "doc_support.h"
#include "list_forms_pg_support.h"
#include "list_forms_support.h"
#include "message_boxes.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "program_message_host.h"

namespace {

using listforms_test::Filter;
using listforms_test::Show;

using listforms_test::StartOnServer;

// A query view of a module on the connection, filtered on the server, with its permission and caption.
TKalvDBDataViewInfo* QueryView(TKalvDBModule* Module, TKalvSQLConnection* Conn, const std::string& Name,
                               const std::string& Sql, const std::string& Permission, const std::string& Caption) {
  auto* Info = new TKalvDBDataViewInfo(Module);
  Info->setName(Name);
  Info->ViewMode = vmQuery;
  Info->SetSQLConnection(Conn);
  Info->SQL().setText(Sql);
  Info->SetSQLFiltered(true);
  Info->PermissionName = Permission;
  Info->SetCaption(Caption);
  return Info;
}

// A view whose filter row runs on the server (its query holds the filter's place) or over the rows already read,
// with "Toate" at hand.
pf::db::DataSet* FilterRoadView(TKalvDBModule* Module, TKalvSQLConnection* Conn, const std::string& Name,
                                const std::string& From, const std::string& Permission, bool OnServer) {
  TKalvDBDataViewInfo* Info = QueryView(Module, Conn, Name, From + (OnServer ? "<where_filter>" : "") + " ORDER BY cod",
                                        Permission, "Filtru");
  Info->SetSQLFiltered(OnServer);
  Info->UseSelectAll = true;
  return Info->GetView(1);
}

// What a user sees typing Cell into Field's filter cell of the list of such a view, then pressing "Toate" and
// answering No: the rows the list keeps, the filter's label, and every message shown meanwhile.
struct FilterRoadSeen {
  int Rows = -1;
  std::string Label;
  std::vector<std::string> Shown;
};
FilterRoadSeen TypeIntoFilterRoad(TKalvSQLConnection* Conn, const std::string& Name, const std::string& From,
                                  bool OnServer, const char* Field, const char* Cell) {
  kvz::testing::AnsweringMessageHost Host;
  Host.withCaptions = true;
  SetKalvMessageHost(&Host);
  auto* Module = new TKalvDBModule(nullptr, Conn);
  Module->setName("Mod" + Name);
  pf::db::DataSet* V = FilterRoadView(Module, Conn, "v" + Name, From, "VIEW_" + Name, OnServer);
  FilterRoadSeen Seen;
  Show(GetDataViewProps(V), [&](TKalvSForm& F) {
    listforms_test::TypeFilter(F, Field, Cell);
    pf::ui::test::pump(2);
    Seen.Rows = V->recordCount();
    Seen.Label = F.LAll->caption();
    Host.answerYes = false;  // "Toate" asked, not confirmed
    pf::ui::test::click(*F.BSelectAll, pf::ui::test::centre(*F.BSelectAll));
    pf::ui::test::pump(2);
  });
  Seen.Shown = Host.shown;
  delete Module;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  return Seen;
}

// A view on the server as a module defines it, named after itself, at a list's usual size.
TKalvDBDataViewInfo* DefineView(TKalvDBModule* Module, TKalvSQLConnection* Conn, const std::string& Name,
                                const std::string& Sql) {
  TKalvDBDataViewInfo* Info = QueryView(Module, Conn, Name, Sql, "VIEW_" + Name, Name);
  Info->Width = 640;
  Info->Height = 420;
  return Info;
}

// The centre of a data row of the list's grid, as the user clicks it.
pf::rtl::Point RowPoint(kvz::TKalvDBGrid& G, int DataRow) {
  const pf::rtl::Rect R = G.cellRect(G.indicatorOffset(), G.titleOffset() + DataRow);
  return {(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

struct Hostile {
  const char* Cell;
  int Rows;       // rows the filter keeps; -1: refused, the rows of the filter before stay
  const char* Den = nullptr;  // the one row kept
};

TEST(ListFormsPg, HostileFilterCellsMatchLiterallyOrAreRefused) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzlf CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzlf");
  Conn->executeDirect("CREATE TABLE kvzlf.t (cod integer, den varchar(60), val integer)");
  Conn->executeDirect("CREATE TABLE kvzlf.s (x integer)");
  Conn->executeDirect("INSERT INTO kvzlf.s VALUES (1)");
  Conn->executeDirect(
      "INSERT INTO kvzlf.t VALUES (1, 'O''Hara', 10), (2, 'back\\''slash', 20), (3, 'x; drop table kvzlf.s', 30),"
      " (4, 'Nord', 40), (5, 'ab\"c', 50), (6, 'a_b', NULL), (7, 'axb', NULL), (8, '50%', NULL),"
      " (9, 'c:\\temp', NULL)");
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
      {"O'HARA", 1, "O'Hara"},
      {"BACK\\'SLASH", 1, "back\\'slash"},
      {"AB\"C", 1, "ab\"c"},
      {"A_B", 1, "a_b"},
      {"50%", 1, "50%"},  // pasted: the key itself refuses "%"
      {"C:\\TEMP", 1, "c:\\temp"},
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
      // A refused cell is said so in a box the user reads and answers.
      std::vector<std::string> Refusals;
      if (C.Rows == -1) kvz::testing::AnswerNextBox(&Refusals);
      Filter(F, "DEN", C.Cell);
      pf::ui::test::clearModalScripts();
      if (C.Rows == -1) {
        EXPECT_EQ(Refusals.size(), 1u) << C.Cell;
        EXPECT_EQ(P->SQLFilterText(), Before) << C.Cell;
        EXPECT_EQ(V->recordCount(), 1) << C.Cell;
        EXPECT_EQ(V->fieldByName("den").asString(), "Nord") << C.Cell;
      } else if (C.Rows >= 0) {
        EXPECT_EQ(V->recordCount(), C.Rows) << C.Cell << " -> " << P->SQLFilterText();
        if (C.Den) {
          EXPECT_EQ(V->fieldByName("den").asString(), C.Den) << C.Cell << " -> " << P->SQLFilterText();
        }
      }
      EXPECT_EQ(Conn->execScalar("SELECT count(*) FROM kvzlf.s").asInt64(), 1) << C.Cell;
      EXPECT_EQ(Conn->execScalar("SELECT count(*) FROM kvzlf.t").asInt64(), 9) << C.Cell;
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
    Conn->executeDirect("SET search_path TO kvzlf, public");
    Conn->executeDirect(AdminObjectDdl("pkg_customform_setcodcustom"));
    ListFormHooks().SetCodCustom(Conn.get(), 42);
    EXPECT_EQ(Conn->execScalar("SELECT current_setting('kvz.codcustom')").asString(), "42");
  }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzlf CASCADE");
}

// A user clicks into a filter cell of a list over a view on the server, types and presses Enter once: the list
// keeps the matching rows.
TEST(ListFormsPg, TypingInAFilterCellAndOneEnterFilterTheList) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzlk CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzlk");
  Conn->executeDirect("CREATE TABLE kvzlk.t (cod integer, den varchar(60))");
  Conn->executeDirect("INSERT INTO kvzlk.t VALUES (1, 'Nord'), (2, 'Sud'), (3, 'Nord-Vest'), (4, 'Est')");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModPgKeys");
  auto* Info = QueryView(Module, Conn.get(), "vZone", "SELECT cod, den FROM kvzlk.t<where_filter> ORDER BY cod",
                         "VIEW_T", "Zone");
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  Info->FiltruVid = false;
  Show(P, [&](TKalvSForm& F) {
    listforms_test::TypeFilter(F, "den", "nord");
    EXPECT_EQ(V->recordCount(), 2) << P->SQLFilterText();
    listforms_test::Render(F, "list_filtered_on_the_server");
  });
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzlk CASCADE");
}

// The whole round of the extra columns: the list's button opens the designer, a joined column with its caption is
// saved, and the list shown again carries that column with the joined table's values. A second design, saved over
// the first in the same session, must show too, and the first column keep its caption though the view was already
// open with it when the form was built.
TEST(ListFormsPg, ASavedDesignReopensTheListWithItsJoinedColumn) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  kvz::testing::AnsweringMessageHost Host;
  MessagesStart();
  SetKalvMessageHost(&Host);
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAXC";
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzxc CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzxc");
  // the designer's catalogue routines, as the administration schema holds them
  Conn->SetAdmin("kvzxc");
  Conn->executeDirect("SET search_path TO kvzxc, public");
  for (const char* Name : {"pkg_list_struct_tmp_list_cols", "pkg_list_struct_add_table_cols",
                           "pkg_list_struct_adunacoloanelexview", "pkg_list_struct_settablespecrezerva",
                           "pkg_list_struct_adunacoloanele", "pkg_list_struct_settablespecfromrezerva"})
    Conn->executeDirect(AdminObjectDdl(Name));
  Conn->executeDirect("CREATE TABLE kvzxc.art (cod integer, den varchar(60), codp integer)");
  Conn->executeDirect("CREATE TABLE kvzxc.parteneri (cod integer, nume varchar(60))");
  Conn->executeDirect("INSERT INTO kvzxc.art VALUES (1, 'Surub', 10), (2, 'Piulita', 20), (3, 'Saiba', NULL)");
  Conn->executeDirect("INSERT INTO kvzxc.parteneri VALUES (10, 'Alfa SRL'), (20, 'Beta SA')");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModXc");
  auto* Info = QueryView(Module, Conn.get(), "vArt", "SELECT cod, den FROM kvzxc.art<where_filter> ORDER BY cod",
                         "VIEW_ART", "Articole");
  Info->AreColoaneSuplimentare = true;
  // The module's part: the extra columns follow the select list, the joins the list's own table; the filter row
  // works on the named columns of the whole.
  Info->OnCustomizeSqlText = [Info](pf::rtl::Component*) {
    Info->SQL().setText("SELECT * FROM (SELECT a.cod, a.den" + Info->SuplimCols + " FROM kvzxc.art a" + Info->SuplimJoins +
                        ") v<where_filter> ORDER BY cod");
  };
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  const std::string File = g_SettingsFolder + "ModXc_vArt_Design_FIRMAXC";
  std::remove(File.c_str());
  Info->FiltruVid = false;
  // Each round opens the list, and from it the designer, which adds one column to the design it read back (the
  // join comes with the first) and saves; the list shown again must carry the new column.
  struct Round {
    kvz::TViewDesignColumn Column;
    std::vector<std::string> Values;
  };
  const Round Rounds[] = {
      {{"p.nume", "NUME_PART", "Partener"}, {"Alfa SRL", "Beta SA", ""}},
      {{"upper(p.nume) || '/' || a.den", "NUME_MARE", "Nume mare"}, {"ALFA SRL/Surub", "BETA SA/Piulita", ""}},
  };
  bool First = true;
  for (const Round& R : Rounds) {
    bool Saved = false;
    Show(P, [&](TKalvSForm& F) {
      Filter(F, "COD", "");
      EXPECT_EQ(F.Grid->GetColumnByFieldName(R.Column.Alias), nullptr) << R.Column.Alias;
      EXPECT_TRUE(F.btnColoaneSuplimentareView->visible());
      pf::ui::test::onNextModal([&](pf::ui::Form& Shown) {
        auto& D = dynamic_cast<kvz::TFrmViewCols&>(Shown);
        EXPECT_EQ(D.FViewName, "ModXc_vArt");
        EXPECT_EQ(D.existaFisier, !First);
        if (!First) {
          // the saved join names a table of another schema: its columns are in the catalogue the tree shows
          std::vector<std::string> Joined;
          for (const kvz::TCatalogueRow& Row : D.tabCols)
            if (Row.Tabla == "P") Joined.push_back(Row.Coloana);
          EXPECT_EQ(Joined, (std::vector<std::string>{"P.COD", "P.NUME"}));
        }
        if (First) {
          D.FDataSetJoin->append();
          D.FDataSetJoin->fieldByName("Alias").setAsString("p");
          D.FDataSetJoin->fieldByName("TableName").setAsString("kvzxc.parteneri");
          D.FDataSetJoin->fieldByName("JoinCond").setAsString("p.cod = a.codp");
          D.FDataSetJoin->post();
        }
        D.FDataSet->append();
        D.FDataSet->fieldByName("coloana").setAsString(R.Column.Coloana);
        D.FDataSet->fieldByName("Alias").setAsString(R.Column.Alias);
        D.FDataSet->fieldByName("Display").setAsString(R.Column.Display);
        D.FDataSet->post();
        D.BtnOK->click();
        Saved = D.modalResult() == pf::ui::mrOk;
      });
      F.btnColoaneSuplimentareView->click();
    });
    ASSERT_TRUE(Saved) << ::testing::PrintToString(Host.shown);
    ASSERT_TRUE(pf::rtl::fileExists(File));
    First = false;
    // every column saved so far, with its caption and the joined values
    std::vector<std::string> Names, Seen, Wanted;
    for (const Round& Done : Rounds) {
      Wanted.push_back(Done.Column.Display + ": " + ::testing::PrintToString(Done.Values));
      if (&Done == &R) break;
    }
    Show(P, [&](TKalvSForm& F) {
      Filter(F, "COD", "");
      for (V->first(); !V->eof(); V->next()) Names.push_back(V->fieldByName("den").asString());
      for (const Round& Done : Rounds) {
        kvz::TKalvDBColumn* C = F.Grid->GetColumnByFieldName(Done.Column.Alias);
        ASSERT_NE(C, nullptr) << Done.Column.Alias;
        ASSERT_NE(C->field(), nullptr) << Done.Column.Alias;
        std::vector<std::string> Values;
        for (V->first(); !V->eof(); V->next()) Values.push_back(C->field()->asString());
        Seen.push_back(C->title().caption() + ": " + ::testing::PrintToString(Values));
        // the title can be read: the column is at least as wide as its title
        pf::ui::Bitmap Measure(4, 4);
        Measure.canvas().font().assign(C->title().font());
        EXPECT_GE(C->width(), Measure.canvas().textWidth(C->title().caption())) << Done.Column.Alias;
        if (&Done == &R) break;
      }
      listforms_test::Render(F, "list_form_extra_columns_pg_" + R.Column.Alias);
    });
    EXPECT_EQ(Names, (std::vector<std::string>{"Surub", "Piulita", "Saiba"}));
    EXPECT_EQ(Seen, Wanted);
  }
  delete Module;
  std::remove(File.c_str());
  Conn->executeDirect("DROP SCHEMA kvzxc CASCADE");
  g_CurrentConnection = OldCurrent;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
}

// Select all with marked rows: three rows marked with Ctrl+click in an order of their own, with Shift+Down, or with
// Ctrl+Enter and Shift+Enter beside clicks; the question counts them, and after Yes exactly those codes are chosen,
// once each, in the order they were marked (a marking Enter chooses nothing itself). Nothing asks the grid for its
// key field before the marks.
TEST(ListFormsPg, SelectAllChoosesTheMarkedRowsInMarkingOrder) {
  struct Way {
    const char* Name;
    std::function<void(TKalvSForm&)> Mark;
    std::vector<std::int64_t> Chosen;
  };
  const Way Ways[] = {
      {"ctrl_click",
       [](TKalvSForm& F) {
         for (int Row : {4, 1, 7}) pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, Row), pf::ui::mbLeft, pf::ui::ssCtrl);
       },
       {5, 2, 8}},
      {"shift_down",
       [](TKalvSForm& F) {
         pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, 1));
         for (int i = 0; i < 3; ++i) pf::ui::test::key(*F.Grid, pf::ui::VK_DOWN, pf::ui::ssShift);
       },
       {2, 3, 4}},
      {"ctrl_click_ctrl_enter",
       [](TKalvSForm& F) {
         for (int Row : {2, 5}) pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, Row), pf::ui::mbLeft, pf::ui::ssCtrl);
         for (int i = 0; i < 3; ++i) pf::ui::test::key(*F.activeControl(), pf::ui::VK_DOWN);
         pf::ui::test::key(*F.activeControl(), pf::ui::VK_RETURN, pf::ui::ssCtrl);
       },
       {3, 6, 9}},
      {"shift_enter",
       [](TKalvSForm& F) {
         pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, 6));
         pf::ui::test::key(*F.activeControl(), pf::ui::VK_RETURN, pf::ui::ssShift);
         pf::ui::test::key(*F.activeControl(), pf::ui::VK_UP);
         pf::ui::test::key(*F.activeControl(), pf::ui::VK_RETURN, pf::ui::ssShift);
         pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, 1), pf::ui::mbLeft, pf::ui::ssCtrl);
       },
       {7, 6, 2}},
  };
  for (const Way& W : Ways) {
    SCOPED_TRACE(W.Name);
    KVZ_REQUIRE_PG(srv);
    auto Conn = StartOnServer(srv);
    kvz::testing::AnsweringMessageHost Host;
    Host.withCaptions = true;
    MessagesStart();
    SetKalvMessageHost(&Host);
    Conn->executeDirect("DROP SCHEMA IF EXISTS kvzsa CASCADE");
    Conn->executeDirect("CREATE SCHEMA kvzsa");
    Conn->executeDirect("CREATE TABLE kvzsa.t (cod numeric(10), den varchar(40))");
    Conn->executeDirect("INSERT INTO kvzsa.t SELECT g, 'Articol ' || g FROM generate_series(1, 20) g");
    auto* Module = new TKalvDBModule(nullptr, Conn.get());
    Module->setName("ModSa");
    TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), "vSel", "SELECT cod, den FROM kvzsa.t<where_filter> ORDER BY cod");
    Info->UseSelectAll = true;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    P->SetMultiSelect(true);
    std::vector<std::int64_t> Chosen;
    P->AfterChoose = [&](pf::rtl::Component*, pf::db::DataSet* D) { Chosen.push_back(D->fields(0)->asLargeInt()); };
    int Result = -1;
    Show(P, [&](TKalvSForm& F) {
      Filter(F, "COD", "");
      ASSERT_EQ(V->recordCount(), 20);
      ASSERT_TRUE(F.BSelectAll->visible());
      W.Mark(F);
      pf::ui::test::pump(2);
      ASSERT_EQ(F.Grid->MultiSelectCount(), 3);
      ASSERT_TRUE(Chosen.empty());
      ASSERT_EQ(F.modalResult(), pf::ui::mrNone);
      pf::ui::test::click(*F.BSelectAll, pf::ui::test::centre(*F.BSelectAll));
      Result = F.modalResult();
    });
    ASSERT_FALSE(Host.shown.empty());
    EXPECT_EQ(Host.shown[0].rfind("Inregistrari: 3", 0), 0u) << Host.shown[0];
    EXPECT_EQ(Chosen, W.Chosen);
    EXPECT_EQ(Result, pf::ui::mrCancel);
    delete Module;
    Conn->executeDirect("DROP SCHEMA kvzsa CASCADE");
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    MessagesEnd();
  }
}

// The keys that mark only mark, also in a list that hands back one record: it stays open on the marked row. A list
// the filter left empty hands back nothing and marks nothing, whatever key or click asks for its current record,
// and "Toate" there (confirmed) chooses nothing and closes the list. A double click on a row hands that record back
// once, in a list of one record or of several.
TEST(ListFormsPg, MarkingKeysOnlyMarkAndAnEmptyListChoosesNothing) {
  struct Case {
    const char* Name;
    const char* Cell;  // the condition of the key's filter cell
    bool Multi;        // the list hands back several records
    std::function<void(TKalvSForm&)> Act;
    int Marks;
    std::vector<std::int64_t> Chosen;
    int Result;
  };
  auto Key = [](int Vk, pf::ui::ShiftState Shift) {
    return [Vk, Shift](TKalvSForm& F) {
      pf::ui::test::click(*F.Grid, RowPoint(*F.Grid, 0));
      pf::ui::test::key(*F.activeControl(), Vk, Shift);
    };
  };
  auto DoubleClick = [](int Row) {
    return [Row](TKalvSForm& F) { pf::ui::test::dblClick(*F.Grid, RowPoint(*F.Grid, Row)); };
  };
  const Case Cases[] = {
      {"ctrl_enter", "", false, Key(pf::ui::VK_RETURN, pf::ui::ssCtrl), 1, {}, pf::ui::mrNone},
      {"shift_enter", "", false, Key(pf::ui::VK_RETURN, pf::ui::ssShift), 1, {}, pf::ui::mrNone},
      {"empty_enter", "999", false, Key(pf::ui::VK_RETURN, 0), 0, {}, pf::ui::mrNone},
      {"empty_ctrl_enter", "999", false, Key(pf::ui::VK_RETURN, pf::ui::ssCtrl), 0, {}, pf::ui::mrNone},
      {"empty_shift_down", "999", false, Key(pf::ui::VK_DOWN, pf::ui::ssShift), 0, {}, pf::ui::mrNone},
      {"empty_double_click", "999", false, DoubleClick(0), 0, {}, pf::ui::mrNone},
      {"empty_double_click_multi", "999", true, DoubleClick(0), 0, {}, pf::ui::mrNone},
      {"empty_toate", "999", false,
       [](TKalvSForm& F) { pf::ui::test::click(*F.BSelectAll, pf::ui::test::centre(*F.BSelectAll)); }, 0, {},
       pf::ui::mrCancel},
      {"double_click", "", false, DoubleClick(2), 0, {3}, pf::ui::mrOk},
      {"double_click_multi", "", true, DoubleClick(4), 0, {5}, pf::ui::mrNone},
  };
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzmk CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzmk");
  Conn->executeDirect("CREATE TABLE kvzmk.t (cod numeric(10), den varchar(40))");
  Conn->executeDirect("INSERT INTO kvzmk.t SELECT g, 'Articol ' || g FROM generate_series(1, 12) g");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModMk");
  TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), "vMk", "SELECT cod, den FROM kvzmk.t<where_filter> ORDER BY cod");
  Info->UseSelectAll = true;
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  std::vector<std::int64_t> Chosen;
  P->AfterChoose = [&](pf::rtl::Component*, pf::db::DataSet* D) { Chosen.push_back(D->fields(0)->asLargeInt()); };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Chosen.clear();
    P->SetMultiSelect(C.Multi);
    int Result = -1, Marks = -1, Forms = 0;
    Show(P, [&](TKalvSForm& F) {
      Filter(F, "COD", C.Cell);
      C.Act(F);
      pf::ui::test::pump(2);
      Result = F.modalResult();
      Marks = F.Grid->MultiSelectCount();
      for (pf::ui::Form* Shown : pf::ui::screen().forms())
        if (dynamic_cast<TKalvSForm*>(Shown) && Shown->visible()) ++Forms;
    });
    EXPECT_EQ(Chosen, C.Chosen);
    EXPECT_EQ(Result, C.Result);
    EXPECT_EQ(Marks, C.Marks);
    EXPECT_EQ(Forms, 1);
  }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzmk CASCADE");
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// "Toate" without marks over a list keyed by text codes, with and without multi-select, confirmed: every row with a
// code is chosen once, in the list's order, without a message beyond the question; a row whose code is empty or
// null is no record to hand on.
TEST(ListFormsPg, ToateOverATextKeyChoosesEveryRowWithACode) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvztk CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvztk");
  Conn->executeDirect("CREATE TABLE kvztk.t (cod varchar(10), den varchar(40))");
  Conn->executeDirect("INSERT INTO kvztk.t SELECT 'A' || lpad(g::text, 2, '0'), 'Articol ' || g FROM generate_series(1, 12) g");
  Conn->executeDirect("INSERT INTO kvztk.t VALUES ('', 'Fara cod'), (NULL, 'Nul')");
  std::vector<std::string> Expected;
  for (int i = 1; i <= 12; ++i) Expected.push_back(std::string(i < 10 ? "A0" : "A") + std::to_string(i));
  for (const bool Multi : {false, true}) {
    SCOPED_TRACE(Multi ? "multi-select" : "single");
    kvz::testing::AnsweringMessageHost Host;
    SetKalvMessageHost(&Host);
    auto* Module = new TKalvDBModule(nullptr, Conn.get());
    Module->setName("ModTk");
    TKalvDBDataViewInfo* Info =
        DefineView(Module, Conn.get(), "vTk", "SELECT cod, den FROM kvztk.t<where_filter> ORDER BY cod NULLS LAST");
    Info->UseSelectAll = true;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    P->SetMultiSelect(Multi);
    std::vector<std::string> Chosen;
    P->AfterChoose = [&](pf::rtl::Component*, pf::db::DataSet* D) { Chosen.push_back(D->fields(0)->asString()); };
    int Rows = -1;
    Show(P, [&](TKalvSForm& F) {
      Filter(F, "COD", "");
      Rows = V->recordCount();
      ASSERT_TRUE(F.BSelectAll->visible());
      pf::ui::test::click(*F.BSelectAll, pf::ui::test::centre(*F.BSelectAll));
      pf::ui::test::pump(2);
    });
    EXPECT_EQ(Rows, 14);
    ASSERT_EQ(Host.shown.size(), 1u) << ::testing::PrintToString(Host.shown);
    EXPECT_EQ(Chosen, Expected);
    delete Module;
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
  Conn->executeDirect("DROP SCHEMA kvztk CASCADE");
}

// A bigint key is a number to the list: right-aligned with the number mark, and "<=12" typed into its filter cell
// keeps the twelve rows up to 12 (as text it would keep only "12").
TEST(ListFormsPg, ABigintKeyIsFilteredAsANumber) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzbi CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzbi");
  Conn->executeDirect("CREATE TABLE kvzbi.t (cod bigint, den varchar(40))");
  Conn->executeDirect("INSERT INTO kvzbi.t SELECT g, 'Articol ' || g FROM generate_series(1, 30) g");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModBi");
  TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), "vBig", "SELECT cod, den FROM kvzbi.t<where_filter> ORDER BY cod");
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  int Rows = -1, Mark = -1;
  pf::ui::Alignment Align = pf::ui::taLeftJustify;
  std::string Text;
  Show(P, [&](TKalvSForm& F) {
    listforms_test::TypeFilter(F, "COD", "<=12");
    EXPECT_EQ(F.GFilter->cells(F.GFilter->col(), 0), "<=12");
    Rows = V->recordCount();
    Text = P->SQLFilterText();
    kvz::TKalvDBColumn* C = F.Grid->GetColumnByFieldName("COD");
    ASSERT_NE(C, nullptr);
    Mark = C->DataType;
    Align = C->alignment();
  });
  EXPECT_EQ(Rows, 12) << Text;
  EXPECT_EQ(Mark, 1);
  EXPECT_EQ(Align, pf::ui::taRightJustify);
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzbi CASCADE");
}

// A detailed list of a single-document view, shown again after the program moved to another database where its
// query gives a column another kind (numbers there, texts here): the list opens there with the filter row's cell
// read by the new column's kind, not with the condition made for the old one, and so does a cell typed there. No
// server error reaches the user.
TEST(ListFormsPg, ADetailedListMovedToAnotherDatabaseReadsItsFilterByTheNewFields) {
  KVZ_REQUIRE_PG(srv);
  auto A = StartOnServer(srv);
  auto B = StartOnServer(srv);
  A->executeDirect("DROP SCHEMA IF EXISTS kvzmva CASCADE");
  A->executeDirect("DROP SCHEMA IF EXISTS kvzmvb CASCADE");
  A->executeDirect("CREATE SCHEMA kvzmva");
  A->executeDirect("CREATE SCHEMA kvzmvb");
  A->executeDirect("CREATE TABLE kvzmva.t (cod integer, val numeric(10,2))");
  A->executeDirect("INSERT INTO kvzmva.t SELECT g, g FROM generate_series(1, 20) g");
  A->executeDirect("CREATE TABLE kvzmvb.t (cod integer, val varchar(20))");
  A->executeDirect("INSERT INTO kvzmvb.t SELECT g, g::text FROM generate_series(1, 20) g");
  A->executeDirect("SET search_path TO kvzmva");
  B->executeDirect("SET search_path TO kvzmvb");
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  const bool OldSwitch = g_SwitchToCurrentConnection;
  g_SwitchToCurrentConnection = true;
  g_CurrentConnection = A.get();
  auto* Module = new TKalvDBModule(nullptr, A.get());
  Module->setName("ModMove");
  TKalvDBDataViewInfo* Info =
      QueryView(Module, A.get(), "vMove", "SELECT cod, val FROM t<where_filter> ORDER BY cod", "VIEW_MV", "Mutat");
  Info->Detailed = true;
  Info->SingleDocument = true;
  Info->FiltruVid = true;
  Info->Width = 640;
  Info->Height = 420;
  pf::db::DataSet* V = Info->GetView(1);
  int Numbers = -1, Opened = -1, Texts = -1;
  std::string Cell;
  listforms_test::ShowEitherList(V, [&](auto& F) {
    pf::ui::test::pump(3);
    listforms_test::TypeFilter(F, "VAL", "1/2");
    pf::ui::test::pump(2);
    Numbers = V->recordCount();
  });
  EXPECT_EQ(Numbers, 2);
  g_CurrentConnection = B.get();
  listforms_test::ShowEitherList(V, [&](auto& F) {
    pf::ui::test::pump(3);
    Opened = V->active() ? V->recordCount() : -1;
    Cell = F.GFilter->cells(listforms_test::FilterCellOf(F, "VAL"), 0);
    listforms_test::TypeFilter(F, "VAL", "=12");
    pf::ui::test::pump(2);
    Texts = V->recordCount();
  });
  // the cell the user left, read as texts between "1" and "2"
  EXPECT_EQ(Cell, "1/2");
  const int AsTexts =
      B->execScalar("SELECT count(*) FROM kvzmvb.t WHERE upper(val) >= '1%' AND upper(val) <= '2%'").asInteger();
  ASSERT_GT(AsTexts, 2);
  EXPECT_EQ(Opened, AsTexts);
  EXPECT_EQ(Texts, 1);  // the text "12"
  EXPECT_TRUE(Host.shown.empty()) << ::testing::PrintToString(Host.shown);
  g_CurrentConnection = OldCurrent;
  g_SwitchToCurrentConnection = OldSwitch;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  delete Module;
  A->executeDirect("DROP SCHEMA kvzmva CASCADE");
  A->executeDirect("DROP SCHEMA kvzmvb CASCADE");
}

// Number, decimal and date cells typed into the filter row of the standard and the detailed list, on the server and
// among the rows read, mean the same before and after the grid's refresh corner: Enter, a click on the corner, Enter
// again keep each time the rows the server keeps, and the label counts them and names the condition.
TEST(ListFormsPg, AFilterReadsTheSameAfterTheRefreshCorner) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzrc CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzrc");
  Conn->executeDirect("CREATE TABLE kvzrc.t (cod integer, val numeric(10,2), zi date)");
  Conn->executeDirect("INSERT INTO kvzrc.t SELECT g, ((g % 40) - 20) * 1.5, date '2025-01-01' + g FROM "
                      "generate_series(1, 200) g");
  struct Case {
    const char* Field;
    const char* Cell;
    const char* Server;   // the condition as a user reads the cell, written by hand
    const char* Caption;  // how the label names it
  } Cases[] = {
      {"COD", "<=12", "cod <= 12", "<= 12"},
      {"COD", "50/80", "cod BETWEEN 50 AND 80", "50..80"},
      {"VAL", "<-5", "val < -5", "< -5"},
      {"VAL", "-3/4,5", "val BETWEEN -3 AND 4.5", "-3..4,5"},
      {"ZI", "<=10.1.2025", "zi <= '2025-01-10'", "<=10.1.2025"},
      {"ZI", "1.3.2025/15.3.2025", "zi BETWEEN '2025-03-01' AND '2025-03-15'", ".."},
  };
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModRc");
  int Views = 0;
  for (const bool Detailed : {false, true})
    for (const bool OnServer : {true, false}) {
      const std::string Road = std::string(Detailed ? "detailed" : "standard") + (OnServer ? " server" : " local");
      SCOPED_TRACE(Road);
      TKalvDBDataViewInfo* Info = QueryView(Module, Conn.get(), "vRc" + std::to_string(++Views),
                                            std::string("SELECT cod, val, zi FROM kvzrc.t") +
                                                (OnServer ? "<where_filter>" : "") + " ORDER BY cod",
                                            "VIEW_RC", "Filtru");
      Info->SetSQLFiltered(OnServer);
      Info->Detailed = Detailed;
      Info->FiltruVid = true;
      Info->Width = 640;
      Info->Height = 420;
      pf::db::DataSet* V = Info->GetView(1);
      int Checked = 0;
      auto Run = [&](auto& F) {
        pf::ui::test::pump(3);
        for (const Case& C : Cases) {
          SCOPED_TRACE(C.Cell);
          const int Expected =
              Conn->execScalar(std::string("SELECT count(*) FROM kvzrc.t WHERE ") + C.Server).asInteger();
          ASSERT_GT(Expected, 1);
          const int At = listforms_test::FilterCellOf(F, C.Field);
          ASSERT_GE(At, 0);
          const auto Check = [&](const char* When) {
            SCOPED_TRACE(When);
            EXPECT_EQ(V->recordCount(), Expected);
            const std::string Label = F.LAll->caption();
            EXPECT_EQ(Label.rfind("Filtru : " + std::to_string(Expected) + " linii", 0), 0u) << Label;
            EXPECT_NE(Label.find(C.Caption), std::string::npos) << Label;
            EXPECT_EQ(F.GFilter->cells(At, 0), C.Cell);
            ++Checked;
          };
          listforms_test::TypeFilter(F, C.Field, C.Cell);
          pf::ui::test::pump(2);
          Check("Enter");
          pf::ui::test::click(*F.Grid, F.Grid->cellRect(0, 0).center());
          pf::ui::test::pump(2);
          Check("the refresh corner");
          // into the cell again, and Enter on the condition it shows
          pf::ui::test::click(*F.GFilter, F.GFilter->cellRect(At, 0).center());
          pf::ui::test::key(*F.activeControl(), pf::ui::VK_RETURN);
          pf::ui::test::pump(2);
          Check("Enter again");
          listforms_test::TypeFilter(F, C.Field, "");
        }
      };
      listforms_test::ShowEitherList(V, Run);
      EXPECT_EQ(Checked, 3 * static_cast<int>(std::size(Cases)));
    }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzrc CASCADE");
}

}  // namespace

namespace {

// A list over a direct view with a client filter: the user filters, picks the third row with the mouse and empties
// the filter; the record the user picked stays the current one.
TEST(ListFormsPg, EmptyingAClientFilterKeepsThePickedRecord) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzlk CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzlk");
  Conn->executeDirect("CREATE TABLE kvzlk.t (cod integer, den varchar(60))");
  Conn->executeDirect("INSERT INTO kvzlk.t SELECT g, 'Articol ' || g FROM generate_series(1, 12) g");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModKeep");
  auto* Info = QueryView(Module, Conn.get(), "vKeep", "SELECT cod, den FROM kvzlk.t ORDER BY cod", "VIEW_T", "Articole");
  Info->SetSQLFiltered(false);
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  int Picked = -1, AfterClear = -1, RowsFiltered = -1, RowsAfter = -1;
  std::string BaseName, FormName;
  bool BaseIsFrameworkSource = false;
  Show(P, [&](TKalvSForm& F) {
    Filter(F, "COD", ">4");
    RowsFiltered = V->recordCount();
    pf::ui::test::pump(5);
    const pf::rtl::Rect R = F.Grid->cellRect(F.Grid->dataToRawCol(0), F.Grid->titleOffset() + 2);
    pf::ui::test::click(*F.Grid, {R.left + 4, R.top + 3});
    Picked = V->fieldByName("cod").asInteger();
    // A client filter has no filter button: the filter is emptied in its row.
    ASSERT_FALSE(F.BFilter->visible());
    Filter(F, "COD", "");
    AfterClear = V->fieldByName("cod").asInteger();
    RowsAfter = V->recordCount();
    listforms_test::Render(F, "list_form_filter_cleared");
    // the form's own source is the framework's data source, named after the form
    BaseName = F.BaseDS() ? F.BaseDS()->name() : std::string();
    FormName = F.name();
    BaseIsFrameworkSource = dynamic_cast<TKalvDBDataSource*>(F.BaseDS()) != nullptr;
  });
  EXPECT_TRUE(BaseIsFrameworkSource);
  EXPECT_FALSE(FormName.empty());
  EXPECT_EQ(BaseName, FormName + "_BaseDS");
  EXPECT_EQ(RowsFiltered, 8);
  EXPECT_EQ(Picked, 7);
  EXPECT_EQ(RowsAfter, 12);
  EXPECT_EQ(AfterClear, 7);
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzlk CASCADE");
}

}  // namespace

namespace {

// A condition led by ";" typed into a number cell keeps the same rows whether the server filters or the list filters
// the rows it holds, and the label counts the rows kept on both roads.
TEST(ListFormsPg, ACellLedBySemicolonKeepsTheSameRowsAndLabelOnBothRoads) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzsc CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzsc");
  Conn->executeDirect("CREATE TABLE kvzsc.t (cod integer, den varchar(60))");
  Conn->executeDirect("INSERT INTO kvzsc.t SELECT g, 'Articol ' || g FROM generate_series(1, 18) g");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModSc");
  for (const bool OnServer : {true, false}) {
    SCOPED_TRACE(OnServer ? "server" : "local");
    TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), OnServer ? "vScServer" : "vScLocal",
                                           "SELECT cod, den FROM kvzsc.t<where_filter> ORDER BY cod");
    Info->SetSQLFiltered(OnServer);
    Info->FiltruVid = true;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    std::vector<int> Codes;
    std::string Label;
    bool Local = false;
    Show(P, [&](TKalvSForm& F) {
      Local = F.Grid->UseFilter();
      listforms_test::TypeFilter(F, "COD", ";<=4");
      pf::ui::test::pump(2);
      for (V->first(); !V->eof(); V->next()) Codes.push_back(V->fieldByName("cod").asInteger());
      Label = F.LAll->caption();
    });
    EXPECT_EQ(Local, !OnServer);
    EXPECT_EQ(Codes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Label.rfind("Filtru : 4 linii", 0), 0u) << Label;
  }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzsc CASCADE");
}

}  // namespace

namespace {

// A condition with a term that does not read, typed into the filter cell of a list filtered on the server and of
// one filtered locally: both warn once, drop the term from its run and keep the same rows; "Toate" then offers those.
TEST(ListFormsPg, ATermThatDoesNotReadIsDroppedAlikeOnBothRoads) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzfr CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzfr");
  Conn->executeDirect("CREATE TABLE kvzfr.t (cod integer, val numeric(10,2), zi date)");
  Conn->executeDirect("INSERT INTO kvzfr.t SELECT g, g % 6, date '2025-12-25' + g * 3 FROM generate_series(1, 18) g");
  struct Case {
    const char* Field;
    const char* Cell;
    int Rows;  // what the server's condition keeps: the readable terms
  } Cases[] = {
      {"VAL", "<3;20.5.3", 9},
      {"VAL", "20.5.3;<1", 3},
      {"ZI", "<05.01.2026;<32.13.2026", 3},
      {"ZI", ">=01.02.2026&<30.02.2026", 6},
  };
  for (const bool OnServer : {true, false}) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(std::string(OnServer ? "server " : "local ") + C.Cell);
      const FilterRoadSeen Seen =
          TypeIntoFilterRoad(Conn.get(), "FR", "SELECT cod, val, zi FROM kvzfr.t", OnServer, C.Field, C.Cell);
      EXPECT_EQ(Seen.Rows, C.Rows);
      // the label names the terms kept, with no join left hanging after the last
      if (OnServer) {
        EXPECT_NE(Seen.Label.find("Filtru : " + std::to_string(C.Rows) + " linii"), std::string::npos) << Seen.Label;
        EXPECT_FALSE(Seen.Label.ends_with("sau $1") || Seen.Label.ends_with("si $1")) << Seen.Label;
      }
      ASSERT_EQ(Seen.Shown.size(), 2u) << ::testing::PrintToString(Seen.Shown);
      EXPECT_NE(Seen.Shown[0].find("Eroare in conditia"), std::string::npos) << Seen.Shown[0];
      EXPECT_NE(Seen.Shown[1].find("Inregistrari: " + std::to_string(C.Rows)), std::string::npos) << Seen.Shown[1];
    }
  }
  Conn->executeDirect("DROP SCHEMA kvzfr CASCADE");
}

// A cell that joins AND runs by OR, typed into the filter row of a list filtered on the server and of one filtered
// locally, over some thousands of rows: both keep the rows the server's own reading of the condition keeps, and
// "Toate" then offers those.
TEST(ListFormsPg, AndInsideOrKeepsTheServersRowsOnBothRoads) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzao CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzao");
  Conn->executeDirect("CREATE TABLE kvzao.t (cod integer, val numeric(10,2), zi date)");
  Conn->executeDirect(
      "INSERT INTO kvzao.t SELECT g, g % 20, date '2025-01-01' + (g % 400) FROM generate_series(1, 3000) g");
  struct Case {
    const char* Field;
    const char* Cell;
    const char* Server;  // the condition as a user reads the cell, written by hand
  } Cases[] = {
      {"VAL", ">=10&<=12;>=1&<=3", "(val >= 10 AND val <= 12) OR (val >= 1 AND val <= 3)"},
      {"COD", "5;7&17", "cod::text LIKE '%5%' OR (cod::text LIKE '%7%' AND cod::text LIKE '%17%')"},
      {"ZI", "1.1.2025/31.1.2025;1.3.2025/31.3.2025&>=15.3.2025",
       "zi BETWEEN '2025-01-01' AND '2025-01-31' OR (zi BETWEEN '2025-03-01' AND '2025-03-31' AND zi >= '2025-03-15')"},
      {"ZI", "2.2025&>=20.2.2025;1.2025&<=3.1.2025", "(zi >= '2025-02-20' AND zi <= '2025-02-28') OR "
                                                   "(zi >= '2025-01-01' AND zi <= '2025-01-03')"},
  };
  for (const Case& C : Cases) {
    const int Expected =
        Conn->execScalar(std::string("SELECT count(*) FROM kvzao.t WHERE ") + C.Server).asInteger();
    for (const bool OnServer : {true, false}) {
      SCOPED_TRACE(std::string(OnServer ? "server " : "local ") + C.Cell);
      const FilterRoadSeen Seen =
          TypeIntoFilterRoad(Conn.get(), "AO", "SELECT cod, val, zi FROM kvzao.t", OnServer, C.Field, C.Cell);
      EXPECT_GT(Expected, 0);
      EXPECT_EQ(Seen.Rows, Expected);
      ASSERT_EQ(Seen.Shown.size(), 1u) << ::testing::PrintToString(Seen.Shown);
      EXPECT_NE(Seen.Shown[0].find("Inregistrari: " + std::to_string(Expected)), std::string::npos) << Seen.Shown[0];
    }
  }
  Conn->executeDirect("DROP SCHEMA kvzao CASCADE");
}

// A boolean column and a column of text codes spelled in many ways, their list's column showing the lines of a pick
// list: a condition typed into the filter cell keeps the rows whose value the cell shows that line for (a line with
// a code stands for its code, a plain line for its place; yes is true), on the server as over the rows read, and
// "Toate" then offers those.
TEST(ListFormsPg, ACodedCellKeepsTheRowsOfItsCodesOnBothRoads) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzcb CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzcb");
  Conn->executeDirect("CREATE TABLE kvzcb.t (cod integer, bl boolean, cd varchar(5))");
  // true in 12 rows, false in 6, empty in 12; the code 007 spelled six ways (18 rows), 008 three ways (9), "x" (3)
  Conn->executeDirect("INSERT INTO kvzcb.t SELECT g, CASE WHEN g % 5 IN (1, 2) THEN true WHEN g % 5 = 3 THEN false END, "
                      "(ARRAY['007', '7', ' 7', '+007', '008', '8', '08', 'x', '007 ', '0007'])[1 + g % 10] "
                      "FROM generate_series(1, 30) g");
  struct Case {
    const char* Field;
    const char* Lines;  // the column's pick list; empty: none
    int Kind;           // the column's filter kind
    const char* Cell;
    int Rows;
  } Cases[] = {
      {"BL", "", 3, "d", 12},
      {"BL", "", 3, "n", 6},
      {"BL", "0==\nDa", 3, "d", 12},
      {"BL", "Neplatit\nPlatit", 3, "=Platit", 12},
      {"BL", "Neplatit\nPlatit", 0, "Nepl", 6},
      {"BL", "1==Platit\n0==Neplatit", 0, "=Platit", 12},
      {"BL", "1==Platit\n0==Neplatit", 3, "Nepl", 6},
      {"BL", "true==Da\nfalse==Nu", 0, "=Nu", 6},
      {"BL", "1==Platit\n0==Neplatit", 0, "!Nepl", 12},
      {"CD", "007==Brasov\n008==Cluj", 0, "Brasov", 18},
      {"CD", "007==Brasov\n008==Cluj", 0, "=Cluj", 9},
      {"CD", "007==Brasov\n008==Cluj", 0, "!Cluj", 21},
  };
  for (const Case& C : Cases)
    for (const bool OnServer : {true, false}) {
      SCOPED_TRACE(std::string(OnServer ? "server " : "local ") + C.Field + " [" + C.Lines + "] " + C.Cell);
      kvz::testing::AnsweringMessageHost Host;
      SetKalvMessageHost(&Host);
      auto* Module = new TKalvDBModule(nullptr, Conn.get());
      Module->setName("ModCb");
      pf::db::DataSet* V = FilterRoadView(Module, Conn.get(), "vCb", "SELECT cod, bl, cd FROM kvzcb.t", "VIEW_CB", OnServer);
      int Rows = -1;
      Show(GetDataViewProps(V), [&](TKalvSForm& F) {
        kvz::TKalvDBColumn* Col = F.Grid->GetColumnByFieldName(C.Field);
        ASSERT_NE(Col, nullptr);
        // The column as a designed list gives it: its lines, shown instead of the codes, and its kind.
        Col->pickList().setText(C.Lines);
        Col->SetTranslateValue(*C.Lines != 0);
        Col->DataType = C.Kind;
        listforms_test::TypeFilter(F, C.Field, C.Cell);
        pf::ui::test::pump();
        Rows = V->recordCount();
      });
      EXPECT_EQ(Rows, C.Rows);
      EXPECT_TRUE(Host.shown.empty()) << ::testing::PrintToString(Host.shown);
      delete Module;
      SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    }
  Conn->executeDirect("DROP SCHEMA kvzcb CASCADE");
}

// Over databases that order texts by a Romanian collation of the C library or of ICU (whose C library collation is
// bytes), a text range typed into the filter row of a list filtered on the server and of one filtered locally keeps,
// among words with diacritics, the rows the server's own reading keeps, and "Toate" then offers those.
TEST(ListFormsPg, ATextRangeKeepsTheServersRowsUnderARomanianCollation) {
  KVZ_REQUIRE_PG(srv);
  struct Database {
    const char* Name;
    const char* Order;  // how it is made
  } Databases[] = {{"kvzlist_ro", kvz::testing::kRomanianLibcOrder}, {"kvzlist_icu", kvz::testing::kRomanianIcuOrder}};
  for (const Database& Db : Databases) {
    SCOPED_TRACE(Db.Name);
    auto Admin = StartOnServer(srv);
    for (const std::string& Sql : kvz::testing::freshDatabaseSql(Db.Name, Db.Order)) Admin->executeDirect(Sql);
    kvz::testing::PgServer Ro = srv;
    Ro.database = Db.Name;
    {
      auto Conn = StartOnServer(Ro);
      Conn->executeDirect("CREATE TABLE t (cod integer, den varchar(40))");
      Conn->executeDirect(
          "INSERT INTO t SELECT row_number() OVER (), w FROM unnest(ARRAY['apă', 'Apa', 'arbore', 'ăla', 'âine', "
          "'bec', 'becă', 'beton', 'țară', 'ștampilă', 'zebra', 'Îngheț', 'inel', 'șa', 'sac', 'tac', 'a b', 'a-c']) w");
      struct Case {
        const char* Cell;
        const char* Server;  // the condition as a user reads the cell, written by hand
      } Cases[] = {
          {"A/B", "upper(den) BETWEEN 'A%' AND 'B%'"},
          {"APA/BEC", "upper(den) BETWEEN 'APA%' AND 'BEC%'"},
          {"S/T", "upper(den) BETWEEN 'S%' AND 'T%'"},
          {"I/J;Z/", "upper(den) BETWEEN 'I%' AND 'J%' OR upper(den) LIKE 'Z%'"},
      };
      for (const Case& C : Cases) {
        const int Expected = Conn->execScalar(std::string("SELECT count(*) FROM t WHERE ") + C.Server).asInteger();
        for (const bool OnServer : {true, false}) {
          SCOPED_TRACE(std::string(OnServer ? "server " : "local ") + C.Cell);
          const FilterRoadSeen Seen =
              TypeIntoFilterRoad(Conn.get(), "RO", "SELECT cod, den FROM t", OnServer, "DEN", C.Cell);
          EXPECT_GT(Expected, 0);
          EXPECT_EQ(Seen.Rows, Expected);
          ASSERT_EQ(Seen.Shown.size(), 1u) << ::testing::PrintToString(Seen.Shown);
          EXPECT_NE(Seen.Shown[0].find("Inregistrari: " + std::to_string(Expected)), std::string::npos)
              << Seen.Shown[0];
        }
      }
    }
    Admin = StartOnServer(srv);  // the program's session on the first server again
    Admin->executeDirect(std::string("DROP DATABASE ") + Db.Name + " WITH (FORCE)");
  }
}

// Over databases that order texts by bytes (C.UTF-8) or by a Romanian collation of the C library or of ICU, a click
// on a text column's title orders the rows of the standard and of the detailed list, filtered on the server or
// locally, as the server's ORDER BY gives them, up and down: a column of the database's order, one of the "C"
// collation (bytes) and one of Romanian ICU, rows without a text among them. Typing, in small letters, every
// beginning of the words, each column of those orders in turn the list's searched one, sorted up and sorted down,
// lands on the first row the server's order gives among those that begin with the text whatever its case.
TEST(ListFormsPg, ATitleClickOrdersTheRowsAsTheServersOrderBy) {
  KVZ_REQUIRE_PG(srv);
  struct Database {
    const char* Name;
    const char* Order;  // how it is made
  } Databases[] = {{"kvzsort_cu", "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"},
                   {"kvzsort_ro", kvz::testing::kRomanianLibcOrder},
                   {"kvzsort_icu", kvz::testing::kRomanianIcuOrder}};
  const char* Fields[] = {"DEN", "DENC", "DENI"};
  // typed a letter at a time; after each the row reached is checked
  const char* Words[] = {"po", "ionescu", "ștefănescu", "zm", "ab", "ana", "ăsta", "îngeraș", "ma", "dobre",
                         "ene", "a b", "a-c", "iarbă", "țară", "mere", "șa", "âine"};
  int Sorted = 0, Found = 0;
  for (const Database& Db : Databases) {
    SCOPED_TRACE(Db.Name);
    auto Admin = StartOnServer(srv);
    for (const std::string& Sql : kvz::testing::freshDatabaseSql(Db.Name, Db.Order)) Admin->executeDirect(Sql);
    kvz::testing::PgServer Ro = srv;
    Ro.database = Db.Name;
    {
      auto Conn = StartOnServer(Ro);
      Conn->executeDirect("CREATE TABLE t (cod integer, den varchar(40), denc varchar(40) COLLATE \"C\", "
                          "deni varchar(40) COLLATE \"ro-RO-x-icu\")");
      Conn->executeDirect(
          "INSERT INTO t SELECT n, w, w, w FROM unnest(ARRAY['zmeură', 'înger', 'șosea', 'iarbă', 'Iarbă', 'ÎNGER', "
          "'ăla', 'Apă', 'apă', 'abc', 'Zmeu', 'țară', 'Țară', 'a b', 'a-c', 'mere', 'Mere', 'âine', 'Ana', 'șa', "
          "'Popescu', 'Ionescu', 'Ștefănescu', 'Zamfir', 'Bogdan', 'Ăsta', 'Îngeraș', 'Maria', 'Dobre', 'Ene', "
          "'POPA', 'ȘTEFAN', 'IONESCU', NULL, 'MARIA', NULL]) WITH ORDINALITY AS u(w, n)");
      // what psql shows for the rows a cell on COD keeps
      const auto ServerOrder = [&](const std::string& Field, bool Descending) {
        pf::db::Query Q;
        Q.setConnection(Conn.get());
        Q.setSql("SELECT " + Field + " FROM t WHERE cod <> 2 ORDER BY " + Field + (Descending ? " DESC" : ""));
        Q.open();
        std::vector<std::string> Rows;
        for (; !Q.eof(); Q.next()) Rows.push_back(Q.fields(0)->asString());
        return Rows;
      };
      // the first of those rows, in the server's order, whose text begins with Typed in any case
      const auto ServerFirst = [&](const std::string& Field, bool Descending, const std::string& Typed) {
        return Conn
            ->execScalar("SELECT " + Field + " FROM t WHERE cod <> 2 AND upper(" + Field +
                         " COLLATE \"ro-RO-x-icu\") LIKE upper('" + Typed + "' COLLATE \"ro-RO-x-icu\") || '%' " +
                         "ORDER BY " + Field + (Descending ? " DESC" : "") + " LIMIT 1")
            .asString();
      };
      auto* Module = new TKalvDBModule(nullptr, Conn.get());
      Module->setName("ModSort");
      for (const char* Searched : Fields)
        for (const bool Detailed : {false, true})
          for (const bool OnServer : {true, false}) {
            SCOPED_TRACE(std::string(Searched) + (Detailed ? " detailed " : " standard ") + (OnServer ? "server" : "local"));
            const std::string Name =
                std::string("vSort") + Searched + (Detailed ? "D" : "S") + (OnServer ? "Srv" : "Loc");
            std::string Others;
            for (const char* Field : Fields)
              if (Field != Searched) Others += std::string(", ") + Field;
            // the list searches its first column
            TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), Name,
                                                   "SELECT " + std::string(Searched) + ", cod" + Others + " FROM t" +
                                                       (OnServer ? "<where_filter>" : "") + " ORDER BY cod");
            Info->SetSQLFiltered(OnServer);
            Info->Detailed = Detailed;
            Info->FiltruVid = true;
            Info->Width = 760;
            pf::db::DataSet* V = Info->GetView(1);
            listforms_test::ShowEitherList(V, [&](auto& F) {
              pf::ui::test::pump();
              listforms_test::TypeFilter(F, "COD", "<>2");
              pf::ui::test::pump();
              const auto Seen = [&](const char* Field) {
                std::vector<std::string> Rows;
                for (V->first(); !V->eof(); V->next()) Rows.push_back(V->fieldByName(Field).asString());
                return Rows;
              };
              for (const char* Field : Fields) {
                if (Searched != Fields[0]) break;  // the orders are the same whichever column is searched
                SCOPED_TRACE(Field);
                int Column = -1;
                for (int i = 0; i < F.Grid->Columns().count(); ++i)
                  if (pf::rtl::sameText(F.Grid->Column(i)->fieldName(), Field)) Column = i;
                ASSERT_GE(Column, 0);
                const pf::rtl::Point Title = F.Grid->cellRect(F.Grid->dataToRawCol(Column), 0).center();
                // up, down, then left as it stands, and so on; the standard list shows its first column sorted up
                for (int Click = 0; Click < 4; ++Click) {
                  const bool Current = F.Grid->SortedColumn() == F.Grid->Column(Column);
                  const int Way = Current ? (F.Grid->Column(Column)->SortedWay() + 1) % 3 : 1;
                  const std::vector<std::string> Before = Seen(Field);
                  pf::ui::test::click(*F.Grid, Title);
                  pf::ui::test::pump();
                  EXPECT_EQ(F.Grid->Column(Column)->SortedWay(), Way);
                  EXPECT_EQ(Seen(Field), Way == 0 ? Before : ServerOrder(Field, Way == 2));
                  ++Sorted;
                }
                if (Db.Name == std::string("kvzsort_icu") && Detailed && !OnServer && Field == std::string("DEN")) {
                  V->first();
                  pf::ui::test::pump();
                  listforms_test::Render(*F.Grid, "list_sorted_by_title_click");
                }
              }
              // type-ahead on the first column, sorted up by it and then down by title clicks
              const pf::rtl::Point Title = F.Grid->cellRect(F.Grid->dataToRawCol(0), 0).center();
              for (const int Way : {1, 2}) {
                SCOPED_TRACE(Way == 1 ? "up" : "down");
                for (int Clicks = 0; Clicks < 3 && F.Grid->Column(0)->SortedWay() != Way; ++Clicks) {
                  pf::ui::test::click(*F.Grid, Title);
                  pf::ui::test::pump();
                }
                ASSERT_EQ(F.Grid->Column(0)->SortedWay(), Way);
                ASSERT_EQ(Seen(Searched), ServerOrder(Searched, Way == 2));
                for (const std::string Word : Words) {
                  // a click on the first row ends the last search
                  pf::ui::test::click(*F.Grid, F.Grid->cellRect(F.Grid->dataToRawCol(0), 1).center());
                  pf::ui::test::pump();
                  for (std::size_t i = 0; i < Word.size();) {
                    const std::size_t From = i;
                    pf::rtl::utf8::next(Word, i);
                    pf::ui::test::typeText(*F.Grid, Word.substr(From, i - From));
                    pf::ui::test::pump();
                    const std::string Typed = Word.substr(0, i);
                    EXPECT_EQ(V->fieldByName(Searched).asString(), ServerFirst(Searched, Way == 2, Typed)) << Typed;
                    ++Found;
                  }
                  // Right takes the row's next letter whole, a Romanian one as much as any
                  const std::string Row = V->fieldByName(Searched).asString();
                  const std::string Before = F.Grid->SearchText();
                  if (pf::rtl::utf8::length(Row) <= pf::rtl::utf8::length(Before)) continue;
                  pf::ui::test::key(*F.Grid, pf::ui::VK_RIGHT);
                  pf::ui::test::pump();
                  const std::string After = F.Grid->SearchText();
                  EXPECT_TRUE(pf::rtl::utf8::isValid(After)) << After;
                  EXPECT_EQ(pf::rtl::utf8::length(After), pf::rtl::utf8::length(Before) + 1) << Before << " " << After;
                }
              }
            });
          }
      delete Module;
    }
    Admin = StartOnServer(srv);  // the program's session on the first server again
    Admin->executeDirect(std::string("DROP DATABASE ") + Db.Name + " WITH (FORCE)");
  }
  EXPECT_EQ(Sorted, 3 * 4 * 3 * 4);
  std::size_t Letters = 0;
  for (const std::string Word : Words) Letters += pf::rtl::utf8::length(Word);
  EXPECT_EQ(Found, static_cast<int>(3 * 3 * 4 * 2 * Letters));
}

// The date of the list's information area (its minimum is today) takes a whole date typed field by field, though the fields on the way
// make a day before the minimum or one the month shown lacks; a date that does not exist or lies before today is
// refused with a message when the user leaves the date, and the list keeps its date.
TEST(ListFormsPg, TheListsDateTakesTheDateTypedOrRefusesIt) {
  KVZ_REQUIRE_PG(srv);
  auto Conn = StartOnServer(srv);
  Conn->executeDirect("DROP SCHEMA IF EXISTS kvzxd CASCADE");
  Conn->executeDirect("CREATE SCHEMA kvzxd");
  Conn->executeDirect("CREATE TABLE kvzxd.t (cod integer, den varchar(40))");
  Conn->executeDirect("INSERT INTO kvzxd.t VALUES (1, 'Unu'), (2, 'Doi')");
  auto* Module = new TKalvDBModule(nullptr, Conn.get());
  Module->setName("ModXd");
  TKalvDBDataViewInfo* Info = DefineView(Module, Conn.get(), "vXd", "SELECT cod, den FROM kvzxd.t<where_filter> ORDER BY cod");
  Info->UseDate = true;
  Info->UseInfo = true;
  pf::db::DataSet* V = Info->GetView(1);
  TKalvDBDataViewProps* P = GetDataViewProps(V);
  int Y = 0, M = 0, D = 0;
  pf::rtl::decodeDate(pf::rtl::date(), Y, M, D);
  const pf::rtl::DateTime Today = pf::rtl::date();
  auto Two = [](int N) { return std::string(N < 10 ? "0" : "") + std::to_string(N); };
  struct Case {
    std::string Name, Day, Month, Year;
    pf::rtl::DateTime Held;
    bool Refused;
  };
  const pf::rtl::DateTime Later = pf::rtl::encodeDate(Y + 1, 1, 5);
  const Case Cases[] = {
      {"05.01 of next year", "05", "01", std::to_string(Y + 1), Later, false},
      {"29.02.2028", "29", "02", "2028", pf::rtl::encodeDate(2028, 2, 29), false},
      {"31.02 of next year", "31", "02", std::to_string(Y + 1), Today, true},
      {"a year ago", Two(D), Two(M), std::to_string(Y - 1), Today, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    pf::ui::ScriptedDialogs Dialogs;
    pf::rtl::DateTime Held;
    Show(P, [&](TKalvSForm& F) {
      // the information area, where the date is, opens with its button
      pf::ui::test::click(*F.SpeedB, pf::ui::test::centre(*F.SpeedB));
      pf::ui::test::pump(2);
      ASSERT_TRUE(F.XD->showing());
      pf::ui::test::click(*F.XD, {6, F.XD->height() / 2});
      pf::ui::test::pump(2);
      ASSERT_EQ(F.activeControl(), F.XD);
      pf::ui::test::key(*F.XD, pf::ui::VK_HOME);
      for (const std::string* Part : {&C.Day, &C.Month, &C.Year}) {
        for (char Ch : *Part) {
          pf::ui::test::typeText(*F.activeControl(), std::string(1, Ch));
          pf::ui::test::pump(1);
        }
        if (Part != &C.Year) pf::ui::test::key(*F.activeControl(), pf::ui::VK_RIGHT);
      }
      pf::ui::test::key(*F.activeControl(), pf::ui::VK_TAB);
      pf::ui::test::pump(3);
      Held = F.XD->date();
    });
    EXPECT_EQ(Held, C.Held);
    const std::vector<pf::ui::MessageRequest> Shown = Dialogs.messages();
    if (C.Refused)
      EXPECT_EQ(Shown.size(), 1u);
    else
      EXPECT_TRUE(Shown.empty()) << Shown.front().text;
  }
  delete Module;
  Conn->executeDirect("DROP SCHEMA kvzxd CASCADE");
}

}  // namespace
