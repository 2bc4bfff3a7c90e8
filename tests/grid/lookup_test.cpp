// The lookup button over a view of an in-memory SQLite table (COD, DEN, ORAS): shown texts, the search-form road
// with a scripted search form, keys, the right-click record, the hit test and the face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvSQLConnection.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBLookup.h"
#include "grid/SelCol.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBRecorder.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace {

namespace ui = pf::ui;
namespace db = pf::db;
using kvz::TKalvDBLookup;

// The search form as a user answers it: moves the view to Choose (when set) and closes with Result.
class TLookupStubSearch : public pf::rtl::Component, public IKalvDBSearchForm {
public:
  explicit TLookupStubSearch(pf::rtl::Component* Owner = nullptr) : pf::rtl::Component(Owner) {}
  std::string className() const override { return "TLookupStubSearch"; }
  // ShowForm uses this pointer without a test, so the properties have to be set before the form is
  // shown.
  void SetViewProps(TKalvDBDataViewProps* P) override { Props = P; }
  TKalvDBDataViewInfo* _Info() override { return Props ? Props->Info() : nullptr; }
  void EnableButtons() override {}
  void AddCustomizers() override {}
  std::string GetTextFromGrid() override { return {}; }
  // Notes what the lookup passed in, then answers at once as the test has scripted. FSearchStart
  // and FSearchInitCode come from the search form interface and are read here, so the lookup must
  // have filled them before this call. The returned number is the dialog result: in these tests 1
  // takes the record and 2 cancels.
  int ShowForm(pf::rtl::Component* Control, int, int) override {
    ++Shown;
    ShownFor = Control;
    Start = FSearchStart;
    InitCode = FSearchInitCode;
    EditModeSeen = Props->GetEditMode();
    // With Choose at 0 the view stays on its current record.
    if (Choose > 0) Props->View()->locate("COD", pf::rtl::Value(Choose));
    // The comma operators keep the whole edit, change and post under the one condition. It follows
    // the locate, so the record just chosen is the one renamed.
    if (Rename) Props->View()->edit(), Props->View()->fieldByName("DEN").setAsString("schimbat"), Props->View()->post();
    return Result;
  }
  pf::rtl::Component* GetEditForm() override { return nullptr; }
  void ReloadMulti() override {}

  TKalvDBDataViewProps* Props = nullptr;
  // Static because the form is created by class name out of the test's reach; the test scripts and
  // reads it through the class. SetUp resets Shown, Result, Choose and Rename, while the other
  // recorded values stay until the next form is shown.
  static inline int Shown = 0, Result = 1, InitCode = 0;
  static inline std::int64_t Choose = 0;
  static inline bool Rename = false;
  static inline char32_t Start = 0;
  static inline TKalvDBEditMode EditModeSeen = 0;
  static inline pf::rtl::Component* ShownFor = nullptr;
};

// Notes the key and field name of a request to open a record instead of opening anything.
class TRecordModule : public TKalvDBModule {
public:
  using TKalvDBModule::TKalvDBModule;
  void ShowRecord(std::int64_t Cod, const std::string& Fld) override { Opened.emplace_back(Cod, Fld); }
  std::vector<std::pair<std::int64_t, std::string>> Opened;
};

// The chain under test: field CODPART of the memory table Doc holds a key, the lookup button B
// takes it through DocSource, and finds its texts through Source in View, a query over the SQLite
// table PART. The lifetimes cross each other, so TearDown takes the parts down by hand in a set
// order instead of leaving it to the members' destructors.
struct Lookup : ::testing::Test {
  std::unique_ptr<TKalvSQLConnection> Conn;
  std::unique_ptr<TRecordModule> Module;
  TKalvDBDataViewInfo* Def = nullptr;
  db::DataSet* View = nullptr;  // freed by its data connection
  std::unique_ptr<TKalvDBDataConnection> Source;
  std::unique_ptr<ui::Form> Form{ui::Form::createNew(nullptr)};
  db::MemTable Doc;
  db::DataSource* DocSource = nullptr;  // the form's, as a data-editing form holds it
  TKalvDBLookup* B = nullptr;

