// The associated actions page over the server's temporary actions table: loaded, edited in the page, posted
// back and loaded again, all on one connection.
#include <gtest/gtest.h>

#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "designer/ObjInspector.h"
#include "fake_surface.h"
#include "pf/db/cachedupdates.h"
#include "pf/db/field.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"

namespace {

// A small administration schema: the actions, and the package that copies them into the session's temporary
// table and back (new rows, keyed -1, -2, ..., get keys of their own).
const char* const kFixture[] = {
    "DROP SCHEMA IF EXISTS kvz_insp_t CASCADE",
    "CREATE SCHEMA kvz_insp_t",
    "CREATE TABLE kvz_insp_t.cfgactions (codcfgactions serial PRIMARY KEY, tipdoc integer, tipsql integer, "
    "tip integer, id integer, sqlite text, mesaj varchar(500))",
    "INSERT INTO kvz_insp_t.cfgactions (tipdoc, tipsql, tip, id, sqlite, mesaj) VALUES "
    "(7, 2, 2, 11, 'select 1', 'Stoc insuficient'), (8, 1, 1, 12, 'select 2', 'alt document')",
    "CREATE FUNCTION kvz_insp_t.pkg_cfgtables_get_cfgactions(p_tipdoc integer) RETURNS void LANGUAGE plpgsql AS $f$ "
    "BEGIN "
    "  CREATE TEMP TABLE IF NOT EXISTS tmp_cfgactions (codcfgactions integer PRIMARY KEY, tipdoc integer, "
    "    tipsql integer, tip integer, id integer, sqlite text, mesaj varchar(500)); "
    "  DELETE FROM tmp_cfgactions; "
    "  INSERT INTO tmp_cfgactions SELECT codcfgactions, tipdoc, tipsql, tip, id, sqlite, mesaj "
    "    FROM kvz_insp_t.cfgactions WHERE tipdoc = p_tipdoc; "
    "END $f$",
    "CREATE FUNCTION kvz_insp_t.pkg_cfgtables_post_cfgactions() RETURNS void LANGUAGE plpgsql AS $f$ "
    "BEGIN "
    "  UPDATE kvz_insp_t.cfgactions c SET tipsql = t.tipsql, tip = t.tip, id = t.id, sqlite = t.sqlite, "
    "    mesaj = t.mesaj FROM tmp_cfgactions t WHERE t.codcfgactions > 0 AND c.codcfgactions = t.codcfgactions; "
    "  INSERT INTO kvz_insp_t.cfgactions (tipdoc, tipsql, tip, id, sqlite, mesaj) "
    "    SELECT tipdoc, tipsql, tip, id, sqlite, mesaj FROM tmp_cfgactions WHERE codcfgactions < 0 "
    "    ORDER BY codcfgactions DESC; "
    "END $f$",
};

// Sets the global g_PostgreSQL before the connection is made and leaves it on. The admin name
// stays empty while the connection and the session are set up, and becomes the server's user
// afterwards.
std::unique_ptr<TKalvSQLConnection> Login(const kvz::testing::PgServer& Srv) {
  g_PostgreSQL = true;
  auto C = std::make_unique<TKalvSQLConnection>();
  C->setParams({{"DriverID", "PG"},
                {"Database", Srv.database},
                {"Server", Srv.host},
                {"Port", Srv.port},
                {"User_Name", Srv.user},
                {"Password", Srv.password},
                {"ApplicationName", "KalvInstall"}});
  C->SetAdmin("");
  C->setConnected(true);
  C->SetSessionSetings();
  C->SetAdmin(Srv.user);
  return C;
}

// Fills the temporary table with the actions of one TipDoc and opens T on it. T must already use
// C, because a temporary table is seen only by the session that created it. Closing T first lets
// its SQL be set again on a reload.
void Load(TKalvSQLConnection& C, TKalvDBSQLTable& T, int TipDoc) {
  T.close();
  // Written as a call into a package. The fixture's function is named
  // pkg_cfgtables_get_cfgactions, so the connection has to turn the dotted name into that one.
  C.ExecuteDirect("BEGIN <PERFORM> kvz_insp_t.PKG_CFGTABLES.GET_CFGACTIONS(" + std::to_string(TipDoc) + "); END;");
  T.setSql("SELECT * FROM tmp_cfgactions ORDER BY codcfgactions");
  T.open();
}

}  // namespace

