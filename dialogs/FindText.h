#pragma once
// The shared "Cauta text" dialog: searches the records of a data grid (cell by cell, then the record's
// supplementary fields), the column names of a data grid, the rows of a string grid, the nodes of a tree and the
// text of a memo. Each target has an entry point that shows the dialog over it (F4) and a repeat entry point that
// searches on without showing it (F5). Letters match whatever their case (the search text and the target's texts
// are folded alike). Searches run forwards and stop at the end of the target, where a blinking end marker shows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/grids.h"
#include "pf/ui/richedit.h"
#include "pf/ui/stdctrls.h"

namespace pf::db {
class DataSet;
}

namespace kvz {

class TKalvDBCustomGrid;

// ---------------------------------------------------------------------------------------------------------------------
// Match rules

// The search text as the text box shows it: every letter in capitals ("ß" shows as "SS").
std::string FindUpper(const std::string& s);
// A text folded for matching: both the search text and every candidate go through it, so letters match whatever
// their case, Romanian letters and "ß"/"SS" included.
std::string FindFold(const std::string& s);
// A candidate of no server matches when it holds the search text, both compared ignoring case by the program
// language's order of letters; an empty text matches nothing.
bool FindTextMatches(const std::string& Candidate, const std::string& SearchText);
// A column's field name against a pattern: a leading "%" lets the match start anywhere, a "%" that is the last
// character of what is left lets it end anywhere; any other "%" is an ordinary character. With a leading "%" only,
// the first occurrence of the pattern has to end at the name's end.
bool FindColumnMatches(const std::string& FieldName, const std::string& Pattern);

// ---------------------------------------------------------------------------------------------------------------------
// The dialog

class TFrmFindText : public TKalvTitleForm {
public:
  explicit TFrmFindText(pf::rtl::Component* AOwner);
  ~TFrmFindText() override;
  std::string className() const override { return "TFrmFindText"; }

  // The dialog of the run (created by the first Execute entry point), or null.
  static TFrmFindText* Dialog();
  // Frees the dialog (end of a test, end of the run).
  static void FreeDialog();

  // Entry points. ParentFrm is the form of the target; DefText a default text.
  static void Execute(pf::ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid, const std::string& DefText);
  static void FindNext(pf::ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid);
  static void ExecuteCol(pf::ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid, const std::string& DefText);
  static void FindNextCol(pf::ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid);
  static void ExecuteString(pf::ui::Control* ParentFrm, pf::ui::StringGrid* aSGrid, const std::string& DefText);
  static void FindStringNext(pf::ui::Control* ParentFrm, pf::ui::StringGrid* aSGrid);
  static void ExecuteTree(pf::ui::Control* ParentFrm, pf::ui::TreeView* aTree, const std::string& DefText);
  static void FindTreeNext(pf::ui::Control* ParentFrm, pf::ui::TreeView* aTree);
  static void ExecuteRich(pf::ui::Control* ParentFrm, pf::ui::RichEdit* aREdit, const std::string& DefText);
  static void FindRichNext(pf::ui::Control* ParentFrm, pf::ui::RichEdit* aREdit);
  // The same over a plain memo (viewers that show plain text).
  static void ExecuteRich(pf::ui::Control* ParentFrm, pf::ui::Memo* aMemo, const std::string& DefText);
  static void FindRichNext(pf::ui::Control* ParentFrm, pf::ui::Memo* aMemo);

  // Appends one name to the supplementary fields searched after a grid's last column.
  void AddSuplimentare(const std::string& FldName);

  // Components.
  TKalvTitleMovePanel* PTit = nullptr;
  pf::ui::Panel *PAll = nullptr, *PText = nullptr, *PButt = nullptr, *PEOF = nullptr, *Panel1 = nullptr;
  TKalvActiveCombo* Combo = nullptr;
  TKalvGlassButton *bFind = nullptr, *BFindNext = nullptr, *bFindNextAll = nullptr, *bHome = nullptr,
                   *bclose = nullptr;
  TKalvActiveLabel* KalvActiveLabel1 = nullptr;
  pf::ui::Button* Button1 = nullptr;

  // Handlers.
  void KalvTitleFormShow(pf::rtl::Component* Sender);
  void KalvTitleFormKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void ComboKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void bFindClick(pf::rtl::Component* Sender);
  void bFindNextAllClick(pf::rtl::Component* Sender);
  void bHomeClick(pf::rtl::Component* Sender);
  void PTextClick(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);

  // Search routines.
  void FindText(bool FromStart);
  void FindCol(bool FromStart);
  void FindString(bool FromStart);
  void FindNode(bool FromStart);
  void FindRich(bool FromStart);

  // State (public for the tests and the repeat entry points).
  std::string FText, FLastText;
  pf::db::DataSet* FDataSet = nullptr;
  int FCurrentCol = 0;
  int FCurrentPos = 0;
  bool FTextFound = false;
  pf::ui::WinControl* FRich = nullptr;
  // Selects characters of the rich target.
  std::function<void(int Start, int Length)> FRichSelect;
  TKalvDBCustomGrid* FColGrid = nullptr;
  TKalvDBCustomGrid* FGrid = nullptr;
  pf::ui::TreeView* FTree = nullptr;
  pf::ui::StringGrid* FSGrid = nullptr;
  bool FCursorCloned = false;
  std::unique_ptr<pf::rtl::StringList> Suplimentare;
  bool SearchTextMode = false;
  // The rich target's text as it was when the dialog opened over it.
  std::string FRichSec;
  // The last grid search of this grid ended with a match in a supplementary field.
  TKalvDBCustomGrid* FSuplimMatchGrid = nullptr;

  // The history of searched texts (the text box's list), newest first.
  std::vector<std::string> History() const;
  bool EndMarkerShown() const;

protected:
  void keyDown(int& key, pf::ui::ShiftState shift) override;

private:
  enum Target { tNone, tGrid, tCol, tString, tTree, tRich };
  template <class Fn>
  static void Run(bool Create, Fn&& Body);
  void Build();
  void PlaceOver(pf::ui::Control* T, Target Kind);
  void ShowModally(Target Kind);
  void SearchFromStart();
  void SearchOnwards();
  // The text box's text as the search text, with the history kept; false for an empty text.
  bool TakeSearchText();
  void ShowEOF(bool Show);
  void ClearTargets();
  static void ExecuteRichOn(pf::ui::WinControl* Target, std::function<void(int, int)> Select,
                            const std::string& DefText);
  static void FindRichNextOn(pf::ui::WinControl* Target, std::function<void(int, int)> Select);
};

// Installs the dialog into the data grid's find commands (F4, F5).
void InstallFindTextDialog();

}  // namespace kvz
