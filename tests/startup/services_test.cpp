// Services of a framework program started in English with the marker file beside it, reached by real input: the
// message stack's list of the application's components, the timed "click to edit" card, the forms' translation of
// the grid layer's and the dialogs layer's controls, a popup menu item translated by a right press, and the line a
// shown form leaves in the recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBSQLTable.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/ui/application.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvHolderForm.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/KalvTradText.h"
#include "services/KalvTranslate.h"
#include "services/Texte.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;
using pf::rtl::Rect;

namespace {

void WriteTranslations(const std::string& Store,
                       const std::vector<std::tuple<std::string, int, std::string>>& Texts) {
  TKalvPersistenceTrad::SetPersistencePath(Store);
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  ASSERT_NE(w, nullptr);
  for (const auto& [key, prop, text] : Texts) w->WriteProperty(key, prop, text);
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
}

// ---------------------------------------------------------------------------------------------------------------
// The message stack's component list

class ProbaModule : public TKalvDBModule {
public:
  ProbaModule(pf::rtl::Component* Owner, pf::db::Connection* Connection) : TKalvDBModule(Owner, Connection) {
    setName("DmProba");
  }
  std::string className() const override { return "TDmProba"; }
  static TKalvDBModule* Make(pf::rtl::Component* Owner, pf::db::Connection* Connection) {
    return new ProbaModule(Owner, Connection);
  }
};

// A product's main window, its class known only as a main window.
class ProbeMainWindow : public TKalvMainWnd {
public:
  explicit ProbeMainWindow(pf::rtl::Component* Owner) : TKalvMainWnd(Owner, mDate) {
    setName("FrmPrincipal");
    setCaption("Fereastra principala");
  }
};

TMsgHolderForm* StackWindow() {
  for (pf::rtl::Component* c : ui::application().componentList())
    if (auto* f = dynamic_cast<TMsgHolderForm*>(c)) return f;
  return nullptr;
}

TEST(MessageStack, ComponentsButtonListsQueriesProceduresModulesAndForms) {
  auto& app = ui::application();
  auto* query = new TKalvDBSQLTable(&app);
  query->setName("QParteneri");
  query->setSql("select cod, denumire from parteneri");
  auto* hidden = new TKalvDBSQLTable(&app);
  hidden->setName("QIntern");
  hidden->setTag(999);
  hidden->setSql("select 1 from dual");
  auto* proc = new TKalvDBStoredProc(&app);
  proc->setName("SpInchidere");
  proc->SetProcName("INCHIDE_LUNA");
  TKalvDBModule* module = nullptr;
  TKalvDBModule::AllocModule(module, &ProbaModule::Make, nullptr);
  TKalvDBModule::AllocModule(module, &ProbaModule::Make, nullptr);
  auto* form = new ui::Form(&app);
  form->setName("FrmListaTest");
  form->setCaption("Lista de test");
  auto* action = new ui::Action(&app);
  action->setName("ActIgnorata");
  auto* mainWindow = new ProbeMainWindow(&app);

  ShowMsgHolder();
  TMsgHolderForm* stack = StackWindow();
  ASSERT_NE(stack, nullptr);
  ui::test::pump(10);
  ui::test::click(*stack->BComponents, ui::test::centre(*stack->BComponents));
  ui::test::pump(10);
  std::vector<std::string> lines;
  for (int i = 0; i < g_MsgHolder->MsgMemo.count(); ++i) lines.push_back(g_MsgHolder->MsgMemo[i]);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  auto mentions = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("Active component[Table TKalvDBSQLTable=select cod, denumire from parteneri]"));
  EXPECT_TRUE(has("Active component[StoredProc TKalvDBStoredProc=INCHIDE_LUNA]"));
  EXPECT_TRUE(has("Active component[Module TDmProba=DmProba] + UseCount=2"));
  EXPECT_TRUE(has("Active component[Form TForm=Lista de test]"));
  EXPECT_FALSE(mentions("select 1 from dual"));
  EXPECT_FALSE(mentions("ActIgnorata"));
  EXPECT_FALSE(mentions("Fereastra principala"));
  EXPECT_FALSE(mentions("TMsgHolder"));
  EXPECT_FALSE(mentions("TMl"));
  EXPECT_EQ(lines.front().rfind("Active component[", 0), 0u);
  auto bmp = ui::test::renderToBitmap(*stack);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("startup") + "/stack_components.png"));

  stack->close();
  ui::test::pump(10);
  delete mainWindow;
  delete form;
  delete action;
  delete proc;
  delete hidden;
  delete query;
  TKalvDBModule::ReleaseModule(module);
  TKalvDBModule::ReleaseModule(module);
  EXPECT_EQ(module, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// The timed card beside a data-aware edit that cannot be edited

TEST(TimedCard, TypingIntoARecordThatCannotBeEditedShowsTheThemedCard) {
  ui::Form host(&ui::application());
  host.setName("FrmCard");
  host.setBorderStyle(ui::bsNone);
  host.setBounds(100, 100, 420, 160);
  host.setColor(TransformThemeColor(0xB6B6B6));
  pf::db::MemTable table(&host);
  table.fieldDefs().add("DENUMIRE", pf::db::ftString, 30);
  table.createDataSet();
  table.appendRecord({"Client"});
  table.setReadOnly(true);
  pf::db::DataSource source(&host);
  source.setDataSet(&table);
  auto* bar = new TKalvBtnToolbar(&host);
  auto* editButton = new TKalvButton(bar);
  editButton->setName("BEdit");
  auto* edit = new TKalvDBActiveEdit(&host);
  edit->setParent(&host);
  edit->setBounds(20, 60, 240, 26);
  edit->setDataSource(&source);
  edit->setDataField("DENUMIRE");
  host.show();
  ui::test::pump(10);
  ui::test::click(*edit, {10, 10});
  ui::test::typeText(*edit, "x");
  ui::test::pump(10);
  TKalvTimeMessageForm* card = g_TimeMessageForm;
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->Modern);
  for (int i = 0; i < 8; ++i) ui::test::fireTimer(*card, 7);
  EXPECT_EQ(card->alphaBlendValue(), 255);

  ui::Bitmap& back = card->FBack;
  EXPECT_TRUE(ui::test::savePng(back, kvz::testing::testOutputDir("startup") + "/time_card_" +
                                          GetThemeModeName(ThemeMode) + ".png"));
  // The surface is the theme's white; inside the rounded corners the card is surface, at the corner it is not.
  EXPECT_EQ(card->SurfaceColor, TransformThemeColor(0xFFFFFF));
  const Rect c = card->CardRect;
  EXPECT_EQ(ui::test::pixel(back, c.left + 14, c.top + 4), card->SurfaceColor);
  EXPECT_NE(ui::test::pixel(back, c.left, c.top), card->SurfaceColor);
  // The text reads at 7:1 or more on the surface, measured from the pixels.
  ASSERT_GT(card->TextRect.width(), 0);
  EXPECT_GE(kvz::testing::PartContrast(back, card->TextRect), 7.0);
  EXPECT_GE(GetContrastRatio(card->TextColor, card->SurfaceColor), 7.0);
  // The library's stop picture stands left of the text, inside the card.
  ASSERT_GT(card->IconRect.width(), 0);
  EXPECT_EQ(card->IconRect.left, 22);
  EXPECT_LT(card->IconRect.right, card->TextRect.left);
  int iconInk = 0;
  for (int y = card->IconRect.top; y < card->IconRect.bottom; ++y)
    for (int x = card->IconRect.left; x < card->IconRect.right; ++x)
      if (ui::test::pixel(back, x, y) != card->SurfaceColor) ++iconInk;
  EXPECT_GT(iconInk, 20);
  // The card's window keeps the card and its shadow: 14 pixels on every side.
  EXPECT_EQ(card->height(), 72);
  EXPECT_EQ(card->width(), c.width() + 28);

  // A click on the card presses the edit button once the card has faded.
  int pressed = 0;
  editButton->onClick = [&](pf::rtl::Component*) { ++pressed; };
  ui::test::click(*card, {c.left + 5, c.top + 5});
  for (int i = 0; i < 20 && g_TimeMessageForm; ++i) ui::test::fireTimer(*g_TimeMessageForm, 7);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
  EXPECT_EQ(pressed, 1);
  host.hide();
}

