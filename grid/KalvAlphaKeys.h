#pragma once
// The on-screen keyboard and pads for touch screens: one modal form with four faces (keyboard, numeric pad, date
// pad, search strip). The control a pad serves moves into the pad's typing area while it is open; every key reaches
// it as typed input. Execute serves plain controls and texts, ExecuteDB a dataset field or a list grid's search.

#include <string>

#include "forms/KalvPanels.h"
#include "pf/rtl/events.h"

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

}  // namespace kvz
