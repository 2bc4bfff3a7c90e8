#pragma once
// The on-screen keyboard and pads for touch screens: one modal form with four faces (keyboard, numeric pad, date
// pad, search strip). The control a pad serves moves into the pad's typing area while it is open; every key reaches
// it as typed input. Execute serves plain controls and texts, ExecuteDB a dataset field or a list grid's search.
// The form itself derives from the data-editing form base and lives in the grid's forms library
// (grid/KalvAlphaKeysForm.h); the entry points here reach it through the hooks InstallGridForms() sets.

#include <functional>
#include <string>

#include "forms/KalvPanels.h"
#include "pf/rtl/events.h"
#include "pf/rtl/types.h"

namespace pf::db {
class DataSource;
}
namespace pf::ui {
class Control;
class Form;
}  // namespace pf::ui

namespace kvz {

// Touch-screen mode of the framework (forms/KalvPanels): false at start and again at the end of the run; a host
// program sets it.
using ::g_TouchMode;

// The keyboard, numeric or date pad for a control or a text (TFrmAlphaKeys.Execute); the modal result.
int AlphaKeysExecute(const std::string& Titlu, bool Parola, bool Numeric, pf::ui::Control* aAlignControl,
                     pf::ui::Control* aFilterControl, std::string& aDataText, pf::ui::Form* aForm,
                     const std::string& aMask, bool isDate);

// The pad for a dataset field, or the search strip over a list grid (TFrmDBAlphaKeys.ExecuteDB); the modal result,
// 0 when nothing was shown.
int AlphaKeysExecuteDB(bool Parola, int aCazCuloare, pf::ui::Control* aAlignControl, pf::ui::Control* aFilterControl,
                       pf::db::DataSource* aDataSource, const std::string& aDataField, std::string& aDataText,
                       pf::ui::Form* aForm, bool CereOra, const std::string& Capt, pf::rtl::NotifyEvent* OnSelectProc);

using TAlphaKeysExecute = std::function<int(const std::string&, bool, bool, pf::ui::Control*, pf::ui::Control*,
                                            std::string&, pf::ui::Form*, const std::string&, bool)>;
using TAlphaKeysExecuteDB =
    std::function<int(bool, int, pf::ui::Control*, pf::ui::Control*, pf::db::DataSource*, const std::string&,
                      std::string&, pf::ui::Form*, bool, const std::string&, pf::rtl::NotifyEvent*)>;
// Set by the grid's forms library; unset, the entry points show nothing and answer 0.
extern TAlphaKeysExecute g_AlphaKeysExecute;
extern TAlphaKeysExecuteDB g_AlphaKeysExecuteDB;

// ---- the pads' arithmetic ----------------------------------------------------------------------------------------

// A symbol key's other face under Caps or Shift (1 and !, [ and {, ...); the character itself when it has none.
char32_t ShiftPartner(char32_t c);
// The caption a key shows after Caps or Shift toggled: letters (tag 1) change case, symbols (tag 2) change to their
// partner; "&" is written "&&". Other keys keep their caption.
std::string ToggledKeyCaption(const std::string& caption, int tag);
// The character a key caption stands for ("&&" is "&").
char32_t KeyCaptionChar(const std::string& caption);
// A key at column c and row r (counted from 1) spanning n units of W x H, with the gap 3 and a left margin.
pf::rtl::Rect PadKeyRect(int c, int r, int n, int W, int H, int margin);
// An hour or minute typed on the numeric pad: a cancelled pad gives 1, an empty text 0, a text that is no number 0,
// a value above the limit 0.
int PadTimeEntry(int modalResult, const std::string& text, int limit);
// The minute arrows: the previous and next quarter hour, within 0 and 45.
int PreviousQuarter(int minute);
int NextQuarter(int minute);
// The hour arrows: one step within 0 and 24.
int StepHour(int hour, int delta);

}  // namespace kvz