// The classic look: an ellipse in the colour of the face picture's corner pixel, the face picture centred on it.
TEST(TimedCard, TheClassicFaceShowsItsPictureOnAnEllipseOfItsColour) {
  ui::Bitmap* face = TimeMessageLook().FacePicture(faceNoFilter);
  ASSERT_NE(face, nullptr);
  ASSERT_FALSE(face->empty());
  ShowTimeMessage(2, nullptr, {300, 300}, 140, 60, faceNoFilter);
  TKalvTimeMessageForm* card = g_TimeMessageForm;
  ASSERT_NE(card, nullptr);
  ui::test::pump(10);
  auto bmp = ui::test::renderToBitmap(*card);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("startup") + "/time_face_" +
                                          GetThemeModeName(ThemeMode) + ".png"));
  // The picture's own ink (not the window's transparent black, nor white like the ellipse) stands in the middle.
  const int w = card->width(), h = card->height();
  int ink = 0, shown = 0;
  for (int y = 0; y < face->height(); ++y)
    for (int x = 0; x < face->width(); ++x) {
      const pf::rtl::Color c = face->canvas().pixel(x, y);
      if (c == 0 || c == 0xFFFFFF) continue;
      ++ink;
      if (ui::test::pixel(*bmp, (w - face->width()) / 2 + x, (h - face->height()) / 2 + y) == c) ++shown;
    }
  EXPECT_GT(ink, 20);
  EXPECT_GT(shown, ink / 2);
  for (int i = 0; i < 4 && g_TimeMessageForm; ++i) ui::test::fireTimer(*card, 6);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// The forms' translation of the grid layer's and the dialogs layer's controls

