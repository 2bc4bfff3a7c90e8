// Designed action buttons and the import of lines into a document.
#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "data/KalvDBTables.h"
#include "designer/KalvDBEditForm.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/db/field.h"
#include "pf/ui/menus.h"
#include "services/KalvCtrl32Global.h"
#include "program_message_host.h"

namespace ui = pf::ui;
using pf::rtl::Value;

namespace {

// Makes an in-memory table ready for rows. Strings get a size of 40 and other types 0. The table
// starts empty and belongs to the caller.
std::unique_ptr<pf::db::MemTable> Table(std::initializer_list<std::pair<const char*, pf::db::FieldType>> Fields) {
  auto t = std::make_unique<pf::db::MemTable>();
  for (const auto& [n, ty] : Fields) t->fieldDefs().add(n, ty, ty == pf::db::ftString ? 40 : 0);
  t->createDataSet();
  return t;
}

// A lookup control cut down to plain data, which the hooks in SetUp read and write. Answer is what
// a run of the look-up returns and Clicks counts the runs.
struct Lookup : pf::rtl::Component {
  using pf::rtl::Component::Component;
  pf::db::DataSource* Source = nullptr;
  std::string Field;
  bool HasSource = true;
  Value Key;
  int Answer = ui::mrOk;
  int Clicks = 0;
};

// Gives an edit form a master, a detail and an extension table, linked through the document hooks
// alone. A test starts with one row each in master and extension, both in edit state, and no
// detail lines.
struct Import : ::testing::Test {
  void SetUp() override {
    InitGlobals();
    form.reset(TKalvDBEditForm::CreateNew<TKalvDBEditForm>(nullptr));
    master = Table({{"COD_CLIENT", pf::db::ftInteger}, {"OBS", pf::db::ftString}});
    detail = Table({{"Articol", pf::db::ftString}, {"Cant", pf::db::ftInteger}});
    masterExt = Table({{"Extra", pf::db::ftString}});
    master->appendRecord({Value(0), Value("")});
    masterExt->appendRecord({Value("")});
    // The document counts as being edited from here on. The action button test posts the master to
    // end that.
    master->edit();
    masterExt->edit();
    form->MainSource()->setDataSet(master.get());
    auto& d = DocumentHooks();
    // Only the master has a detail and an extension; another data set gets null from both hooks.
    d.MainDetail = [this](pf::db::DataSet* m) -> pf::db::DataSet* { return m == master.get() ? detail.get() : nullptr; };
    d.Extension = [this](pf::db::DataSet* t) -> pf::db::DataSet* { return t == master.get() ? masterExt.get() : nullptr; };
    // The cast decides whether a component is a lookup. On false, s and f are left as they were.
    d.LookupBinding = [](pf::rtl::Component* c, pf::db::DataSource*& s, std::string& f) {
      auto* l = dynamic_cast<Lookup*>(c);
      if (!l) return false;
      s = l->Source;
      f = l->Field;
      return true;
    };
    // This cast and the ones below are unchecked, so these hooks may only be called for a
    // component that LookupBinding accepted.
    d.HasLookupSource = [](pf::rtl::Component* c) { return static_cast<Lookup*>(c)->HasSource; };
    d.GetKeyValue = [](pf::rtl::Component* c) { return static_cast<Lookup*>(c)->Key; };
    d.SetKeyValue = [](pf::rtl::Component* c, const Value& v) { static_cast<Lookup*>(c)->Key = v; };
    d.LookupWithoutHandler = [this](pf::rtl::Component* c) {
      auto* l = static_cast<Lookup*>(c);
      ++l->Clicks;
      // Writes the key as it stands now, so the import has to set it before the look-up runs: the
      // first case below starts with key 7 and must end with code 42.
      if (l->Answer == ui::mrOk) master->fieldByName("COD_CLIENT").setValue(l->Key);
      return l->Answer;
    };
  }
  void TearDown() override {
    // The hooks capture the fixture and its tables, so they are emptied before those are
    // destroyed.
    DocumentHooks() = {};
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
  std::unique_ptr<TKalvDBEditForm> form;
  std::unique_ptr<pf::db::MemTable> master, detail, masterExt;
};

// Both source columns name detail fields, so each of the two source rows becomes a line of its own
// and the master's OBS stays empty.
TEST_F(Import, DetailFieldsAppendOneLinePerRowAndLeaveTheMaster) {
  auto info = Table({{"Articol", pf::db::ftString}, {"Cant", pf::db::ftInteger}});
  info->appendRecord({Value("Surub"), Value(3)});
  info->appendRecord({Value("Piulita"), Value(5)});
  form->ExecuteImport(info.get());
  // Ends an insert that may still be open on the detail, so that the count and the reads below see
  // finished lines.
  detail->checkBrowseMode();
  ASSERT_EQ(detail->recordCount(), 2);
  detail->first();
  EXPECT_EQ(detail->fieldByName("Articol").asString(), "Surub");
  detail->next();
  EXPECT_EQ(detail->fieldByName("Cant").asInteger(), 5);
  EXPECT_EQ(master->fieldByName("OBS").asString(), "");
}

// Sends the same source row through four lookup setups. Its cod_client differs from the master
// field in case, Extra is found only in the extension, and Nimic is in none of the tables and must
// be passed over without adding a detail line.
TEST_F(Import, MasterFieldsRouteThroughLookupsMasterAndExtension) {
  struct Case {
    bool lookup, hasSource;
    int answer;
    std::int64_t wantCode, wantKey;
  } cases[] = {
      {true, true, ui::mrOk, 42, 42},     // the look-up runs and fills the code
      {true, true, ui::mrCancel, 0, 7},   // a cancelled look-up keeps the previous key
      {true, false, ui::mrOk, 42, 7},     // no lookup source: the value goes straight in
      {false, false, ui::mrOk, 42, 7},    // no lookup: straight in
  };
  for (const auto& c : cases) {
    // Back to 0 for each case, so the cancelled look-up can show that nothing was written.
    master->fieldByName("COD_CLIENT").setAsInteger(0);
    auto* l = c.lookup ? new Lookup(form.get()) : nullptr;
    if (l) {
      l->Source = form->MainSource();
      l->Field = "cod_client";
      l->HasSource = c.hasSource;
      // Differs from the imported 42, so the key read afterwards tells whether the import left a
      // new key behind.
      l->Key = Value(std::int64_t(7));
      l->Answer = c.answer;
    }
    auto info = Table({{"cod_client", pf::db::ftInteger}, {"Extra", pf::db::ftString}, {"Nimic", pf::db::ftString}});
    info->appendRecord({Value(42), Value("x"), Value("y")});
    form->ExecuteImport(info.get());
    EXPECT_EQ(master->fieldByName("COD_CLIENT").asLargeInt(), c.wantCode) << c.lookup << c.hasSource << c.answer;
    // Without a lookup there is no key to check, and the 7 in the last case is not read.
    if (l) { EXPECT_EQ(l->Key.asInt64(), c.wantKey); }
    EXPECT_EQ(masterExt->fieldByName("Extra").asString(), "x");
    EXPECT_EQ(detail->recordCount(), 0);
    // Removed from the form before the next case, which must not find it. In the last case l is
    // null and delete does nothing.
    delete l;
  }
}

// Action 12 goes to ShowSQLOnGrid, while 10005 runs the menu item with tag 5, which fits 10000
// plus the tag.
TEST_F(Import, ActionButtonsShowSqlOrRunTheMenuItemWhileBrowsing) {
  int shown = 0, ran = 0;
  auto& d = DocumentHooks();
  int action = 0;
  d.ActionNumber = [&](pf::rtl::Component*) { return action; };
  d.ShowSQLOnGrid = [&](int A, pf::db::DataSet*) { shown = A; };
  ui::PopupMenu menu(nullptr);
  // The item with the tag sits one level down, so the search has to go into submenus.
  auto* group = new ui::MenuItem(&menu);
  menu.items().add(group);
  auto* leaf = new ui::MenuItem(&menu);
  leaf->setTag(5);
  leaf->onClick = [&](pf::rtl::Component*) { ++ran; };
  group->add(leaf);
  form->Design_SetPopupDocs(&menu);
  action = 12;
  form->Design_GlassButtonClick(nullptr);
  EXPECT_EQ(shown, 12);
  action = 10005;
  form->Design_GlassButtonClick(nullptr);  // the document is being edited: nothing runs
  EXPECT_EQ(ran, 0);
  // Ends the edit state from SetUp, and the same click now runs the item.
  master->post();
  form->Design_GlassButtonClick(nullptr);
  EXPECT_EQ(ran, 1);
}

TEST_F(Import, ComebackAsksOnlyWhenTheActionHasRows) {
  kvz::testing::AnsweringMessageHost host;
  host.withCaptions = true;
  SetKalvMessageHost(&host);
  auto& d = DocumentHooks();
  d.ActionNumber = [](pf::rtl::Component*) { return 3; };
  d.Text = [](pf::rtl::Component*) { return std::string("Comanda"); };
  bool rows = false;
  // Makes a new table for each call and hands it to the caller; rows decides whether it holds a
  // line.
  d.CursorFromDesignSQL = [&](pf::db::DataSet*, int, std::string& M) {
    M = "Import";
    auto t = Table({{"Articol", pf::db::ftString}});
    if (rows) t->appendRecord({Value("Cui")});
    return t;
  };
  // With no rows there is nothing to import, so no question may appear.
  form->Design_LookupComeback(nullptr);
  EXPECT_TRUE(host.shown.empty());
  rows = true;
  form->Design_LookupComeback(nullptr);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], "Import Import linii Comanda pe acest document.\rContinui?");
  detail->checkBrowseMode();
  EXPECT_EQ(detail->recordCount(), 1);
}

}  // namespace

