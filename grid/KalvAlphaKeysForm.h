#pragma once
// The pad form behind the on-screen keyboard and pads (grid/KalvAlphaKeys.h): its four faces, the key handling,
// the layout arithmetic and the target's trip into the typing area and back. It derives from the data-editing form
// base, so it lives in the grid's forms library; InstallGridForms() wires it into the entry points.

#include <string>

#include "designer/KalvDBEditForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/ui/calendars.h"

namespace kvz {

class TFrmAlphaKeys : public TKalvDBEditForm {
public:
  explicit TFrmAlphaKeys(pf::rtl::Component* AOwner);
  ~TFrmAlphaKeys() override;
  std::string className() const override { return "TFrmAlphaKeys"; }
  // A pad read from its description, its keys wired.
  static TFrmAlphaKeys* Build();
  // The pad cached for a face (Tag 990 keyboard, 1 numeric, 2 date, 3 search; 100 + Tag for the data pads of
  // ExecuteDB), made on first use.
  static TFrmAlphaKeys* Pad(int Face);
  static int Execute(const std::string& Titlu, bool Parola, bool Numeric, pf::ui::Control* aAlignControl,
                     pf::ui::Control* aFilterControl, std::string& aDataText, pf::ui::Form* aForm,
                     const std::string& aMask, bool isDate);
  // The data-bound pads (their own caches): a field of a dataset, or the search over a list grid and its filter row.
  static int ExecuteDB(bool Parola, int aCazCuloare, pf::ui::Control* aAlignControl, pf::ui::Control* aFilterControl,
                       pf::db::DataSource* aDataSource, const std::string& aDataField, std::string& aDataText,
                       pf::ui::Form* aForm, bool CereOra, const std::string& Capt, pf::rtl::NotifyEvent* OnSelectProc);

  bool CapsOn() const { return FCapsOn; }
  bool ShiftOn() const { return FShiftOn; }
  // The keyboard area's size at the last layout.
  int LastLayoutWidth() const { return LastW; }
  int LayoutRuns() const { return FLayoutRuns; }

  // Per showing.
  bool Centrat = false, Clona = false, TimeVisible = false;
  bool SearchStyle = false, PasswordStyle = false, DBStyle = false, FIsDate = false;
  pf::db::DataSource* DataSource = nullptr;
  std::string DataField, dataString;
  pf::ui::Control *AlignControl = nullptr, *FilterControl = nullptr;
  pf::ui::Control *OutPutControl = nullptr, *OutPutControlPrim = nullptr, *OutPutControlSec = nullptr;
  int CazCuloare = 0;
  int Ora = 0, Minut = 0;
  pf::ui::Form* ClientForm = nullptr;
  pf::rtl::NotifyEvent OnSelectItem;

  // Components of the description.
  pf::ui::Panel *PTop = nullptr, *PBuffer = nullptr, *PButt = nullptr, *PDatePick = nullptr, *PTime = nullptr;
  pf::ui::Panel *POrax = nullptr, *PMinx = nullptr, *pFenta = nullptr;
  TKalvMovePanel *PAlphaPad = nullptr, *PNumPad = nullptr;
  TKalvActiveEdit* JALON = nullptr;
  pf::ui::MonthCalendar* DatePad = nullptr;
  pf::ui::DateTimePicker *XD = nullptr, *XT = nullptr;

  // A key of Tag 0 to 9 (characters, Enter, Esc, Space, Back).
  void KeyClick(pf::rtl::Component* Sender);
  void CapsClick(pf::rtl::Component* Sender);
  void ShiftClick(pf::rtl::Component* Sender);
  void DelClick(pf::rtl::Component* Sender);
  // The hour and minute panels and arrows of the date pad.
  void HourClick(pf::rtl::Component* Sender);
  void MinuteClick(pf::rtl::Component* Sender);
  void ShowTime();
  // The layout step (the form's resize event) and the show step.
  void LayOut();
  void ShowStep();
  // The key of a description name ("K7", "Kq", "N5", ...), or null.
  TKalvGlassButton* Key(const std::string& Name) const;

  // The search hooks; they act only in data mode.
  virtual void DoReturnToGrid();
  virtual void DoGridKey();
  virtual void DoFilterKey();
  virtual void DoFindKey();
  virtual void DoSortKey();
  TColor OldAlignColor = 0, OldFilterColor = 0;

protected:
  void doHide() override;

private:
  void SendChar(char32_t ch);
  // Enter in data mode: the date pad stores its date (and time) into the field.
  void StoreDate();
  void LoadDate();
  void Recolour(pf::ui::Control* on, TColor onColor, pf::ui::Control* off, TColor offColor);
  void SendKey(int vk);
  void ToggleCaps();
  void AfterKey();
  void TargetIn();
  void TargetBack();
  void Place();
  void LayOutKeyboard();
  void LayOutNumPad();
  void LayOutSearch();
  void ShowKindPictures();

  bool FCapsOn = false, FShiftOn = false;
  int LastW = 0, LastH = 0, FLayoutRuns = 0;
  // The top panel's height as designed: the search strip's one row of keys.
  int FStripHeight = 0;
  pf::ui::WinControl* OldParent = nullptr;
  pf::rtl::Rect OldSize;
  unsigned OldAnchors = 0;
  int OldFontSize = 0;
  bool KOptiuniShadows = true;
};

// Wires the pads into the entry points of grid/KalvAlphaKeys.h (part of InstallGridForms).
void InstallAlphaKeys();

}  // namespace kvz
