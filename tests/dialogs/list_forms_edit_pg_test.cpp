// A standard list form over a view of documents on the test server, with a real edit form on the document table:
// details, add and delete by clicks on the list's buttons, the edit form's field typed into and its toolbar's
// save clicked, with the rows and the edit locks checked on the server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "answering_message_host.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvSearchFormExt.h"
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
#include "program_message_host.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

const char* const kLfeSchema = "kvz_lfe_t";

// The document's edit form: its partner in a data-aware edit and the navigator toolbar, on the form's main source.
class TDocEditForm : public TKalvDBEditForm {
public:
  explicit TDocEditForm(pf::rtl::Component* Owner) : TKalvDBEditForm(Owner) {
    // several documents' forms are open at once, each under its own name
    std::string Name = "DocEditForm";
    for (int i = 2; Owner && Owner->findComponent(Name); ++i) Name = "DocEditForm_" + std::to_string(i);
    setName(Name);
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

// The documents' module as a program of several documents defines it: the module instance of the current document
// is its module variable.
class TDocModule : public TKalvDBModule {
public:
  using TKalvDBModule::TKalvDBModule;
  void SetCurrentModuleVar(TKalvDBModule* Var) override { Current = Var; }
  TKalvDBModule* Current = nullptr;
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

// The test's own edit form class; the program's start-up made everything else.
void StartListForms() {
  if (!pf::rtl::getClass("TDocEditForm")) pf::rtl::registerClass<TDocEditForm, TKalvDBEditForm>("TDocEditForm");
}

}  // namespace

TEST(ListFormsEditPg, DetailsAddAndDeleteGoThroughTheEditFormToTheServer) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kLfeSchema);
  auto C = doclist_test::DocumentSession(srv, kLfeSchema);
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
    });
    // delete the second: the delete button stands on the toolbar of a list of several documents; the question is
    // answered yes, the document goes from the server
    Info->SingleDocument = false;
    listforms_test::Show(P, [&](TKalvSForm& F) {
      listforms_test::Filter(F, "CODDOC", "");
      ASSERT_TRUE(V->locate("coddoc", pf::rtl::Value(std::int64_t{2})));
      ClickOn(F.BDelete);
      EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE coddoc = 2"), 0);
    });
    t::clearModalScripts();
    delete Module;
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kLfeSchema + " CASCADE");
}

// A double click on a row of the detailed list opens its document's edit form once, with the list form alone
// behind it.
TEST(ListFormsEditPg, ADoubleClickOnARowOfTheDetailedListOpensOneEditForm) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kLfeSchema);
  auto C = doclist_test::DocumentSession(srv, kLfeSchema);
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
    Info->Detailed = true;
    pf::db::DataSet* V = Info->GetView(1);
    std::vector<std::string> Opened;
    bool Shown = false;
    t::onNextModal([&](ui::Form& M) {
      auto* F = dynamic_cast<TKalvSFormExt*>(&M);
      ASSERT_NE(F, nullptr) << M.className();
      Shown = true;
      F->Grid->ClearFilterCells(0);
      listforms_test::DoubleClickFilterRow(*F);
      t::pump(2);
      ASSERT_EQ(V->recordCount(), 2);
      // a second edit form, if one opened, is answered too, so the count tells
      for (int i = 0; i < 2; ++i)
        t::onNextModal([&](ui::Form& E) {
          Opened.push_back(E.className() + ":" + V->fieldByName("coddoc").asString());
          E.setModalResult(ui::mrCancel);
        });
      const pf::rtl::Rect R = F->Grid->cellRect(F->Grid->indicatorOffset(), F->Grid->titleOffset() + 1);
      t::dblClick(*F->Grid, R.center());
      t::pump(2);
      M.setModalResult(ui::mrCancel);
    });
    char32_t Key = 13;
    GetDataViewProps(V)->ShowSearch(Key, nullptr, -1, -1, -1);
    t::clearModalScripts();
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Opened, std::vector<std::string>{"TDocEditForm:2"});
    delete Module;
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kLfeSchema + " CASCADE");
}

