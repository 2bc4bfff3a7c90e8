/*
 * Lets the user pick a colour from an editable grid of colour cells, each cell an integer field of
 * an in-memory table stored beside the program. SelColorDialog builds the form, runs it modally
 * and returns either the accepted colour or the one it was given. While the form is open its own
 * face colour is the current choice: entering a cell paints the form through ShowColor, and
 * BColorClick reads the choice back from there. Edits reach the table through the value boxes, the
 * popup menus and the clipboard, and reach the disk when the form is destroyed, where only cells
 * that differ from the loaded snapshot are merged into the file. A second, hidden grid holds
 * columns of shades derived from one base colour each and can feed its colours into the first.
 */
#include "theme/SelColor.h"

#include <cstdio>

#include "data/KalvDBCtrl32Global.h"
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBGrids.h"
// The basic controls and the grid each name their own modification event TModifyEvent; the picker uses neither.
#define TModifyEvent TKalvActivesModifyEvent
#include "forms/KalvActives.h"
#include "grid/KalvDBActives.h"
#undef TModifyEvent
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "theme/KalvThemeApply.h"

using pf::db::Field;
using pf::db::MemTable;
using pf::rtl::Component;
using kvz::TColor;

namespace kvz {

// The first index is the row, stored in the table as Cod, and the second is the column, stored as
// C1 onwards. BuildColorTable and BResetClick both copy by these positions, so moving a row here
// changes which stored row it resets.
const TColor DefaultColorGrid[SelColorRows][SelColorCols] = {
    {0x282C28, 0x2B2B2F, 0x2C2828, 0x5D578B, 0xF7FBF8, 0xCFAF93, 0xFEF5E7, 0xC7CEF5, 0xD9DEDD, 0xE7EBFE,
     0x6D71FD, 0x50515B, 0x87F8FE, 0xDCA0BC, 0xFFFCE9, 0x77675B, 0x79FFE8, 0x82A735, 0xC4E4FF, 0x716D62},
    {0x343934, 0x343439, 0x3C3737, 0x759BCA, 0xDEECE0, 0xAD8B6D, 0xF8E9D1, 0x9798E8, 0xC6C7C3, 0x9A9CDC,
     0x4045EE, 0x696658, 0x67EFFF, 0xC891B4, 0xFFF9AD, 0x917B69, 0x4EE5CB, 0x3E5709, 0xB9DAFF, 0xC0CDCD},
    {0x3C413C, 0x3C3C41, 0x474141, 0x6FCCDC, 0xCCDFCE, 0x8E6D51, 0xEDD3AC, 0xADD8FE, 0xC2C2B7, 0x6A6DC0,
     0x422AC9, 0x837C55, 0x31DCFC, 0xA5668D, 0xF8EE75, 0xE3F1FB, 0x4AB898, 0x5180F6, 0x1A2146, 0xE1EDF4},
    {0x505550, 0x505055, 0x524B4B, 0x87D8E4, 0xC1D4B5, 0x73553B, 0xD2B483, 0x8BC9FF, 0xB6B093, 0x594BA8,
     0x361380, 0xA9AF3A, 0x25B0F6, 0x823A66, 0xE8DB44, 0xBCD9EE, 0x2B8B72, 0x2154D4, 0x1A2146, 0x95BCDD},
    {0x646964, 0x646469, 0x625A5A, 0xA1DFE8, 0x9FB368, 0x5D422B, 0xB79865, 0x84B2FF, 0xA09776, 0x3E2A69,
     0x320A51, 0xACD5A2, 0x3C90F6, 0x7C305B, 0xD0C32B, 0x99C1DD, 0x1E6E5D, 0x0B3EBF, 0x17CAFD, 0x6788B3},
    {0x787D78, 0x78787D, 0x716969, 0xA1D6D5, 0x74692D, 0x443121, 0x9A7943, 0x9DC1C7, 0x79704A, 0x301942,
     0x2C142D, 0xC2EFE6, 0x4945B6, 0x622649, 0x845C50, 0x82AFCF, 0x145043, 0x00368F, 0xB3A0A9, 0x3D3D69},
    {0x8C918C, 0x8C8C91, 0x8F8787, 0xD4E6E6, 0x605519, 0x3B2D21, 0x846537, 0xB1CDD2, 0xC6C1AD, 0x2E1D3B,
     0x6466A1, 0xEDF4CA, 0x9FF9FE, 0x48303E, 0xAEAA7B, 0x9BB2C1, 0x354945, 0x5B702E, 0xBEA399, 0x3A4992},
    {0xAAAFAA, 0xAAAAAF, 0xADA5A5, 0xE5F3F3, 0x50460F, 0x2F251B, 0x6E542D, 0xC1D7DB, 0xD1CDBD, 0x271932,
     0x8587C5, 0xE6F0B3, 0xBCFBFE, 0x5B3D4E, 0xBEBA89, 0xAFC3D1, 0x49655F, 0x788952, 0x38C7DB, 0x1E278C},
    {0xBEC3BE, 0xBEBEC3, 0xCBC3C3, 0xDBF0F4, 0x373200, 0x231C14, 0x5E503B, 0xD1E1E4, 0xDAD7CA, 0x1F1428,
     0xA4A5D4, 0xDEEB9A, 0xCDFCFE, 0x634758, 0xD1CD9D, 0xCCDBE5, 0x5E7F77, 0x9EAB84, 0x585858, 0x4B56B5},
    {0xD2D7D2, 0xD2D2D7, 0xD5CFCF, 0xA8C9CE, 0x524C2F, 0x615246, 0x534634, 0xDDE9EB, 0xE3E1D7, 0x191020,
     0xBBBCDF, 0xD5E373, 0x94FFED, 0x8B7181, 0xE4E1BA, 0xEBF2F6, 0x83AA9F, 0xB2BC9D, 0x001111, 0x3C89FE},
    {0xDCE1DC, 0xDEDEE5, 0xE0DBDB, 0x94A2B2, 0x433E23, 0x99887A, 0x44392B, 0xC1D8FF, 0xEAE9E1, 0x7C7D84,
     0xCCCDE7, 0xC4D455, 0xAFFFF2, 0xB19BA9, 0xF1F0D7, 0x847971, 0xA7D4CC, 0xC5CDB5, 0x000001, 0x8AB8E6},
    {0xE5E9E5, 0xECECF0, 0xE8E4E4, 0x646174, 0x2D2B12, 0xBCAC9F, 0x2F271D, 0xD1E2FF, 0xF1F1EB, 0x9D9EA3,
     0xD9DAED, 0xBDC049, 0xC3FFF5, 0xC1A9B4, 0xFAF9F1, 0x6E6660, 0xC2F1E9, 0xD4DAC8, 0x27230B, 0xD8E7F6},
};

// One starting colour per shade column. Resetculori1Click gives each to SetShadeColumn, which puts
// it in the top row and derives the rows below by lightening.
const TColor DefaultShadeBases[SelColorCols] = {0x5C5C5C, 0x525AAA, 0x4456EF, 0x2D65CC, 0x0083F9, 0x3297DA, 0x1C9EB0,
                                                0x1C9B6B, 0x328B4F, 0x36813C, 0x648925, 0x7D8727, 0x6F7836, 0x777C47,
                                                0x8F8056, 0x947B52, 0x896F36, 0x865577, 0x7A5289, 0x686FF0};

// Turns web notation, red first, into the "$" form with blue first that matches the stored
// integers. "#FF8000" becomes "$0080FF", and the shorter "#80FF" is first padded on the left to
// "0080FF" and so becomes "$FF8000". Digits after the sixth are ignored, and text without "#"
// comes back unchanged for TextToInt to judge.
std::string PastedColorText(const std::string& Line) {
  if (Line.empty() || Line[0] != '#') return Line;
  std::string h = Line.substr(1);
  while (h.size() < 6) h = "0" + h;
  return "$" + h.substr(4, 2) + h.substr(2, 2) + h.substr(0, 2);
}

// Any result other than mrOk gives back StartColor itself, not the form's Culoare, because the
// form replaces a black 0 with 1 while it is open.
TColor SelColorDialog(TColor StartColor, const std::string& Title) {
  std::unique_ptr<TESelColor> f = TESelColor::Build(StartColor, Title);
  const int r = f->showModal();
  return r == pf::ui::mrOk ? f->Culoare : StartColor;
}

void RegisterSelColor() { g_SelColorDialog = &SelColorDialog; }

namespace {

// Pads to six digits in stored order, so 1 reads "000001" and pure red, 255, reads "0000FF".
// HexChange puts "$" in front of such text to get the same number back.
std::string HexText(TColor v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(v));
  return buf;
}

// Column indexes count from 0 and field names from 1: index 0 is "C1" and index 19 is "C20".
std::string ColField(int Col) { return "C" + std::to_string(Col + 1); }
}  // namespace

}  // namespace kvz