// The hooks a form starts with reach the framework's action and lookup buttons and the document tables.
TEST(DocumentHooksDefaults, ActionButtonsLookupsAndDocumentTables) {
  // A copy of the defaults, so the shared hooks stay as they are.
  TKalvDocumentHooks d = DefaultDocumentHooks();
  ui::Form f(nullptr);
  auto* b = new kvz::TKalvDBGlassButton(&f);
  b->ImageIndex = 10007;
  b->setCaption("Facturi");
  EXPECT_EQ(d.ActionNumber(b), 10007);
  EXPECT_EQ(d.Text(b), "Facturi");
  // A component that carries no action number gives 0.
  EXPECT_EQ(d.ActionNumber(&f), 0);

  pf::db::DataSource src(&f);
  auto* l = new kvz::TKalvDBLookup(&f);
  l->SetDataSource(&src);
  l->SetDataField("COD_PART");
  l->SetText("Client");
  EXPECT_EQ(d.Text(l), "Client");
  pf::db::DataSource* bound = nullptr;
  std::string field;
  ASSERT_TRUE(d.LookupBinding(l, bound, field));
  EXPECT_EQ(bound, &src);
  EXPECT_EQ(field, "COD_PART");
  EXPECT_FALSE(d.LookupBinding(b, bound, field));
  // The data source set above is where the lookup writes; the source it looks values up in is a
  // separate one and still unset.
  EXPECT_FALSE(d.HasLookupSource(l));
  d.SetKeyValue(l, Value(std::int64_t{42}));
  EXPECT_EQ(d.GetKeyValue(l).asInt64(), 42);
  int clicks = 0;
  // False tells that no handler is set. With one in place the hook runs it and returns true.
  EXPECT_FALSE(d.CallLookupOnClick(l));
  l->onClick = [&](pf::rtl::Component*) { ++clicks; };
  EXPECT_TRUE(d.CallLookupOnClick(l));
  EXPECT_EQ(clicks, 1);
  // The look-up click runs without the handler, which comes back afterwards.
  EXPECT_EQ(d.LookupWithoutHandler(l), ui::mrCancel);
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(static_cast<bool>(l->onClick));

  TKalvDBMasterTable master(nullptr);
  TKalvDBDetailTable lines(nullptr);
  master.MainDetail = &lines;
  EXPECT_EQ(d.MainDetail(&master), &lines);
  EXPECT_EQ(d.Extension(&lines), nullptr);
  pf::db::MemTable plain;
  EXPECT_EQ(d.MainDetail(&plain), nullptr);
  std::string message;
  EXPECT_EQ(d.CursorFromDesignSQL(&plain, 3, message), nullptr);
  // lines is declared later and so destroyed first; the link is cut before master could point to a
  // dead table.
  master.MainDetail = nullptr;
}
