#include "dialogs/DialogForms.h"

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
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
#include "dialogs/KalvSearchFormExt.h"
#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "dialogs/PozaFrm.h"
#include "dialogs/ViewColsFrm.h"
#include "mainwindow/KalvWindows.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

void InstallDialogForms() {
  InstallFindTextDialog();
  InstallListDialog();
  InstallLookupListDialog();
  InstallNavigatorToolbar();
  EditFormHooks().ChooseFiles = &ChooseLines;
  g_PickScreenColor = &PickScreenColor;
  g_DataServices.ShowInfoVer = &ShowInfoVer;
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
  MainWndEnvironment().ApplySearchFormDesign = [](pf::ui::Form* Child) {
    auto* F = dynamic_cast<TKalvSFormExt*>(Child);
    if (F) F->ApplyDesign();
    return F != nullptr;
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
