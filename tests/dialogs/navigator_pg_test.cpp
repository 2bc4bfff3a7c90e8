// The navigator toolbar over a real document master table on the test server: edit and save, add and cancel, and
// delete, each by a click on its button, with the rows and the edit locks checked on the server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/KalvDBDataView.h"
#include "data/KalvDBTables.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "doc_list_support.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "message_boxes.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

using namespace kvz;
namespace ui = pf::ui;
namespace db = pf::db;
namespace t = pf::ui::test;

namespace {

const char* const kSchema = "kvz_nav_t";

// The list a document form was opened from: its current document's code and the operations it allows.
class DocView : public db::MemTable, public IKalvDBGenericDataView, public IKalvDBTableView {
public:
  std::int64_t Code = 0;
  TKalvDBDataViewProps* Props = nullptr;
  DocView() {
    fieldDefs().add("COD", db::ftInteger);
    createDataSet();
    auto* Info = new TKalvDBDataViewInfo(this);
    Info->EditMode = EditBit(eoAdd) | EditBit(eoView) | EditBit(eoEdit) | EditBit(eoDelete);
    Props = new TKalvDBDataViewProps(this);
    Props->SetInfo(Info);
  }
  TKalvDBDataViewProps* GetProps() override { return Props; }
  bool MoveToPK(std::int64_t) override { return false; }
  std::int64_t CrtRecCod() override { return Code; }
  db::DataSet* ViewDataset() override { return this; }
  std::string PackageName() override { return "PKG_DOC"; }
  void RefreshCrtRecord(std::int64_t RecId, int) override {
    if (RecId > 0) Code = RecId;
  }
  bool IsEof() override { return false; }
  bool IsBof() override { return false; }
  pf::rtl::Component* EditForm() override { return nullptr; }
  std::uint32_t FormIdent() override { return 1; }
  void SetMustResetCache(bool) override {}
};

using doclist_test::Num;
const auto Click = doclist_test::ClickOn;

}  // namespace

TEST(NavigatorToolbarPg, EditSaveAddCancelAndDeleteByClicksReachTheServer) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kSchema);
  auto C = doclist_test::DocumentSession(srv, kSchema);
  {
    DocView View;
    View.Code = 1;
    TKalvDBMasterTable Master;
    Master.setName("Doc");
    Master.setConnection(C.get());
    Master.SetTableName("TMP_DOC");
    Master.updateOptions().keyFields = "coddoc";
    Master.SetCurrentView(&View);
    Master.open();
    ASSERT_EQ(Master.NetState(), dsNetBrowse);
    std::unique_ptr<ui::Form> Form(ui::Form::createNew(nullptr));
    Form->setName("FrmDoc");
    Form->setBounds(0, 0, 400, 200);
    auto* Bar = new TKalvDBDefNavigatorToolbar(Form.get());
    Bar->setParent(Form.get());
    db::DataSource Source;
    Source.setDataSet(&Master);
    Bar->SetDataSource(&Source);
    Form->show();
    Bar->UpdateButtons();
    t::pump(10);

    // edit: the document is locked on the server while it is edited; save writes it and lets the lock go
    Click(Bar->BtnEdit());
    EXPECT_EQ(Master.NetState(), dsNetEdit);
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock WHERE cod = 1"), 1);
    Master.fieldByName("partener").setAsString("Client nou");
    Click(Bar->BtnSave());
    EXPECT_EQ(Master.NetState(), dsNetBrowse);
    EXPECT_EQ(Admin->execScalar("SELECT partener FROM doc WHERE coddoc = 1").asString(), "Client nou");
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);

    // add, then cancel (the question about dropping the new document is answered yes in test mode): nothing new
    Click(Bar->BtnAdd());
    EXPECT_EQ(Master.NetState(), dsNetInsert);
    Master.fieldByName("partener").setAsString("Renuntat");
    g_TestMode = true;
    kvz::testing::AnswerNextBox();  // test mode ends the cancel with "Gata!"
    Click(Bar->BtnRenunt());
    pf::ui::test::clearModalScripts();
    g_TestMode = false;
    EXPECT_EQ(Master.NetState(), dsNetBrowse);
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc"), 2);
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE partener = 'Renuntat'"), 0);

    // a cancelled new document closes its form; the user opens the second document
    EXPECT_TRUE(Bar->WasCloseForm);
    Bar->WasCloseForm = false;
    View.Code = 2;
    if (Master.active()) Master.NetRefresh();
    else Master.open();
    Form->show();
    EXPECT_EQ(Master.fieldByName("partener").asString(), "Furnizor");
    // delete, from a delete button a designed form puts on the toolbar: the document goes from the server
    {
      auto* Del = new TKalvGlassButton(Form.get());
      Del->setParent(Bar);
      Del->SetKind(mkDelete);
      Bar->SetChildAt(Del, mkDelete);
      Bar->UpdateButtons();
      t::pump(10);
      ASSERT_TRUE(Bar->ButtonEnabled(mkDelete));
      Click(Del);
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE coddoc = 2"), 0);
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc"), 1);
      EXPECT_TRUE(Bar->WasCloseForm);
    }
    Bar->SetDataSource(nullptr);
    Master.SetCurrentView(nullptr);
  }
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
}