using namespace kvz;

// ---------------------------------------------------------------------------------------------------------------
// Construction

TESelColor::TESelColor(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setTag(KalvNoRecorderTag);
}

// KalvTitleFormDestroy raises FDestroyed as its first act, so a form that has already been through
// it is not saved again here. The catch is needed because an exception leaving a destructor ends
// the program.
TESelColor::~TESelColor() {
  if (!FDestroyed) {
    try {
      KalvTitleFormDestroy();
    } catch (...) {
      // A save that failed keeps the user's previous colours (see KalvTitleFormDestroy); nothing to add here.
    }
  }
}

// The order matters: KalvTitleFormCreate attaches the table to the DSCulori and GCulori that
// BuildControls makes. StartColor and Title are merely stored here and take effect when the form
// is first shown, in KalvDBEditFormShow.
std::unique_ptr<TESelColor> TESelColor::Build(TColor StartColor, const std::string& Title) {
  RegisterKalvDBEditForm();
  std::unique_ptr<TESelColor> f(new TESelColor(pf::ui::Application::exists() ? &pf::ui::application() : nullptr));
  f->loadDescription(false);
  f->BuildControls();
  f->KalvTitleFormCreate();
  f->Culoare = StartColor;
  f->Titlu = Title;
  return f;
}

std::string TESelColor::ColorsFile() { return pf::os::besideProgram("Colors.dat", pf::os::Access::Write); }
std::string TESelColor::PaletteFile() { return pf::os::besideProgram("Palette.dat", pf::os::Access::Write); }
std::string TESelColor::LastColorsFile() { return pf::os::besideProgram("LastColors.dat", pf::os::Access::Write); }
std::string TESelColor::DefaultColorsFile() {
  return pf::os::besideProgram("DefaultColors.dat", pf::os::Access::Write);
}

