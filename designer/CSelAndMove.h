#pragma once
// The check-list chooser of the designer: items ticked, ticked all at once and reordered by dragging; the ticked
// texts in the shown order are the result.

#include <string>
#include <utility>
#include <vector>

#include "designer/KalvDBEditForm.h"
#include "forms/KalvActives.h"
#include "pf/ui/checklst.h"

class TESelAndMove : public TKalvDBEditForm {
public:
  explicit TESelAndMove(pf::rtl::Component* AOwner);
  std::string className() const override { return "TESelAndMove"; }

  // The items and their ticks, in the order shown.
  std::vector<std::pair<std::string, bool>> ItemsShown() const;
  void SetItems(const std::vector<std::pair<std::string, bool>>& Items);
  // The ticked texts in the order shown, each followed by ";" but the last.
  std::string TickedText() const;

  void CToateClick(pf::rtl::Component* Sender);
  // Reordering by dragging; Y in the list's client coordinates.
  void ListaOptiuniStartDrag(pf::rtl::Component* Sender);
  void ListaOptiuniDragOver(int Y);
  void ListaOptiuniDragDrop(int Y);
  void ListaOptiuniEndDrag();

  kvz::TKalvNiceButton* btOK = nullptr;
  kvz::TKalvNiceButton* BRefacere = nullptr;
  kvz::TKalvActiveCheckBox* CToate = nullptr;
  pf::ui::CheckListBox* ListaOptiuni = nullptr;
  int DragIndex = -1, DropIndex = -1;
  bool DragChecked = false;
  std::string DragItem;

private:
  int TargetIndex(int Y, int Max) const;
};

// The chooser with Caption over Items (text, tick); on OK Result holds the ticked texts joined by ";".
bool ExecuteSelAndMove(const std::vector<std::pair<std::string, bool>>& Items, const std::string& Caption,
                       std::string& Result);
// The chooser while it is open (nil otherwise).
extern TESelAndMove* g_ESelAndMove;