// "#" and up to three digits stand for the character of that code; a "#" without digits goes; lines stay lines.
TEST(FormTranslation, PickListCodesBecomeTheirCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#65ctiv", "Activ"},           {"#65#66", "AB"},        {"a#b", "ab"},
      {"#1234", "{4"},                {"x\r\ny", "x\r\ny"},   {"Da#32Nu", "Da Nu"},
      {"#201tat", "\xC3\x89tat"},     {"##65", "A"},           {"", ""},
      {"Unu|Doi", "Unu\r\nDoi"},      {"#65 si #65", "A si A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodePickListCodes(in), out) << in;
}

class GridForm : public TKalvTitleForm {
public:
  GridForm() : TKalvTitleForm(nullptr) {
    setName("FrmGrila");
    setBorderStyle(ui::bsNone);
    setBounds(40, 40, 700, 420);
    EnsureStripAndLabel();
    setCaption("Grila partenerilor");
    table = new pf::db::MemTable(this);
    table->fieldDefs().add("DENUMIRE", pf::db::ftString, 30);
    table->fieldDefs().add("STARE", pf::db::ftString, 10);
    table->fieldDefs().add("SUMA", pf::db::ftFloat);
    table->fieldDefs().add("TIP", pf::db::ftString, 10);
    table->createDataSet();
    table->appendRecord({"Client", "Activ", 10.5, "Da"});
    source = new pf::db::DataSource(this);
    source->setDataSet(table);
    grid = new TKalvDBGrid(this);
    grid->setName("Grila");
    grid->setParent(this);
    grid->setBounds(10, 60, 520, 200);
    grid->setDataSource(source);
    grid->Columns().clear();
    grid->Columns().setState(ui::csCustomized);
    auto column = [this](const std::string& field, const std::string& caption) {
      auto* c = static_cast<TKalvDBColumn*>(grid->Columns().add());
      c->setFieldName(field);
      c->title().setCaption(caption);
      c->OldVisible = true;
      c->setWidth(150);
      return c;
    };
    column("DENUMIRE", "Denumire");
    column("STARE", "Stare")->pickList().setText("Activ\r\nInchis");
    TKalvDBColumn* sum = column("SUMA", "Calcul");
    sum->ButtonProps().SetActive(true);
    sum->ButtonProps().Caption = "Calcul";
    sum->ButtonProps().Hint = "Calculeaza suma";
    combo = new TKalvDBActiveCombo(this);
    combo->setName("CbTip");
    combo->setParent(this);
    combo->setBounds(540, 60, 140, 24);
    combo->items().setText("Da\r\nNu");
    kept = new TKalvDBActiveCombo(this);
    kept->setName("CbFel");
    kept->setParent(this);
    kept->setBounds(540, 100, 140, 24);
    kept->items().setText("Unu\r\nDoi");
    toolbar = new TKalvDBDefNavigatorToolbar(this);
    toolbar->setParent(this);
    toolbar->setBounds(540, 300, 152, 66);
  }
  using TKalvTitleForm::EnsureStripAndLabel;
  pf::db::MemTable* table;
  pf::db::DataSource* source;
  TKalvDBGrid* grid;
  TKalvDBActiveCombo *combo, *kept;
  TKalvDBDefNavigatorToolbar* toolbar;
};

TEST(FormTranslation, GridsCombosAndTheNavigatorToolbarSpeakTheLanguageOfTheRun) {
  WriteTranslations("FrmGrila", {{"FrmGrila", 1, "Partners grid"},
                                 {"Grila.Title.DENUMIRE", 1, "Name"},
                                 {"Grila.PickList.STARE", 3, "#65ctive\r\nClosed#"},
                                 {"Grila.Button.SUMA", 1, "Compute"},
                                 {"Grila.Button.SUMA", 2, "Compute the sum"},
                                 {"CbTip.PickList", 3, "Yes\r\nNo"}});
  GridForm f;
  f.show();
  ui::test::pump(10);
  EXPECT_EQ(f.grid->Column(0)->title().caption(), "Name");
  EXPECT_EQ(f.grid->Column(1)->pickList().text(), "Active\r\nClosed\r\n");
  EXPECT_EQ(f.grid->Column(2)->title().caption(), "Compute");
  EXPECT_EQ(f.grid->Column(2)->ButtonProps().Caption, "Compute");
  EXPECT_EQ(f.grid->Column(2)->ButtonProps().Hint, "Compute the sum");
  EXPECT_EQ(f.combo->items().text(), "Yes\r\nNo\r\n");
  // Nothing stored for a combo: its own items stay.
  EXPECT_EQ(f.kept->items().text(), "Unu\r\nDoi\r\n");
  auto bmp = ui::test::renderToBitmap(f);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("startup") + "/grid_form_in_english.png"));

  // The translator changes the control texts while editing the form's texts (a right press on the icon end of its
  // title strip, the rest of which moves the window);
  // the form then translates itself again, the navigator toolbar from the control texts.
  const std::string save = MLCtrl32->mlSalvez.Text(), next = MLCtrl32->mlUrmatoareaaltU.Text();
  bool edited = false;
  ui::test::onNextModal([&](ui::Form& editor) {
    edited = dynamic_cast<TKalvTradTextFrm*>(&editor) != nullptr;
    MLCtrl32->mlSalvez.SetText("&Save");
    MLCtrl32->mlUrmatoareaaltU.SetText("Next#<Alt U>");
    editor.setModalResult(ui::mrCancel);
  });
  const pf::rtl::Point p{12, 10};
  ui::test::press(*f.TitleBar(), p, ui::mbRight);
  ui::test::release(*f.TitleBar(), p, ui::mbRight);
  ui::test::clearModalScripts();
  EXPECT_TRUE(edited);
  EXPECT_EQ(f.toolbar->BtnSave()->caption(), "&Save");
  EXPECT_EQ(f.toolbar->BtnNext()->hint(), "Next#<Alt U>");
  EXPECT_EQ(f.grid->Column(0)->title().caption(), "Name");
  MLCtrl32->mlSalvez.SetText(save);
  MLCtrl32->mlUrmatoareaaltU.SetText(next);
  f.hide();
}

