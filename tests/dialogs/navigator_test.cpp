// The navigator toolbar over a fake document master table: button states from the options, the view's edit
// operations and the record's marks, and the operations' events, questions and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBDataView.h"
#include "data/KalvDBTables.h"
#include "designer/DesignCnst.h"
#include "designer/KalvDBRecorder.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "message_boxes.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"

using namespace kvz;
namespace ui = pf::ui;
namespace db = pf::db;

namespace {

// A master table whose rows live in memory and whose network operations only record themselves.
class FakeMaster : public TKalvDBMasterTable {
public:
  // Values go in the order of the field definitions in Make: COD, DEN, Anulat, Blocat.
  std::vector<std::vector<pf::rtl::Value>> Rows;
  // One word for each network operation called, in call order, so a test can check both which
  // operations ran and their sequence.
  std::vector<std::string> Ops;
  // The rows must be stored before open(), because openData copies them into the store during the
  // open. The net state is set to browse last, once the table has its data.
  void Make(std::vector<std::vector<pf::rtl::Value>> rows) {
    Rows = std::move(rows);
    fieldDefs().clear();
    fieldDefs().add("COD", db::ftInteger);
    fieldDefs().add("DEN", db::ftString, 20);
    fieldDefs().add("Anulat", db::ftInteger);
    fieldDefs().add("Blocat", db::ftInteger);
    open();
    SetNetState(dsNetBrowse);
  }
  void NetEdit() override {
    Ops.push_back("edit");
    edit();
    SetNetState(dsNetEdit);
  }
  // Only the net state goes back to browse. The dataset's own post() is not called, so after
  // NetEdit the local record stays in edit.
  void NetPost() override {
    Ops.push_back("post");
    SetNetState(dsNetBrowse);
  }
  void NetDelete() override { Ops.push_back("delete"); }
  // The dataset's cancel() runs only when a record is being edited or inserted; the net state
  // returns to browse in either case.
  void NetCancel() override {
    Ops.push_back("cancel");
    if (state() == db::dsEdit || state() == db::dsInsert) cancel();
    SetNetState(dsNetBrowse);
  }
  void NetAppend() override {
    Ops.push_back("append");
    append();
    SetNetState(dsNetInsert);
  }
  void NetNext() override {
    Ops.push_back("next");
    next();
  }
  void NetPrev() override {
    Ops.push_back("prev");
    prior();
  }
  // The hook runs after the word is logged and before the caller goes on, so a test can move the
  // cursor in the middle of an operation.
  void NetRefresh() override {
    Ops.push_back("refresh");
    if (onRefresh) onRefresh();
  }
  std::function<void()> onRefresh;
  bool IsBOF() override { return bof(); }
  bool IsEOF() override { return eof(); }

protected:
  void openData() override {
    createStore();
    for (const auto& r : Rows) appendStoreRow(r);
  }
  // These three overrides name the DataSet version directly, which skips whatever
  // TKalvDBMasterTable does around opening and closing. The table then opens from Rows alone.
  void doBeforeOpen() override { pf::db::DataSet::doBeforeOpen(); }
  void doAfterOpen() override { pf::db::DataSet::doAfterOpen(); }
  void doBeforeClose() override { pf::db::DataSet::doBeforeClose(); }
};

// The view the table follows, with the edit operations it allows.
class FakeView : public db::MemTable, public IKalvDBGenericDataView, public IKalvDBTableView {
public:
  TKalvDBDataViewProps* Props = nullptr;
  TKalvDBDataViewInfo* Info = nullptr;
  // EditMode is filled in before SetInfo hands the info to the properties, so the allowed
  // operations are in place when the master gets the view.
  explicit FakeView(TKalvDBEditMode mode) {
    fieldDefs().add("COD", db::ftInteger);
    createDataSet();
    Info = new TKalvDBDataViewInfo(this);
    Info->EditMode = mode;
    Props = new TKalvDBDataViewProps(this);
    Props->SetInfo(Info);
  }
  TKalvDBDataViewProps* GetProps() override { return Props; }
  bool MoveToPK(std::int64_t) override { return false; }
  std::int64_t CrtRecCod() override { return 0; }
  db::DataSet* ViewDataset() override { return this; }
  std::string PackageName() override { return "PKG_DOC"; }
  void RefreshCrtRecord(std::int64_t, int) override {}
  bool IsEof() override { return false; }
  bool IsBof() override { return false; }
  pf::rtl::Component* EditForm() override { return nullptr; }
  std::uint32_t FormIdent() override { return 1; }
  void SetMustResetCache(bool) override {}
};

// One bit for each operation the view allows; a Bar made without a mode allows all four.
constexpr TKalvDBEditMode kAll = EditBit(eoAdd) | EditBit(eoView) | EditBit(eoEdit) | EditBit(eoDelete);

// Members are destroyed in reverse order: the source, the master and the view go before the form
// that the toolbar was created on. The destructor therefore detaches the toolbar first, while
// everything it points to still exists.
struct Bar {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  FakeView view;
  FakeMaster master;
  db::DataSource source;
  TKalvDBDefNavigatorToolbar* bar = nullptr;
  std::vector<std::string> events;
  // The master gets its view and the event handlers are in place before the rows are opened, and
  // the toolbar gets its source last. It thus first meets a table that is already open and in
  // browse.
  explicit Bar(std::vector<std::vector<pf::rtl::Value>> rows, TKalvDBEditMode mode = kAll) : view(mode) {
    form->setName("FrmDoc");
    form->setBounds(0, 0, 400, 200);
    master.setName("Doc");
    master.SetCurrentView(&view);
    bar = new TKalvDBDefNavigatorToolbar(form.get());
    bar->setParent(form.get());
    // Operations are logged by their number. In the tests below 0 is cancel, 1 delete, 3 edit, 4
    // save, and 7 is reported after a cancel that dropped an append.
    bar->BeforeOperation = [this](pf::rtl::Component*, TKalvDBNavigatorOperation op) {
      events.push_back("before " + std::to_string(op));
    };
    bar->AfterOperation = [this](pf::rtl::Component*, TKalvDBNavigatorOperation op) {
      events.push_back("after " + std::to_string(op));
    };
    master.Make(std::move(rows));
    source.setDataSet(&master);
    bar->SetDataSource(&source);
  }
  ~Bar() {
    bar->SetDataSource(nullptr);
    master.SetCurrentView(nullptr);
  }
  bool on(TKalvButtonKind k) { return bar->ButtonEnabled(k); }
  bool shown(TKalvButtonKind k) { return bar->ButtonVisible(k); }
};

std::vector<pf::rtl::Value> Row(int cod, int anulat = 0, int blocat = 0) {
  return {cod, "Doc " + std::to_string(cod), anulat, blocat};
}

}  // namespace

