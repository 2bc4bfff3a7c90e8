#pragma once
// Multi-document forms: one search form keeps up to eight documents open at once, each with its own edit form,
// connection and module instance, switched by a row of buttons (one sub-panel with a speed button per slot, the
// panel's Tag its slot). Selecting a document makes its connection the current connection and its module the
// current module variable. The methods work on windows and live in kvz_data_ui; the fields are plain.

#include <array>
#include <cstdint>
#include <string>

#include "pf/rtl/color.h"
#include "pf/rtl/types.h"

namespace pf::rtl {
class Component;
}
namespace pf::ui {
class Control;
class Panel;
}  // namespace pf::ui

class TKalvSQLConnection;
class TKalvDBModule;
class TMultiFormsObj;

// The document colours by slot (blue-green-red platform values).
inline constexpr std::array<pf::rtl::Color, 8> kMultiFormColors = {0xD39981, 0xB89754, 0xAF9F70, 0xA4777B,
                                                                   0x8176BC, 0x87AF72, 0x9DC1C7, 0xAEC477};

class TMultiFormsItem {
public:
  explicit TMultiFormsItem(TMultiFormsObj* aOwner);
  // Frees its slot, gives the panel its parent's colour back, disables it and releases its button ("...").
  ~TMultiFormsItem();
  TMultiFormsItem(const TMultiFormsItem&) = delete;
  TMultiFormsItem& operator=(const TMultiFormsItem&) = delete;

  void SetCaption(const std::string& S);

  TKalvSQLConnection* Connection = nullptr;
  TKalvDBModule* Modul = nullptr;
  pf::rtl::Component* EditForm = nullptr;  // the document's data-editing form
  pf::rtl::Component* View = nullptr;
  TMultiFormsObj* Owner = nullptr;
  pf::ui::Panel* Panel = nullptr;
  pf::ui::Control* Button = nullptr;  // the slot's speed button (its Down and Caption are used)
  int Index = -1;
  std::string Caption;
};

class TMultiFormsObj {
public:
  TMultiFormsObj(TKalvDBModule* aOrigModul, pf::rtl::Component* aSearchForm);
  ~TMultiFormsObj() = default;
  TMultiFormsObj(const TMultiFormsObj&) = delete;
  TMultiFormsObj& operator=(const TMultiFormsObj&) = delete;

  int ItemsCount() const;
  // Warns "Maxim 8 documente!" and answers true when every slot is taken.
  bool TooManyForms() const;
  // Puts the item into the lowest free slot (callers ask TooManyForms first).
  void NewItem(TMultiFormsItem* aItem);
  void EngageCurrent(TMultiFormsItem* aItem);
  void ReleaseCurrent();
  void SelectItem(TMultiFormsItem* aItem, bool WithShow);
  void SetNextForm();

  TKalvSQLConnection* MainConnection = nullptr;
  TKalvDBModule* OrigModul = nullptr;
  pf::rtl::Component* SearchForm = nullptr;
  int Cate = 8;
  std::array<TMultiFormsItem*, 8> Items{};
  int ItemIndex = -1;
  pf::ui::Panel* PBtn = nullptr;
  TMultiFormsItem* CurrentItem = nullptr;
  bool SkipDownEvent = false;
};
