#pragma once
// A record of a table on the test server, shown as a user edits it: a grid over the table's rows with every field
// kind, a data-aware edit and a memo beside it, and two ways of saving: a button that takes the focus and a toolbar
// speed button that leaves it where it is. Both post the record and write it to the server.
#include <memory>
#include <string>
#include <utility>

#include "data/KalvSQLConnection.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/query.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

namespace entry_pg {

inline std::unique_ptr<TKalvSQLConnection> Connect(const kvz::testing::PgServer& Srv) {
  g_PostgreSQL = true;
  auto Conn = std::make_unique<TKalvSQLConnection>();
  Conn->setParams({{"DriverID", "PG"}, {"Database", Srv.database}, {"Server", Srv.host}, {"Port", Srv.port},
                   {"User_Name", Srv.user}, {"Password", Srv.password}});
  Conn->SetAdmin("");
  Conn->setConnected(true);
  Conn->SetSessionSetings();
  return Conn;
}

struct ServerRecordForm {
  std::unique_ptr<TKalvSQLConnection> Conn;
  std::unique_ptr<TKalvForm> Form;
  std::unique_ptr<pf::db::Query> Table;
  pf::db::DataSource* Source = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  kvz::TKalvDBActiveEdit* Name = nullptr;
  kvz::TKalvDBActiveMemo* Note = nullptr;
  kvz::TKalvButton* Save = nullptr;
  kvz::TKalvNiceSpeedButton* SaveBar = nullptr;

  // Each test program works in a schema of its own: the programs run side by side on one server.
  std::string Schema;

  ServerRecordForm(const kvz::testing::PgServer& Srv, std::string SchemaName) : Schema(std::move(SchemaName)) {
    Conn = Connect(Srv);
    Conn->executeDirect("DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
    Conn->executeDirect("CREATE SCHEMA " + Schema);
    Conn->executeDirect("CREATE TABLE " + Schema +
                        ".t (cod integer PRIMARY KEY, den varchar(40), qty integer, big bigint, price numeric(18,4), "
                        "val double precision, zi date, name varchar(40), note text)");
    Conn->executeDirect("INSERT INTO " + Schema +
                        ".t VALUES (1, 'vechi 1', 7, 70, 1.5, 2.5, '2026-02-10', 'nume 1', 'nota 1'), "
                        "(2, 'vechi 2', 8, 80, 2.5, 3.5, '2026-02-11', 'nume 2', 'nota 2')");
    Form.reset(new TKalvForm(nullptr));
    Form->setName("FrmServerRecord");
    Form->setBounds(40, 40, 900, 420);
    Table = std::make_unique<pf::db::Query>();
    Table->setConnection(Conn.get());
    Table->setSql("SELECT cod, den, qty, big, price, val, zi, name, note FROM " + Schema + ".t ORDER BY cod");
    Table->setCachedUpdates(true);
    Table->updateOptions().updateTableName = Schema + ".t";
    Table->updateOptions().keyFields = "COD";
    Table->open();
    Source = new pf::db::DataSource(Form.get());
    Source->setDataSet(Table.get());
    Grid = new kvz::TKalvDBGrid(Form.get());
    Grid->setName("Grid");
    Grid->setParent(Form.get());
    Grid->setBounds(10, 10, 860, 150);
    Grid->setDataSource(Source);
    Grid->setDBOptions(Grid->dbOptions() | pf::ui::dgEditing);
    Name = new kvz::TKalvDBActiveEdit(Form.get());
    Name->setName("EName");
    Name->setParent(Form.get());
    Name->setBounds(10, 180, 300, 21);
    Name->setDataSource(Source);
    Name->setDataField("NAME");
    Note = new kvz::TKalvDBActiveMemo(Form.get());
    Note->setName("MNote");
    Note->setParent(Form.get());
    Note->setBounds(10, 215, 300, 60);
    Note->setDataSource(Source);
    Note->setDataField("NOTE");
    Save = new kvz::TKalvButton(Form.get());
    Save->setName("BSave");
    Save->setParent(Form.get());
    Save->setCaption("Salveaza");
    Save->setBounds(10, 300, 100, 28);
    Save->onClick = [this](pf::rtl::Component*) { SaveRecord(); };
    SaveBar = new kvz::TKalvNiceSpeedButton(Form.get());
    SaveBar->setName("SBSave");
    SaveBar->setParent(Form.get());
    SaveBar->setBounds(130, 300, 28, 28);
    SaveBar->onClick = [this](pf::rtl::Component*) { SaveRecord(); };
    Form->show();
    pf::ui::test::pump(5);
  }
  ~ServerRecordForm() {
    Form.reset();
    pf::ui::test::pump();
    Table.reset();
    Conn->executeDirect("DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
  }
  // What a form's Save does: the record posted, its change written to the server.
  void SaveRecord() {
    if (Table->state() == pf::db::dsEdit || Table->state() == pf::db::dsInsert) Table->post();
    Table->applyUpdates();
    Table->commitUpdates();
  }
  // The server's text of a column (or of an expression over the row).
  std::string Stored(const std::string& Field, int Cod = 1) {
    return Conn->execScalar("SELECT " + Field + "::text FROM " + Schema + ".t WHERE cod = " + std::to_string(Cod))
        .asString();
  }
  pf::ui::WinControl& Focused() { return *Form->activeControl(); }
  // The centre of the grid's cell of a field in a data row.
  pf::rtl::Point CellPoint(const std::string& Field, int DataRow = 0) {
    kvz::TKalvDBColumn* C = Grid->GetColumnByFieldName(Field);
    const pf::rtl::Rect R = Grid->cellRect(Grid->dataToRawCol(C ? C->index() : 0), Grid->titleOffset() + DataRow);
    return R.center();
  }
};

}  // namespace entry_pg