// The detailed list in test mode with script generation, shown in a main window: instead of showing, it writes the
// test script of its edit form (the form's procedure and its recordable controls) and closes; the new document it
// opened the form on is dropped, and the server keeps only its two documents, without locks.
TEST(ListFormsEditPg, TheDetailedFormWritesItsEditFormsTestScriptInsteadOfShowing) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kLfeSchema);
  auto C = doclist_test::DocumentSession(srv, kLfeSchema);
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
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kLfeSchema + " CASCADE");
}

// A modal edit form opened from the list keeps the document table on the list's view: when it is activated again
// after another list of the same definition bound the table to its own view, the table follows the list again.
TEST(ListFormsEditPg, AModalEditFormRebindsTheListsTableWhenActivated) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kLfeSchema);
  auto C = doclist_test::DocumentSession(srv, kLfeSchema);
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
    TKalvDBDataViewProps* Other = GetDataViewProps(Info->GetView(2));
    ASSERT_NE(Other, P);
    bool Ran = false;
    listforms_test::Show(P, [&](TKalvSForm& F) {
      listforms_test::Filter(F, "CODDOC", "");
      ASSERT_TRUE(V->locate("coddoc", pf::rtl::Value(std::int64_t{1})));
      t::onNextModal([&](ui::Form& E) {
        auto* EF = dynamic_cast<TKalvDBEditForm*>(&E);
        ASSERT_NE(EF, nullptr);
        EXPECT_EQ(EF->SearchForm(), &F);
        EXPECT_EQ(Doc.Master.CurrentView(), P);
        // a window over the edit form, while which the table was bound to another view, goes: the edit form is
        // the active window again
        ui::Form Over(nullptr);
        Over.setBounds(40, 40, 200, 100);
        Over.show();
        t::pump();
        EXPECT_EQ(ui::screen().activeForm(), &Over);
        Doc.Master.SetCurrentView(Other);
        Over.hide();
        t::pump();
        EXPECT_EQ(ui::screen().activeForm(), &E);
        EXPECT_EQ(Doc.Master.CurrentView(), P);
        Ran = true;
        E.setModalResult(ui::mrCancel);
      });
      ClickOn(F.BEdit);
    });
    EXPECT_TRUE(Ran);
    t::clearModalScripts();
    delete Module;
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kLfeSchema + " CASCADE");
}

