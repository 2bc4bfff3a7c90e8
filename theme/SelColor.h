#pragma once
// The framework's colour picker: a borderless data-editing form over a grid of 12 x 20 colour cells kept in
// Colors.dat beside the program. The cell under the cursor colours the whole form, its title strip and its OK
// button; a cell is edited through the colour dialog, by its hexadecimal value or by pasting colours. A second
// grid of shades (each column a base colour and lighter steps) belongs to the form but stays hidden and empty.
// Lower layers reach the picker through the route RegisterSelColor sets (g_SelColorDialog of the look): the
// start-up runs it for a program that names the colour picker among its parts.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/ui/dbgrids.h"
#include "pf/ui/menus.h"
#include "pf/ui/stdctrls.h"
#include "theme/KalvColor.h"

class TKalvTitleBar;
namespace kvz {
class TKalvDBGrid;
class TKalvGlassButton;

inline constexpr int SelColorRows = 12;
inline constexpr int SelColorCols = 20;
// The built-in colour grid, row by row (TColor values).
extern const TColor DefaultColorGrid[SelColorRows][SelColorCols];
// The built-in base colours of the shade columns.
extern const TColor DefaultShadeBases[SelColorCols];

// Modal picker: the chosen colour after OK, StartColor otherwise. Title goes before the caption.
TColor SelColorDialog(TColor StartColor, const std::string& Title);
// Makes the picker the look's colour choice (ShowColorPicker and the other callers of the look); the colour
// picker part of the start-up.
void RegisterSelColor();

// A pasted line as colour text: "#rrggbb" (shorter texts padded with leading "0") becomes "$bbggrr"; any other
// line is returned as it is.
std::string PastedColorText(const std::string& Line);

}  // namespace kvz

class TESelColor : public TKalvDBEditForm {
public:
  explicit TESelColor(pf::rtl::Component* AOwner);
  ~TESelColor() override;
  std::string className() const override { return "TESelColor"; }

  // The picker built as SelColorDialog shows it, not shown (the tests drive its handlers).
  static std::unique_ptr<TESelColor> Build(kvz::TColor StartColor, const std::string& Title);

  // Files beside the program.
  static std::string ColorsFile();
  static std::string PaletteFile();
  static std::string LastColorsFile();
  static std::string DefaultColorsFile();

  // Event handlers, named as the form binds them.
  void KalvTitleFormCreate();
  void KalvDBEditFormShow();
  void KalvTitleFormResize();
  void KalvTitleFormDestroy();
  void GCuloriEnter();
  void GCuloriColEnter();
  void GCuloriKeyDown(int Key);
  void GCuloriDataDblClick(int X, int Y);
  void GCuloriDrawACell(pf::ui::Canvas& Canvas, int DataCol, pf::ui::Column* Column, bool Shades);
  void DSCuloriDataChange(pf::db::Field* Field);
  void HexChange();
  void BColorClick();
  void BEditClick();
  void BPickClick();
  void PButtDblClick();
  void Culoarefixa1Click();
  void Copy1Click();
  void Paste1Click();
  void Undo1Click();
  void BResetClick();
  void Undoreset1Click();
  void gPaletaEnter();
  void gPaletaDataDblClick(int X, int Y);
  void gPaletaKeyDown(int Key);
  void BColor1Click();
  void ICopy1Click();
  void IPaste1Click();
  void IUndo1Click();
  void Resetculori1Click();
  void BLeftClick();

  // The shades table with 20 colour columns and Rows records (the system keeps it without columns).
  void MakeShadesTable(int Rows);
  // The current data column (0-based) of each grid, and moving the colour grid's.
  int CurCol() const;
  void SetCurCol(int Col);
  int ShadeCol() const;
  // The colour shown on the form, its title strip and its OK button.
  void ShowColor(kvz::TColor C);
  // The text colour that reads on a face of the given colour (at least MinInkContrast : 1).
  static kvz::TColor InkFor(kvz::TColor Face);
  static constexpr double MinInkContrast = 4.5;

  std::string OldCaption;
  pf::db::MemTable* CDCulori = nullptr;
  pf::db::MemTable* CDPaleta = nullptr;
  bool SkipDataCh = false;
  kvz::TColor LastCuloare = 0;
  int LastX = 0;
  kvz::TColor Culoare = 0;
  std::string Titlu;

  TKalvTitleBar* KalvTitleBar1 = nullptr;
  pf::ui::Panel* PButt = nullptr;
  pf::ui::Panel* Panel1 = nullptr;
  kvz::TKalvGlassButton *BClose = nullptr, *BColor = nullptr, *BEdit = nullptr, *BPick = nullptr;
  pf::ui::Edit* Hex = nullptr;         // the framework's edit (TKalvActiveEdit)
  pf::ui::WinControl* eCuloare = nullptr;  // the data-aware edit of the current cell (TKalvDBActiveEdit)
  pf::ui::Label *LInteger = nullptr, *LHexa = nullptr;
  kvz::TKalvDBGrid* GCulori = nullptr;
  kvz::TKalvDBGrid* gPaleta = nullptr;
  pf::db::DataSource* DSCulori = nullptr;
  pf::db::DataSource* DSPaleta = nullptr;
  pf::ui::PopupMenu* Menu = nullptr;
  pf::ui::PopupMenu* Menu1 = nullptr;

protected:
  void doShow() override;
  void resize() override;

private:
  void BuildControls();
  void BuildColorTable();
  // The colour cell of the current record and column of a table; false outside the 20 columns or without rows.
  bool CellField(pf::db::MemTable* T, int Col, pf::db::Field*& F) const;
  void SetShadeColumn(int Column, kvz::TColor BaseColor, bool NoFocus);
  void LocateColor(kvz::TColor Color);
  // The colour grid's cells by row code and column: as Colors.dat gave them when the dialog opened, and of a table.
  using ColorCells = std::map<std::pair<int, int>, std::optional<int>>;
  ColorCells CellsOf(pf::db::MemTable& T) const;
  // Saves Colors.dat with the cells this dialog changed put into the file as it stands now, under the lock of the
  // file's folder: another program's dialog closed meanwhile keeps the cells it changed.
  void SaveChangedCells();
  ColorCells FLoadedCells;
  bool FDestroyed = false;
  bool FShown = false;
};