  void SetUp() override {
    // SetUp runs before each test, but a function's static is initialized once, so the class is
    // registered a single time per program.
    static const bool Registered = [] {
      pf::rtl::registerClass<TLookupStubSearch, pf::rtl::Component>("TLookupStubSearch");
      return true;
    }();
    (void)Registered;
    TLookupStubSearch::Shown = 0;
    TLookupStubSearch::Result = 1;
    TLookupStubSearch::Choose = 0;
    TLookupStubSearch::Rename = false;
    g_ViewFormServices = {};
    // The search form is made through this hook, which is how the stub takes the place of a real
    // form. TearDown empties the services again, so no later test gets it.
    g_ViewFormServices.CreateForm = [](const std::string& Name) { return pf::rtl::createByName(Name, nullptr); };
    Conn = std::make_unique<TKalvSQLConnection>();
    Conn->setDriverName("SQLite");
    Conn->open();
    Conn->executeDirect("CREATE TABLE PART (COD INTEGER, DEN TEXT, ORAS TEXT)");
    Conn->executeDirect("INSERT INTO PART VALUES (1, 'Alfa SRL', 'Cluj'), (2, 'Beta SA', 'Iasi'), (3, 'Gama', 'Arad')");
    Module = std::make_unique<TRecordModule>(nullptr, Conn.get());
    Module->setName("ModPart");
    Def = new TKalvDBDataViewInfo(Module.get());
    Def->setName("vPart");
    Def->ViewMode = vmQuery;
    Def->SQL().setText("SELECT COD, DEN, ORAS FROM PART ORDER BY COD");
    // The name has no leading T, though the class is registered with one.
    Def->SearchFormName = "LookupStubSearch";
    Def->PermissionName = "VIEW_PART";
    View = Def->GetView(1);
    // View only, unlike the edit mode a test gives the button; a later test checks that this value
    // is back after a search.
    Def->EditMode = EditBit(eoView);
    View->open();
    Source = std::make_unique<TKalvDBDataConnection>(nullptr);
    Source->SetDataSet(View);

    Form->setName("FrmLookup");
    Form->setBounds(0, 0, 460, 200);
    Doc.fieldDefs().add("CODPART", db::ftLargeint);
    Doc.fieldDefs().add("NR", db::ftInteger);
    Doc.createDataSet();
    // One record with key 1, so the button starts on 'Alfa SRL' from Cluj.
    Doc.appendRecord({pf::rtl::Value(std::int64_t(1)), 10});
    Doc.first();
    DocSource = new db::DataSource(Form.get());
    DocSource->setDataSet(&Doc);
    B = new TKalvDBLookup(Form.get());
    B->setName("xLkCODPART");
    B->setParent(Form.get());
    B->setBounds(10, 10, 220, 41);
    B->setCaption("&Partener");
    B->SetDataSource(DocSource);
    // This name and the two below are given in lower case, and the display list with outer blanks;
    // the button stores them in upper case and trimmed, which the first test checks.
    B->SetDataField("codpart");
    B->SetLookupField("cod");
    B->SetLookupDisplay("  den; oras ");
    B->SetLookupSource(Source.get());
  }
  // The form goes first because it owns the button and DocSource, which refer to Source and Doc.
  // Pumping then handles what its destruction left in the queue. The connection Conn is a member
  // and outlives this, so it is still there while the view and the module are freed.
  void TearDown() override {
    Form.reset();
    ui::test::pump();
    Source.reset();
    (void)Module.release();  // the data connection gave its module back, which frees it
    g_ViewFormServices = {};
  }
};

TEST_F(Lookup, NamesAreUpperCasedAndTheTextJoinsTheDisplayFields) {
  EXPECT_EQ(B->DataField(), "CODPART");
  EXPECT_EQ(B->LookupField(), "COD");
  EXPECT_EQ(B->LookupDisplay(), "DEN; ORAS");
  EXPECT_TRUE(B->LookupEnabled());
  EXPECT_EQ(B->KeyValue(), 1);
  EXPECT_EQ(B->Text(), "Alfa SRL;Cluj");
  // The display fields are joined by the separator, except that "#" puts a carriage return between
  // them. Key 7 is in no row and gives a message with the code; key 0 means no choice and gives
  // "?".
  struct Case {
    std::string separator;
    std::int64_t key;
    std::string text;
  } cases[] = {{";", 2, "Beta SA;Iasi"}, {"#", 3, "Gama\rArad"}, {" - ", 7, "Cod inexistent: 7"}, {";", 0, "?"}};
  int changes = 0;
  B->OnTextChange = [&](pf::rtl::Component*) { ++changes; };
  for (const Case& c : cases) {
    B->SetSeparator(c.separator);
    B->SetKeyValue(c.key);
    EXPECT_EQ(B->Text(), c.text) << c.separator << " " << c.key;
  }
  // One event for each of the four keys set; changing the separator raises none of its own.
  EXPECT_EQ(changes, 4);
}