TEST(NavigatorToolbar, ButtonsFollowTheViewTheOptionsAndTheRecord) {
  Bar b({Row(1), Row(2), Row(3)});
  EXPECT_TRUE(b.bar->enabled());
  b.master.first();
  b.bar->UpdateButtons();
  EXPECT_TRUE(b.on(mkEdit));
  EXPECT_TRUE(b.on(mkPlus));
  EXPECT_TRUE(b.on(mkNext));
  // View layout: Close and Edit shown, Save and Cancel hidden.
  EXPECT_TRUE(b.shown(mkClose));
  EXPECT_TRUE(b.shown(mkEdit));
  EXPECT_FALSE(b.shown(mkSave));
  EXPECT_FALSE(b.shown(mkCancel));
  // Without navigation in the options the arrows stay off.
  b.bar->SetNavigateOptions((1u << noEdit) | (1u << noInsert));
  // UpdateButtons is not called after the options change, so the setter alone must have switched
  // the arrows off. The cursor is still on the first of three rows, where Next was on a moment
  // ago.
  EXPECT_FALSE(b.on(mkPrev));
  EXPECT_FALSE(b.on(mkNext));
}

TEST(NavigatorToolbar, ACancelledOrBlockedRecordIsNotEdited) {
  // Each mark is tried alone, first Anulat = 1, then Blocat = 1, so either one must be enough to
  // switch Edit off. The record with both at 0 below shows that nothing else in the setup does it.
  for (auto [anulat, blocat] : {std::pair{1, 0}, std::pair{0, 1}}) {
    Bar b({Row(1, anulat, blocat)});
    b.bar->UpdateButtons();
    EXPECT_FALSE(b.on(mkEdit)) << anulat << blocat;
  }
  Bar clean({Row(1)});
  clean.bar->UpdateButtons();
  EXPECT_TRUE(clean.on(mkEdit));
}