void TESelColor::BuildControls() {
  setName("ESelColor");
  setCaption("Alege culoare din paleta cu dublu click de mouse:");
  setBorderStyle(pf::ui::bsNone);
  setBorderWidth(5);
  setClientSize(480, 261);
  setConstraints(pf::ui::SizeConstraints(325, 244, 0, 600));
  setColor(pf::rtl::clGray);
  font().setName("Segoe UI");
  font().setHeight(-11);
  font().setStyle(pf::ui::fsBold);
  setKeyPreview(true);
  setPosition(pf::ui::poMainFormCenter);

  // The title form made its strip (and the information label on it) when it was created.
  KalvTitleBar1 = TitleBar();
  // A title strip is made here only when the base form has none, so the code below can use the
  // pointer without a check.
  if (!KalvTitleBar1) {
    KalvTitleBar1 = new TKalvTitleBar(this);
    KalvTitleBar1->setName("KalvTitleBar1");
    KalvTitleBar1->setParent(this);
  }
  KalvTitleBar1->setBounds(0, 0, 480, 20);
  KalvTitleBar1->setAlign(pf::ui::alTop);
  KalvTitleBar1->SetStartColor(pf::rtl::clGray);
  KalvTitleBar1->SetEndColor(pf::rtl::clGray);
  KalvTitleBar1->SetCaption(caption());

  PButt = new pf::ui::Panel(this);
  PButt->setName("PButt");
  PButt->setParent(this);
  PButt->setBounds(0, 25, 480, 45);  // below the strip before it is aligned
  PButt->setAlign(pf::ui::alTop);
  PButt->setBevelOuter(pf::ui::bvNone);
  PButt->setParentColor(true);
  PButt->setShowCaption(false);
  PButt->onDblClick = [this](Component*) { PButtDblClick(); };

  // Shared set-up for the glass buttons. They all start on PButt, and BPick is moved to Panel1
  // afterwards.
  auto button = [this](const char* name, TKalvButtonKind kind, pf::ui::Align align, int width) {
    auto* b = new TKalvGlassButton(this);
    b->setName(name);
    b->setParent(PButt);
    b->SetKind(kind);
    b->setWidth(width);
    b->setAlign(align);
    b->setShowHint(true);
    return b;
  };
  BClose = button("BClose", mkXRosu, pf::ui::alRight, 50);
  BClose->setCancel(true);
  // Closing this way gives mrClose, which SelColorDialog treats as a cancel.
  BClose->SetModalResult(pf::ui::mrClose);
  BClose->setCaption("");
  BColor = button("BColor", mkOK, pf::ui::alRight, 70);
  // This is the button whose result makes SelColorDialog accept the choice; its click handler
  // stores that choice in Culoare.
  BColor->SetModalResult(pf::ui::mrOk);
  BColor->setHint("Culoare celula curenta");
  BColor->SetCaption("Culoare curenta");
  BColor->SetCaptionVisible(false);
  BColor->SetGlyph_UseColor(true);
  BColor->onClick = [this](Component*) { BColorClick(); };
  BEdit = button("BEdit", mkEdit, pf::ui::alLeft, 50);
  BEdit->setHint("Edit culoare");
  BEdit->setCaption("");
  BEdit->onClick = [this](Component*) { BEditClick(); };

  Panel1 = new pf::ui::Panel(this);
  Panel1->setName("Panel1");
  Panel1->setParent(PButt);
  Panel1->setBounds(60, 0, 230, 45);  // right of BEdit before it is aligned
  Panel1->setAlign(pf::ui::alLeft);
  Panel1->setBevelOuter(pf::ui::bvNone);
  Panel1->setParentColor(true);
  Panel1->setShowCaption(false);
  auto label = [this](const char* name, const char* text, int left) {
    auto* l = new pf::ui::Label(this);
    l->setName(name);
    l->setParent(Panel1);
    l->setCaption(text);
    l->setBounds(left, 4, 80, 14);
    l->font().setColor(pf::rtl::clWhite);
    return l;
  };
  LInteger = label("LInteger", "Integer", 4);
  LHexa = label("LHexa", "RGB Hexa", 94);
  auto* value = new TKalvDBActiveEdit(this);
  value->setName("eCuloare");
  value->setParent(Panel1);
  value->setBounds(4, 20, 84, 21);
  value->setHint("Culoare, decimal");
  value->setShowHint(true);
  eCuloare = value;
  Hex = new TKalvActiveEdit(this);
  Hex->setName("Hex");
  Hex->setParent(Panel1);
  Hex->setBounds(94, 20, 80, 21);
  Hex->setHint("Culoare, hexa");
  Hex->setShowHint(true);
  Hex->onChange = [this](Component*) { HexChange(); };
  BPick = button("BPick", mkRubic2, pf::ui::alRight, 52);
  BPick->setParent(Panel1);
  BPick->setHint("Alege culori de pe imagini");
  BPick->SetCaption("Pick#colors");
  BPick->onClick = [this](Component*) { BPickClick(); };

  DSCulori = new pf::db::DataSource(this);
  DSCulori->setName("DSCulori");
  DSCulori->onDataChange = [this](Component*, Field* f) { DSCuloriDataChange(f); };
  static_cast<TKalvDBActiveEdit*>(eCuloare)->setDataSource(DSCulori);
  // The box starts on the first column, and GCuloriColEnter moves it to another field whenever the
  // grid's column changes.
  static_cast<TKalvDBActiveEdit*>(eCuloare)->setDataField("C1");
  DSPaleta = new pf::db::DataSource(this);
  DSPaleta->setName("DSPaleta");
  DSPaleta->setAutoEdit(false);

  auto menu = [this](const char* name, std::initializer_list<std::pair<const char*, std::function<void()>>> items) {
    auto* m = new pf::ui::PopupMenu(this);
    m->setName(name);
    for (const auto& [text, fn] : items) {
      auto* it = new pf::ui::MenuItem(this);
      it->setCaption(text);
      // The function is copied into the handler because the item list passed to this lambda is
      // gone once the menu has been built. Separators carry an empty function and get no handler.
      if (fn) it->onClick = [fn = fn](Component*) { fn(); };
      m->items().add(it);
    }
    return m;
  };
  Menu = menu("Menu", {{"Culoare", [this] { Culoarefixa1Click(); }},
                       {"-", {}},
                       {"Copy", [this] { Copy1Click(); }},
                       {"Paste", [this] { Paste1Click(); }},
                       {"Undo", [this] { Undo1Click(); }},
                       {"-", {}},
                       {"Reset paleta", [this] { BResetClick(); }},
                       {"Undo reset", [this] { Undoreset1Click(); }}});
  Menu1 = menu("Menu1", {{"Culoare", [this] { BColor1Click(); }},
                         {"-", {}},
                         {"Copy", [this] { ICopy1Click(); }},
                         {"Paste", [this] { IPaste1Click(); }},
                         {"Undo", [this] { IUndo1Click(); }},
                         {"-", {}},
                         {"Reset culori", [this] { Resetculori1Click(); }}});

  auto grid = [this](const char* name, pf::db::DataSource* ds, pf::ui::PopupMenu* popup) {
    auto* g = new TKalvDBGrid(this);
    g->setName(name);
    g->setParent(this);
    g->setAlign(pf::ui::alClient);
    g->setColor(pf::rtl::clBlack);
    g->setFixedColor(6579300);
    g->setPopupMenu(popup);
    g->setDataSource(ds);
    for (int i = 0; i < SelColorCols; ++i) {
      pf::ui::Column* c = g->columns().add();
      c->setFieldName("c" + std::to_string(i + 1));
      c->title().setCaption(".");
      c->setWidth(50);
      // Cells cannot be typed into directly; changes come through the value boxes, the menus, the
      // keyboard-free double click and the clipboard.
      c->setReadOnly(true);
      if (auto* kc = dynamic_cast<TKalvDBColumn*>(c)) kc->DynamicWidth = true;
    }
    return g;
  };
  GCulori = grid("GCulori", DSCulori, Menu);
  GCulori->setHeight(215);
  // Focus, click and selection can all report the same move. Sending them all to GCuloriEnter is
  // harmless, since it returns at once when the form already shows the cell's colour.
  GCulori->onEnter = [this](Component*) { GCuloriEnter(); };
  GCulori->onCellClick = [this](Component*, pf::ui::Column*) { GCuloriEnter(); };
  GCulori->OnSelectCell = [this](Component*, int, int, bool&) { GCuloriEnter(); };
  GCulori->onColEnter = [this](Component*) { GCuloriColEnter(); };
  GCulori->onKeyDown = [this](Component*, int& key, pf::ui::ShiftState) { GCuloriKeyDown(key); };
  GCulori->OnDataDblClick = [this](Component*, int x, int y) { GCuloriDataDblClick(x, y); };
  // Both grids share one drawing handler, and the last argument tells it which table to read.
  GCulori->OnDrawACell = [this](Component*, pf::ui::Canvas& c, const pf::rtl::Rect&, int dataCol, pf::ui::Column* col,
                                pf::ui::GridDrawState, bool&) { GCuloriDrawACell(c, dataCol, col, false); };
  gPaleta = grid("gPaleta", DSPaleta, Menu1);
  gPaleta->setVisible(false);
  gPaleta->onEnter = [this](Component*) { gPaletaEnter(); };
  gPaleta->onCellClick = [this](Component*, pf::ui::Column*) { gPaletaEnter(); };
  gPaleta->OnSelectCell = [this](Component*, int, int, bool&) { gPaletaEnter(); };
  gPaleta->onColEnter = [this](Component*) { gPaletaEnter(); };
  gPaleta->onKeyDown = [this](Component*, int& key, pf::ui::ShiftState) { gPaletaKeyDown(key); };
  gPaleta->OnDataDblClick = [this](Component*, int x, int y) { gPaletaDataDblClick(x, y); };
  gPaleta->OnDrawACell = [this](Component*, pf::ui::Canvas& c, const pf::rtl::Rect&, int dataCol, pf::ui::Column* col,
                                pf::ui::GridDrawState, bool&) { GCuloriDrawACell(c, dataCol, col, true); };
}