// Takes the one action of document type 7 through edit, save and reload and adds a second. The
// fixture's action of type 8 must still be there at the end.
TEST(InspectorPg, ActionsGetEditPostReload) {
  KVZ_REQUIRE_PG(srv);
  TempProgramFolder folder;
  auto C = Login(srv);
  for (const char* s : kFixture) C->ExecuteDirect(s, true);

  // Puts the connected table in place of the in-memory one and keeps the rest of the fake surface.
  struct Surface : kvz::testing::FakeSurface {
    pf::db::DataSet* real = nullptr;
    pf::db::DataSet* ActionsTable() override { return real; }
  } s;
  s.tipDoc = 7;
  TKalvDBSQLTable actions;
  actions.setConnection(C.get());
  // The key and table name tell applyUpdates where to write: to the temporary table and not to
  // cfgactions, which only the package changes.
  actions.updateOptions().keyFields = "CODCFGACTIONS";
  actions.updateOptions().updateTableName = "tmp_cfgactions";
  std::int32_t index = 0;
  // The same defaults as the surface's own handler, which is attached to the in-memory table and
  // does not reach this one.
  actions.afterInsert = [&](pf::db::DataSet* t) {
    t->fields(0)->setValue(--index);
    t->fields(1)->setValue(s.tipDoc);
    t->fields(2)->setValue(0);
    t->fields(3)->setValue(1);
  };
  Load(*C, actions, 7);
  ASSERT_EQ(actions.recordCount(), 1);
  // Set before SetDesignFrm, so the inspector meets the connected table when it is given the
  // surface.
  s.real = &actions;
  g_SingleSelect = true;
  std::unique_ptr<TFrmObjInspector> insp(TFrmObjInspector::Build());
  s.inspector = insp.get();
  insp->SetDesignFrm(&s);
  // The row stores Tip 2; the word comes from the inspector's display text.
  EXPECT_EQ(actions.fieldByName("Tip").displayText(), "Validare");

  // Edit the loaded action, add an import.
  actions.edit();
  actions.fieldByName("MESAJ").setValue("Stoc insuficient!");
  insp->GActExit(nullptr);
  insp->btAddAClick(nullptr);
  EXPECT_EQ(actions.fieldByName("CODCFGACTIONS").asInteger(), -1);
  // Tip 4 is an import, which moves TipSQL from its starting 0 to 2 without further input.
  actions.fieldByName("Tip").setValue(4);
  EXPECT_EQ(actions.fieldByName("TipSQL").asInteger(), 2);
  // Entering the empty SQL editor fills in the template for TipSQL 2 and Tip 4, which the test
  // then replaces.
  insp->MemoSEnter(nullptr);
  EXPECT_EQ(actions.fieldByName("SQLite").asString(), "Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?");
  actions.fieldByName("SQLite").setValue("select codart from articole");
  insp->GActExit(nullptr);

  // The surface's save: the cached changes go to the temporary table, the package posts them; then the actions
  // are loaded again on the same connection.
  EXPECT_EQ(actions.applyUpdates(-1), 0);
  // Both rows are in the temporary table now: the edited one under its own key and the new one
  // still under -1.
  EXPECT_EQ(C->execScalar("SELECT count(*) FROM tmp_cfgactions").asInteger(), 2);
  EXPECT_EQ(C->execScalar("SELECT mesaj FROM tmp_cfgactions WHERE codcfgactions > 0").asString(), "Stoc insuficient!");
  C->ExecuteDirect("BEGIN <PERFORM> kvz_insp_t.PKG_CFGTABLES.POST_CFGACTIONS(); END;");
  // The package empties the temporary table and copies type 7 into it again, so the added action
  // must come back with a positive key.
  Load(*C, actions, 7);
  ASSERT_EQ(actions.recordCount(), 2);
  actions.first();
  EXPECT_EQ(actions.fieldByName("MESAJ").asString(), "Stoc insuficient!");
  actions.next();
  EXPECT_GT(actions.fieldByName("CODCFGACTIONS").asInteger(), 0);
  EXPECT_EQ(actions.fieldByName("Tip").asInteger(), 4);
  EXPECT_EQ(actions.fieldByName("TipSQL").asInteger(), 2);
  EXPECT_EQ(actions.fieldByName("SQLite").asString(), "select codart from articole");
  EXPECT_EQ(C->execScalar("SELECT count(*) FROM kvz_insp_t.cfgactions WHERE tipdoc = 8").asInteger(), 1);

  // The inspector goes before the table it shows, and the schema is dropped last, while the
  // connection is still open.
  insp.reset();
  actions.close();
  C->ExecuteDirect("DROP SCHEMA kvz_insp_t CASCADE", true);
}