TEST(NavigatorToolbar, AnEmptyTableHasNoDeleteFirstOrLast) {
  Bar b({});
  b.source.dataSet()->first();
  b.bar->UpdateButtons();
  EXPECT_FALSE(b.on(mkFirst));
  EXPECT_FALSE(b.on(mkLast));
  b.master.refresh();
  EXPECT_FALSE(b.on(mkDelete));
}

TEST(NavigatorToolbar, EditThenSaveSwitchesTheLayoutsAndReportsTheOperations) {
  Bar b({Row(5), Row(6)});
  b.master.first();
  b.bar->BtnEdit()->click();
  // Edit refreshes the record before it opens it for editing, so a change made elsewhere is seen
  // first.
  EXPECT_EQ(b.master.Ops, (std::vector<std::string>{"refresh", "edit"}));
  EXPECT_TRUE(b.shown(mkSave));
  EXPECT_TRUE(b.shown(mkCancel));
  EXPECT_FALSE(b.shown(mkClose));
  b.bar->BtnSave()->click();
  EXPECT_EQ(b.master.Ops.back(), "post");
  // The edit and the save each report a before and an after, with no extra event from the layout
  // switch.
  EXPECT_EQ(b.events, (std::vector<std::string>{"before 3", "after 3", "before 4", "after 4"}));
}

TEST(NavigatorToolbar, CancelDuringAnInsertClosesTheFormAndReportsCancelAppend) {
  Bar b({Row(1)});
  b.form->show();
  b.bar->BtnAdd()->click();
  ASSERT_EQ(b.master.NetState(), dsNetInsert);
  // Drops the events of the append, so the list at the end holds only those of the cancel.
  b.events.clear();
  // Test mode answers the question about dropping the new document with yes.
  g_TestMode = true;
  std::vector<std::string> read;  // test mode ends the operation with "Gata!", which the user answers
  // The answer has to be queued before the click, because the box is modal and the click does not
  // return until it is closed.
  kvz::testing::AnswerNextBox(&read);
  b.bar->BtnRenunt()->click();
  // Removes any answer left unused, which would otherwise be given to a box in a later test.
  pf::ui::test::clearModalScripts();
  g_TestMode = false;
  EXPECT_EQ(read, std::vector<std::string>{"Gata!"});
  EXPECT_EQ(b.master.Ops.back(), "cancel");
  EXPECT_TRUE(b.bar->WasCloseForm);
  // The two numbers differ: the operation starts as a cancel (0) and is reported afterwards as the
  // cancel of an append (7).
  EXPECT_EQ(b.events, (std::vector<std::string>{"before 0", "after 7"}));
}

// The delete starts (before 1), finds the insert and runs the whole cancel inside itself (before
// 0, after 7), then ends on its own (after 1). Each of the two operations shows its own box, so
// two answers are queued. No "delete" may reach the master, since the new record was never posted.
TEST(NavigatorToolbar, DeleteDuringAnInsertRunsAFullCancelAndDeletesNothing) {
  Bar b({Row(1)});
  b.bar->BtnAdd()->click();
  b.events.clear();
  g_TestMode = true;
  std::vector<std::string> read;  // the cancel it runs and the delete itself each end with "Gata!"
  kvz::testing::AnswerNextBox(&read);
  kvz::testing::AnswerNextBox(&read);
  b.bar->DoOperation(nopDelete);
  pf::ui::test::clearModalScripts();
  g_TestMode = false;
  EXPECT_EQ(read, (std::vector<std::string>{"Gata!", "Gata!"}));
  EXPECT_EQ(std::count(b.master.Ops.begin(), b.master.Ops.end(), "delete"), 0);
  EXPECT_EQ(b.master.Ops.back(), "cancel");
  EXPECT_EQ(b.events, (std::vector<std::string>{"before 1", "before 0", "after 7", "after 1"}));
  // Outside an insert Delete goes to the server without a question and the form closes.
  Bar c({Row(1)});
  c.bar->DoOperation(nopDelete);
  EXPECT_EQ(c.master.Ops.back(), "delete");
  EXPECT_TRUE(c.bar->WasCloseForm);
}

