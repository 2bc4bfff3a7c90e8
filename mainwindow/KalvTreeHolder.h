#pragma once
// The menu tree of the main window: a tree view whose leaves carry the window's actions. The main window lends the
// holder's panels to itself as a left side panel, fills the tree through its own tree maker and keeps the tree's
// state (selection, width, open folders) per module and kind of window in an ini file beside the program.

#include <string>

#include "designer/KalvDBEditForm.h"
#include "mainwindow/KalvWindows.h"

namespace pf::ui {
class TreeView;
class TreeNode;
class Splitter;
}  // namespace pf::ui

namespace kvz {

class TKalvGlassButton;

// "KVZMenuListe_<n>" for a window of the list kind, "KVZMenuDate_<n>" for any other (the ini routines add ".ini").
std::string TreeStateName(int ModuleID, bool Liste);

class TTreeHolder : public TKalvDBEditForm {
public:
  explicit TTreeHolder(pf::rtl::Component* AOwner);
  ~TTreeHolder() override;
  // The holder from its form description, its controls wired.
  static TTreeHolder* Build(pf::rtl::Component* AOwner);
  std::string className() const override { return "TTreeHolder"; }

  void MakeTree();
  void ShowTreeHolder(const pf::rtl::NotifyEvent& MakeLexTree);
  void HookTreeHolder(pf::ui::WinControl* aParent, bool poLeft);
  // The panels lent to the parent come back to the holder.
  void UnhookTreeHolder();
  void ApplyModernLook();
  // The tree's text takes the ink that reads on the tree's colour when its own does not (under 4.5:1); its node
  // pictures, the folder marks, are brought to read on it too (3:1).
  void KeepTreeInkReadable();
  void LoadTree(int ModuleID, bool Liste);
  void SaveTree(int ModuleID, bool Liste);
  void FindAction(pf::rtl::Component* Act);

  void MenuTreeDblClick();
  void MenuTreeKeyDown(int& Key);
  void MenuTreeContextPopup(pf::rtl::Point MousePos);
  void ExpandClick(bool Expand);
  void PTitluDblClick();
  // Translation of the menu (the holder shown as a form in translation mode, owned by the main window).
  void BTradClick();
  void BGenLexClick();
  void BOkClick();
  // The selected node's text through the translation dialog; every node with the old text takes the new one.
  void MenuTree1ImplaceBtnClick();

  void ReadChild() override;
  void WriteChild() override;

  pf::rtl::NotifyEvent OnMakeTree;
  int WScroll = 0;
  pf::ui::Panel *PMenuTree = nullptr, *PTitlu = nullptr, *PDist = nullptr, *PTrad = nullptr;
  pf::ui::Panel *PTopX = nullptr, *PTop = nullptr, *Panel10 = nullptr;
  pf::ui::TreeView* MenuTree = nullptr;
  pf::ui::Splitter* Split = nullptr;
  TKalvGlassButton *BCollapse = nullptr, *BExpand = nullptr;
  TKalvGlassButton *KalvGlassButton1 = nullptr, *BTrad = nullptr, *BGenLex = nullptr, *BOk = nullptr;

protected:
  void doShow() override;

private:
  void Wire();
  void DrawSelectedNode(pf::ui::TreeNode* Node, bool& DefaultDraw, bool& PaintImages);
  void ToggleNode(pf::ui::TreeNode* Node);
  void ScrollToTopWhenHidden(pf::ui::TreeNode* Node);
  pf::ui::WinControl* FHookParent = nullptr;
  // The library's node pictures as designed; the tree shows them as they read on its colour.
  pf::ui::ImageList* FNodePictures = nullptr;
};

// The main window's seam: a holder owned by the window, lent to it while the tree is shown.
class TTreeHolderLink : public TMainWndMenuTree {
public:
  explicit TTreeHolderLink(TKalvMainWnd& Wnd);
  ~TTreeHolderLink() override;
  pf::ui::Control* PMenuTree() override;
  void SaveTree(int ProductKind, bool List) override;
  void LoadTree(int ProductKind, bool List) override;
  void HookTreeHolder(TKalvMainWnd& Wnd) override;
  void Unhook() override;
  void ApplyColors(TColor HolderColor) override;
  void ApplyModernLook() override;
  void ShowForTranslation() override;
  TTreeHolder* Holder() const { return FHolder; }

private:
  TKalvMainWnd& FWnd;
  TTreeHolder* FHolder;
};

}  // namespace kvz