// ---------------------------------------------------------------------------------------------------------------
// Opening, showing, closing

void TESelColor::BuildColorTable() {
  // Works on whatever table CDCulori points to, replacing its structure and rows with the default
  // grid. SaveChangedCells relies on this to fill a table other than the one on screen.
  CDCulori->close();
  CDCulori->fieldDefs().clear();
  for (int i = 0; i < SelColorCols; ++i) CDCulori->fieldDefs().add(ColField(i), pf::db::ftInteger);
  CDCulori->fieldDefs().add("Cod", pf::db::ftInteger);
  CDCulori->createDataSet();
  for (int r = 0; r < SelColorRows; ++r) {
    CDCulori->append();
    for (int i = 0; i < SelColorCols; ++i) CDCulori->fieldByName(ColField(i)).setAsInteger(DefaultColorGrid[r][i]);
    CDCulori->fieldByName("Cod").setAsInteger(r);
    CDCulori->post();
  }
}

// Loads the stored grid, or builds the default one when the file is missing, unreadable or has no
// Cod field. The steps after that apply to both cases, so later code can count on an active table
// ordered by Cod.
void TESelColor::KalvTitleFormCreate() {
  CDCulori = new MemTable(this);
  CDCulori->setName("CDCulori");
  const std::string file = pf::os::besideProgram("Colors.dat", pf::os::Access::Read);
  bool loaded = false;
  if (pf::rtl::fileExists(file)) {
    try {
      CDCulori->loadFromFile(file);
      // Cod is the key used for ordering and for merging on save, so a file without it is treated
      // as unusable even if it loads.
      loaded = CDCulori->findField("Cod") != nullptr;
    } catch (...) {
      loaded = false;
    }
    if (!loaded) CDCulori->close();
  }
  if (!loaded) {
    BuildColorTable();
  } else {
    // Black is kept as 1: a cell holding 0 would read as "no colour".
    for (CDCulori->last(); !CDCulori->bof(); CDCulori->prior()) {
      for (int i = 0; i < SelColorCols; ++i) {
        Field* f = CDCulori->findField(ColField(i));
        if (f && !f->isNull() && f->asInteger() == 0) {
          CDCulori->edit();
          f->setAsInteger(1);
          CDCulori->post();
        }
      }
      if (CDCulori->recordCount() == 0) break;
    }
  }
  if (!CDCulori->indexDefs().findDef("Cod")) CDCulori->indexDefs().add("Cod", "Cod");
  // Rows must be walked in Cod order: BResetClick gives the n-th row it visits the n-th default
  // row, and LocateColor takes the first match.
  CDCulori->setIndexName("Cod");
  // The snapshot is taken after zeros have become 1, so that replacement does not count as a
  // user's change when SaveChangedCells compares.
  FLoadedCells = CellsOf(*CDCulori);
  CDCulori->first();
  if (GCulori) GCulori->ForceSameColor = true;
  if (DSCulori) DSCulori->setDataSet(CDCulori);
  KalvTitleFormResize();
  CDPaleta = new MemTable(this);
  CDPaleta->setName("CDPaleta");
  // No columns and no rows: the shades grid stays empty (and a table without columns is neither opened nor stored).
}