TEST(NavigatorToolbar, ARecordGoneAtEditIsReportedAndTheFormCloses) {
  Bar b({Row(1), Row(2)});
  b.master.first();
  // The refresh finds another record in the place of the one being edited.
  b.master.onRefresh = [&] { b.master.next(); };
  std::vector<std::string> read;
  kvz::testing::AnswerNextBox(&read);
  b.bar->DoOperation(nopEdit);
  pf::ui::test::clearModalScripts();
  EXPECT_EQ(read.size(), 1u);
  // The operation stops after the refresh: NetEdit is not reached, and below the "before 3" has no
  // matching "after 3".
  EXPECT_EQ(b.master.Ops, (std::vector<std::string>{"refresh"}));
  EXPECT_TRUE(b.bar->WasCloseForm);
  EXPECT_EQ(b.events, (std::vector<std::string>{"before 3"}));
}

// Draws the toolbar once in the view layout and once in the edit layout. The pictures are only
// saved for a person to look at; the test checks just that the files were written.
TEST(NavigatorToolbar, RendersTheDefaultToolbar) {
  Bar b({Row(1), Row(2)});
  b.form->setColor(0xE0D8C8);
  b.form->show();
  b.master.first();
  b.bar->UpdateButtons();
  ui::test::pump(10);
  auto view = ui::test::renderToBitmap(*b.bar);
  ASSERT_TRUE(ui::test::savePng(*view, kvz::testing::testOutputDir("dialogs") + "/navigator_view.png"));
  b.bar->BtnEdit()->click();
  ui::test::pump(10);
  auto edit = ui::test::renderToBitmap(*b.bar);
  ASSERT_TRUE(ui::test::savePng(*edit, kvz::testing::testOutputDir("dialogs") + "/navigator_edit.png"));
}

TEST(NavigatorToolbar, AClickIsRecordedUnderTheToolbarsNameWithTheKindsName) {
  Bar b({Row(1)});
  pf::rtl::StringList lines;
  // The recorder writes into a local list through a global pointer. Both globals are reset before
  // the first assertion, so a failure that leaves the test early cannot leave the pointer aimed at
  // a destroyed list.
  g_RecorderLines = &lines;
  g_Recording = true;
  b.bar->FaraAddWiz = false;
  b.bar->ClickMe(mkNext);
  g_Recording = false;
  g_RecorderLines = nullptr;
  ASSERT_EQ(lines.count(), 1);
  // The line must name the toolbar and then the kind's name from BtnKindInfo, with an empty last
  // argument.
  EXPECT_NE(lines[0].find("Toolbar', '" + BtnKindInfo[mkNext].Name + "', '');"), std::string::npos) << lines[0];
  // The seven buttons write nothing of their own, and the recorder knows them as the toolbar's.
  EXPECT_TRUE(b.bar->BtnNext()->FaraAddWiz);
  ASSERT_TRUE(RecorderHooks().OnNavigatorToolbar);
  EXPECT_TRUE(RecorderHooks().OnNavigatorToolbar(b.bar->BtnSave()));
  EXPECT_EQ(RecorderHooks().NavigatorToolbar(b.form.get()), b.bar);
}

TEST(NavigatorToolbar, TheDesignToolCreatesKind23ThroughTheClassRegistry) {
  Bar b({Row(1)});
  pf::db::MemTable rec;
  TDesignTool tool(nullptr, nullptr, nullptr, &rec, false);
  // A tool without a form to name its controls on says so; the user answers.
  kvz::testing::AnswerNextBox();
  ui::Control* c = tool.Create(dkDBDefNavigatorToolbar, b.form.get());
  pf::ui::test::clearModalScripts();
  auto* t = dynamic_cast<TKalvDBDefNavigatorToolbar*>(c);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tag(), dkDBDefNavigatorToolbar);
  EXPECT_EQ(t->width(), 152);
  EXPECT_NE(t->BtnSave(), nullptr);
  // Deleted here, while the form it was created on still exists.
  delete t;
}
