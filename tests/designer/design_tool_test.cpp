// The design tool on a sample form: a design file applied at first show, recorded back, new controls, and the
// routines that resolve sources, fields and formats.
#include <gtest/gtest.h>

#include <filesystem>

#include "answering_message_host.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBTables.h"
#include "designer/DesignCnst.h"
#include "designer/KalvDBEditForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "program_message_host.h"

namespace ui = pf::ui;
using pf::rtl::Value;
using namespace kvz;

namespace {

// A data-editing form with one control of every kind the framework has built.
class Sample : public TKalvDBEditForm {
public:
  // The design rows name the form "Sample" in their own row and as the parent of top-level
  // controls, and the design files the tests write start with the same word, so changing the name
  // here means changing those too.
  explicit Sample(pf::rtl::Component* o) : TKalvDBEditForm(o) {
    setName("Sample");
    setBounds(0, 0, 640, 420);
  }
  std::string className() const override { return "Sample"; }
  // Creates a control owned by the form, which is why no test deletes one and why findComponent on
  // the form later finds it by Name. Parent is the visual container and may differ from the owner:
  // the edit is owned by the form but sits in Main. The bounds are relative to Parent.
  template <class T>
  T* Add(const std::string& Name, ui::WinControl* Parent, int L, int T_, int W, int H) {
    T* c = new T(this);
    c->setName(Name);
    c->setParent(Parent);
    c->setBounds(L, T_, W, H);
    return c;
  }
  // Runs once, after construction and before the first show. The names given here are the keys
  // that the design rows use to find the controls, and the creation order inside Main matches the
  // tree codes in SampleDesign: LNume is 0.01.00, ENume 0.01.01, down to LkClient at 0.01.21.
  void Build() {
    loaded();
    setCaption("Document");
    Main = Add<TKalvPaintedPanel>("PMain", this, 8, 40, 620, 360);
    Main->setCaption("");
    Label = Add<TKalvActiveLabel>("LNume", Main, 10, 10, 80, 17);
    Label->setCaption("Nume");
    Edit = Add<TKalvActiveEdit>("ENume", Main, 100, 8, 120, 21);
    Glass = Add<TKalvGlassButton>("BGlass", Main, 10, 40, 100, 35);
    Glass->SetCaption("Glass");
    Touch = Add<TKalvTouchButton>("BTouch", Main, 120, 40, 100, 35);
    Touch->SetCaption("Touch");
    Nice = Add<TKalvNiceButton>("BNice", Main, 230, 40, 100, 35);
    Nice->SetCaption("Nice");
    Plain = Add<TKalvButton>("BPlain", Main, 340, 40, 100, 35);
    Plain->setCaption("Plain");
    DBGlass = Add<TKalvDBGlassButton>("BDBGlass", Main, 10, 85, 100, 35);
    DBGlass->SetCaption("DB glass");
    DBTouch = Add<TKalvDBTouchButton>("BDBTouch", Main, 120, 85, 100, 35);
    DBNice = Add<TKalvDBNiceButton>("BDBNice", Main, 230, 85, 100, 35);
    DBPlain = Add<TKalvDBButton>("BDBPlain", Main, 340, 85, 100, 35);
    Radio = Add<TKalvRadioGroup>("RGTip", Main, 10, 130, 120, 80);
    Check = Add<TKalvActiveCheckBox>("CKActiv", Main, 140, 130, 120, 18);
    Check->setCaption("Activ");
    Combo = Add<TKalvActiveCombo>("CBTip", Main, 140, 160, 120, 21);
    Memo = Add<TKalvActiveMemo>("MObs", Main, 270, 130, 160, 80);
    Grid = Add<TKalvDBGrid>("GLinii", Main, 10, 220, 250, 120);
    DBEdit = Add<TKalvDBActiveEdit>("EDBCod", Main, 450, 8, 150, 21);
    DBMemo = Add<TKalvDBActiveMemo>("MDBNote", Main, 450, 40, 150, 50);
    DBCombo = Add<TKalvDBActiveCombo>("CBDBTip", Main, 450, 100, 150, 21);
    DBRadio = Add<TKalvDBActiveRadioGroup>("RGDBTip", Main, 450, 130, 150, 50);
    DBCheck = Add<TKalvDBActiveCheckBox>("CKDBActiv", Main, 450, 190, 150, 18);
    DBCheck->setCaption("Activ");
    Tabs = Add<TKalvTabCtrl32>("TCPagini", Main, 270, 220, 160, 120);
    // The sheet does not go through Add: it is attached with setPageControl instead of setParent
    // and is given no bounds of its own.
    Sheet = new TKalvTabSheet(this);
    Sheet->setName("TSUnu");
    Sheet->setPageControl(Tabs);
    Sheet->setCaption("Unu");
    // Top is 185 here and 184 in the sample design, so a shift of one pixel is enough to tell
    // whether the row was applied.
    Lookup = Add<TKalvDBLookup>("LkClient", Main, 140, 185, 120, 32);
    Lookup->setCaption("Partener");
  }
  // Plain pointers to controls that the form owns. They stay null until Build has run, so a test
  // reaches them through NewSample.
  TKalvTabCtrl32* Tabs = nullptr;
  TKalvTabSheet* Sheet = nullptr;
  TKalvDBLookup* Lookup = nullptr;
  TKalvDBActiveEdit* DBEdit = nullptr;
  TKalvDBActiveMemo* DBMemo = nullptr;
  TKalvDBActiveCombo* DBCombo = nullptr;
  TKalvDBActiveRadioGroup* DBRadio = nullptr;
  TKalvDBActiveCheckBox* DBCheck = nullptr;
  TKalvPaintedPanel* Main = nullptr;
  TKalvActiveLabel* Label = nullptr;
  TKalvActiveEdit* Edit = nullptr;
  TKalvGlassButton* Glass = nullptr;
  TKalvTouchButton* Touch = nullptr;
  TKalvNiceButton* Nice = nullptr;
  TKalvButton* Plain = nullptr;
  TKalvDBGlassButton* DBGlass = nullptr;
  TKalvDBTouchButton* DBTouch = nullptr;
  TKalvDBNiceButton* DBNice = nullptr;
  TKalvDBButton* DBPlain = nullptr;
  TKalvRadioGroup* Radio = nullptr;
  TKalvActiveCheckBox* Check = nullptr;
  TKalvActiveCombo* Combo = nullptr;
  TKalvActiveMemo* Memo = nullptr;
  TKalvDBGrid* Grid = nullptr;
};

// One design row: the columns given are stored, the NULL mask says which count.
struct ToolRow {
  // custom is 0 for a row that changes a control the form built itself and 1 for a row from which
  // a new control is created. kind is one of the dk constants, which also index
  // DesignKindClassNames.
  int custom, kind;
  std::string tree, name, parent;
  // Kept apart from values on purpose of the tests: a column can be stored while its bit is clear,
  // as with dcLeft = 300 on PMain, and must then have no effect.
  std::int32_t mask;
  // Pairs of column number and value. A column that is not listed is left as append() made it.
  std::vector<std::pair<int, Value>> values;
};

// Writes the mask exactly as given, without deriving it from the values listed. The values are set
// after the fixed columns, so a pair that named one of those columns would win over the struct's
// member.
void AddRow(pf::db::MemTable& t, const ToolRow& r) {
  t.append();
  t.fields(dcCustom)->setAsInteger(r.custom);
  t.fields(dcTip)->setAsInteger(r.kind);
  t.fields(dcTree)->setAsString(r.tree);
  t.fields(dcName)->setAsString(r.name);
  t.fields(dcNULL)->setAsInteger(r.mask);
  t.fields(dcParentName)->setAsString(r.parent);
  for (const auto& [c, v] : r.values) t.fields(c)->setValue(v);
  t.post();
}

// Builds the table in memory and saves it with the program's own SaveDesignTableFile, so the tests
// depend on no hand-made file. Call it before the form's first show, since that is when the design
// gets applied.
void WriteToolDesign(const std::string& Path, const std::vector<ToolRow>& Rows) {
  pf::db::MemTable t;
  MakeDesignTable(t);
  for (const auto& r : Rows) AddRow(t, r);
  SaveDesignTableFile(t, Path);
}

// Joins the bits of the given columns into one mask for dcNULL. In spite of that column's name, a
// set bit means that the value counts; an empty list gives 0, a row that changes no property.
std::int32_t Bits(std::initializer_list<int> Columns) {
  std::int32_t m = 0;
  for (int c : Columns) m |= NullBit(c);
  return m;
}

// These three spell out the type at the point of use, so that in the long row lists a number, a
// truth value and a text stay distinct: I(1) and B(true) build different Values.
Value S(const std::string& s) { return Value(s); }
Value I(std::int64_t i) { return Value(i); }
Value B(bool b) { return Value(b); }

// The host's structure table: 23 columns, the table name at 1, the field at 6 ("NUMECAMP"), key TBL_FLD.
std::unique_ptr<pf::db::MemTable> StructureTable() {
  auto t = std::make_unique<pf::db::MemTable>();
  // Just columns 1, 6 and 8 hold text; the others are integers with filler names such as C0 or
  // C10. The tests and AddField reach the columns by number, so the positions matter and the
  // filler names do not.
  for (int i = 0; i < 23; ++i) {
    const std::string n = i == 1 ? "TABELA" : i == 6 ? "NUMECAMP" : "C" + std::to_string(i);
    t->fieldDefs().add(n, i == 1 || i == 6 || i == 8 ? pf::db::ftString : pf::db::ftInteger, 40);
  }
  t->createDataSet();
  // The key order is table first, then field, and findKey must be given its values in that order.
  // The index is also made the active one, and a later test checks that a lookup leaves it active.
  t->indexDefs().add("TBL_FLD", "TABELA;NUMECAMP");
  t->setIndexName("TBL_FLD");
  return t;
}
// Adds one field of one table. Decimals goes to column 10, the two read-only marks to 18 and 20,
// and Count to 22. Column 19 starts at 0 because SetUsedField is expected to turn it to 1 for a
// field it has used.
void AddField(pf::db::MemTable& t, const std::string& Table, const std::string& Field, int Decimals, int Ro18,
              int Ro20, const std::string& Type, int Count) {
  t.append();
  t.fields(1)->setAsString(Table);
  t.fields(6)->setAsString(Field);
  t.fields(8)->setAsString(Type);
  t.fields(10)->setAsInteger(Decimals);
  t.fields(18)->setAsInteger(Ro18);
  t.fields(19)->setAsInteger(0);
  t.fields(20)->setAsInteger(Ro20);
  t.fields(22)->setAsInteger(Count);
  t.post();
}

// The host's predefined values: one row per allowed value of a field, keyed by table and field.
void PredefinedValuesTable(pf::db::MemTable& values) {
  // The key is not unique: a field has as many rows as it has allowed values, and the tests expect
  // them back in the order they were appended. A row may also hold READONLY=TRUE or
  // READONLY=FALSE, which is an instruction and not a value to offer.
  values.fieldDefs().add("TABELA", pf::db::ftString, 40);
  values.fieldDefs().add("NUMECAMP", pf::db::ftString, 40);
  values.fieldDefs().add("Valoare", pf::db::ftString, 40);
  values.createDataSet();
  values.indexDefs().add("K", "TABELA;NUMECAMP");
  values.setIndexName("K");
}

// Shared ground for the tests: the program's globals, class registrations and hooks are pointed at
// test objects in SetUp and put back in TearDown. Because these are process-wide, a hook that a
// test sets and TearDown does not know must be cleared by that test itself.
struct DesignTool : ::testing::Test {
  // The Register calls make the classes known by name, which creating a control from a design row
  // relies on. They run again before each test, as gtest makes a new fixture object for each one.
  void SetUp() override {
    InitGlobals();
    RegisterKalvForms();
    RegisterKalvPanels();
    RegisterButtonUnit();
    RegisterActivesUnit();
    RegisterGridUnit();
    RegisterDBActivesUnit();
    // From here on, messages the program would show are collected in host.shown, so a test can
    // demand that none appeared or compare their exact text.
    SetKalvMessageHost(&host);
    // The forms look for their design files in this folder, the same one to which the tests write
    // Sample_0_All.fds or Sample_0_ABC.fds.
    g_SettingsFolder = folder.path();
    // Names the current company. This "ABC" is the last part of the file name in the tests that
    // write Sample_0_ABC.fds, so the two must agree.
    EditFormHooks().CurrentCompany = [](std::string& S) {
      S = "ABC";
      return true;
    };
  }
  // The hooks set by the tests capture local variables by reference, and those are gone when the
  // test body ends, so they must not survive into the next test.
  void TearDown() override {
    EditFormHooks() = {};
    g_HostLookupSourceHook = nullptr;
    g_HostStructureTableHook = nullptr;
    g_HostPredefinedValuesHook = nullptr;
    // The host set in SetUp is a member of this fixture and dies with it; the program-wide host
    // has to be back in place before that happens.
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_SettingsFolder.clear();
  }
  // Returns the form built but not yet shown. That gap is needed: it lets a test read original
  // values, or fill DSDesignList, before show() applies the design.
  std::unique_ptr<Sample> NewSample() {
    auto f = std::make_unique<Sample>(nullptr);
    f->Build();
    return f;
  }
  kvz::testing::AnsweringMessageHost host;
  TempProgramFolder folder;
};

// Looks up the class name of each kind in the class registry. A kind whose name is misspelt in
// DesignKindClassNames or whose class was left out of the Register calls comes back as null, and
// the message prints that name.
TEST_F(DesignTool, KindClassesAreRegistered) {
  // The lookup button, the tab control, the tab sheet and the navigator toolbar register in their own units.
  for (int k : {dkForm, dkPaintedPanel, dkActiveLabel, dkActiveEdit, dkGlassButton, dkTouchButton, dkNiceButton,
                dkButton, dkDBGlassButton, dkDBTouchButton, dkDBNiceButton, dkDBButton, dkRadioGroup,
                dkActiveCheckBox, dkActiveCombo, dkActiveMemo, dkDBGrid, dkCollapsibleBar, dkDBActiveEdit,
                dkDBActiveRadioGroup, dkDBActiveCheckBox, dkDBActiveCombo, dkDBActiveMemo})
    EXPECT_NE(pf::rtl::getClass(DesignKindClassNames[k]), nullptr) << DesignKindClassNames[k];
}

// The company ABC's design of the sample form: standard rows with chosen bits, custom rows with every bit.
std::vector<ToolRow> SampleDesign() {
  // Serves both as the file content and as the expectation when the form is recorded again.
  // Parents stand before their children, as with PNou at 0.02 before BActiune at 0.02.00. Codes
  // 0.01.07 and 0.01.09 are left out: BDBTouch and BDBPlain have no row. Several rows set bits for
  // columns their kind does not take, such as a colour on a glass button, to show that these are
  // ignored.
  const std::int32_t all = CustomNullMask;
  return {
      {0, dkForm, "0", "Sample", "", Bits({dcCaption}), {{dcCaption, S("Never")}}},
      {0, dkPaintedPanel, "0.01", "PMain", "Sample", Bits({dcCaption, dcColor}),
       {{dcCaption, S("Antet")}, {dcColor, I(0xDDEEFF)}, {dcLeft, I(300)}}},
      {0, dkActiveLabel, "0.01.00", "LNume", "PMain", Bits({dcCaption, dcTranslateValue}),
       {{dcCaption, S("Nume client:")}, {dcTranslateValue, B(true)}}},
      {0, dkActiveEdit, "0.01.01", "ENume", "PMain", Bits({dcCaption, dcColor, dcWidth, dcDataSource}),
       {{dcCaption, S("x")}, {dcColor, I(0xCCFFFF)}, {dcWidth, I(200)}, {dcDataSource, S("BaseDS")}}},
      {0, dkGlassButton, "0.01.02", "BGlass", "PMain", Bits({dcCaption, dcColor, dcTipBulina}),
       {{dcCaption, S("Sticla")}, {dcColor, I(0x0000FF)}, {dcTipBulina, I(3)}}},
      {0, dkTouchButton, "0.01.03", "BTouch", "PMain", Bits({dcCentered, dcCaptionVisible}),
       {{dcCentered, B(true)}, {dcCaptionVisible, B(false)}}},
      {0, dkNiceButton, "0.01.04", "BNice", "PMain", Bits({dcColor, dcKind}),
       {{dcColor, I(0x80FF80)}, {dcKind, I(mkSagDown)}}},
      {0, dkButton, "0.01.05", "BPlain", "PMain", Bits({dcCaption, dcTranslateValue}),
       {{dcCaption, S("Simplu")}, {dcTranslateValue, B(true)}}},
      {0, dkDBGlassButton, "0.01.06", "BDBGlass", "PMain", Bits({dcTop, dcInvertDSState, dcValues}),
       {{dcTop, I(90)}, {dcInvertDSState, B(true)}, {dcValues, S("12")}}},
      {0, dkDBNiceButton, "0.01.08", "BDBNice", "PMain", Bits({dcAlign, dcCaption}),
       {{dcAlign, I(ui::alBottom)}, {dcCaption, S("Salveaza")}}},
      {0, dkRadioGroup, "0.01.10", "RGTip", "PMain", Bits({dcItems}), {{dcItems, S("A@B@C")}}},
      {0, dkActiveCheckBox, "0.01.11", "CKActiv", "PMain", Bits({dcCaption, dcAlign}),
       {{dcCaption, S("Activ azi")}, {dcAlign, I(ui::alTop)}}},
      {0, dkActiveCombo, "0.01.12", "CBTip", "PMain", Bits({dcItems}), {{dcItems, S("X@Y")}}},
      {0, dkActiveMemo, "0.01.13", "MObs", "PMain", Bits({dcHeight, dcParentColor}),
       {{dcHeight, I(60)}, {dcParentColor, B(false)}}},
      {0, dkDBGrid, "0.01.14", "GLinii", "PMain", Bits({dcVisible, dcColor}),
       {{dcVisible, B(false)}, {dcColor, I(0xF0F0F0)}}},
      {0, dkDBActiveEdit, "0.01.15", "EDBCod", "PMain", Bits({dcColor, dcDataSource, dcDataField, dcTranslateValue}),
       {{dcColor, I(0xE0FFE0)}, {dcDataSource, S("BaseDS")}, {dcDataField, S("COD")}, {dcTranslateValue, B(true)}}},
      {0, dkDBActiveMemo, "0.01.16", "MDBNote", "PMain", Bits({dcHeight}), {{dcHeight, I(40)}}},
      {0, dkDBActiveCombo, "0.01.17", "CBDBTip", "PMain", Bits({dcItems, dcWidth}),
       {{dcItems, S("P@Q")}, {dcWidth, I(160)}}},
      {0, dkDBActiveRadioGroup, "0.01.18", "RGDBTip", "PMain", Bits({dcItems, dcValues}),
       {{dcItems, S("Da@Nu")}, {dcValues, S("1@0")}}},
      {0, dkDBActiveCheckBox, "0.01.19", "CKDBActiv", "PMain", Bits({dcCaption, dcDataField}),
       {{dcCaption, S("Activ acum")}, {dcDataField, S("ACTIV")}}},
      {0, dkTabCtrl32, "0.01.20", "TCPagini", "PMain", Bits({dcColorSec, dcHeight}),
       {{dcColorSec, I(0xC0FFC0)}, {dcHeight, I(80)}}},
      {0, dkTabSheet, "0.01.20.00", "TSUnu", "TCPagini", Bits({dcCaption}), {{dcCaption, S("Prima")}}},
      {0, dkDBLookup, "0.01.21", "LkClient", "PMain", Bits({dcCaption, dcTop, dcLookupField}),
       {{dcCaption, S("Client")}, {dcTop, I(184)}, {dcLookupField, S("COD")}}},
      {1, dkPaintedPanel, "0.02", "PNou", "Sample", all,
       {{dcCaption, S("Panou nou")}, {dcColor, I(0xB0E0B0)}, {dcParentColor, B(false)}, {dcVisible, B(true)},
        {dcAlign, I(ui::alNone)}, {dcLeft, I(450)}, {dcTop, I(270)}, {dcWidth, I(170)}, {dcHeight, I(120)}}},
      {1, dkDBGlassButton, "0.02.00", "BActiune", "PNou", all,
       {{dcCaption, S("Actiune")}, {dcCaptionVisible, B(true)}, {dcCentered, B(true)}, {dcKind, I(mkCustom)},
        {dcTipBulina, I(1)}, {dcVisible, B(true)}, {dcAlign, I(ui::alNone)}, {dcLeft, I(10)}, {dcTop, I(20)},
        {dcWidth, I(140)}, {dcHeight, I(35)}, {dcDataSource, S("baseds")}, {dcValues, S("7")},
        {dcInvertDSState, B(false)}}},
      {1, dkActiveEdit, "0.02.01", "ENou", "PNou", all,
       {{dcColor, I(0xFFFFFF)}, {dcParentColor, B(false)}, {dcVisible, B(true)}, {dcAlign, I(ui::alNone)},
        {dcLeft, I(10)}, {dcTop, I(70)}, {dcWidth, I(140)}, {dcHeight, I(21)}, {dcTranslateValue, B(true)}}},
  };
}

// Goes round the whole circle: a design file is applied at first show, the original values are
// checked in OrigDesignTbl, and the changed form is recorded into a fresh table that must agree
// with the file.
TEST_F(DesignTool, CompanyDesignChangesTheControlsAtFirstShow) {
  WriteToolDesign(folder.file("Sample_0_All.fds"), SampleDesign());
  auto f = NewSample();
  // Taken before show(), because afterwards the control holds the design's colour and the original
  // could be checked against nothing.
  const std::uint32_t oldEditColor = f->Edit->color();
  const int oldEditLeft = f->Edit->left();
  f->show();
  // Indexing shown[0] is harmless when the list is empty: gtest evaluates the streamed part just
  // when the check has failed, and then there is at least one message.
  EXPECT_TRUE(host.shown.empty()) << host.shown[0];
  EXPECT_EQ(f->caption(), "Document");  // the form's own row changes nothing
  EXPECT_EQ(f->Main->caption(), "Antet");
  EXPECT_EQ(f->Main->color(), 0xDDEEFF);
  EXPECT_EQ(f->Main->left(), 8);  // stored, but its bit is clear
  EXPECT_EQ(f->Label->caption(), "Nume client:");
  // dcTranslateValue has no property of its own to look at here; on a label, a button or an edit
  // it shows as bold text.
  EXPECT_TRUE(f->Label->IsBold());
  EXPECT_EQ(f->Edit->color(), 0xCCFFFF);
  EXPECT_EQ(f->Edit->width(), 200);
  EXPECT_EQ(f->Edit->left(), oldEditLeft);
  // Guards the colour check above: if the edit had started out as 0xCCFFFF, that check would pass
  // without any design being applied.
  EXPECT_NE(f->Edit->color(), oldEditColor);
  EXPECT_EQ(f->Glass->Caption(), "Sticla");
  EXPECT_NE(f->Glass->color(), 0x0000FF);  // a glass button carries no colour
  EXPECT_EQ(f->Glass->TipBulina(), 3);
  EXPECT_TRUE(f->Touch->Centered());
  EXPECT_FALSE(f->Touch->CaptionVisible());
  EXPECT_EQ(f->Nice->color(), 0x80FF80);
  EXPECT_EQ(f->Nice->Kind(), mkSagDown);
  EXPECT_EQ(f->Plain->caption(), "Simplu");
  EXPECT_TRUE(f->Plain->IsBold());
  EXPECT_EQ(f->DBGlass->top(), 90);
  // On a tab control dcColorSec ends up as the middle colour.
  EXPECT_EQ(f->Tabs->MiddleColor(), 0xC0FFC0);
  EXPECT_EQ(f->Tabs->height(), 80);
  EXPECT_EQ(f->Sheet->caption(), "Prima");
  EXPECT_EQ(f->Lookup->caption(), "Client");
  EXPECT_EQ(f->Lookup->top(), 184);
  EXPECT_EQ(f->Lookup->LookupField(), "") << "the key field of a lookup the form built stays";
  EXPECT_FALSE(f->DBGlass->InvertDSState());  // data columns bind only controls the user added
  // The row stores dcValues "12", which on a button created from a custom row becomes the image
  // number, as BActiune shows below. On this button of the form's own it is expected to stay at
  // -1.
  EXPECT_EQ(f->DBGlass->ImageIndex, -1);
  EXPECT_EQ(f->DBNice->caption(), "Salveaza");
  EXPECT_EQ(f->DBNice->align(), ui::alNone);  // the data-aware nice button takes no alignment
  EXPECT_EQ(f->Radio->Items().count(), 3);
  EXPECT_EQ(f->Radio->Items()[2], "C");
  EXPECT_EQ(f->Check->caption(), "Activ azi");
  EXPECT_EQ(f->Check->align(), ui::alNone);  // a check box takes no alignment
  // In a design row '@' separates lines, so "X@Y" becomes two items. text() ends each line with CR
  // LF, the last one included.
  EXPECT_EQ(f->Combo->items().text(), "X\r\nY\r\n");
  EXPECT_EQ(f->Memo->height(), 60);
  EXPECT_FALSE(f->Memo->parentColor());
  EXPECT_TRUE(f->Grid->visible());  // a grid is never hidden by a design
  EXPECT_EQ(f->Grid->color(), 0xF0F0F0);
  EXPECT_EQ(f->DBEdit->color(), 0xE0FFE0);
  EXPECT_TRUE(f->DBEdit->IsBold());
  EXPECT_EQ(f->DBEdit->dataSource(), nullptr);  // a standard control keeps its own binding
  EXPECT_EQ(f->DBEdit->dataField(), "");
  EXPECT_EQ(f->DBMemo->height(), 40);
  EXPECT_EQ(f->DBCombo->items().text(), "");  // the data-aware combo carries no item lines
  EXPECT_EQ(f->DBCombo->width(), 160);
  // For the data-aware radio group dcValues holds the stored value of each item, paired by
  // position: "Da" with 1 and "Nu" with 0. Unlike the other data columns it is applied to a
  // control the form built.
  EXPECT_EQ(f->DBRadio->Items().text(), "Da\r\nNu\r\n");
  EXPECT_EQ(f->DBRadio->Values().text(), "1\r\n0\r\n");
  EXPECT_EQ(f->DBCheck->caption(), "Activ acum");
  EXPECT_EQ(f->DBCheck->DataField(), "");
  // Custom rows: controls created with their row's values.
  auto* panel = dynamic_cast<TKalvPaintedPanel*>(f->findComponent("PNou"));
  // ASSERT instead of EXPECT, since the lines below go through the pointer and would crash on
  // null.
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parent(), f.get());
  EXPECT_EQ(panel->boundsRect(), pf::rtl::Rect::fromBounds(450, 270, 170, 120));
  EXPECT_EQ(panel->caption(), "Panou nou");
  // The help keyword "New" marks a control that came from a custom row; the tool's creators put
  // the same mark on theirs.
  EXPECT_EQ(panel->helpKeyword(), "New");
  auto* action = dynamic_cast<TKalvDBGlassButton*>(f->findComponent("BActiune"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->parent(), panel);
  EXPECT_EQ(action->ImageIndex, 7);
  // The row says "baseds" in small letters. Names of sources are matched without regard to case,
  // and this one means the form's main source even though DSDesignList was not filled.
  EXPECT_EQ(action->DataSource(), f->MainSource());
  EXPECT_TRUE(static_cast<bool>(action->onClick));
  auto* edit = dynamic_cast<TKalvActiveEdit*>(f->findComponent("ENou"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->boundsRect(), pf::rtl::Rect::fromBounds(10, 70, 140, 21));
  EXPECT_TRUE(edit->IsBold());
  // The original values, with the bits of the columns the design changed.
  auto& orig = *f->OrigDesignTbl;
  // The row for ENume had four bits set, but a plain edit takes neither a caption nor a data
  // source. So the original keeps the two bits that had an effect, colour and width, with the
  // values from before: 120 is the width given in Build.
  ASSERT_TRUE(orig.locate("Name", {S("ENume")}));
  EXPECT_EQ(orig.fields(dcNULL)->asInteger(), Bits({dcColor, dcWidth}));
  // The field returns a signed integer and the control an unsigned colour; the cast keeps the
  // comparison within one type.
  EXPECT_EQ(static_cast<std::uint32_t>(orig.fields(dcColor)->asInteger()), oldEditColor);
  EXPECT_EQ(orig.fields(dcWidth)->asInteger(), 120);
  ASSERT_TRUE(orig.locate("Name", {S("Sample")}));
  // The form's caption bit was set in the file, but nothing on the form changed, so no original
  // value counts.
  EXPECT_EQ(orig.fields(dcNULL)->asInteger(), 0);

  // Draws the designed form off screen, which runs the painting code of its controls, and leaves a
  // picture in the test output folder for a look by eye.
  auto bmp = ui::test::renderToBitmap(*f);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/design_tool_sample.png"));

  // Recording the form as it now is gives back every value the design applied.
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  // The same tool works here in the recording direction: Apply reads the control as it stands and
  // adds a row to rec.
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  const auto design = SampleDesign();
  for (const ToolRow& r : design) {
    // The form is not among its own components, so its row is served by the form itself and the
    // others by name.
    ui::Control* c = r.kind == dkForm ? f.get() : dynamic_cast<ui::Control*>(f->findComponent(r.name));
    ASSERT_NE(c, nullptr) << r.name;
    // Must be set before each Apply. In spite of its name it is the path of the control itself: it
    // is what ends up in the Tree column, as the comparison of dcTree below shows.
    tool.ParentTree = r.tree;
    tool.Apply(r.kind, c);
  }
  ASSERT_EQ(rec.recordCount(), static_cast<int>(design.size()));
  pf::db::MemTable loaded;
  // The expected values are read back from the file instead of taken from SampleDesign, so both
  // sides went through the same column types and can be compared field by field.
  LoadDesignTableFile(loaded, folder.file("Sample_0_All.fds"));
  for (const ToolRow& r : design) {
    ASSERT_TRUE(rec.locate("Name", {S(r.name)})) << r.name;
    ASSERT_TRUE(loaded.locate("Name", {S(r.name)})) << r.name;
    for (int c : {dcCustom, dcTip, dcTree, dcName, dcParentName})
      EXPECT_EQ(rec.fields(c)->value(), loaded.fields(c)->value()) << r.name << " " << DesignFields[c].Name;
    // A freshly recorded standard control has no changed columns, so its mask is 0 whatever the
    // file said. A custom control has no original to fall back on and gets the full mask.
    EXPECT_EQ(rec.fields(dcNULL)->asInteger(), r.custom ? CustomNullMask : 0) << r.name;
    for (int j = FirstDesignValue; j <= LastDesignValue; ++j) {
      // Compares a column just when the file's row counted it, the kind has such a property and a
      // value was stored. PMain's dcLeft drops out here, because its bit is clear.
      if (!HasNullBit(r.mask, j) || !DesignApplies(r.kind, j) || loaded.fields(j)->isNull()) continue;
      // For controls the form built, the binding columns were not applied, so the recorded value
      // is the form's own and may differ from the file. dcValues of the data-aware radio group is
      // exempt, as it was applied.
      if (!r.custom && (j == dcDataSource || j == dcDataField || j == dcInvertDSState || j == dcLookupSource ||
                        j == dcLookupField || j == dcLookupDisplay ||
                        (j == dcValues && r.kind != dkDBActiveRadioGroup)))
        continue;
      // This and the next two lines leave out the pairs of kind and column that the first part of
      // the test showed to be ignored, such as hiding a grid or aligning a data-aware nice button.
      if (r.kind == dkDBGrid && j == dcVisible) continue;
      if ((r.kind == dkDBNiceButton && j == dcAlign) || (r.kind == dkActiveEdit && j == dcCaption)) continue;
      if ((r.kind == dkGlassButton && j == dcColor) || (r.kind == dkDBActiveCombo && j == dcItems)) continue;
      // A source is recorded under its canonical spelling, so "baseds" in the row of BActiune
      // comes back as "BaseDS". That is the one source the sample design uses, hence the fixed
      // text.
      const std::string want = j == dcDataSource ? "BaseDS" : loaded.fields(j)->asString();
      EXPECT_EQ(rec.fields(j)->asString(), want) << r.name << " " << DesignFields[j].Name;
    }
  }
}

// A mask of 0 leaves the control's colour and visibility alone, yet the row is not without trace:
// the control gets its entry among the originals, and the stored Visible value reaches
// ControlsTbl.
TEST_F(DesignTool, RowWithoutBitsStillMarksTheControl) {
  WriteToolDesign(folder.file("Sample_0_All.fds"),
              {{0, dkActiveEdit, "0.01.01", "ENume", "PMain", 0,
                {{dcCaption, S("x")}, {dcColor, I(0x123456)}, {dcVisible, B(false)}}}});
  auto f = NewSample();
  const auto color = f->Edit->color();
  f->show();
  EXPECT_EQ(f->Edit->color(), color);
  EXPECT_TRUE(f->Edit->visible());
  ASSERT_TRUE(f->OrigDesignTbl->locate("Name", {S("ENume")}));
  EXPECT_EQ(f->OrigDesignTbl->fields(dcNULL)->asInteger(), 0);
  // The two tables answer different questions: the control on screen is visible, as checked above,
  // while ControlsTbl carries the 0 from the design row.
  ASSERT_TRUE(f->ControlsTbl->locate("ControlName", {S("ENume")}));
  EXPECT_EQ(f->ControlsTbl->fieldByName("Visible").asInteger(), 0);  // read whatever the bit says
}

// Custom controls bound to fields of a document source take more than their row says: read-only
// state, style and items come from the host's structure table and predefined values, reached
// through the two hooks.
TEST_F(DesignTool, CustomDataAwareControlsBindAndReadTheHostTables) {
  auto structure = StructureTable();
  // PRET has the mark in column 18 set, and that makes the edit below read-only. TIP has no mark
  // but a count of 2 in column 22, matching its two real values.
  AddField(*structure, "DOC", "PRET", 2, 1, 0, "F", 0);
  AddField(*structure, "DOC", "TIP", 0, 0, 0, "S", 2);
  pf::db::MemTable values;
  PredefinedValuesTable(values);
  // The READONLY row stands between A and B, so the combo check below also shows that it is
  // skipped and does not cut the list short.
  for (const char* v : {"A", "READONLY=TRUE", "B"}) values.appendRecord({S("DOC"), S("TIP"), S(v)});
  g_HostStructureTableHook = [&](int) { return structure.get(); };
  g_HostPredefinedValuesHook = [&](int) { return &values; };
  const std::int32_t all = CustomNullMask;
  // The geometry shared by the three rows; just the top differs, so that the controls do not lie
  // on one another: 240, 290 and 340 with a height of 40.
  auto place = [](int top) {
    return std::vector<std::pair<int, Value>>{{dcVisible, B(true)}, {dcAlign, I(ui::alNone)}, {dcLeft, I(450)},
                                              {dcTop, I(top)},      {dcWidth, I(150)},          {dcHeight, I(40)}};
  };
  // Takes v by value, so it extends its own copy and place() can be used afresh for the next row.
  auto with = [](std::vector<std::pair<int, Value>> v, std::vector<std::pair<int, Value>> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  WriteToolDesign(folder.file("Sample_0_ABC.fds"),
              {{1, dkDBActiveEdit, "0.05", "EPret", "Sample", all,
                with(place(240), {{dcDataSource, S("dsdoc")}, {dcDataField, S("PRET")}})},
               {1, dkDBActiveCombo, "0.06", "CBTipNou", "Sample", all,
                with(place(290), {{dcDataSource, S("dsDoc")}, {dcDataField, S("TIP")}})},
               {1, dkDBActiveRadioGroup, "0.07", "RGNou", "Sample", all,
                with(place(340), {{dcItems, S("A@B@C")}, {dcDataSource, S("dsDoc")}, {dcDataField, S("TIP")}})}});
  auto f = NewSample();
  TKalvDBTable table(nullptr);
  table.SetTableName("TMP_DOC");
  auto* doc = new TKalvDBDataSource(f.get());
  doc->setName("dsDoc");
  doc->setDataSet(&table);
  // "DOC" is the value stored in the TABELA column of both host tables. The data set itself is
  // called TMP_DOC, which is not a key in either.
  doc->SetNumeTablaMaster("DOC");
  // Has to happen before show(): the source names in the rows are resolved while the design is
  // applied. The first row says "dsdoc", which must match "dsDoc".
  f->DSDesignList = {doc};
  f->show();
  EXPECT_TRUE(host.shown.empty()) << host.shown[0];
  auto* edit = dynamic_cast<TKalvDBActiveEdit*>(f->findComponent("EPret"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->dataSource(), doc);
  EXPECT_EQ(edit->dataField(), "PRET");
  EXPECT_TRUE(edit->readOnly());  // the host marks the field read-only for designed controls
  auto* combo = dynamic_cast<TKalvDBActiveCombo*>(f->findComponent("CBTipNou"));
  ASSERT_NE(combo, nullptr);
  // A field with predefined values becomes a pick list, so the user cannot type a value outside
  // them.
  EXPECT_EQ(combo->style(), ui::csDropDownList);
  EXPECT_EQ(combo->items().text(), "A\r\nB\r\n");
  auto* radio = dynamic_cast<TKalvDBActiveRadioGroup*>(f->findComponent("RGNou"));
  ASSERT_NE(radio, nullptr);
  // The row gives items but no dcValues, so the stored values are the item positions counted from
  // 1: three items, A@B@C, give 1, 2, 3.
  EXPECT_EQ(radio->Values().text(), "1\r\n2\r\n3\r\n");
  EXPECT_EQ(radio->DataSource(), doc);
  ASSERT_TRUE(f->DesignTbl->locate("Name", {S("EPret")}));
  f->DSDesignList.clear();
}

// A grid created by the design on a detail source joins three things the form already has: the
// source itself, the list of custom grids, and the panel for adding and deleting lines, which
// moves next to the grid.
TEST_F(DesignTool, DesignedGridOnADetailSourceTakesItsAddDeletePanel) {
  WriteToolDesign(folder.file("Sample_0_ABC.fds"),
              {{1, dkDBGrid, "0.03", "GNou", "Sample", CustomNullMask,
                {{dcVisible, B(true)}, {dcAlign, I(ui::alNone)}, {dcLeft, I(440)}, {dcTop, I(300)},
                 {dcWidth, I(180)}, {dcHeight, I(100)}, {dcDataSource, S("DSEXTDETAIL")}}}});
  auto f = NewSample();
  pf::db::MemTable lines;
  lines.fieldDefs().add("ID", pf::db::ftInteger);
  lines.fieldDefs().add("DOC", pf::db::ftInteger);
  lines.fieldDefs().add("ARTICOL", pf::db::ftString, 40);
  lines.fieldDefs().add("CANT", pf::db::ftFloat);
  lines.createDataSet();
  auto* detail = new pf::db::DataSource(f.get());
  detail->setName("dsExtDetail");
  // The source carries tag 1 and the panel is put in slot 0 of PanelAddDel below; the test expects
  // this pair to be brought together.
  detail->setTag(1);
  detail->setDataSet(&lines);
  f->DSDesignList = {f->MainSource(), detail};
  auto* addDel = new ui::Panel(f.get());
  addDel->setParent(f.get());
  // Hidden at the start, so that the later check of visible() proves that showing the form turned
  // it on.
  addDel->setVisible(false);
  f->PanelAddDel[0] = addDel;
  std::vector<pf::rtl::Component*> grids;
  // The form stores a pointer to this local vector, which is declared after the form and so
  // destroyed before it. The pointer is therefore set back to null at the end of the test.
  f->CustomGrids = &grids;
  f->show();
  auto* grid = dynamic_cast<TKalvDBGrid*>(f->findComponent("GNou"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->dataSource(), detail);
  EXPECT_FALSE(grid->AutoAppendOnMove());
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(grids[0], grid);
  EXPECT_TRUE(addDel->visible());
  // The panel began on the form; it must share the grid's parent, because its position is relative
  // to that.
  EXPECT_EQ(addDel->parent(), grid->parent());
  std::vector<std::string> names;
  for (int i = 0; i < grid->Columns().count(); ++i) names.push_back(grid->Column(i)->fieldName());
  // The first two fields of the data set, ID and DOC, get no column. The remaining fields stand
  // between the numbering column in front and the selection column at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"Autonumbering", "ARTICOL", "CANT", "Selectie"}));
  f->CustomGrids = nullptr;
}

// The path is checked when the control is recorded, before anything is saved, so a refusal leaves
// both the table and the file on disk as they were.
TEST_F(DesignTool, OverlongTreePathIsRefusedAndTheFileStays) {
  WriteToolDesign(folder.file("Sample_0_All.fds"), {{0, dkActiveEdit, "0.01.01", "ENume", "PMain", 4, {}}});
  // The whole content is kept, not just the fact that the file exists, so that a partial overwrite
  // would be noticed.
  const std::string before = folder.read("Sample_0_All.fds");
  auto f = NewSample();
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  // One "0" and ten groups of three characters make 31.
  tool.ParentTree = "0.01.02.03.04.05.06.07.08.09.10";  // 31 characters
  // A hand-written try instead of EXPECT_THROW, because the exception's Control and Column have to
  // be read. Apply should throw before the save line is reached; if it does not, FAIL() ends the
  // test.
  try {
    tool.Apply(dkActiveEdit, f->Edit);
    SaveDesignTableFile(rec, folder.file("Sample_0_All.fds"));
    FAIL() << "saved";
  } catch (const EDesignValue& e) {
    EXPECT_EQ(e.Control, "ENume");
    EXPECT_EQ(e.Column, "Tree");
    EXPECT_NE(std::string(e.what()).find("ENume"), std::string::npos);
  }
  // The row is not left behind half filled either.
  EXPECT_EQ(rec.recordCount(), 0);
  EXPECT_EQ(folder.read("Sample_0_All.fds"), before);
  EXPECT_FALSE(std::filesystem::exists(folder.file("Sample_0_All.fds.tmp")));
}

// Covers the creators used while designing: how a new control is named, where it is placed, which
// parent it gets, what defaults it starts with, and how a new page is put among the existing ones.
TEST_F(DesignTool, CreatorsNameAndPlaceNewControls) {
  auto f = NewSample();
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  std::vector<std::string> announced;
  // Stores the name at the moment of the call, so the later renaming of the second panel does not
  // alter what was collected.
  tool.DesignFrmAddNewControl = [&](pf::rtl::Component* c) { announced.push_back(c->name()); };
  auto* p0 = tool.NewTKalvPaintedPanel(f.get());
  auto* p1 = tool.NewTKalvPaintedPanel(f.get());
  // The first control of a kind gets the bare base name, the next one the same name with a number.
  EXPECT_EQ(p0->name(), "KVZ_Panel");
  EXPECT_EQ(p1->name(), "KVZ_Panel1");
  // The next number is one above the highest in use, not the first free one: with KVZ_Panel and
  // KVZ_Panel7 present the result is KVZ_Panel8, though KVZ_Panel1 is free again.
  p1->setName("KVZ_Panel7");
  EXPECT_EQ(tool.NewTKalvPaintedPanel(f.get())->name(), "KVZ_Panel8");
  EXPECT_EQ(announced, (std::vector<std::string>{"KVZ_Panel", "KVZ_Panel1", "KVZ_Panel8"}));
  EXPECT_EQ(p0->boundsRect(), pf::rtl::Rect::fromBounds(10, 10, 100, 50));
  EXPECT_EQ(p0->caption(), "KVZ_Panel");
  EXPECT_EQ(p0->color(), 0xC0C0C0);
  EXPECT_EQ(p0->helpKeyword(), "New");
  // The tag holds the control's kind, and the tool can read it back from there, as the toolbar
  // case below shows.
  EXPECT_EQ(p0->tag(), dkPaintedPanel);
  // Parent choice: into a panel, beside a control, onto a toolbar's parent, onto a page control's active page.
  EXPECT_EQ(tool.NewTKalvActiveEdit(f->Main)->parent(), f->Main);
  EXPECT_EQ(tool.NewTKalvActiveEdit(f->Edit)->parent(), f->Main);
  auto* toolbar = new ui::Panel(f.get());
  toolbar->setParent(f->Main);
  // The object is an ordinary panel; the tag alone makes it count as a toolbar. Without the tag
  // the new button would go into the panel, as it does with Main.
  toolbar->setTag(dkDBDefNavigatorToolbar);
  EXPECT_EQ(tool.NewTKalvTouchButton(toolbar)->parent(), f->Main);
  auto* pages = new ui::PageControl(f.get());
  pages->setParent(f.get());
  auto* a = new ui::TabSheet(f.get());
  a->setPageControl(pages);
  auto* b = new ui::TabSheet(f.get());
  b->setPageControl(pages);
  // The second page is made active so that the check can tell the active page from the first one.
  pages->setActivePage(b);
  EXPECT_EQ(tool.NewTKalvActiveCheckBox(pages)->parent(), b);
  // Defaults of a few kinds.
  auto* edit = dynamic_cast<TKalvActiveEdit*>(tool.NewTKalvActiveEdit(f.get()));
  EXPECT_EQ(edit->text(), edit->name());
  // The usual place at 10, 10, but 17 high, where a new panel is 50 high.
  EXPECT_EQ(edit->boundsRect(), pf::rtl::Rect::fromBounds(10, 10, 100, 17));
  auto* touch = dynamic_cast<TKalvTouchButton*>(tool.NewTKalvTouchButton(f.get()));
  EXPECT_EQ(touch->Kind(), mkSagDown);
  EXPECT_EQ(touch->TipBulina(), 1);
  EXPECT_EQ(touch->Caption(), touch->name());
  auto* grid = dynamic_cast<TKalvDBGrid*>(tool.NewTKalvDBGrid(f.get()));
  EXPECT_TRUE(grid->readOnly());  // until its columns are built
  EXPECT_FALSE(grid->HasRefreshButton());
  EXPECT_EQ(grid->boundsRect(), pf::rtl::Rect::fromBounds(10, 10, 400, 100));
  int clicks = 0;
  tool.DesignFormSetObjSelected = [&](pf::rtl::Component*) { ++clicks; };
  auto* radio = tool.NewTKalvRadioGroup(f.get());
  // Calls the handler directly in place of a mouse click. While designing, a click reports the
  // control as selected through DesignFormSetObjSelected, which counts it here.
  radio->onClick(radio);
  EXPECT_EQ(clicks, 1);
  // A new tab control with pages A, hidden B, C: the new page follows the visible tabs.
  auto* tabs = dynamic_cast<TKalvTabCtrl32*>(tool.NewTKalvTabCtrl32(f->Main));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->parent(), f->Main);
  EXPECT_EQ(tabs->name(), "KVZ_Tab");
  EXPECT_TRUE(tabs->CustomAdded);
  // Three pages are made first and the middle one is hidden afterwards, so the next creation meets
  // the order pa, pb (hidden), pc. Hidden pages move to the end, giving pa, pc, pb, and the new
  // page takes index 2, right after the visible ones.
  auto* pa = tool.NewTKalvTabSheet(tabs);
  auto* pb = dynamic_cast<ui::TabSheet*>(tool.NewTKalvTabSheet(tabs));
  auto* pc = tool.NewTKalvTabSheet(tabs);
  pb->setTabVisible(false);
  auto* pn = tool.NewTKalvTabSheet(tabs);
  std::vector<ui::Control*> order;
  for (int i = 0; i < tabs->pageCount(); ++i) order.push_back(tabs->pages(i));
  EXPECT_EQ(order, (std::vector<ui::Control*>{pa, pc, pn, pb}));
  EXPECT_EQ(tabs->activePage(), pn);
  // The three earlier sheets took the bare name and the numbers 1 and 2. The hidden one counts as
  // well.
  EXPECT_EQ(pn->name(), "KVZ_TabSheet3");
  EXPECT_EQ(pn->tag(), dkTabSheet);
  // Kinds that cannot be added by hand give null, so a caller of Create must be ready for it.
  EXPECT_EQ(tool.Create(dkDBNiceButton, f.get()), nullptr);
  EXPECT_EQ(tool.Create(dkDBDefNavigatorToolbar, f.get()), nullptr);
}

// Tests MoveHiddenTabsLast on its own, with a plain page control and without the tool.
TEST_F(DesignTool, NewPageFollowsTheVisibleTabs) {
  auto f = NewSample();
  auto* pages = new ui::PageControl(f.get());
  pages->setParent(f.get());
  for (const char* n : {"A", "B", "C"}) {
    auto* p = new ui::TabSheet(f.get());
    p->setName(n);
    p->setPageControl(pages);
  }
  pages->pages(1)->setTabVisible(false);
  // Puts the hidden pages behind the visible ones and returns the index where a new page belongs,
  // which is the number of visible pages: A, B (hidden), C becomes A, C, B and the result is 2.
  const int v = MoveHiddenTabsLast(pages);
  auto* sheet = new ui::TabSheet(f.get());
  sheet->setName("New");
  sheet->setPageControl(pages);
  // setPageControl adds the sheet at the end, at index 3, so it is moved to 2 and pushes B back.
  if (sheet->pageIndex() != v) sheet->setPageIndex(v);
  std::vector<std::string> order;
  for (int i = 0; i < pages->pageCount(); ++i) order.push_back(pages->pages(i)->name());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "New", "B"}));
}

TEST_F(DesignTool, UniqueComponentNames) {
  pf::rtl::Component owner(nullptr);
  // "EditX" shares the beginning but has no number after it, so it must not disturb the search for
  // the highest number.
  for (const char* n : {"Edit", "Edit3", "EditX"}) (new pf::rtl::Component(&owner))->setName(n);
  // Edit counts as taken and the highest number is 3, hence 4; the free numbers 1 and 2 are not
  // used.
  EXPECT_EQ(UniqueComponentName(&owner, "Edit"), "Edit4");
  // Names are compared without regard to case, but the result keeps the spelling the caller
  // passed.
  EXPECT_EQ(UniqueComponentName(&owner, "edit"), "edit4");
  EXPECT_EQ(UniqueComponentName(&owner, "Memo"), "Memo");
  EXPECT_EQ(UniqueComponentName(nullptr, "Memo"), "Memo");
  // Without an owner there is nothing to search, so the name comes back unchanged and the user is
  // told. The comparison of the whole list also shows that the four calls produced a single
  // message.
  EXPECT_EQ(host.shown, (std::vector<std::string>{"Eroare de verificare nume unic pe forma!"}));
}

TEST_F(DesignTool, DataAndLookupSourcesByName) {
  auto f = NewSample();
  auto* lines = new pf::db::DataSource(f.get());
  lines->setName("dsLinii");
  f->DSDesignList = {lines};
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  // The resolving routines write the canonical name into the current row of the table, so there
  // has to be one; this row is left in edit state for them.
  rec.append();
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  EXPECT_EQ(tool.ExtDatasource(dcDataSource, "baseds"), f->MainSource());
  EXPECT_EQ(rec.fields(dcDataSource)->asString(), "BaseDS");
  EXPECT_EQ(tool.ExtDatasource(dcDataSource, "DSLINII"), lines);
  EXPECT_EQ(rec.fields(dcDataSource)->asString(), "dsLinii");
  // An unknown name gives null and not the main source, so a caller can tell that the binding
  // failed.
  EXPECT_EQ(tool.ExtDatasource(dcDataSource, "dsNimic"), nullptr);

  std::vector<std::unique_ptr<TKalvDBDataConnection>> sources;
  for (int i = 0; i < 22; ++i) sources.push_back(std::make_unique<TKalvDBDataConnection>(nullptr));
  // Sources are known to the host by number. Numbers past the end return null, so the vector is
  // not read out of range.
  g_HostLookupSourceHook = [&](std::uint32_t n) { return n < 22 ? sources[n].get() : nullptr; };
  // A known name is translated to its number, 2 for this one, and recorded in its canonical
  // spelling whatever the case of the input.
  EXPECT_EQ(tool.LookupDatasource(dcLookupSource, "dcpart"), sources[2].get());
  EXPECT_EQ(rec.fields(dcLookupSource)->asString(), "DcPart");
  rec.fields(dcLookupSource)->setAsString("Src_7");
  // A source without a name of its own is written as "Src_" and its number; the bare number is
  // accepted too. Text that is not a number after the prefix gives null.
  EXPECT_EQ(tool.LookupDatasource(dcLookupSource, "Src_7"), sources[7].get());
  EXPECT_EQ(rec.fields(dcLookupSource)->asString(), "Src_7");
  EXPECT_EQ(tool.LookupDatasource(dcLookupSource, "7"), sources[7].get());
  EXPECT_EQ(tool.LookupDatasource(dcLookupSource, "Src_x"), nullptr);
}

TEST_F(DesignTool, DisplayFormatsByFieldType) {
  pf::db::MemTable t;
  t.fieldDefs().add("F", pf::db::ftFloat);
  t.fieldDefs().add("C", pf::db::ftCurrency);
  t.fieldDefs().add("I", pf::db::ftInteger);
  t.fieldDefs().add("D", pf::db::ftDate);
  t.createDataSet();
  pf::db::DataSource ds(nullptr);
  ds.setDataSet(&t);
  pf::db::MemTable rec;
  // Formats need neither a form nor a design row, so the tool is made without a form and with a
  // table that has no fields.
  TDesignTool tool(nullptr, nullptr, nullptr, &rec, false);
  // The last argument is the number of decimals: 3 gives three optional places, and 0 drops the
  // decimal point along with them, as the next call shows.
  tool.SetDisplayFormat(&ds, "F", 3);
  EXPECT_EQ(t.fieldByName("F").displayFormat(), "#,##0.###");
  tool.SetDisplayFormat(&ds, "F", 0);
  EXPECT_EQ(t.fieldByName("F").displayFormat(), "#,##0");
  // A currency field is left alone, so its format stays empty.
  tool.SetDisplayFormat(&ds, "C", 2);
  EXPECT_EQ(t.fieldByName("C").displayFormat(), "");
  // Whole numbers ignore the decimals asked for and get no thousands separator.
  tool.SetDisplayFormat(&ds, "I", 2);
  EXPECT_EQ(t.fieldByName("I").displayFormat(), "###0");
  tool.SetDisplayFormat(&ds, "D", 0);
  EXPECT_EQ(t.fieldByName("D").editMask(), "99.99.9999");
  // A missing field and a null source must be passed over quietly. There is nothing to compare, so
  // these two calls succeed by not throwing.
  tool.SetDisplayFormat(&ds, "Lipsa", 2);
  tool.SetDisplayFormat(nullptr, "F", 2);
  tool.ClearEditMask(&ds, "D");
  // Clears the display format as well as the edit mask: the integer field had "###0" from the call
  // above.
  tool.ClearEditMask(&ds, "I");
  EXPECT_EQ(t.fieldByName("D").editMask(), "");
  EXPECT_EQ(t.fieldByName("I").displayFormat(), "");
}

TEST_F(DesignTool, UsedFieldsAndPredefinedValuesFromTheHostTables) {
  auto structure = StructureTable();
  AddField(*structure, "DOC", "PRET", 2, 1, 0, "F", 0);
  AddField(*structure, "DOC", "TIP", 0, 0, 0, "N", 2);
  AddField(*structure, "DOC", "CLS", 0, 0, 0, "S", 3);
  pf::db::MemTable values;
  PredefinedValuesTable(values);
  // TIP pairs a stored value with a text through "==", while CLS lists plain values and adds an
  // instruction row that must not be offered as a value.
  for (auto [f, v] : std::vector<std::pair<std::string, std::string>>{
           {"TIP", "1==Da"}, {"TIP", "0==Nu"}, {"CLS", "A"}, {"CLS", "B"}, {"CLS", "READONLY=FALSE"}})
    values.appendRecord({S("DOC"), S(f), S(v)});
  g_HostStructureTableHook = [&](int) { return structure.get(); };
  g_HostPredefinedValuesHook = [&](int) { return &values; };

  TKalvDBTable table(nullptr);
  // No master table is named yet, so the host key has to come from this name: without the owner in
  // front of the dot and without "TMP_" it gives DOC.
  table.SetTableName("ADMIN.TMP_DOC");
  TKalvDBDataSource ds(nullptr);
  ds.setDataSet(&table);
  pf::db::MemTable rec;
  TDesignTool tool(nullptr, nullptr, nullptr, &rec, false);
  // The result tells whether the field is marked read-only, not whether it was found: TIP below
  // exists and still gives false. The decimals come back separately, in ZECIMALE.
  EXPECT_TRUE(tool.SetUsedField(&ds, "pret"));
  EXPECT_EQ(tool.ZECIMALE, 2);
  ASSERT_TRUE(structure->findKey({S("DOC"), S("PRET")}));
  // AddField stored 0 here, so the 1 shows that the call marked the field as used in the host's
  // table.
  EXPECT_EQ(structure->fields(19)->asInteger(), 1);
  EXPECT_FALSE(tool.SetUsedField(&ds, "TIP"));
  EXPECT_FALSE(tool.SetUsedField(&ds, "LIPSA"));
  EXPECT_FALSE(tool.SetUsedField(nullptr, "PRET"));

  ds.SetNumeTablaMaster("DOC");
  bool translate = false;
  // Starts at a value that none of the calls below is expected to give, so the checks prove that
  // it is written.
  int readOnly = 5;
  EXPECT_EQ(GetPredefinedValues(&ds, "tip", translate, readOnly), "1==Da\r\n0==Nu\r\n");
  EXPECT_TRUE(translate);
  // Three outcomes are told apart: 1 when values exist without a READONLY row, 0 when
  // READONLY=FALSE is among them, and -1 when the field has no predefined values.
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(GetPredefinedValues(&ds, "CLS", translate, readOnly), "A\r\nB\r\n");
  EXPECT_FALSE(translate);
  EXPECT_EQ(readOnly, 0);
  EXPECT_EQ(GetPredefinedValues(&ds, "PRET", translate, readOnly), "");
  EXPECT_EQ(readOnly, -1);
  // The host's tables are shared, so the search must leave the active index as it was and take off
  // the range it set; otherwise the next reader would see just one field's rows.
  EXPECT_EQ(structure->indexName(), "TBL_FLD");
  EXPECT_FALSE(values.rangeActive());
}

TEST_F(DesignTool, ColumnsOfADesignedGrid) {
  auto f = NewSample();
  pf::db::MemTable data;
  data.fieldDefs().add("ID", pf::db::ftInteger);
  data.fieldDefs().add("CODE", pf::db::ftString, 10);
  data.fieldDefs().add("NAME", pf::db::ftString, 40);
  data.fieldDefs().add("DATE", pf::db::ftDate);
  data.createDataSet();
  pf::db::DataSource ds(nullptr);
  ds.setDataSet(&data);
  f->Grid->setDataSource(&ds);
  pf::db::MemTable rec;
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  // Builds the columns from the fields of the bound data set, so the source must be set before the
  // call.
  tool.CreateGridColums(f->Grid);
  std::vector<std::string> names;
  for (int i = 0; i < f->Grid->Columns().count(); ++i) names.push_back(f->Grid->Column(i)->fieldName());
  // Four fields give two data columns: ID and CODE, the first two, are left out, and the numbering
  // and selection columns are put around NAME and DATE.
  EXPECT_EQ(names, (std::vector<std::string>{"Autonumbering", "NAME", "DATE", "Selectie"}));
  EXPECT_EQ(f->Grid->SeparatorMode, smsPrincipale);
  // Index 3 is the Selectie column, the last one, which also acts as the separator.
  EXPECT_EQ(f->Grid->SeparatorColumn(), 3);
  EXPECT_FALSE(f->Grid->readOnly());
  EXPECT_EQ(f->Grid->Column(2)->DataType, 2);
  // The mask is put on the field of the data set, not on the grid column, so other controls bound
  // to the field share it.
  EXPECT_EQ(data.fieldByName("DATE").editMask(), "99.99.9999");
  EXPECT_EQ(f->Grid->StateDataSource(), f->MainSource());
  auto& button = f->Grid->Column(3)->ButtonProps();
  EXPECT_TRUE(button.Active());
  // The grid's set-up after its layout recounts the sets: without secondary or tertiary columns F3 has no set to
  // name in the separator's hint.
  EXPECT_EQ(button.Hint, "");
  EXPECT_EQ(button.Width, 14);
  // Without a data source only the numbering column.
  f->Grid->setDataSource(nullptr);
  // Removes the four columns built before, so that the count of 1 comes from the second call
  // alone.
  f->Grid->Columns().clear();
  tool.CreateGridColums(f->Grid);
  ASSERT_EQ(f->Grid->Columns().count(), 1);
  EXPECT_EQ(f->Grid->Column(0)->fieldName(), "Autonumbering");
}

}  // namespace

