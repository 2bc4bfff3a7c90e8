// A standard list form over a view of documents on the test server, with a real edit form on the document table:
// details, add and delete by clicks on the list's buttons, the edit form's field typed into and its toolbar's
// save clicked, with the rows and the edit locks checked on the server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answering_message_host.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "dialogs/KalvSearchForm.h"
#include "doc_list_support.h"
#include "grid/KalvDBActives.h"
#include "mainwindow/KalvWindows.h"
#include "list_forms_support.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

const char* const kSchema = "kvz_lfe_t";

// The document's edit form: its partner in a data-aware edit and the navigator toolbar, on the form's main source.
class TDocEditForm : public TKalvDBEditForm {
public:
  explicit TDocEditForm(pf::rtl::Component* Owner) : TKalvDBEditForm(Owner) {
    setName("DocEditForm");
    setBounds(0, 0, 420, 160);
    EPartener = new kvz::TKalvDBActiveEdit(this);
    EPartener->setName("EPartener");
    EPartener->setParent(this);
    EPartener->setBounds(10, 60, 300, 24);
    EPartener->setDataSource(MainSource());
    EPartener->setDataField("partener");
    Bar = new kvz::TKalvDBDefNavigatorToolbar(this);
    Bar->setName("Toolbar");
    Bar->setParent(this);
    Bar->setBounds(0, 0, 400, 40);
    Bar->SetDataSource(MainSource());
  }
  std::string className() const override { return "TDocEditForm"; }
  kvz::TKalvDBActiveEdit* EPartener = nullptr;
  kvz::TKalvDBDefNavigatorToolbar* Bar = nullptr;
};

using doclist_test::ClickOn;
using doclist_test::Num;

// In the edit form: the partner typed over, then Save on the toolbar (Edit first when the form opens browsing).
void TypePartnerAndSave(ui::Form& Shown, const std::string& Partner, TKalvSQLConnection& Admin, int LocksWhileEditing) {
  auto* E = dynamic_cast<TDocEditForm*>(&Shown);
  ASSERT_NE(E, nullptr);
  E->Bar->UpdateButtons();
  if (E->Bar->ButtonVisible(mkEdit) && !E->Bar->ButtonVisible(mkSave)) ClickOn(E->Bar->BtnEdit());
  EXPECT_EQ(Num(Admin, "SELECT count(*) FROM doc_lock"), LocksWhileEditing);
  E->EPartener->setFocus();
  E->EPartener->selectAll();
  t::typeText(*E->EPartener, Partner);
  ClickOn(E->Bar->BtnSave());
  if (Shown.modalResult() == 0) Shown.setModalResult(ui::mrOk);
}

// The list of documents as a module defines it, editing in TDocEditForm on the document table.
TKalvDBDataViewInfo* DefineDocuments(TKalvDBModule* Module, TKalvSQLConnection* C, TKalvDBTable* Table) {
  auto* Info = new TKalvDBDataViewInfo(Module);
  Info->setName("vDoc");
  Info->ViewMode = vmQuery;
  Info->SetSQLConnection(C);
  Info->SQL().setText("SELECT coddoc, nrdoc, partener FROM doc<where_filter> ORDER BY coddoc");
  Info->SetSQLFiltered(true);
  Info->SetTable(Table);
  Info->Package = "PKG_DOC";
  Info->SetEditClass("TDocEditForm");
  Info->PermissionName = "DOC";
  Info->SetCaption("Documente");
  Info->EditMode = EditBit(eoView) | EditBit(eoEdit) | EditBit(eoAdd) | EditBit(eoDelete);
  Info->Width = 640;
  Info->Height = 420;
  return Info;
}

void StartListForms() {
  CreateTextModules();
  kvz::LookUnitStart();
  InstallViewFormServices();
  kvz::InstallDialogForms();
  if (!pf::rtl::getClass("TDocEditForm")) pf::rtl::registerClass<TDocEditForm, TKalvDBEditForm>("TDocEditForm");
}

}  // namespace

