#include "dialogs/DialogForms.h"

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "dialogs/ChartExport.h"
#include "dialogs/ChartPrintPrev.h"
#include "dialogs/FindText.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "dialogs/KalvChoose.h"
#include "dialogs/KalvDBListDlg.h"
#include "dialogs/KalvDBSearchBaseForm.h"
#include "dialogs/KalvListDlg.h"
#include "dialogs/KalvSQLOnGrid.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "dialogs/PozaFrm.h"
#include "dialogs/ViewColsFrm.h"
#include "grid/KalvAlphaKeys.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/decimal.h"
#include "pf/ui/application.h"
#include "services/KalvHolder.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

void InstallDialogForms() {
  // The views make their list forms through these services: a program that names this part gets them.
  InstallViewFormServices();
  InstallFindTextDialog();
  InstallListDialog();
  InstallLookupListDialog();
  InstallNavigatorToolbar();
  EditFormHooks().ChooseFiles = &ChooseLines;
  // A data-editing form opened from a list form asks that form to re-bind its table on activation, for the network
  // state of its document, and to forget it when it goes.
  EditFormHooks().ReloadModule = [](pf::rtl::Component* SearchForm) {
    auto* F = dynamic_cast<TKalvDBSearchBaseForm*>(SearchForm);
    if (F) F->ReloadModule();
    return F != nullptr;
  };
  EditFormHooks().NetState = [](pf::rtl::Component* SearchForm) {
    auto* F = dynamic_cast<TKalvDBSearchBaseForm*>(SearchForm);
    return F ? F->GetNetState() : dsNetInactive;
  };
  EditFormHooks().ForgetEditForm = [](pf::rtl::Component* SearchForm, TKalvDBEditForm* Form) {
    if (auto* F = dynamic_cast<TKalvDBSearchBaseForm*>(SearchForm)) F->ForgetEditForm(Form);
  };
  // A document opened as one of several of a list form reaches that list form through its slot, and becomes the
  // current document (its connection and module) when its window is activated.
  EditFormHooks().SlotListForm = [](TMultiFormsItem* Slot) -> pf::ui::WinControl* {
    return Slot && Slot->Owner ? dynamic_cast<pf::ui::WinControl*>(Slot->Owner->SearchForm) : nullptr;
  };
  EditFormHooks().SelectSlot = [](TMultiFormsItem* Slot) {
    if (Slot && Slot->Owner) Slot->Owner->SelectItem(Slot, false);
  };
  // The idle auto-close of the main window disconnects the session; list forms and edit forms read the same flag.
  EditFormHooks().AutoDisconnected = [] { return g_AutoDisconnected; };
  // The host's structure table reloads as the program's start loaded it.
  EditFormHooks().ReloadHostStructure = [] { GetHostStructureTable(1); };
  g_PickScreenColor = &PickScreenColor;
  // A colour picked for a document's class reaches the open list forms of that class at once.
  SetRecolorSearchForms([](const std::string& EditClass, pf::rtl::Color Colour) {
    for (pf::ui::Form* F : pf::ui::screen().forms()) {
      auto* S = dynamic_cast<TKalvDBSearchBaseForm*>(F);
      if (!S || S->hasState(pf::rtl::csDestroying)) continue;
      TKalvDBDataViewInfo* Info = S->GetViewInfo();
      if (Info && Info->EditClass() == EditClass) S->SetEditFormColor(Colour);
    }
  });
  g_DataServices.ShowInfoVer = &ShowInfoVer;
  // A statement run on a worker leaves the window served meanwhile (repaint, Esc to cancel it).
  if (!g_DataServices.ProcessMessages)
    g_DataServices.ProcessMessages = [] { pf::ui::Application::instance().processMessages(); };
  MainWndEnvironment().MakeChartPrintPreview = [](pf::rtl::Component* Owner) -> pf::ui::Form* {
    return TKalvDBEditForm::CreateNew<TFrmChartPrintPreview>(Owner);
  };
  MainWndEnvironment().MakeChartExport = [](pf::rtl::Component* Owner) -> pf::ui::Form* {
    return TKalvDBEditForm::CreateNew<TFrmChartExport>(Owner);
  };
  DocumentHooks().ShowSQLOnGrid = [](int Action, pf::db::DataSet* Master) {
    if (auto* m = dynamic_cast<TKalvDBMasterTable*>(Master)) ShowSQLOnGrid(m, Action);
  };
  DocumentOpenerHooks().ShowPicture = [](const std::string& FileName, const std::string& Ext,
                                         const std::string& Caption, const pf::rtl::Bytes* Blob) {
    ShowPicture(FileName, Ext, Caption, Blob, nullptr);
  };
  ListFormHooks().DesignExtraColumns = [](pf::rtl::Component* Owner, const std::string& ViewName, bool IsCustomForm,
                                          pf::db::Connection* Connection) {
    return ExecuteViewColsDesigner(Owner, ViewName, IsCustomForm, dynamic_cast<TKalvSQLConnection*>(Connection));
  };
  // The list forms, made by the data views by class name; a detailed list form in a main window re-applies its
  // design with the window's and is marked maximized when the window fits it to its children area.
  RegisterListForms();
  // The full column chooser of a list form's grid keeps the form's layout when it closes.
  g_SaveOwnerConfig = [](TKalvDBCustomGrid* G) {
    pf::rtl::Component* Owner = G ? G->owner() : nullptr;
    if (auto* F = dynamic_cast<TKalvSForm*>(Owner)) F->SaveConfig();
    else if (auto* E = dynamic_cast<TKalvSFormExt*>(Owner)) E->SaveConfig();
  };
  // The search pad over a list form's grid and filter row; the allowed actions ("A" add, "D" details) travel in the
  // pad's text.
  ListFormHooks().TouchPad = [](pf::ui::Form* ListForm, int Where, const std::string& Actions) {
    auto* F = dynamic_cast<TKalvSForm*>(ListForm);
    if (!F) return 0;
    std::string Text = Actions;
    return AlphaKeysExecuteDB(false, Where, F->Grid, F->GFilter, nullptr, "", Text, F, false, "", nullptr);
  };
  MainWndEnvironment().ApplySearchFormDesign = [](pf::ui::Form* Child) {
    auto* F = dynamic_cast<TKalvSFormExt*>(Child);
    if (F) F->ApplyDesign();
    return F != nullptr;
  };
  ListFormHooks().ChooseFromList = [](const std::vector<std::string>& Items, const std::string& Caption,
                                      pf::rtl::Component* At) {
    TKalvListDlg D(nullptr);
    D.SetSorted(true);
    D.GridFont().setStyle(pf::ui::fsBold);
    D.SetCaption(Caption);
    for (const std::string& I : Items) D.Add(I);
    D.SetVisibleItems(static_cast<int>(Items.size()) + 1);
    const int R = D.Execute(dynamic_cast<pf::ui::WinControl*>(At));
    if (R < 0 || !D.Items(R)) return -1;
    // The dialog sorts its rows: the answer is the place of the chosen text in the list given.
    const auto It = std::find(Items.begin(), Items.end(), D.Items(R)->Display);
    return It == Items.end() ? -1 : static_cast<int>(It - Items.begin());
  };
  ListFormHooks().SetCodCustom = [](pf::db::Connection* Connection, std::int64_t Code) {
    // The schema keeps the code for the session; a schema without the routine leaves the form as it is.
    try {
      TKalvDBStoredProc P;
      P.SetSqlConnection(Connection);
      P.SetProcName("PKG_CUSTOMFORM.SetCodCustom");
      P.prepare();
      P.params()[P.params().count() > 0 && P.params()[0].paramType() == pf::db::ptResult ? 1 : 0].setValue(
          pf::rtl::Value(pf::rtl::Decimal(Code)));
      P.ExecProc();
    } catch (const std::exception& E) {
      AddTraceLine("PKG_CUSTOMFORM.SetCodCustom: ", E.what());
    }
  };
  ListFormHooks().OpenBrowser = [](const std::string& Caption, const std::string& Url) {
    ShowModalBrowser(Caption, Url);
  };
  MainWndEnvironment().MarkSearchFormMaximized = [](pf::ui::Form* Child) {
    if (auto* F = dynamic_cast<TKalvSFormExt*>(Child)) {
      F->FMaximized = true;
      F->BMAx->setVisible(false);
      F->BMin->setVisible(true);
    }
  };
}

}  // namespace kvz
