/*
 * Fills the hooks of the edit form, the surface and the inspector with small functions that
 * convert arguments and results. Both list hooks end in ShowDesignList, which reports a choice as
 * an index into the request's items, whatever order the dialog shows. InstallDesignSurface has to
 * run before the designer is opened through these hooks.
 */
#include "designer/DesignSurface.h"

#include <cstdint>

#include "designer/InputAlign.h"
#include "designer/KalvDesign.h"
#include "designer/KalvEditMemo.h"
#include "designer/ObjInspector.h"
#include "dialogs/KalvListDlg.h"

namespace kvz {

namespace {

// The list dialog below Anchor, 200 pixels wide, bold: the index (in the request's order) of the chosen item.
int ShowDesignList(const TDesignListRequest& R) {
  TKalvListDlg dlg(nullptr);
  dlg.SetCaption(R.Caption);
  dlg.GridFont().setStyle(pf::ui::fsBold);
  dlg.SetVisibleItems(R.VisibleRows);
  dlg.SetSorted(R.Sorted);
  // Each item carries its place in the request, which sorting does not change.
  for (std::size_t i = 0; i < R.Items.size(); ++i)
    dlg.Add(R.Items[i], reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1)));
  // Tags start at 1: Selected 2 looks for tag 3, while Selected -1 looks for tag 0 and preselects
  // nothing.
  for (int i = 0; i < dlg.Count(); ++i)
    if (reinterpret_cast<std::uintptr_t>(dlg.Items(i)->Obj()) == static_cast<std::uintptr_t>(R.Selected + 1))
      dlg.SetSelectedIndex(i);
  const int chosen = dlg.Execute(dynamic_cast<pf::ui::WinControl*>(R.Anchor), 200);
  // A result outside the list counts as no choice.
  if (chosen < 0 || chosen >= dlg.Count()) return -1;
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(dlg.Items(chosen)->Obj())) - 1;
}

}  // namespace

void InstallDesignSurface() {
  EditFormHooks().RunFormDesigner = [](TKalvDBEditForm* Form) { RunFormDesigner(Form); };
  DesignListDialog() = &ShowDesignList;
  InstallObjInspector();
  auto& d = ObjInspectorDialogs();
  d.ChooseFromList = [](const std::string& Caption, const std::vector<std::string>& Items, int Selected,
                        pf::ui::Control* Anchor) {
    TDesignListRequest r;
    r.Caption = Caption;
    r.Items = Items;
    r.Selected = Selected;
    r.Anchor = Anchor;
    return ShowDesignList(r);
  };
  // Align crosses this hook as an int and is written back only after OK, so cancelling leaves the
  // caller's value alone.
  d.InputAlign = [](int& Align, pf::ui::Control* Anchor) {
    auto a = static_cast<pf::ui::Align>(Align);
    if (!ExecuteInputAlign(Anchor, a)) return false;
    Align = static_cast<int>(a);
    return true;
  };
  // The flag changes sense here: FocusBack true reaches the dialog as false.
  d.EditMemo = [](std::string& Text, const std::string& Caption, pf::ui::Control* Anchor, bool FocusBack) {
    return ExecuteEditMemoText(Anchor, Text, Caption, !FocusBack);
  };
}

}  // namespace kvz