namespace {

// Two designed lookup buttons differ in height and action number, and their display options must
// differ accordingly. The first is then recorded to see which spelling of each name is kept.
TEST_F(DesignTool, DesignedLookupButtonsBindTheirSourcesAndFollowTheirHeight) {
  std::vector<std::unique_ptr<TKalvDBDataConnection>> sources;
  for (int i = 0; i < 22; ++i) sources.push_back(std::make_unique<TKalvDBDataConnection>(nullptr));
  g_HostLookupSourceHook = [&](std::uint32_t n) { return n < 22 ? sources[n].get() : nullptr; };
  // The component's name differs in case from the canonical "DcPart", so the recording check at
  // the end shows that the canonical name is written and not the component's own.
  sources[2]->setName("dcPart");
  const std::int32_t all = CustomNullMask;
  // Values shared by both rows. Height is a parameter because the layout depends on it: 42 leaves
  // room for the text on the button, 24 does not.
  auto row = [](int top, int height, std::vector<std::pair<int, Value>> more) {
    std::vector<std::pair<int, Value>> v{{dcCaption, S("Partener")}, {dcVisible, B(true)}, {dcAlign, I(ui::alNone)},
                                         {dcLeft, I(450)},          {dcTop, I(top)},        {dcWidth, I(160)},
                                         {dcHeight, I(height)},     {dcDataSource, S("dsdoc")}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  WriteToolDesign(folder.file("Sample_0_ABC.fds"),
              {{1, dkDBLookup, "0.05", "LkPart", "Sample", all,
                row(240, 42, {{dcDataField, S("codclient")}, {dcLookupSource, S("dcpart")}, {dcLookupField, S("cod")},
                              {dcLookupDisplay, S("den;oras")}, {dcValues, S("5")}})},
               {1, dkDBLookup, "0.06", "LkAgenda", "Sample", all,
                row(290, 24, {{dcDataField, S("CODAG")}, {dcLookupSource, S("Src_5")},
                              {dcLookupField, S("CODAGENDA")}, {dcLookupDisplay, S("den;adresa")},
                              {dcValues, S("-1")}})}});
  auto f = NewSample();
  auto* doc = new pf::db::DataSource(f.get());
  doc->setName("dsDoc");
  f->DSDesignList = {doc};
  f->show();
  EXPECT_TRUE(host.shown.empty()) << host.shown[0];
  auto* part = dynamic_cast<TKalvDBLookup*>(f->findComponent("LkPart"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->caption(), "Partener");
  EXPECT_EQ(part->DataSource(), doc);
  // Field names are turned into capitals when applied, the lists separated by ';' included, so
  // "den;oras" becomes "DEN;ORAS".
  EXPECT_EQ(part->DataField(), "CODCLIENT");
  EXPECT_EQ(part->LookupSource(), sources[2].get());
  EXPECT_EQ(part->LookupField(), "COD");
  EXPECT_EQ(part->LookupDisplay(), "DEN;ORAS");
  // For a lookup dcValues is an action number, and it also serves as the picture. The second row
  // has -1, and its options below contain no picture.
  EXPECT_EQ(part->ImageIndex, 5);
  EXPECT_TRUE(static_cast<bool>(part->OnComeback)) << "an action number brings the form's comeback";
  EXPECT_EQ(part->LookupShowOptions(),
            LsoBit(lsoShowCaption) | LsoBit(lsoShowText) | LsoBit(lsoUsePicture) | LsoBit(lsoTextOnButton));
  auto* agenda = dynamic_cast<TKalvDBLookup*>(f->findComponent("LkAgenda"));
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->LookupSource(), sources[5].get());
  // On the agenda source the column "adresa" is replaced by OBS; the rest of the list is just put
  // in capitals.
  EXPECT_EQ(agenda->LookupDisplay(), "DEN;OBS");
  // At a height of 24 the text moves to the right of the button, with a width of its own for it.
  EXPECT_EQ(agenda->LookupShowOptions(), LsoBit(lsoShowCaption) | LsoBit(lsoShowText) | LsoBit(lsoTextRight));
  EXPECT_EQ(agenda->TextToRightWidth(), 150);

  // Recording gives the applied values back, the sources by their canonical names.
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  tool.ParentTree = "0.05";
  tool.Apply(dkDBLookup, part);
  ASSERT_TRUE(rec.locate("Name", {S("LkPart")}));
  EXPECT_EQ(rec.fields(dcDataSource)->asString(), "dsDoc");
  EXPECT_EQ(rec.fields(dcDataField)->asString(), "CODCLIENT");
  EXPECT_EQ(rec.fields(dcLookupSource)->asString(), "DcPart");
  EXPECT_EQ(rec.fields(dcLookupField)->asString(), "COD");
  EXPECT_EQ(rec.fields(dcLookupDisplay)->asString(), "DEN;ORAS");
  EXPECT_EQ(rec.fields(dcValues)->asString(), "5");
  f->DSDesignList.clear();
}

// RegisterPartnerLookup decides from the source's tag and the lookup field which of the two global
// handlers a lookup gets. The test checks whether they were assigned and does not call them.
TEST_F(DesignTool, PartnerLookupsTakeTheSharedHandlers) {
  int clicks = 0, comebacks = 0;
  g_LookupClickHandler = [&](pf::rtl::Component*) { ++clicks; };
  g_PartnerComebackHandler = [&](pf::rtl::Component*) { ++comebacks; };
  TKalvDBDataConnection source(nullptr);
  // A source tagged 150 is enough for the click handler. Otherwise the field decides, in any case
  // of letters: codpers and CODAGENDA bring the click, codpart brings the comeback too, and a
  // plain COD brings neither, also with tag 1000.
  struct Case {
    int tag;
    std::string field;
    bool click, comeback;
  } cases[] = {{150, "COD", true, false},      {0, "codpers", true, false}, {0, "CODAGENDA", true, false},
               {0, "codpart", true, true},     {0, "COD", false, false},    {1000, "COD", false, false}};
  for (const Case& c : cases) {
    TKalvDBLookup l(nullptr);
    // One source serves the whole table of cases, so its tag must be set before the lookup is
    // registered.
    source.setTag(c.tag);
    l.SetLookupSource(&source);
    l.SetLookupField(c.field);
    RegisterPartnerLookup(&l);
    EXPECT_EQ(static_cast<bool>(l.onClick), c.click) << c.tag << c.field;
    EXPECT_EQ(static_cast<bool>(l.OnComeback), c.comeback) << c.tag << c.field;
  }
  TKalvDBLookup alone(nullptr);
  // A lookup without source and field must be accepted and left without a handler.
  RegisterPartnerLookup(&alone);
  EXPECT_FALSE(static_cast<bool>(alone.onClick));
  // TearDown does not know these two globals, and their lambdas refer to the local counters, so
  // they are cleared here.
  g_LookupClickHandler = nullptr;
  g_PartnerComebackHandler = nullptr;
}

TEST_F(DesignTool, NewLookupButtonDefaults) {
  auto f = NewSample();
  pf::db::MemTable rec;
  MakeDesignTable(rec);
  TDesignTool tool(f.get(), nullptr, nullptr, &rec, false);
  auto* l = dynamic_cast<TKalvDBLookup*>(tool.NewTKalvDBLookup(f->Main));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->parent(), f->Main);
  // The starting height of 42 goes with the options below, the same set that the 42 high button
  // got from its design row.
  EXPECT_EQ(l->boundsRect(), pf::rtl::Rect::fromBounds(10, 10, 100, 42));
  EXPECT_EQ(l->caption(), l->name());
  EXPECT_EQ(l->EditMode(), 0);
  EXPECT_TRUE(l->alignWithMargins());
  EXPECT_EQ(l->LookupShowOptions(),
            LsoBit(lsoShowCaption) | LsoBit(lsoShowText) | LsoBit(lsoUsePicture) | LsoBit(lsoTextOnButton));
  // Nothing is bound yet, so the text shows a question mark as a placeholder.
  EXPECT_EQ(l->Text(), "?");
  EXPECT_EQ(l->TextToRightWidth(), 90);
  EXPECT_EQ(l->helpKeyword(), "New");
  EXPECT_EQ(l->tag(), dkDBLookup);
}

}  // namespace