// Makes a closed set of Rows zero-filled rows. SetShadeColumn edits existing rows and adds none,
// so Rows fixes how many shades a column holds.
void TESelColor::MakeShadesTable(int Rows) {
  CDPaleta->close();
  CDPaleta->fieldDefs().clear();
  for (int i = 0; i < SelColorCols; ++i) CDPaleta->fieldDefs().add(ColField(i), pf::db::ftInteger);
  CDPaleta->createDataSet();
  for (int r = 0; r < Rows; ++r) {
    CDPaleta->append();
    for (int i = 0; i < SelColorCols; ++i) CDPaleta->fieldByName(ColField(i)).setAsInteger(0);
    CDPaleta->post();
  }
  CDPaleta->first();
  DSPaleta->setDataSet(CDPaleta);
}

void TESelColor::doShow() {
  TKalvDBEditForm::doShow();
  // The first showing alone locates the colour and extends the caption; showing the form again
  // must not put the title in front a second time.
  if (!FShown) {
    FShown = true;
    KalvDBEditFormShow();
  }
}

void TESelColor::KalvDBEditFormShow() {
  // The window state brings back the colour shown last; the located cell must be told apart from the form's
  // designed colour, or its value would not reach the value boxes.
  setColor(pf::rtl::clGray);
  // The table keeps black as 1, so a request for 0 has to be looked up as 1. In the default grid
  // that finds the cell in C19 with Cod 10, and BColorClick turns the 1 back into 0 on acceptance.
  if (Culoare == 0) Culoare = 1;
  LocateColor(Culoare);
  if (!Titlu.empty()) setCaption(Titlu + " - " + caption());
  if (KalvTitleBar1) KalvTitleBar1->SetCaption(caption());
  // LocateColor may have painted the form with the colour of another cell when Culoare is not in
  // the grid. Showing Culoare last makes it the current choice again, so accepting at once returns
  // the requested colour and not that cell's.
  ShowColor(Culoare);
}

void TESelColor::resize() {
  TKalvDBEditForm::resize();
  KalvTitleFormResize();
}

void TESelColor::KalvTitleFormResize() {
  // Resizing can reach this before both grids exist, hence the check on each pointer.
  for (TKalvDBGrid* g : {GCulori, gPaleta})
    if (g) g->ExpandToGridWidth();
}

void TESelColor::KalvTitleFormDestroy() {
  // Set before anything can fail, so the destructor does not repeat a save that threw.
  FDestroyed = true;
  if (!CDCulori || !CDCulori->active()) return;
  SaveChangedCells();
  if (CDPaleta && CDPaleta->active()) CDPaleta->saveToFile(PaletteFile());
}

// Maps each pair of Cod and column index to its value, with an empty optional for a null cell or a
// missing column. A table without Cod gives an empty map. The walk moves the table's cursor, so
// the record number is noted first and restored afterwards.
TESelColor::ColorCells TESelColor::CellsOf(MemTable& T) const {
  ColorCells cells;
  Field* cod = T.findField("Cod");
  if (!cod) return cells;
  const int keep = T.recNo();
  for (T.first(); !T.eof(); T.next())
    for (int i = 0; i < SelColorCols; ++i) {
      Field* f = T.findField(ColField(i));
      cells[{cod->asInteger(), i}] = f && !f->isNull() ? std::optional<int>(f->asInteger()) : std::nullopt;
    }
  if (keep > 0) T.setRecNo(keep);
  return cells;
}

// Merges at the level of single cells, so two open dialogs do not overwrite each other's work. If
// this one changed C2 in row 3 while another saved a new C1 in row 4, the file is read afresh,
// only C2 of row 3 is written into it, and the other change survives. Where both changed the same
// cell, the one saved last wins. Reading, merging and writing all stay inside the one
// UpdateSharedFile call.
void TESelColor::SaveChangedCells() {
  const std::string colors = ColorsFile();
  UpdateSharedFile(colors, [&] {
    // The file as it stands now (another dialog may have saved it since this one opened), or the default grid.
    MemTable now;
    bool read = false;
    if (pf::rtl::fileExists(colors)) {
      try {
        now.loadFromFile(colors);
        read = now.findField("Cod") != nullptr;
      } catch (...) {
        read = false;
      }
    }
    if (!read) {
      MemTable* mine = CDCulori;
      // BuildColorTable fills the table CDCulori points to, so the pointer is lent to the local
      // one. It has to go back before CellsOf reads the user's cells below.
      CDCulori = &now;
      BuildColorTable();
      CDCulori = mine;
    }
    const ColorCells cells = CellsOf(*CDCulori);
    for (const auto& [at, value] : cells) {
      const auto loaded = FLoadedCells.find(at);
      // Empty optionals compare equal, so a cell that was null and still is gets skipped, while
      // one that was cleared or newly filled counts as changed.
      if (loaded != FLoadedCells.end() && loaded->second == value) continue;
      Field* f = now.findField(ColField(at.second));
      if (!f) continue;
      bool found = false;
      for (now.first(); !now.eof(); now.next())
        if (now.fieldByName("Cod").asInteger() == at.first) {
          found = true;
          break;
        }
      if (found) {
        now.edit();
      } else {
        // The file may lack a row this dialog has. The new row gets its Cod straight away, so
        // further changed cells of that row find it instead of adding another.
        now.append();
        now.fieldByName("Cod").setAsInteger(at.first);
      }
      // A cleared cell is written as null, not as 0, which would be a colour.
      if (value) f->setAsInteger(*value);
      else f->clear();
      now.post();
    }
    // The new grid goes to a temporary file first: a failed save leaves Colors.dat (and its "$$" copy) as it was.
    const std::string fresh = colors + ".new";
    now.saveToFile(fresh);
    if (pf::rtl::fileExists(colors)) {
      const std::string previous = colors + "$$";
      // The older copy is deleted first to free its name. If that deletion or the rename fails,
      // Colors.dat is still in place, and the next test notices it and takes the direct route.
      if (!pf::rtl::fileExists(previous) || pf::rtl::deleteFile(previous)) pf::rtl::renameFile(colors, previous);
    }
    if (pf::rtl::fileExists(colors)) {
      now.saveToFile(colors);  // could not be moved aside: replaced in one step all the same
      pf::rtl::deleteFile(fresh);
    } else {
      pf::rtl::renameFile(fresh, colors);
    }
  });
  // The saved state becomes the new baseline, so a later save writes only what changes from here
  // on.
  FLoadedCells = CellsOf(*CDCulori);
}

