// Numbers typed and pasted into a grid cell, an edit and an editable combo (the framework's and the platform's) over a
// table of the test server, in every number kind (int, bigint, numeric(18,4), double precision) and under both
// settings, left by keys, by clicks through the kernel and by the X server's own pointer (run on a private display
// with a window manager, tests/support/with-window-manager): the server holds the number exactly as the user wrote
// it, or the user read one message naming the text, the edit or combo kept the focus and the server holds what it
// held.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answering_message_host.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/connection.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/query.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/dbctrls.h"
#include "pf/ui/dbgrids.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "program_message_host.h"
#include "real_input.h"
#include "services/KalvMultiLangDlg.h"
#include "decimal_point_settings.h"

using namespace kvz;
namespace db = pf::db;
namespace ui = pf::ui;

namespace {

enum class Road { Cell, Edit, Combo, PlatformCell, PlatformEdit, PlatformCombo };
// How the user leaves an edit or a combo: Tab, a click on another control (through the kernel, or by the X server's
// own pointer, where the toolkit moves the focus at the press), a click on a cell of the grid (either way), a Save
// button that takes the focus, or (staying in it) the toolbar's Save.
enum class Leave { Tab, Click, Save, RealClick, CellClick, RealCellClick, FocusSave };
constexpr int kLeaveWays = 7;

struct Case {
  const char* column;  // I int, B bigint, N numeric(18,4), F double precision
  bool paste;
  const char* input;
  const char* held;  // the server's text of the value afterwards; nullptr: refused, 7 stays
};

// The program's settings: decimal comma, thousand point.
const Case kProgramSettings[] = {
    {"I", false, "12.5", nullptr},  {"I", true, "12,5", nullptr},   {"I", false, "12.7", nullptr},
    {"I", false, "1.234", "1234"},  {"I", true, "1e3", "1000"},     {"B", false, "12,5", nullptr},
    {"B", true, "1.234", "1234"},   {"B", false, "1e3", "1000"},    {"B", true, "9007199254740993", "9007199254740993"},
    {"N", false, "1e3", "1000"},    {"N", true, "12.5", "12.5"},    {"N", false, "12,5", "12.5"},
    {"N", true, "1.234", "1234"},   {"N", true, "-1234567890123.4567", "-1234567890123.4567"},
    {"N", true, "20.5.3", nullptr}, {"F", false, "1e3", "1000"},    {"F", true, "1.234,5", "1234.5"},
    {"F", false, "12,5", "12.5"},   {"F", true, "12.5", "12.5"},    {"F", true, "1.234", "1234"},
    {"N", false, "0,25", "0.25"},   {"F", true, "2,25", "2.25"},    {"I", true, "abc", nullptr},
    {"N", true, "abc", nullptr},    {"F", true, "abc", nullptr},    {"N", true, "2.500", "2500"},
    {"F", false, "7.5", "7.5"},
    // a float holds powers of ten far past what an integer or a decimal holds, not past its own range
    {"F", false, "2,5e80", "2.5e+80"}, {"F", true, "-1,5E-300", "-1.5e-300"}, {"F", false, "1e309", nullptr},
};
// Decimal-point settings: thousand comma.
const Case kPointSettings[] = {
    {"N", false, "12,5", nullptr}, {"N", true, "12,5", nullptr}, {"N", false, "12.5", "12.5"},
    {"I", true, "1,234", "1234"},  {"I", false, "12.5", nullptr}, {"B", false, "12.5", nullptr},
    {"N", false, "1e3", "1000"},   {"F", true, "1,234.5", "1234.5"},
    {"F", false, "12.5", "12.5"},  {"F", true, "12,5", nullptr},  {"N", true, "1.234", "1.234"},
    {"I", false, "1.234", nullptr}, {"N", true, "abc", nullptr}, {"N", true, "2,500", "2500"},
};


struct OnServer {
  db::Connection conn;
  db::Query rows;
  std::unique_ptr<TKalvForm> form;
  db::DataSource* source = nullptr;
  TKalvDBGrid* grid = nullptr;
  // The platform's grid, as a form streamed with a TDBGrid has it.
  ui::DBGrid* platformGrid = nullptr;
  TKalvNiceSpeedButton* save = nullptr;
  // A Save button that takes the focus, as a form's button does.
  TKalvButton* saveButton = nullptr;
  kvz::testing::AnsweringMessageHost host;

