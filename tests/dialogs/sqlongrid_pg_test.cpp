/*
 * Runs a document action's SQL on a PostgreSQL server and checks both outcomes: a modal grid over
 * the rows, or just a message when there are none. Connect publishes the connection, the actions
 * table and the message host through globals, which the dialog code reads, and TearDown withdraws
 * them. The modal callback must be armed before the dialog call, because the checks run inside it
 * while the dialog is open.
 */
#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvSQLOnGrid.h"
#include "pf/db/field.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"
#include "program_message_host.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;

namespace {

struct SqlOnGridPg : ::testing::Test {
  std::unique_ptr<TKalvSQLConnection> C;
  std::unique_ptr<TKalvDBSQLTable> Actions;
  kvz::testing::AnsweringMessageHost host;

  void Connect(const kvz::testing::PgServer& S) {
    g_PostgreSQL = true;
    C = std::make_unique<TKalvSQLConnection>();
    C->setParams({{"DriverID", "PG"}, {"Database", S.database}, {"Server", S.host}, {"Port", S.port},
                  {"User_Name", S.user}, {"Password", S.password}});
    C->SetAdmin("");
    C->setConnected(true);
    C->SetSessionSetings();
    g_CurrentConnection = C.get();
    // The document type's designed actions: type, order, kind (2: on the server), step, action, SQL, message.
    Actions = std::make_unique<TKalvDBSQLTable>();
    Actions->setConnection(C.get());
    // Doubled quotes keep each action's SQL one literal inside this statement. Both rows share
    // type 1001, kind 2 and step 1, so only the action id, 5 or 6, tells them apart.
    Actions->setSql(
        "select * from (values "
        "(1001, 1, 2, 1, 5, 'select n as nr, ''linia '' || n as den, n * 1.5 as val, date ''2026-01-05'' as zi "
        "from generate_series(1, 3) n', 'Liniile documentului'), "
        "(1001, 2, 2, 1, 6, 'select 1 as a where 1 = 0', 'Nimic')) "
        "t(tipdoc, nr, kind, step, actionid, sqltext, msg)");
    Actions->open();
    Actions->setIndexFieldNames("TIPDOC;KIND;STEP");
    // The type argument is ignored: every document type gets this one table, so the rows match
    // only through tipdoc 1001.
    g_HostActionsTableHook = [this](int) { return Actions.get(); };
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_HostActionsTableHook = nullptr;
    g_CurrentConnection = nullptr;
    // The table holds a raw pointer to the connection, so it goes first, after the globals
    // pointing at either are cleared.
    Actions.reset();
    C.reset();
  }
};

TEST_F(SqlOnGridPg, AnActionsRowsShowInTheGridWithTheirFormats) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  TKalvDBMasterTable master;
  master.TipDocTbl = 1001;
  bool shown = false;
  t::onNextModal([&](ui::Form& form) {
    shown = true;
    auto& f = static_cast<TFrmSQLOnGrid&>(form);
    // The name joins document type 1001 and action 5.
    EXPECT_EQ(f.SaveName, "SQLOnGrid_1001_5");
    EXPECT_EQ(f.PTitlu->caption(), "Liniile documentului");
    EXPECT_EQ(f.Info()->recordCount(), 3);
    kvz::TKalvDBColumn* val = f.Grid->GetColumnByFieldName("VAL");
    ASSERT_NE(val, nullptr);
    EXPECT_EQ(val->title().caption(), "VAL");
    EXPECT_EQ(val->DataType, 1);
    kvz::TKalvDBColumn* zi = f.Grid->GetColumnByFieldName("ZI");
    ASSERT_NE(zi, nullptr);
    EXPECT_EQ(zi->DataType, 2);
    // The SQL yields a plain date, yet the column's format includes the time.
    EXPECT_EQ(zi->DisplayFormat(), "dd.MM.yyyy,ora hh:mm");
    EXPECT_EQ(f.Grid->GetColumnByFieldName("DEN")->DataType, 0);
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "sql_result_viewer.png");
    t::click(*f.BClose, {5, 5});
  });
  DocumentHooks().ShowSQLOnGrid(5, &master);
  // Proves the callback ran; otherwise its checks would be skipped silently.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(g_FrmSQLOnGrid, nullptr);
}

TEST_F(SqlOnGridPg, AnActionWithoutRowsOnlySaysSo) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  TKalvDBMasterTable master;
  master.TipDocTbl = 1001;
  bool shown = false;
  t::onNextModal([&](ui::Form& form) {
    shown = dynamic_cast<TFrmSQLOnGrid*>(&form) != nullptr;
    // Closes whatever form might open, so a failure cannot leave the test waiting.
    form.setModalResult(ui::mrCancel);
  });
  ShowSQLOnGrid(&master, 6);
  EXPECT_FALSE(shown);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], "Nu sunt date de afisat..");
  t::answerNextModal(ui::mrCancel);  // not taken: nothing else is shown
  ShowSQLOnGrid(&master, 77);        // no such action: nothing to show either
  // The count goes from 1 to 2, so the unknown action 77 also ends in a message.
  EXPECT_EQ(host.shown.size(), 2u);
}

}  // namespace