// ---------------------------------------------------------------------------------------------------------------
// The colour grid

bool TESelColor::CellField(MemTable* T, int Col, Field*& F) const {
  F = nullptr;
  if (!T || !T->active() || T->recordCount() == 0 || Col < 0 || Col >= SelColorCols) return false;
  F = T->findField(ColField(Col));
  return F != nullptr;
}

// The grid's selection decides the column; LastX stands in only when there is no grid.
int TESelColor::CurCol() const { return GCulori ? GCulori->selectedIndex() : LastX; }

void TESelColor::SetCurCol(int Col) {
  if (GCulori && GCulori->selectedIndex() != Col) {
    try {
      GCulori->setSelectedIndex(Col);
    } catch (...) {
    }
  }
}

int TESelColor::ShadeCol() const { return gPaleta ? gPaleta->selectedIndex() : 0; }

// Black or white as the colour asks, moved until it reads on the colour: a mid green or teal reads under either
// by the channel sum alone.
TColor TESelColor::InkFor(TColor Face) { return ReadableOn(BlackOrWhiteFor(Face), Face, MinInkContrast); }

void TESelColor::ShowColor(TColor C) {
  // The form's colour is working state, not decoration: BColorClick takes the result from it, and
  // GCuloriEnter and gPaletaEnter compare against it. Nothing is written to either table here.
  setColor(C);
  if (BColor) BColor->SetGlyph_MaskColor(C);
  const TColor mask = BColor ? BColor->Glyph_MaskColor() : C;
  // The labels of the value boxes stand on the form's face.
  for (pf::ui::Label* l : {LInteger, LHexa})
    if (l) l->font().setColor(InkFor(C));
  if (KalvTitleBar1) {
    KalvTitleBar1->SetTitleColor(InkFor(mask));
    KalvTitleBar1->SetStartColor(mask);
    KalvTitleBar1->SetEndColor(mask);
  }
}

// Moves to the first cell equal to C, going row by row and left to right within a row. In the
// default grid 0x1A2146 stands in C19 at Cod 2 and again at Cod 3, and the search stops at Cod 2.
// With no match it settles on the last row, first column.
void TESelColor::LocateColor(TColor C) {
  LastX = 0;
  CDCulori->disableControls();
  bool found = false;
  for (CDCulori->first(); !CDCulori->eof() && !found; CDCulori->next()) {
    for (int i = 0; i < SelColorCols; ++i) {
      Field* f = CDCulori->findField(ColField(i));
      if (f && !f->isNull() && f->asInteger() == C) {
        LastX = i;
        found = true;
        break;
      }
    }
    // Leaves before the loop's own next() runs, which would otherwise move the cursor one row past
    // the match.
    if (found) break;
  }
  if (!found) CDCulori->last();
  CDCulori->enableControls();
  if (GCulori && GCulori->canFocus()) GCulori->setFocus();
  SetCurCol(LastX);
  // What entering the grid on its cell does, also while the form is not on the screen yet.
  GCuloriEnter();
}

void TESelColor::GCuloriEnter() {
  try {
    Field* f = nullptr;
    if (!CellField(CDCulori, CurCol(), f) || f->isNull()) return;
    const TColor v = f->asInteger();
    // Ends repeated events for the same colour early. It also means that the value boxes are
    // refreshed only when the cell differs from the form's colour, which is why KalvDBEditFormShow
    // resets that colour first.
    if (v == color()) return;
    ShowColor(v);
    if (Hex) Hex->setText(HexText(v));
    // The ink chosen for the cell's colour reads only on that colour: the value boxes take it as their face.
    for (pf::ui::WinControl* box : {eCuloare, static_cast<pf::ui::WinControl*>(Hex)}) {
      if (!box) continue;
      box->setColor(v);
      box->font().setColor(InkFor(v));
    }
  } catch (...) {
  }
}

void TESelColor::GCuloriColEnter() {
  if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(eCuloare)) {
    try {
      e->setDataField(ColField(CurCol()));
    } catch (...) {
      // With the binding removed, the box cannot go on editing the column that was left.
      e->setDataField("");
    }
  }
  GCuloriEnter();
}

void TESelColor::GCuloriKeyDown(int Key) {
  if (Key == pf::ui::VK_LEFT || Key == pf::ui::VK_RIGHT) GCuloriEnter();
}

