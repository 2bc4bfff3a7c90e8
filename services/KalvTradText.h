#pragma once
// The translation editors of translation mode (data-editing forms over the framework's controls): the text
// translation editor for every text of a form or text module, and the object translation form for one text of one
// control, which answers the translation store's object dialog (g_ObjectTranslationDialog) once this library is
// part of the program. Translations reach the stores only on OK.

#include <memory>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"

class IKalvReader;
namespace kvz {
class TKalvGlassButton;
class TKalvActiveMemo;
class TKalvDBGrid;
class TKalvStringGrid;
}  // namespace kvz
namespace pf::db {
class MemTable;
class DataSource;
}  // namespace pf::db

class TFrmKalvTrad : public TKalvDBEditForm {
public:
  explicit TFrmKalvTrad(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmKalvTrad"; }

  // The form filled for one text (key and property number as the store keeps them), not shown.
  static std::unique_ptr<TFrmKalvTrad> Build(const std::string& Key, int Prop, const std::string& Romanian,
                                             const std::string& Translation);
  // Modal: true with the edited translation on OK.
  static bool Execute(const std::string& Key, int Prop, const std::string& Romanian, std::string& Translation);

  // The lexicon's translation of the Romanian text, when it has one, goes into MemoT.
  void BTradClick();

  pf::ui::Panel* PName = nullptr;
  kvz::TKalvActiveMemo* Memo = nullptr;
  kvz::TKalvActiveMemo* MemoT = nullptr;
  kvz::TKalvGlassButton *BOk = nullptr, *BCancel = nullptr, *BTrad = nullptr;

protected:
  void doShow() override;

private:
  void BuildControls();
};

// The text translation editor: one row per text of FormOwner (a form, a text module or the main window).
class TKalvTradTextFrm : public TKalvDBEditForm {
public:
  // Row types: 1 caption, 2 hint, 3 text or list; 4 a data grid, 6 a text module (opened by the cell button).
  static constexpr int ttCaption = 1, ttHint = 2, ttText = 3, ttGrid = 4, ttModule = 6;

  explicit TKalvTradTextFrm(pf::rtl::Component* AOwner);
  ~TKalvTradTextFrm() override;
  std::string className() const override { return "TKalvTradTextFrm"; }

  // The editor on FormOwner, built and filled as on its first show, not shown.
  static std::unique_ptr<TKalvTradTextFrm> Build(pf::rtl::Component* FormOwner);
  // Not called by the system: an editor without owner on FPath/FName, modal; the two names come back.
  static int Execute(bool Before, std::string& aFPath, std::string& aFName);

  // Rows by class, Romanian texts and translations from the stores.
  void Fill();
  // OK: the translations into the current language's store, changed ones into the local lexicon; a text module
  // is translated again at once.
  void Save();
  void BTradClick();
  void BGenLexClick();
  // The cell button of the current row: a grid opens its editor, a module a text editor of its own, any other
  // row the translation memo.
  void GridEditButtonClick();
  // PFenta takes half of what PName leaves beside P1 and P2.
  void KalvTitleFormResize();

  pf::rtl::Component* FormOwner = nullptr;
  pf::db::MemTable* CD = nullptr;
  pf::db::DataSource* DSTrad = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  kvz::TKalvStringGrid* GFilter = nullptr;
  pf::ui::WinControl *Memo = nullptr, *MemoT = nullptr;  // data-aware memos on Text and Trad
  pf::ui::Panel *PName = nullptr, *PMemo = nullptr, *P1 = nullptr, *P2 = nullptr, *PFenta = nullptr;
  kvz::TKalvGlassButton *BOk = nullptr, *BCancel = nullptr, *BTrad = nullptr, *BGenLex = nullptr;
  bool Modificat = false, Arata = false, OkToClose = false, Initializat = false;
  std::string FormaName, FPath, FNAme;

protected:
  void doClose(pf::ui::CloseAction& action) override;
  void resize() override;

private:
  void BuildControls();
  void AddRow(const std::string& Name, pf::rtl::Component* Obj, int Type, const std::string& Text);
};

// The reader of one store (Language, Name) for the time of a scope; the current language is left as it was.
struct TTradStoreReader {
  IKalvReader* r;
  TTradStoreReader(const std::string& Language, const std::string& Name);
  ~TTradStoreReader();
  TTradStoreReader(const TTradStoreReader&) = delete;
  TTradStoreReader& operator=(const TTradStoreReader&) = delete;
};

// The title form's strip across the top of an editor (made when the form has none yet), with the form's caption.
void PlaceTitleStrip(TKalvDBEditForm& Form, int Width);

// A borderless panel of an editor in its parent's colour, placed at its bounds before it is aligned.
pf::ui::Panel* EditorPanel(TKalvDBEditForm& Form, const std::string& Name, pf::ui::WinControl* Parent,
                           pf::ui::Align Align, int Left, int Top, int Width, int Height);
// A glass button of an editor, 110 x 44, placed at Left before it is aligned.
kvz::TKalvGlassButton* EditorButton(TKalvDBEditForm& Form, const std::string& Name, pf::ui::WinControl* Parent,
                                    TKalvButtonKind Kind, const std::string& Caption, pf::ui::Align Align, int Left);

// The property's name as the editor shows it beside the key (1 Caption, 2 Hint, 3 Text).
std::string TradPropName(int Prop);
// The store of an editor's texts: the owner's name, or, for a search form, the name of its view's module.
std::string TradStoreName(pf::rtl::Component* Owner);
// Makes the object translation form the store's object dialog (called at start-up by a program that offers
// translation mode).
void RegisterKalvTradForms();
