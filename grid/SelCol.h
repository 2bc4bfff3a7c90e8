#pragma once
// The column chooser: which columns of a grid are shown, in which order and in which group (the base columns and,
// with a separator column, the principal, secondary and tertiary sets), with the per-column title, number format,
// remark, bold text, bold or left title and colours. Drag items within and between the lists; OK applies
// visibility, order and set membership; the lower editors change the columns at once.

#include <functional>

#include "designer/KalvDBEditForm.h"
#include "forms/KalvActives.h"
#include "grid/KalvDBGrids.h"
#include "pf/ui/checklst.h"

namespace kvz {

class TFrmSelCol : public TKalvDBEditForm {
public:
  explicit TFrmSelCol(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmSelCol"; }
  // The form from its description, with its components bound and its handlers wired.
  static TFrmSelCol* Build();

  TKalvDBCustomGrid* Grid = nullptr;
  bool Slim = false;
  int WSuplim = 0;
  pf::ui::CheckListBox* CurList = nullptr;
  TKalvDBColumn* ObsCol = nullptr;
  TKalvDBColumn* DragCol = nullptr;
  int DragIndex = -1;
  bool DragChecked = false;
  int DropIndex = -1;

  pf::ui::Panel *PTop = nullptr, *PData = nullptr, *PBaza = nullptr, *PPrincipale = nullptr, *PSecundare = nullptr,
                *PTertiare = nullptr, *Panel1 = nullptr, *PCBold = nullptr, *PColors = nullptr, *CTitleColor = nullptr,
                *CColor = nullptr;
  pf::ui::Label *LName = nullptr, *LColoana = nullptr;
  pf::ui::Edit *Cale = nullptr, *eTit = nullptr, *eFormat = nullptr;
  pf::ui::Memo* MObs = nullptr;
  pf::ui::CheckListBox *Baza = nullptr, *Principale = nullptr, *Secundare = nullptr, *Tertiare = nullptr;
  TKalvActiveCheckBox *KalvActiveCheckBox1 = nullptr, *KalvActiveCheckBox2 = nullptr, *KalvActiveCheckBox3 = nullptr,
                      *KalvActiveCheckBox4 = nullptr, *TBold = nullptr, *TLeft = nullptr, *CBold = nullptr;
  TKalvGlassButton *btOK = nullptr, *CTitleColorOld = nullptr, *CColorOld = nullptr, *BReset = nullptr;

  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void KalvTitleFormResize(pf::rtl::Component* Sender);
  void BazaClick(pf::rtl::Component* Sender);
  void BazaStartDrag(pf::rtl::Component* Sender);
  void BazaDragOver(pf::rtl::Component* Sender, pf::rtl::Component* Source, int X, int Y, pf::ui::DragState State,
                    bool& Accept);
  void BazaDragDrop(pf::rtl::Component* Sender, pf::rtl::Component* Source, int X, int Y);
  void BazaEndDrag(pf::rtl::Component* Sender, pf::rtl::Component* Target, int X, int Y);
  void KalvActiveCheckBox1Click(pf::rtl::Component* Sender);
  void eTitExit(pf::rtl::Component* Sender);
  void eFormatExit(pf::rtl::Component* Sender);
  void MObsExit(pf::rtl::Component* Sender);
  void CBoldExit(pf::rtl::Component* Sender);
  void TBoldExit(pf::rtl::Component* Sender);
  void TLeftExit(pf::rtl::Component* Sender);
  void CColorClick(pf::rtl::Component* Sender);
  void CTitleColorClick(pf::rtl::Component* Sender);
  void CColorOldClick(pf::rtl::Component* Sender);
  void CTitleColorOldClick(pf::rtl::Component* Sender);
  void BResetClick(pf::rtl::Component* Sender);
  void btOKClick(pf::rtl::Component* Sender);

  // The columns the lower editors change: the selected items of CurList, or ObsCol when none is selected.
  std::vector<TKalvDBColumn*> Selection();

private:
  pf::ui::CheckListBox* ListOf(pf::rtl::Component* c) const;
  void ApplyList(pf::ui::CheckListBox* List, int& Running, bool Dynamic, bool Secondary, bool Tertiary);
  bool FLoadingEditors = false;
};

// Opens the chooser for the grid's columns (modal); HideColors hides the colour panel and "Titlu left".
void ShowColumnChooser(TKalvDBCustomGrid* Grid, bool HideColors);
// The grid's return to its recorded colours ("Reset culori"), installed by the layout code of the grid.
extern std::function<void(TKalvDBCustomGrid* Grid)> g_ResetGridColors;

// Wires the chooser into the grid's columns command and the grid's colour reset into the chooser; a program that
// shows data grids calls it once at start-up.
void InstallGridForms();
// The grid's and the lookup button's seams to the data-editing form that owns them (part of InstallGridForms).
void InstallEditFormSeams();

}  // namespace kvz