TEST_F(Lookup, ALookupSourceThatIsNoViewConnectionLeavesTheButtonInert) {
  // A plain data source over a table is not a data connection, so it offers the button no view to
  // search.
  db::DataSource plain;
  plain.setDataSet(&Doc);
  // A text known beforehand shows that setting the key afterwards does not touch it.
  B->SetText("unchanged");
  B->SetLookupSource(&plain);
  B->SetKeyValue(2);
  EXPECT_EQ(B->Text(), "unchanged");
  // The user clicks the button on the shown form.
  Form->show();
  ui::test::pump();
  ui::test::click(*B, {100, 20});
  EXPECT_EQ(TLookupStubSearch::Shown, 0);
}

TEST_F(Lookup, ChoosingARecordStoresItsKeyAndCallsTheEventsInOrder) {
  std::vector<std::string> calls;
  B->OnValidate = [&](pf::rtl::Component*, bool&) { calls.push_back("validate"); };
  B->OnChange = [&](pf::rtl::Component*) { calls.push_back("change"); };
  B->OnComeback = [&](pf::rtl::Component*) { calls.push_back("comeback"); };
  // The button's own operations are lent to the view while the search form is open, which is why
  // the form sees these and the definition has its view-only mode back afterwards.
  B->SetEditMode(EditBit(eoAdd) | EditBit(eoEdit));
  TLookupStubSearch::Choose = 3;
  B->click();
  EXPECT_EQ(TLookupStubSearch::Shown, 1);
  EXPECT_EQ(TLookupStubSearch::ShownFor, B);
  // A click has no typed character to pass on, so the search starts with the Enter key code. The
  // init code below is the key held before the choice, 1.
  EXPECT_EQ(TLookupStubSearch::Start, kKeyEnter);
  EXPECT_EQ(TLookupStubSearch::InitCode, 1);
  EXPECT_EQ(TLookupStubSearch::EditModeSeen, EditBit(eoAdd) | EditBit(eoEdit));
  EXPECT_EQ(Def->EditMode, EditBit(eoView)) << "the view's operations come back";
  EXPECT_EQ(B->ViewResult, 1);
  EXPECT_EQ(B->KeyValue(), 3);
  EXPECT_EQ(Doc.fieldByName("CODPART").asLargeInt(), 3);
  // The choice is written to the field but not posted, so the document record stays in edit state.
  EXPECT_EQ(Doc.state(), db::dsEdit);
  EXPECT_EQ(B->Text(), "Gama;Arad");
  // Validation comes first since it can still refuse the choice; the comeback is last, when the
  // key is already stored.
  EXPECT_EQ(calls, (std::vector<std::string>{"validate", "change", "comeback"}));
}

TEST_F(Lookup, ChoosingTheCurrentRecordAgainChangesNothingButComesBack) {
  std::vector<std::string> calls;
  B->OnValidate = [&](pf::rtl::Component*, bool&) { calls.push_back("validate"); };
  B->OnChange = [&](pf::rtl::Component*) { calls.push_back("change"); };
  B->OnComeback = [&](pf::rtl::Component*) { calls.push_back("comeback"); };
  // Record 1 is the one the button already holds, so there is nothing to validate or change and
  // just the return is reported.
  TLookupStubSearch::Choose = 1;
  B->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"comeback"}));
  // the same key whose name was changed in the search form is taken again
  calls.clear();
  // The name now changes in the table and, through Rename, in the open view as well. The key is
  // still 1, but the text no longer matches the one shown, so the choice counts as a change.
  Conn->executeDirect("UPDATE PART SET DEN = 'Alfa' WHERE COD = 1");
  TLookupStubSearch::Rename = true;
  B->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"validate", "change", "comeback"}));
}