// No row is passed in, so the colour comes from the record the table stands on while the grid
// draws. Null cells keep the brush as it was.
void TESelColor::GCuloriDrawACell(pf::ui::Canvas& Canvas, int DataCol, pf::ui::Column*, bool Shades) {
  Field* f = nullptr;
  if (CellField(Shades ? CDPaleta : CDCulori, DataCol, f) && !f->isNull()) Canvas.brush().setColor(f->asInteger());
}

void TESelColor::DSCuloriDataChange(Field* F) {
  // A change without a field concerns the record as a whole and is ignored. SkipDataCh is set
  // while HexChange writes the cell, so the text being typed is not replaced by its own result.
  if (SkipDataCh || !F) return;
  // Names are compared without regard to case because the grid columns are bound as "c1" and the
  // fields are named "C1".
  if (pf::rtl::upperCase(F->fieldName()) == pf::rtl::upperCase(ColField(CurCol())) && Hex)
    Hex->setText(HexText(F->asInteger()));
  GCuloriEnter();
}

// Writes the typed hexadecimal number into the current cell. The digits are in stored order, blue
// first, so "0000FF" gives 255, which is red. SkipDataCh breaks the circle in which a cell change
// sets the text and the text sets the cell; the outer catch ensures that the flag is lowered
// again.
void TESelColor::HexChange() {
  if (SkipDataCh || !Hex) return;
  SkipDataCh = true;
  try {
    Field* f = nullptr;
    if (CellField(CDCulori, CurCol(), f)) {
      EnsureEditState(CDCulori);
      try {
        f->setAsInteger(TextToInt("$" + Hex->text()));
      } catch (...) {
        // Text that is no number leaves the cell.
      }
      // Posted even when the text was no number, so the record does not stay in edit state; the
      // cell then keeps its old value.
      CDCulori->post();
    }
  } catch (...) {
  }
  SkipDataCh = false;
}

void TESelColor::BColorClick() {
  Culoare = color();
  // Undoes the table's substitute for black, so callers receive a true 0.
  if (Culoare == 1) Culoare = 0;
}

// Changes the form's current colour alone; the cell stays as it is, and BColor can still accept
// the new colour.
void TESelColor::BEditClick() {
  const TColor v = SelectColorDialog(color());
  if (v != color()) ShowColor(v);
}

void TESelColor::BPickClick() {
  if (g_PickScreenColor) g_PickScreenColor();
}

void TESelColor::GCuloriDataDblClick(int, int) { Culoarefixa1Click(); }

void TESelColor::Culoarefixa1Click() {
  Field* f = nullptr;
  if (!CellField(CDCulori, CurCol(), f)) return;
  // Noted before the dialog opens, so Undo1Click can restore it. LastCuloare is a single level of
  // undo and is shared with the shades grid.
  LastCuloare = f->asInteger();
  const TColor v = SelectColorDialog(LastCuloare);
  EnsureEditState(CDCulori);
  f->setAsInteger(v);
  GCuloriEnter();
}

void TESelColor::Copy1Click() {
  Field* f = nullptr;
  // Copied as a plain decimal number, which PastedColorText passes through unchanged when it is
  // pasted again.
  if (CellField(CDCulori, CurCol(), f)) pf::ui::clipboard().setAsText(std::to_string(f->asInteger()));
}

// Pastes one colour per line downwards from the current cell, going on at the top of the next
// column. With twelve rows, three lines pasted at Cod 10 in C1 land in C1 at Cod 10 and 11 and
// then in C2 at Cod 0. Blank lines use up no cell, and lines after the last column are dropped.
void TESelColor::Paste1Click() {
  int col = CurCol();
  if (col < 0 || col >= SelColorCols || !CDCulori->active()) return;
  const std::vector<std::string> lines = pf::rtl::splitLines(pf::ui::clipboard().asText());
  for (const std::string& raw : lines) {
    if (col >= SelColorCols) break;
    const std::string line = pf::rtl::trim(raw);
    if (line.empty()) continue;
    try {
      const std::string text = PastedColorText(line);
      Field& f = CDCulori->fieldByName(ColField(col));
      // Converted before the record enters edit state, so a bad line changes neither the cell nor
      // the position, and the next good line takes its place.
      const int v = TextToInt(text);
      EnsureEditState(CDCulori);
      LastCuloare = f.asInteger();
      f.setAsInteger(v);
      CDCulori->post();
      CDCulori->next();
      if (CDCulori->eof()) {
        ++col;
        CDCulori->first();
      }
    } catch (...) {
      // A line that is no colour is skipped.
    }
  }
  GCuloriEnter();
}

void TESelColor::Undo1Click() {
  Field* f = nullptr;
  if (!CellField(CDCulori, CurCol(), f)) return;
  EnsureEditState(CDCulori);
  f->setAsInteger(LastCuloare);
  CDCulori->post();
}

void TESelColor::BResetClick() {
  if (ShowKalvMessage("Resetez paleta?", "", mtConfirmation, mbYesNo, mbYes) != pf::ui::mrYes) return;
  // The whole grid is stored before the first row is overwritten, because Undoreset1Click restores
  // from this file.
  CDCulori->saveToFile(LastColorsFile());
  CDCulori->disableControls();
  CDCulori->first();
  // Pairs rows with defaults by position in Cod order. A shorter table ends the loop early, and
  // rows after the default ones are left alone.
  for (int r = 0; r < SelColorRows && !CDCulori->eof(); ++r) {
    CDCulori->edit();
    for (int i = 0; i < SelColorCols; ++i) CDCulori->fieldByName(ColField(i)).setAsInteger(DefaultColorGrid[r][i]);
    CDCulori->post();
    CDCulori->next();
  }
  CDCulori->enableControls();
  if (GCulori && GCulori->canFocus()) GCulori->setFocus();
}

