#include "mainwindow/MainWindowForms.h"

#include "mainwindow/KalvABOEdit.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/TouchMenu.h"

namespace kvz {

void InstallMainWindowForms() {
  InstallTouchMenu();
  MainWndEnvironment().MakeMenuTreeHolder = [](TKalvMainWnd& Wnd) -> std::unique_ptr<TMainWndMenuTree> {
    return std::make_unique<TTreeHolderLink>(Wnd);
  };
  ABOHooks().EditCollection = [](TABO_Obj& Board, const std::string& FileName) {
    return TKalvABOEditFrm::Execute(&Board, FileName);
  };
}

}  // namespace kvz