TEST_F(Lookup, ARefusedOrCancelledChoiceKeepsTheKey) {
  struct Case {
    int result;
    bool refuse;
    int comebacks;
  } cases[] = {{1, true, 1}, {2, false, 0}};
  for (const Case& c : cases) {
    int comebacks = 0;
    B->OnValidate = [&](pf::rtl::Component*, bool& can) { can = !c.refuse; };
    B->OnComeback = [&](pf::rtl::Component*) { ++comebacks; };
    TLookupStubSearch::Result = c.result;
    TLookupStubSearch::Choose = 2;
    B->click();
    EXPECT_EQ(B->KeyValue(), 1) << c.result;
    EXPECT_EQ(Doc.fieldByName("CODPART").asLargeInt(), 1);
    EXPECT_EQ(B->ViewResult, c.result);
    EXPECT_EQ(comebacks, c.comebacks);
  }
}

TEST_F(Lookup, NothingOpensInDesignMode) {
  g_DesignMode = true;
  B->click();
  // The flag is global, so it is put back right after the click.
  g_DesignMode = false;
  EXPECT_EQ(TLookupStubSearch::Shown, 0);
}

TEST_F(Lookup, TypedDigitsAndLettersStartTheSearchEnterStartsPlainAndEscDropsTheChange) {
  Form->show();
  ui::test::pump(5);
  B->setFocus();
  // Cancelling each search keeps the key at 1, so one case does not affect the next.
  TLookupStubSearch::Result = 2;
  struct Case {
    int vk;
    ui::ShiftState shift;
    int shown;
    char32_t start;
  } cases[] = {{'7', 0, 1, U'7'},         {ui::VK_NUMPAD0 + 4, 0, 1, U'4'}, {'K', ui::ssShift, 1, U'K'},
               {ui::VK_RETURN, 0, 1, 13}, {'K', ui::ssCtrl, 0, 0},           {ui::VK_F5, 0, 0, 0}};
  for (const Case& c : cases) {
    TLookupStubSearch::Shown = 0;
    // The stub keeps the last start character, so it is cleared to show that a key which opens
    // nothing passes nothing.
    TLookupStubSearch::Start = 0;
    ui::test::key(*B, c.vk, c.shift);
    EXPECT_EQ(TLookupStubSearch::Shown, c.shown) << c.vk;
    EXPECT_EQ(TLookupStubSearch::Start, c.start) << c.vk;
  }
  // a typed start is for that search only
  ui::test::key(*B, '9');
  B->click();
  EXPECT_EQ(TLookupStubSearch::Start, kKeyEnter);

  // The record is put in edit first, so the new key stays a pending change of the field link. Esc
  // then drops it and the button shows the field's 1 again.
  Doc.edit();
  B->SetKeyValue(3);
  EXPECT_TRUE(B->FieldLink().modified());
  ui::test::key(*B, ui::VK_ESCAPE);
  EXPECT_EQ(B->KeyValue(), 1);
  EXPECT_FALSE(B->FieldLink().modified());
}

TEST_F(Lookup, ARightClickOpensTheReferencedRecordUnlessBarred) {
  const bool keep = kvz::g_SuppressColorPick;
  kvz::g_SuppressColorPick = true;
  Form->show();
  ui::test::pump(5);
  struct Case {
    std::int64_t key;
    int tag;
    kvz::TKalvDBLookupShowOptions options;
    // The first case opens record 2. The others each break one condition: no key chosen, a tag of
    // 999, and show options reduced to the caption.
    std::size_t opened;
  } cases[] = {{2, 0, kvz::kAllLookupShowOptions, 1},
               {0, 0, kvz::kAllLookupShowOptions, 0},
               {2, 999, kvz::kAllLookupShowOptions, 0},
               {2, 0, kvz::LsoBit(kvz::lsoShowCaption), 0}};
  for (const Case& c : cases) {
    // The list is emptied for each case, so its size is the number of records opened by this click
    // alone.
    Module->Opened.clear();
    B->SetKeyValue(c.key);
    B->setTag(c.tag);
    B->SetLookupShowOptions(c.options);
    ui::test::click(*B, {110, 20}, ui::mbRight);
    ASSERT_EQ(Module->Opened.size(), c.opened) << c.key << " " << c.tag;
    // The module receives the key together with the lookup field's name, COD.
    if (c.opened) { EXPECT_EQ(Module->Opened[0], std::make_pair(std::int64_t(2), std::string("COD"))); }
  }
  kvz::g_SuppressColorPick = keep;
}