  explicit OnServer(const kvz::testing::PgServer& srv) {
    conn.setParams({{"DriverID", "PG"},
                    {"Database", srv.database},
                    {"Server", srv.host},
                    {"Port", srv.port},
                    {"User_Name", srv.user},
                    {"Password", srv.password}});
    conn.open();
    conn.executeDirect("DROP SCHEMA IF EXISTS kvznum CASCADE; CREATE SCHEMA kvznum");
    conn.executeDirect("CREATE TABLE kvznum.t (id int primary key, i int, b bigint, n numeric(18,4), f float8)");
    conn.executeDirect("INSERT INTO kvznum.t VALUES (1, 7, 7, 7, 7), (2, 7, 7, 7, 7)");
    rows.setConnection(&conn);
    rows.setSql("SELECT id, i, b, n, f FROM kvznum.t ORDER BY id");
    // Posted rows wait in the change log until the save sends them, as the framework's tables keep them.
    rows.setCachedUpdates(true);
    rows.open();
    SetKalvMessageHost(&host);
    form.reset(new TKalvForm(nullptr));
    form->setName("FrmNumbers");
    form->setBounds(40, 40, 640, 420);
    source = new db::DataSource(form.get());
    source->setDataSet(&rows);
    grid = new TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 600, 200);
    grid->setDataSource(source);
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    platformGrid = new ui::DBGrid(form.get());
    platformGrid->setParent(form.get());
    platformGrid->setBounds(0, 295, 600, 110);
    platformGrid->setDataSource(source);
    platformGrid->setDBOptions(platformGrid->dbOptions() | ui::dgEditing);
    // The toolbar's Save posts the record and leaves the focus where it is.
    save = new TKalvNiceSpeedButton(form.get());
    save->setParent(form.get());
    save->setBounds(300, 220, 28, 28);
    save->onClick = [this](pf::rtl::Component*) {
      if (rows.state() == db::dsEdit) rows.post();
    };
    saveButton = new TKalvButton(form.get());
    saveButton->setParent(form.get());
    saveButton->setCaption("Salveaza");
    saveButton->setBounds(340, 220, 90, 28);
    saveButton->onClick = save->onClick;
    form->show();
    ui::test::pump(5);
    EXPECT_TRUE(kvz::testing::WaitUntil("the form shown where asked", [this] { return kvz::testing::Placed(*form); }));
  }
  ~OnServer() {
    form.reset();
    ui::test::pump();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    rows.close();
    conn.executeDirect("DROP SCHEMA kvznum CASCADE");
  }
  // Saves what was posted, then reads the first row's value back from the server.
  std::string Held(const std::string& column) {
    if (rows.updatesPending()) {
      EXPECT_EQ(rows.applyUpdates(), 0);
      rows.commitUpdates();
    }
    const std::string expr = column == "N" ? "trim_scale(n)::text" : pf::rtl::lowerCase(column) + "::text";
    return conn.execScalar("SELECT " + expr + " FROM kvznum.t WHERE id = 1").asString();
  }
  void Reset() {
    if (rows.state() != db::dsBrowse) rows.cancel();
    conn.executeDirect("UPDATE kvznum.t SET i = 7, b = 7, n = 7, f = 7");
    rows.close();
    rows.open();
    rows.first();
    ui::test::pump(2);
  }
  void Enter(ui::WinControl& into, const Case& c) {
    if (c.paste) {
      ui::clipboard().setAsText(c.input);
      ui::test::key(into, 'V', ui::ssCtrl);
    } else {
      for (char ch : std::string(c.input)) {
        ui::test::typeText(into, std::string(1, ch));
        ui::test::pump(1);
      }
    }
    ui::test::pump(1);
  }
  // Leaves a control the way asked; the X server's clicks are waited for until the program has taken them in.
  void LeaveBy(ui::WinControl& from, ui::WinControl& away, Leave how) {
    if (how == Leave::Tab) {
      ui::test::key(from, ui::VK_TAB);
    } else if (how == Leave::Click) {
      ui::test::click(away, {4, 8});
    } else if (how == Leave::FocusSave) {
      ui::test::click(*saveButton, ui::test::centre(*saveButton));
    } else if (how == Leave::CellClick) {
      ui::test::click(*grid, grid->cellRect(grid->dataToRawCol(0), grid->titleOffset() + 1).center());
    } else if (how == Leave::RealClick || how == Leave::RealCellClick) {
      kvz::testing::InputWatch input;
      if (how == Leave::RealClick) kvz::testing::RealClickOn(away, {4, 8});
      else kvz::testing::RealClickOn(*grid, grid->cellRect(grid->dataToRawCol(0), grid->titleOffset() + 1).center());
      ASSERT_TRUE(kvz::testing::WaitUntil("the real click taken in", [&] { return input.releases() > 0; }));
    }
    ui::test::pump(2);
  }
  // Into the cell of the first row: typed or pasted, Enter, then Down to the second row, which posts the first.
  void ThroughTheCell(const Case& c, ui::CustomDBGrid& g) {
    // The columns are the query's fields, in order.
    const int column = rows.fieldByName(pf::rtl::lowerCase(c.column)).index();
    const pf::rtl::Rect cell = g.cellRect(g.dataToRawCol(column), g.titleOffset());
    ui::test::click(g, cell.center());
    g.setEditorMode(true);
    ui::test::pump(2);
    ui::InplaceEdit* e = g.inplaceEditor();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    Enter(*e, c);
    ui::test::key(*form->activeControl(), ui::VK_RETURN);
    ui::test::pump(2);
    // The platform's grid keeps a refused text in the cell for correction, as its edit and combo do.
    if (&g == platformGrid && !host.shown.empty()) {
      EXPECT_EQ(form->activeControl(), g.inplaceEditor());
      EXPECT_EQ(g.inplaceEditor()->text(), c.input);
      return;
    }
    ui::test::key(*form->activeControl(), ui::VK_DOWN);
    ui::test::pump(2);
  }
  // Into an edit bound to the field, the framework's or the platform's: typed or pasted over its text, left as asked;
  // a text it took is then saved by the toolbar's Save.
  void ThroughAnEdit(const Case& c, bool platform, Leave how) {
    ui::DBEdit* e = platform ? new ui::DBEdit(form.get()) : new TKalvDBActiveEdit(form.get());
    e->setParent(form.get());
    e->setBounds(10, 220, 200, 21);
    e->setDataSource(source);
    e->setDataField(pf::rtl::lowerCase(c.column));
    auto* away = new TKalvDBActiveEdit(form.get());
    away->setParent(form.get());
    away->setBounds(10, 260, 200, 21);
    ui::test::pump(1);
    ui::test::click(*e, {4, 8});
    ui::test::pump(1);
    ui::test::key(*e, ui::VK_END);
    ui::test::key(*e, ui::VK_HOME, ui::ssShift);
    if (c.paste) ui::test::key(*e, ui::VK_DELETE);
    Enter(*e, c);
    LeaveBy(*e, *away, how);
    if (host.shown.empty()) {
      ui::test::click(*save, ui::test::centre(*save));
      ui::test::pump(2);
    } else {
      // A refused text keeps the focus in the edit; the record is not saved.
      EXPECT_EQ(form->activeControl(), e);
    }
    delete e;
    delete away;
    ui::test::pump(1);
  }
  // Into an editable combo bound to the field, the framework's or the platform's: typed or pasted over its text,
  // left as asked; a text it took is then posted by the toolbar's Save.
  void ThroughACombo(const Case& c, bool platform, Leave how) {
    ui::DBComboBox* e = platform ? new ui::DBComboBox(form.get()) : new TKalvDBActiveCombo(form.get());
    e->setParent(form.get());
    e->setBounds(10, 220, 200, 21);
    e->setDataSource(source);
    e->setDataField(pf::rtl::lowerCase(c.column));
    e->items().add("3");
    auto* away = new TKalvDBActiveEdit(form.get());
    away->setParent(form.get());
    away->setBounds(10, 260, 200, 21);
    ui::test::pump(1);
    ui::test::click(*e, {4, 8});
    ui::test::pump(1);
    ASSERT_EQ(form->activeControl(), e);
    ui::test::key(*e, ui::VK_END);
    ui::test::key(*e, ui::VK_HOME, ui::ssShift);
    if (c.paste) ui::test::key(*e, ui::VK_DELETE);
    Enter(*e, c);
    LeaveBy(*e, *away, how);
    ui::test::pump(2);
    if (how != Leave::Save && !host.shown.empty()) {
      // A refused text keeps the focus in the combo; the record is not saved.
      EXPECT_EQ(form->activeControl(), e);
    } else {
      ui::test::click(*save, ui::test::centre(*save));
      ui::test::pump(2);
    }
    if (!host.shown.empty()) { EXPECT_EQ(form->activeControl(), e); }
    delete e;
    delete away;
    ui::test::pump(1);
  }
};