TEST(ListFormsEditPg, DetailsAddAndDeleteGoThroughTheEditFormToTheServer) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kSchema);
  auto C = doclist_test::DocumentSession(srv, kSchema);
  StartListForms();
  kvz::testing::AnsweringMessageHost Host;
  MessagesStart();
  SetKalvMessageHost(&Host);
  g_PostgreSQL = true;
  {
    TDocTables Doc(C.get());
    auto* Module = new TKalvDBModule(nullptr, C.get());
    Module->setName("ModDoc");
    TKalvDBDataViewInfo* Info = DefineDocuments(Module, C.get(), &Doc.Master);
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    P->SetMultiSelect(true);  // the list stays open after a new document is chosen
    g_InteractiveUI = true;
    listforms_test::Show(P, [&](TKalvSForm& F) {
      listforms_test::Filter(F, "CODDOC", "");
      ASSERT_EQ(V->recordCount(), 2);
      // details of the first document: locked while edited, saved with the typed partner, the lock gone
      ASSERT_TRUE(V->locate("coddoc", pf::rtl::Value(std::int64_t{1})));
      t::onNextModal([&](ui::Form& E) { TypePartnerAndSave(E, "Client nou", *Admin, 1); });
      ClickOn(F.BEdit);
      EXPECT_EQ(Admin->execScalar("SELECT partener FROM doc WHERE coddoc = 1").asString(), "Client nou");
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);
      // add: a new document on the server
      t::onNextModal([&](ui::Form& E) { TypePartnerAndSave(E, "Nou SRL", *Admin, 0); });
      ClickOn(F.BAdaug);
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE partener = 'Nou SRL'"), 1);
      // delete the second: the question is answered yes, the document goes from the server
      listforms_test::Filter(F, "CODDOC", "");
      ASSERT_TRUE(V->locate("coddoc", pf::rtl::Value(std::int64_t{2})));
      ClickOn(F.BDelete);
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE coddoc = 2"), 0);
    });
    g_InteractiveUI = false;
    t::clearModalScripts();
    delete Module;
  }
  SetKalvMessageHost(nullptr);
  MessagesEnd();
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
}

// The detailed list in test mode with script generation, shown in a main window: instead of showing, it writes the
// test script of its edit form (the form's procedure and its recordable controls) and closes; the new document it
// opened the form on is dropped, and the server keeps only its two documents, without locks.
TEST(ListFormsEditPg, TheDetailedFormWritesItsEditFormsTestScriptInsteadOfShowing) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kSchema);
  auto C = doclist_test::DocumentSession(srv, kSchema);
  StartListForms();
  g_PostgreSQL = true;
  pf::rtl::StringList Lines;
  {
    TDocTables Doc(C.get());
    auto* Module = new TKalvDBModule(nullptr, C.get());
    Module->setName("ModDoc");
    TKalvDBDataViewInfo* Info = DefineDocuments(Module, C.get(), &Doc.Master);
    Info->Detailed = true;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    auto W = std::make_unique<kvz::TKalvMainWnd>(nullptr, mDate);
    W->setBounds(0, 0, 1000, 700);
    W->show();
    g_TestMode = true;
    g_TestScriptMode = true;
    g_RecorderLines = &Lines;
    char32_t Key = 13;
    P->ShowSearch(Key, W.get(), -1, -1, -1);
    t::pump();
    g_RecorderLines = nullptr;
    g_TestScriptMode = false;
    g_TestMode = false;
    EXPECT_EQ(P->SearchForm(), nullptr);  // closed, not shown
    EXPECT_FALSE(Doc.Master.active());
    W.reset();
    delete Module;
  }
  std::string Script;
  for (int i = 0; i < Lines.count(); ++i) Script += Lines[i] + "\n";
  EXPECT_NE(Script.find("Procedure DocEditForm(ObjName, Valoare, Obs : String);"), std::string::npos) << Script;
  EXPECT_NE(Script.find("EPartener"), std::string::npos) << Script;
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc"), 2);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
}
