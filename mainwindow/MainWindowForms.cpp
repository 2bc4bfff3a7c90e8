#include "mainwindow/MainWindowForms.h"

#include "dialogs/KalvFileDialogs.h"
#include "mainwindow/KalvABOEdit.h"
#include "forms/KalvForms.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "mainwindow/TouchMenu.h"

namespace kvz {

void InstallMainWindowForms() {
  InstallTouchMenu();
  // A form lists its tab controls beside its trees and grids.
  KalvFormControlHooks().IsTabCtrl = [](pf::rtl::Component* C) { return dynamic_cast<TKalvTabCtrl32*>(C) != nullptr; };
  MainWndEnvironment().MakeMenuTreeHolder = [](TKalvMainWnd& Wnd) -> std::unique_ptr<TMainWndMenuTree> {
    return std::make_unique<TTreeHolderLink>(Wnd);
  };
  ABOHooks().EditCollection = [](TABO_Obj& Board, const std::string& FileName) {
    return TKalvABOEditFrm::Execute(&Board, FileName);
  };
  // The board's "Save as" and "Open" ask for the file through the framework's file dialogs.
  ABOHooks().AskSaveFile = [](const std::string& Filter, std::string& FileName) {
    return AskSaveFileName(Filter, FileName);
  };
  ABOHooks().AskOpenFile = [](const std::string& Filter, std::string& FileName) {
    return AskOpenFileName(Filter, FileName);
  };
  // A form dragged by its move panel snaps to the menu tree's area of the main window that owns it; a form owned
  // by anything else stays where it was dropped.
  TKalvMovePanel::SetTreeMenuRectFn([](pf::ui::Form* Owner) {
    auto* main = dynamic_cast<TKalvMainWnd*>(Owner);
    return main ? main->TreeMenuRect() : pf::rtl::Rect{};
  });
}

}  // namespace kvz