TEST_F(Lookup, GetKeyValueRecordPositionsTheViewWithoutShowingIt) {
  B->SetKeyValue(3);
  // Moves the view away from record 3, so finding it there afterwards is the work of the next
  // call.
  View->first();
  B->GetKeyValueRecord();
  EXPECT_EQ(View->fieldByName("COD").asInteger(), 3);
  EXPECT_EQ(TLookupStubSearch::Shown, 0);
  // The search form has been created and is attached to the view, although it was not shown.
  EXPECT_NE(GetDataViewProps(View)->SearchForm(), nullptr);
}

TEST_F(Lookup, TheRoundEndsAreOutsideTheButton) {
  // Created when no earlier test has done so, and left in place for those that follow.
  if (!kvz::ImageSource) kvz::ImageSource = new kvz::TKalvImageSource();
  Form->show();
  ui::test::pump(5);
  const pf::ui::Bitmap* face = kvz::ImageSource->FacesImg()->FacesGetImage(faceLookup);
  ASSERT_TRUE(face && face->width() >= 3);
  // The face image is taken as three parts side by side, so a third of its width is one round end;
  // c is the middle height of the image.
  const int r = face->width() / 3, c = face->height() / 2, W = B->width();
  auto on = [&](int x, int y) { return B->IsOverFace(B->clientToScreen({x, y})); };
  EXPECT_TRUE(on(r, c));
  EXPECT_TRUE(on(W / 2, 0));
  // The top corners are cut off by the round ends. At the same x but half way down the point is on
  // the face, as is the top edge in the middle of the button.
  EXPECT_FALSE(on(0, 0));
  EXPECT_TRUE(on(0, c));
  EXPECT_FALSE(on(W - 1, 0));
  EXPECT_TRUE(on(W - 1, c));
}

TEST(LookupCreate, DefaultsOfANewButton) {
  // Made by class name with no owner, so the unique_ptr has to free it.
  std::unique_ptr<pf::rtl::Component> c(pf::rtl::createByName("TKalvDBLookup", nullptr));
  auto* b = dynamic_cast<TKalvDBLookup*>(c.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->LookupShowOptions(), kvz::kAllLookupShowOptions);
  EXPECT_EQ(b->EditMode(), kvz::kAllEditOperations);
  EXPECT_EQ(b->Separator(), ";");
  EXPECT_EQ(b->KeyValue(), 0);
  EXPECT_EQ(b->height(), 41);
  EXPECT_TRUE(b->IsColorButton);
  // No source and no fields have been set yet, so the button has nothing to look up in.
  EXPECT_FALSE(b->LookupEnabled());
}