// ---------------------------------------------------------------------------------------------------------------
// A popup menu's item chosen with the right button in translation mode

struct RightTracker {
  explicit RightTracker(std::string Name) {
    ui::PopupMenu::setButtonTracker([Name](ui::PopupMenu& m, pf::rtl::Point) {
      return ui::PopupMenu::Choice{m.findItemByName(Name), ui::mbRight};
    });
  }
  ~RightTracker() { ui::PopupMenu::setButtonTracker(nullptr); }
};

TEST(MenuTranslation, ARightPressOnAPopupItemTranslatesItsCaption) {
  TKalvTitleForm f(nullptr);
  f.setName("FrmMeniuri");
  f.setBorderStyle(ui::bsNone);
  f.setBounds(80, 80, 400, 240);
  f.setCaption("Meniuri");
  auto* menu = new ui::PopupMenu(&f);
  auto* item = new ui::MenuItem(&f);
  item->setName("MiSterge");
  item->setCaption("Sterge");
  int runs = 0;
  item->onClick = [&](pf::rtl::Component*) { ++runs; };
  menu->items().add(item);
  auto* list = new ui::ListBox(&f);
  list->setParent(&f);
  list->setBounds(20, 40, 200, 150);
  list->setPopupMenu(menu);
  f.show();
  ui::test::pump(10);
  std::string romanian;
  ui::test::onNextModal([&](ui::Form& form) {
    auto* dialog = dynamic_cast<TFrmKalvTrad*>(&form);
    ASSERT_NE(dialog, nullptr);
    romanian = dialog->Memo->text();
    ui::test::click(*dialog->MemoT, {5, 5});
    dialog->MemoT->setText("");
    ui::test::typeText(*dialog->MemoT, "Delete");
    ui::test::click(*dialog->BOk, ui::test::centre(*dialog->BOk));
  });
  {
    RightTracker tracker("MiSterge");
    ui::test::click(*list, {30, 30}, ui::mbRight);
  }
  ui::test::clearModalScripts();
  EXPECT_EQ(romanian, "Sterge");
  EXPECT_EQ(item->caption(), "Delete");
  EXPECT_EQ(runs, 0);
  // The translation is kept in the form's store of the language of the run.
  TKalvPersistenceTrad::SetPersistencePath("FrmMeniuri");
  IKalvReader* r = TKalvPersistenceTrad::GetReader();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ReadValue("MiSterge", 1, ""), "Delete");
  TKalvPersistenceTrad::ReleaseReader();
  // Chosen with the left button the item runs.
  ui::PopupMenu::setTracker([](ui::PopupMenu& m, pf::rtl::Point) { return m.findItemByName("MiSterge"); });
  ui::test::click(*list, {30, 30}, ui::mbRight);
  ui::PopupMenu::setTracker(nullptr);
  EXPECT_EQ(runs, 1);
  f.hide();
}

// ---------------------------------------------------------------------------------------------------------------
// The recorder's line for a shown form

TEST(Recorder, AShownFormWaitsForItselfUnderItsAliasPath) {
  pf::rtl::StringList lines;
  const bool testMode = g_TestMode, recording = g_Recording;
  pf::rtl::StringList* previous = g_RecorderLines;
  g_TestMode = true;
  g_Recording = true;
  g_RecorderLines = &lines;
  {
    TKalvTitleForm f(nullptr);
    f.setName("FrmClienti");
    f.setBorderStyle(ui::bsNone);
    f.setBounds(60, 60, 300, 200);
    f.setCaption("Client's list");
    f.show();
    ui::test::pump(10);
    f.hide();
  }
  g_RecorderLines = previous;
  g_Recording = recording;
  g_TestMode = testMode;
  ASSERT_GE(lines.count(), 1);
  EXPECT_EQ(lines[lines.count() - 1], "  WaitFor(Aliases.KVZ,'FrmClienti', 'Client''s list');");
}

}  // namespace
