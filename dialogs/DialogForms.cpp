#include "dialogs/DialogForms.h"

#include "dialogs/FindText.h"
#include "dialogs/KalvDBListDlg.h"
#include "dialogs/KalvListDlg.h"
#include "data/KalvDBCtrl32Global.h"
#include "designer/KalvDBEditForm.h"
#include "dialogs/ChartExport.h"
#include "dialogs/ChartPrintPrev.h"
#include "dialogs/KalvChoose.h"
#include "dialogs/KalvSQLOnGrid.h"
#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "dialogs/PozaFrm.h"
#include "mainwindow/KalvWindows.h"
#include "services/KalvUtils.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

void InstallDialogForms() {
  InstallFindTextDialog();
  InstallListDialog();
  InstallLookupListDialog();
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
}

}  // namespace kvz