// A list of several documents at once, with the hosting program's opening of a document: each document's edit form
// knows its slot; activating it makes its slot (connection and document) the current one, a click activation
// leaves the current one; closing it frees its slot at the list, and the other document becomes the current one.
TEST(ListFormsEditPg, AMultiDocumentEditFormKnowsItsSlotAndSelectsIt) {
  KVZ_REQUIRE_PG(srv);
  auto Admin = doclist_test::PrepareDocuments(srv, kLfeSchema);
  // selecting a document tells its session which document is current
  Admin->executeDirect(AdminObjectDdl("pkg_globals_set_recid_doc_listare"));
  auto C = doclist_test::DocumentSession(srv, kLfeSchema);
  auto C2 = doclist_test::DocumentSession(srv, kLfeSchema);
  StartListForms();
  kvz::testing::AnsweringMessageHost Host;
  MessagesStart();
  SetKalvMessageHost(&Host);
  g_PostgreSQL = true;
  TKalvSQLConnection* const MainConnection = g_CurrentConnection;
  {
    TDocTables Doc(C.get());
    auto* Module = new TDocModule(nullptr, C.get());
    Module->setName("ModDoc");
    TKalvDBDataViewInfo* Info = DefineDocuments(Module, C.get(), &Doc.Master);
    Info->SingleDocument = false;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    bool Ran = false;
    listforms_test::Show(P, [&](TKalvSForm& F) {
      // the hosting program: each document on its own session, in the lowest free slot of the list
      std::vector<TMultiFormsItem*> Items;
      F.On_EDIT_MULTI = [&](TMultiFormsObj* Docs, std::int64_t& Code, std::int64_t) {
        auto* Item = new TMultiFormsItem(Docs);
        Docs->NewItem(Item);
        Item->Connection = Items.empty() ? C.get() : C2.get();
        Info->EditOneRecord(0, 1, &F, 0, Code, false, true, Item);
        Docs->EngageCurrent(Item);
        Items.push_back(Item);
        return true;
      };
      listforms_test::Filter(F, "CODDOC", "");
      for (std::int64_t Code : {1, 2}) {
        ASSERT_TRUE(V->locate("coddoc", pf::rtl::Value(Code)));
        ClickOn(F.BEdit1);  // the several-documents toolbar's Details
        t::pump();
      }
      ASSERT_EQ(Items.size(), 2u) << (Host.shown.empty() ? std::string() : Host.shown.back());
      auto* E1 = dynamic_cast<TKalvDBEditForm*>(Items[0]->EditForm);
      auto* E2 = dynamic_cast<TKalvDBEditForm*>(Items[1]->EditForm);
      ASSERT_TRUE(E1 && E2);
      EXPECT_EQ(E1->MultiFormItem, Items[0]);
      EXPECT_EQ(E2->MultiFormItem, Items[1]);
      TMultiFormsObj* Docs = Items[0]->Owner;
      EXPECT_EQ(Docs->CurrentItem, Items[1]);
      EXPECT_EQ(g_CurrentConnection, C2.get());
      EXPECT_FALSE(E1->visible()) << "one document is shown at a time";
      // the first document's slot button on the list: its document is shown and current
      ClickOn(F.DocButtons[0]);
      t::pump();
      ASSERT_TRUE(E1->visible());
      EXPECT_FALSE(E2->visible());
      EXPECT_EQ(Docs->CurrentItem, Items[0]);
      EXPECT_EQ(g_CurrentConnection, C.get());
      // while another window is over the document, another part of the program makes its own session current;
      // the document's window activated again: a click on it leaves that session, a plain activation (the other
      // window goes away) makes the document's slot current again
      struct Case {
        bool ByClick;
        TKalvSQLConnection* After;
      } Cases[] = {{true, C2.get()}, {false, C.get()}};
      for (const Case& K : Cases) {
        ui::Form Over(nullptr);
        Over.setBounds(E1->left() + E1->width() + 10, E1->top(), 200, 100);
        Over.show();
        t::pump();
        ASSERT_EQ(ui::screen().activeForm(), &Over);
        g_CurrentConnection = C2.get();
        if (K.ByClick)
          t::click(*E1, pf::rtl::Point(E1->width() - 20, E1->height() - 10));
        else
          Over.hide();
        t::pump();
        EXPECT_EQ(ui::screen().activeForm(), E1) << K.ByClick;
        EXPECT_EQ(g_CurrentConnection, K.After) << K.ByClick;
      }
      // the first document closed by its Exit: the list frees the slot, the second becomes current
      auto* Bar1 = dynamic_cast<kvz::TKalvDBDefNavigatorToolbar*>(E1->findComponent("Toolbar"));
      ASSERT_NE(Bar1, nullptr);
      Bar1->UpdateButtons();
      ClickOn(Bar1->BtnIesire());
      t::pump();
      EXPECT_EQ(Docs->ItemsCount(), 1);
      EXPECT_EQ(Docs->CurrentItem, Items[1]);
      EXPECT_EQ(g_CurrentConnection, C2.get());
      // both documents here share one table, which the first one's close closed: the second closes by its window
      E2->close();
      t::pump();
      EXPECT_EQ(Docs->ItemsCount(), 0);
      Ran = true;
    });
    EXPECT_TRUE(Ran);
    t::clearModalScripts();
    delete Module;
  }
  g_CurrentConnection = MainConnection;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
  C2.reset();
  C.reset();
  Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kLfeSchema + " CASCADE");
}