void TESelColor::Undoreset1Click() {
  const std::string last = LastColorsFile();
  // Replaces the entire table, including edits made since the reset. Without a stored file nothing
  // happens.
  if (pf::rtl::fileExists(last)) CDCulori->loadFromFile(last);
}

void TESelColor::PButtDblClick() {
  pf::rtl::StringList out;
  CDCulori->disableControls();
  for (CDCulori->first(); !CDCulori->eof(); CDCulori->next()) {
    std::string entry;
    // Each value is written in decimal followed by a comma, so an untouched first row begins
    // "2632744,2829103,".
    for (int i = 0; i < SelColorCols; ++i) entry += std::to_string(CDCulori->fieldByName(ColField(i)).asInteger()) + ",";
    out.add(entry + "\r\n");
  }
  CDCulori->enableControls();
  out.saveToFile(DefaultColorsFile());
}

// ---------------------------------------------------------------------------------------------------------------
// The shades grid (hidden and empty unless a table is made for it)

void TESelColor::SetShadeColumn(int Column, TColor Base, bool NoFocus) {
  LastX = Column;
  if (!CDPaleta->active() || Column < 0 || Column >= SelColorCols) return;
  Field& f = CDPaleta->fieldByName(ColField(Column));
  CDPaleta->disableControls();
  CDPaleta->first();
  bool firstRow = true;
  for (; !CDPaleta->eof(); CDPaleta->next()) {
    // Base doubles as the running colour; the first row skips the lightening so that it holds the
    // base itself.
    if (!firstRow) Base = LightenColor(Base, 30);
    firstRow = false;
    CDPaleta->edit();
    f.setAsInteger(Base);
    CDPaleta->post();
  }
  CDPaleta->first();
  CDPaleta->enableControls();
  if (gPaleta) {
    try {
      gPaleta->setSelectedIndex(Column);
    } catch (...) {
    }
    if (!NoFocus && gPaleta->canFocus()) gPaleta->setFocus();
  }
}

void TESelColor::gPaletaEnter() {
  Field* f = nullptr;
  if (!CDPaleta || !CDPaleta->active() || CDPaleta->recordCount() == 0) return;
  if (!CellField(CDPaleta, ShadeCol(), f) || f->isNull()) return;
  if (f->asInteger() != color()) ShowColor(f->asInteger());
}

void TESelColor::gPaletaKeyDown(int Key) {
  if (Key == pf::ui::VK_LEFT || Key == pf::ui::VK_RIGHT) gPaletaEnter();
}

void TESelColor::gPaletaDataDblClick(int X, int) {
  // Column -1 is no data column, so there is no shade to take.
  if (X == -1) return;
  try {
    Field* shade = nullptr;
    Field* cell = nullptr;
    if (!CellField(CDPaleta, X, shade) || !CellField(CDCulori, CurCol(), cell)) return;
    // Copies the shade into the colour grid's current cell. The cell's old value goes to
    // LastCuloare before it is overwritten, and the post comes before GCuloriEnter repaints the
    // form from the cell.
    const TColor v = shade->asInteger();
    gPaletaEnter();
    EnsureEditState(CDCulori);
    LastCuloare = cell->asInteger();
    cell->setAsInteger(v);
    CDCulori->post();
    GCuloriEnter();
  } catch (...) {
  }
}

void TESelColor::BColor1Click() {
  const int col = ShadeCol();
  Field* shade = nullptr;
  Field* cell = nullptr;
  if (!CellField(CDPaleta, col, shade)) return;
  // A column's base stands in its top row, so the table goes there before the colour is offered
  // for editing; SetShadeColumn then recomputes the rest.
  CDPaleta->first();
  if (CellField(CDCulori, col, cell)) LastCuloare = cell->asInteger();
  SetShadeColumn(col, SelectColorDialog(shade->asInteger()), false);
}

void TESelColor::ICopy1Click() {
  Field* f = nullptr;
  if (CellField(CDPaleta, ShadeCol(), f)) pf::ui::clipboard().setAsText(std::to_string(f->asInteger()));
}

void TESelColor::IPaste1Click() {
  const int col = ShadeCol();
  Field* f = nullptr;
  if (!CellField(CDPaleta, col, f)) return;
  CDPaleta->first();
  // The table has just been moved to its first row, so this is the old base, from which
  // IUndo1Click can rebuild the column.
  LastCuloare = f->asInteger();
  for (const std::string& raw : pf::rtl::splitLines(pf::ui::clipboard().asText())) {
    const std::string line = pf::rtl::trim(raw);
    if (line.empty()) continue;
    try {
      SetShadeColumn(col, TextToInt(PastedColorText(line)), false);
      // One usable colour is enough, as it sets the whole column. A line that fails to convert
      // lets the loop try the next.
      break;
    } catch (...) {
    }
  }
  gPaletaEnter();
}

// Only a base colour is remembered, so undo recalculates every shade in the column from it.
void TESelColor::IUndo1Click() { SetShadeColumn(ShadeCol(), LastCuloare, false); }

void TESelColor::Resetculori1Click() {
  if (ShowKalvMessage("Resetez nuantele?", "", mtConfirmation, mbYesNo, mbYes) != pf::ui::mrYes) return;
  // Focus is held back for each column and given once at the end, instead of jumping to the grid
  // on every pass.
  for (int i = 0; i < SelColorCols; ++i) SetShadeColumn(i, DefaultShadeBases[i], true);
  if (gPaleta && gPaleta->canFocus()) gPaleta->setFocus();
}

void TESelColor::BLeftClick() {
  const int col = CurCol();
  Field* f = nullptr;
  // The first column, index 0, is excluded here along with invalid ones.
  if (col < 1 || !CellField(CDCulori, col, f)) return;
  EnsureEditState(CDCulori);
  f->setAsInteger(DarkenColor(f->asInteger(), 10));
  CDCulori->post();
}