const char* RoadName(Road r) {
  return r == Road::Cell           ? " cell "
         : r == Road::Edit         ? " edit "
         : r == Road::Combo        ? " combo "
         : r == Road::PlatformCell ? " platform cell "
         : r == Road::PlatformEdit ? " platform edit "
                                   : " platform combo ";
}

void EnterEveryCase(OnServer& s, const Case* begin, const Case* end, const char* settings) {
  for (Road road : {Road::Cell, Road::Edit, Road::Combo, Road::PlatformCell, Road::PlatformEdit, Road::PlatformCombo}) {
    for (const Case* c = begin; c != end; ++c) {
      // The edits are left by Tab or the X server's click, the combos each way in turn, case by case, and a text a
      // combo refuses every way.
      const Leave edit[] = {Leave::Tab, Leave::RealClick, Leave::RealCellClick};
      const bool combo = road == Road::Combo || road == Road::PlatformCombo;
      for (int way = 0; way < (combo && !c->held ? kLeaveWays : 1); ++way) {
        const Leave how = road == Road::Edit || road == Road::PlatformEdit ? edit[(c - begin) % 3]
                          : c->held                                       ? Leave((c - begin) % kLeaveWays)
                                                                          : Leave(way);
        SCOPED_TRACE(std::string(settings) + RoadName(road) + c->column + " " + c->input +
                     (c->paste ? " pasted" : " typed") +
                     (road == Road::Cell || road == Road::PlatformCell ? ""
                      : how == Leave::Tab                             ? " Tab"
                      : how == Leave::Click                           ? " click"
                      : how == Leave::RealClick                       ? " real click"
                      : how == Leave::CellClick                       ? " cell click"
                      : how == Leave::RealCellClick                   ? " real cell click"
                      : how == Leave::FocusSave                       ? " Save button"
                                                                      : " Save"));
        s.Reset();
        s.host.shown.clear();
        if (road == Road::Cell || road == Road::PlatformCell)
          s.ThroughTheCell(*c, road == Road::Cell ? static_cast<ui::CustomDBGrid&>(*s.grid) : *s.platformGrid);
        else if (road == Road::Edit || road == Road::PlatformEdit)
          s.ThroughAnEdit(*c, road == Road::PlatformEdit, how);
        else
          s.ThroughACombo(*c, road == Road::PlatformCombo, how);
        if (c->held) {
          EXPECT_TRUE(s.host.shown.empty()) << s.host.shown.front();
        } else {
          ASSERT_EQ(s.host.shown.size(), 1u) << ::testing::PrintToString(s.host.shown);
          EXPECT_NE(s.host.shown[0].find(c->input), std::string::npos) << s.host.shown[0];
        }
        if (s.rows.state() != db::dsBrowse) s.rows.cancel();
        EXPECT_EQ(s.Held(c->column), c->held ? c->held : "7");
      }
    }
  }
}

TEST(NumbersPg, EveryNumberKindHoldsWhatWasTypedOrPastedOrAMessageWasShown) {
  KVZ_REQUIRE_PG(srv);
  ASSERT_TRUE(kvz::testing::OnManagedDisplay()) << "run through tests/support/with-window-manager";
  OnServer s(srv);
  EnterEveryCase(s, std::begin(kProgramSettings), std::end(kProgramSettings), "program settings");
  kvz::testing::DecimalPointSettings point;
  EnterEveryCase(s, std::begin(kPointSettings), std::end(kPointSettings), "decimal point");
}

}  // namespace