TEST_F(Lookup, FacesInEachLayout) {
  if (!kvz::ImageSource) kvz::ImageSource = new kvz::TKalvImageSource();
  auto* panel = new ui::Panel(Form.get());
  panel->setParent(Form.get());
  panel->setBounds(0, 0, 460, 200);
  panel->setColor(0xF0EDEA);
  B->setParent(panel);
  B->setBounds(12, 12, 200, 41);
  // The four buttons show one layout each: the default, a tall one with caption and text, a low
  // one with the text at the right, and a disabled one. The last three have no lookup source, so
  // their texts are set directly. The test itself checks that the picture was saved; the look is
  // judged from the file.
  B->SetLookupShowOptions(kvz::kDefaultLookupShowOptions);
  auto* below = new TKalvDBLookup(Form.get());
  below->setParent(panel);
  below->setBounds(230, 12, 200, 58);
  below->setCaption("Gestiune");
  below->SetLookupShowOptions(kvz::LsoBit(kvz::lsoShowCaption) | kvz::LsoBit(kvz::lsoShowText));
  below->SetText("Depozit central");
  auto* right = new TKalvDBLookup(Form.get());
  right->setParent(panel);
  right->setBounds(12, 90, 300, 26);
  right->setCaption("Agent");
  right->SetLookupShowOptions(kvz::LsoBit(kvz::lsoShowCaption) | kvz::LsoBit(kvz::lsoShowText) |
                              kvz::LsoBit(kvz::lsoTextRight));
  // Of the button's 300 pixels, 180 are set for the text on the right.
  right->SetTextToRightWidth(180);
  right->SetText("Popescu Ion");
  auto* off = new TKalvDBLookup(Form.get());
  off->setParent(panel);
  off->setBounds(12, 134, 200, 41);
  off->setCaption("Client");
  off->SetLookupShowOptions(kvz::kDefaultLookupShowOptions);
  off->SetText("Beta SA;Iasi");
  off->setEnabled(false);
  Form->show();
  ui::test::pump(10);
  auto bmp = ui::test::renderToBitmap(*Form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/lookup_buttons.png"));
}

// The grid column's view lookups over the same view.
TEST_F(Lookup, GridColumnTextsOverAView) {
  auto* grid = new kvz::TKalvDBGrid(Form.get());
  grid->setParent(Form.get());
  grid->setDataSource(DocSource);
  // The grid makes its columns from the fields of Doc, so column 0 is CODPART.
  kvz::TKalvDBColumn* c = grid->Column(0);
  ASSERT_NE(c, nullptr);
  c->LookupStyle = kvz::lcsView;
  c->LookupSource = Source.get();
  c->LookupField = "COD";
  struct Case {
    std::string display;
    std::int64_t key;
    std::string text;
  } cases[] = {{"DEN;ORAS", 2, "Beta SA;Iasi"}, {"DEN", 7, "Cod inexistent: 7"}, {"DEN", 0, "?"},
               {"NOPE", 1, "???"}};
  for (const Case& k : cases) {
    c->LookupDisplay = k.display;
    EXPECT_EQ(c->GetLookupText(k.key), k.text) << k.display << " " << k.key;
  }
  // a view decoded on the server without a decode table stays unresolved
  Def->DecodeFromServerObj = true;
  EXPECT_EQ(c->GetLookupText(2), "?");
  Def->DecodeFromServerObj = false;
}

TEST_F(Lookup, GridColumnAnswersACachedKeyAfterTheViewMoved) {
  auto* grid = new kvz::TKalvDBGrid(Form.get());
  grid->setParent(Form.get());
  grid->setDataSource(DocSource);
  kvz::TKalvDBColumn* c = grid->Column(0);
  c->LookupStyle = kvz::lcsView;
  c->LookupSource = Source.get();
  c->LookupField = "COD";
  c->LookupDisplay = "DEN";
  // The first request goes to the view and fills the cache with the text for key 1.
  EXPECT_EQ(c->GetCellLookupText(&Doc.fieldByName("CODPART")), "Alfa SRL");
  ASSERT_EQ(c->LookupCache().size(), 1u);
  // Two things would betray a fresh lookup from here on: the view would leave record 3, and the
  // text could follow the new name in the table. The old text shows that a cached entry is not
  // refreshed when the table changes.
  View->last();
  Conn->executeDirect("UPDATE PART SET DEN = 'Alfa nou' WHERE COD = 1");
  EXPECT_EQ(c->GetCellLookupText(&Doc.fieldByName("CODPART")), "Alfa SRL");
  EXPECT_EQ(View->fieldByName("COD").asInteger(), 3) << "the cache answers without moving the view";
  // a key the view does not hold is not cached
  Doc.edit();
  Doc.fieldByName("CODPART").setAsLargeInt(9);
  EXPECT_EQ(c->GetCellLookupText(&Doc.fieldByName("CODPART")), "Cod inexistent: 9");
  EXPECT_EQ(c->LookupCache().size(), 1u);
  Doc.cancel();
}

// What the macro recorder takes of lookups, grids and data-aware controls, and how a recorded default goes back.
TEST_F(Lookup, RecorderStepsOfLookupsGridsAndDataAwareControls) {
  auto* grid = new kvz::TKalvDBGrid(Form.get());
  grid->setName("GLinii");
  grid->setParent(Form.get());
  auto* memo = new kvz::TKalvDBActiveMemo(Form.get());
  memo->setName("MObs");
  memo->setParent(Form.get());
  auto* label = new kvz::TKalvActiveLabel(Form.get());
  label->setCaption("Observatii");
  memo->SetAssocLabel(label);
  TRecordObj step;
  // The kind of step follows from the control: a lookup, a grid, or an edit for the memo further
  // down.
  EXPECT_EQ(step.InitForRec(B), recLookup);
  EXPECT_EQ(step.ActionLines(), (std::vector<std::string>{"...cancel...", "Alegere", "Cod implicit",
                                                          "Cod implicit; Urmeaza alegere"}));
  B->setHint("ignored for a lookup");
  // Of the four action lines, counted from 0, number 3 combines the default code with a choice to
  // follow, so both flags are set. The label is the button's caption, not its hint, and the value
  // is the key as text.
  step.Capture(3);
  EXPECT_EQ(step.sLabel, "&Partener");
  EXPECT_EQ(step.Value, "1");
  EXPECT_TRUE(step.IsValueDefault);
  EXPECT_TRUE(step.IsValueModify);
  TRecordObj gridStep;
  EXPECT_EQ(gridStep.InitForRec(grid), recGrid);
  gridStep.Capture(1);
  // The grid has no caption, so its component name serves as the label.
  EXPECT_EQ(gridStep.sLabel, "GLinii");
  TRecordObj memoStep;
  EXPECT_EQ(memoStep.InitForRec(memo), recEdit);
  // The text is set after InitForRec and before Capture, so the value is what the memo holds at
  // capture. Its label is the caption of the associated label.
  memo->setText("de livrat");
  memoStep.Capture(2);
  EXPECT_EQ(memoStep.sLabel, "Observatii");
  EXPECT_EQ(memoStep.Value, "de livrat");

  // replay: the recorded key goes into the lookup's field; the comeback runs the lookup's own event first
  auto& hooks = AccelPanelHooks();
  // The key comes as text, "3", and is written through to the document field as well as shown by
  // the button.
  ASSERT_TRUE(hooks.PresetValue(B, recLookup, "3"));
  EXPECT_EQ(Doc.fieldByName("CODPART").asLargeInt(), 3);
  EXPECT_EQ(B->KeyValue(), 3);
  std::vector<std::string> calls;
  B->OnComeback = [&](pf::rtl::Component*) { calls.push_back("own"); };
  // The swapped event calls the lookup's own handler and then the given one. The returned function
  // puts the own handler back alone, so three calls are noted in the order own, wizard, own.
  auto restore = hooks.SwapComeback(B, [&] { calls.push_back("wizard"); });
  B->OnComeback(B);
  restore();
  B->OnComeback(B);
  EXPECT_EQ(calls, (std::vector<std::string>{"own", "wizard", "own"}));
  TLookupStubSearch::Choose = 2;
  // The replayed click opens the search form as a user's click does, and the scripted choice of
  // record 2 is stored.
  hooks.ClickLookup(B);
  EXPECT_EQ(TLookupStubSearch::Shown, 1);
  EXPECT_EQ(B->KeyValue(), 2);
}

TEST_F(Lookup, AGridShowsItsLookupColumnsThroughTheView) {
  // With the first record the document holds the keys 1, 2, 3, 9 and 1. Key 9 is in no row of
  // PART, so the picture also shows the text for a missing code.
  for (int k : {2, 3, 9, 1}) Doc.appendRecord({pf::rtl::Value(std::int64_t(k)), 10 + k});
  // Appending leaves the table on its last record; the final check reads the first one.
  Doc.first();
  auto* grid = new kvz::TKalvDBGrid(Form.get());
  grid->setParent(Form.get());
  grid->setBounds(0, 60, 460, 140);
  grid->setDataSource(DocSource);
  kvz::TKalvDBColumn* c = grid->Column(0);
  c->LookupStyle = kvz::lcsView;
  c->LookupSource = Source.get();
  c->LookupField = "COD";
  c->LookupDisplay = "DEN;ORAS";
  c->SetButtonStyle(kvz::cbsLookupOnly);
  c->setWidth(220);
  c->title().setCaption("Partener");
  Form->show();
  pf::ui::test::pump(10);
  auto bmp = pf::ui::test::renderToBitmap(*Form);
  ASSERT_TRUE(pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_lookup_column.png"));
  // Asked for after the grid was painted with several other keys, the current record still gives
  // the text of its own key.
  EXPECT_EQ(c->GetCellLookupText(&Doc.fieldByName("CODPART")), "Alfa SRL;Cluj");
}

}  // namespace
