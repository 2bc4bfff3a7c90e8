// The object translation form: filled from the store's dialog call, the lexicon button, OK and cancel.

#include <gtest/gtest.h>

#include <algorithm>

#include "data/KalvDBDataView.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "grid/KalvDBActives.h"
// The basic controls and the grid each name their own modification event TModifyEvent.
#define TModifyEvent TKalvActivesModifyEvent
#include "forms/KalvActives.h"
#undef TModifyEvent
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "pf/rtl/startup.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTradGrid.h"
#include "services/KalvTradText.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvTranslate.h"
#include "services/Texte.h"
#include "services/uCustomStrings.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/files.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "framework_main.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"

namespace t = pf::ui::test;

namespace {

// Gives each test an English translation setup in a temporary settings folder and puts the
// language back to Romanian afterwards. The folder member is constructed with the fixture, before
// SetUp asks for its path.
class ObjectTranslation : public ::testing::Test {
protected:
  void SetUp() override {
    g_Language = "EN";
    g_SettingsFolder = dir.path();
  }
  void TearDown() override {
    g_Language = "RO";
    g_SettingsFolder.clear();
  }
  TempProgramFolder dir;
};

// Each button's picture (24 pixels) and caption fit side by side inside it, with room on both sides.
void ExpectCaptionsFit(std::initializer_list<kvz::TKalvGlassButton*> Buttons) {
  // The one-pixel bitmap only lends a canvas for measuring with the button's own font. A caption
  // 60 pixels wide needs a button of at least 24 + 60 + 24 = 108 pixels.
  for (kvz::TKalvGlassButton* b : Buttons) {
    pf::ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(b->font());
    EXPECT_LE(24 + probe.canvas().textWidth(b->caption()) + 24, b->width()) << b->caption();
  }
}

// Build takes the key, the property number, the original text and the current translation.
// Property 2 is displayed as "Hint" after the key.
TEST_F(ObjectTranslation, FormShowsKeyPropertyAndBothTexts) {
  auto f = TFrmKalvTrad::Build("BSalvare", 2, "Salveaza documentul", "Save");
  EXPECT_EQ(f->caption(), "Object translation");
  EXPECT_EQ(f->PName->caption(), "BSalvare / Hint");
  EXPECT_EQ(f->Memo->text(), "Salveaza documentul");
  EXPECT_EQ(f->MemoT->text(), "Save");
  f->show();
  t::pump();
  // Focus is checked after show and pump. It must be in the translation memo, so that the
  // translator can type at once.
  EXPECT_EQ(f->activeControl(), f->MemoT);
  auto bmp = t::renderToBitmap(*f);
  EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("services") + "/object_translation.png"));
  f->hide();
}

TEST_F(ObjectTranslation, LexiconButtonTakesTheLexiconsText) {
  ASSERT_TRUE(EnsureMultilangFolders());
  {
    // The lexicon lives in a block of its own, so it is flushed and destroyed before the form
    // looks the text up.
    TKalvLexicon lex("RO", "Lexicon_EN", false, true);
    lex.Write("Salveaza documentul", "Save the document");
    lex.Flush(false);
  }
  auto f = TFrmKalvTrad::Build("BSalvare", 1, "Salveaza documentul!", "");
  f->BTradClick();  // the key ignores the punctuation
  EXPECT_EQ(f->MemoT->text(), "Save the document");
  auto g = TFrmKalvTrad::Build("BIesire", 1, "Iesire", "Exit");
  g->BTradClick();  // not in the lexicon: the translation stays
  EXPECT_EQ(g->MemoT->text(), "Exit");
}

TEST_F(ObjectTranslation, TheStoresDialogIsTheFormOkGivesTheEditedTextCancelNothing) {
  // The hook is not set in this test: it must already be there from the start-up, where main names
  // the translation editors' registration.
  ASSERT_TRUE(static_cast<bool>(g_ObjectTranslationDialog));
  t::onNextModal([](pf::ui::Form& form) {
    auto& f = static_cast<TFrmKalvTrad&>(form);
    f.MemoT->setText("Close");
    f.BOk->click();
  });
  std::string tr = "Exit";
  EXPECT_TRUE(g_ObjectTranslationDialog("BIesire", 1, "Iesire", tr));
  EXPECT_EQ(tr, "Close");
  t::onNextModal([](pf::ui::Form& form) {
    auto& f = static_cast<TFrmKalvTrad&>(form);
    f.MemoT->setText("ignored");
    f.BCancel->click();
  });
  // Cancel must return false and leave the caller's string alone: it still holds "Close" from the
  // first dialog, not "ignored".
  EXPECT_FALSE(g_ObjectTranslationDialog("BIesire", 1, "Iesire", tr));
  EXPECT_EQ(tr, "Close");
}


// A small form: a button with a hint, one without, a label with a number, a label with a word.
struct SmallForm {
  // The form owns the controls created below, so they are freed with it. The empty hint of BExit
  // and the digits of LNum are there as texts the editor has to leave out.
  pf::ui::Form form{nullptr};
  SmallForm() {
    form.setName("FrmTest");
    form.setCaption("Test");
    auto button = [this](const char* name, const char* caption, const char* hint) {
      auto* b = new kvz::TKalvGlassButton(&form);
      b->setName(name);
      b->setParent(&form);
      b->SetCaption(caption);
      b->setHint(hint);
    };
    button("BSave", "Salvare", "Salveaza documentul");
    button("BExit", "Iesire", "");
    auto label = [this](const char* name, const char* caption) {
      auto* l = new pf::ui::Label(&form);
      l->setName(name);
      l->setParent(&form);
      l->setCaption(caption);
    };
    label("LNum", "123");
    label("LNume", "Nume");
  }
};

// Gives the editor's rows in dataset order as Name:Type:Text, for example "BSave:2:Salveaza
// documentul". It moves the dataset's cursor and leaves it at the end.
std::vector<std::string> Rows(TKalvTradTextFrm& f) {
  std::vector<std::string> rows;
  for (f.CD->first(); !f.CD->eof(); f.CD->next())
    rows.push_back(f.CD->fieldByName("Name").asString() + ":" + f.CD->fieldByName("Type").asString() + ":" +
                   f.CD->fieldByName("Text").asString());
  return rows;
}

// Types a translation into the row with this name and type, as the user would in the grid: edit,
// set, post. The change stays in the editor's dataset until Save. If no row matches, the test is
// marked as failed with the name, but only this helper is left and the caller goes on.
void SetTrad(TKalvTradTextFrm& f, const std::string& name, int type, const std::string& text) {
  for (f.CD->first(); !f.CD->eof(); f.CD->next())
    if (f.CD->fieldByName("Name").asString() == name && f.CD->fieldByName("Type").asInteger() == type) {
      f.CD->edit();
      f.CD->fieldByName("Trad").setAsString(text);
      f.CD->post();
      return;
    }
  FAIL() << name;
}

std::string Stored(const std::string& store, const std::string& key, int prop) {
  TKalvPersistenceTrad::SetPersistencePath(store);
  IKalvReader* r = TKalvPersistenceTrad::GetReader();
  const std::string v = r->ReadValue(key, prop, "<none>");
  TKalvPersistenceTrad::ReleaseReader();
  return v;
}

// Adds translation mode and the translation folders to the base fixture. The base part goes first
// in SetUp, so language and settings folder are set before the folders are made, and last in
// TearDown, so they are still set while the persistence is reset.
class TextEditor : public ObjectTranslation {
protected:
  void SetUp() override {
    ObjectTranslation::SetUp();
    g_TranslationOn = true;
    ASSERT_TRUE(EnsureMultilangFolders());
    TKalvPersistenceTrad::Reset();
  }
  void TearDown() override {
    // A test that needs the local lexicon only allocates it; the fixture frees it here. For the
    // other tests the pointer is null and the delete does nothing.
    delete g_LocalLexicon;
    g_LocalLexicon = nullptr;
    g_TranslationOn = false;
    TKalvPersistenceTrad::Reset();
    ObjectTranslation::TearDown();
  }
};

TEST_F(TextEditor, RowsByClassButtonsWithAndWithoutHintNumbersLeftOut) {
  SmallForm s;
  auto f = TKalvTradTextFrm::Build(&s.form);
  EXPECT_EQ(f->caption(), "Traducere texte");
  // BSave is created before BExit yet comes after it, so the rows are ordered by name and then by
  // type, not by creation. BExit has no type 2 row because its hint is empty, and LNum is missing
  // because its caption is only a number.
  EXPECT_EQ(Rows(*f), (std::vector<std::string>{"BExit:1:Iesire", "BSave:1:Salvare", "BSave:2:Salveaza documentul",
                                                "FrmTest:1:Test", "LNume:1:Nume"}));
}

TEST_F(TextEditor, CancelWritesNothingOkWritesTheStoreAndTheLocalLexicon) {
  SmallForm s;
  g_LocalLexicon = new TKalvLexicon("RO", "LexiconLocal_EN", false, true);
  {
    auto f = TKalvTradTextFrm::Build(&s.form);
    // The edit is posted to the editor's dataset, but the editor is destroyed at the end of the
    // block without Save, so neither store nor lexicon may change.
    SetTrad(*f, "BSave", 2, "Save the document");
    // Cancel: nothing is written.
  }
  EXPECT_EQ(Stored("FrmTest", "BSave", 2), "<none>");
  EXPECT_EQ(g_LocalLexicon->Count(), 0);
  auto f = TKalvTradTextFrm::Build(&s.form);
  SetTrad(*f, "BSave", 2, "Save the document");
  SetTrad(*f, "LNume", 1, "Name");
  f->Save();
  EXPECT_EQ(Stored("FrmTest", "BSave", 2), "Save the document");
  EXPECT_EQ(Stored("FrmTest", "LNume", 1), "Name");
  // The lexicon is keyed by the original text "Nume", whereas the store is keyed by the control's
  // name "LNume". "?" would mean the word was not found.
  EXPECT_EQ(g_LocalLexicon->Find("Nume", "?"), "Name");
  // Read again, the translations are there and nothing counts as changed.
  auto g = TKalvTradTextFrm::Build(&s.form);
  for (g->CD->first(); !g->CD->eof(); g->CD->next())
    EXPECT_EQ(g->CD->fieldByName("Trad").asString(), g->CD->fieldByName("TradOrig").asString());
}

// The text of a module item is a row of type 3. After Save the existing item must return the
// translation, without the module being built again.
TEST_F(TextEditor, AModuleIsTranslatedAgainAtOnce) {
  TTextModule module("TMLTest", "MLTest");
  auto* item = new TmlText(&module, "mlSalut", "Salut prieteni");
  auto f = TKalvTradTextFrm::Build(&module);
  ASSERT_EQ(Rows(*f), std::vector<std::string>{"mlSalut:3:Salut prieteni"});
  SetTrad(*f, "mlSalut", 3, "Hello friends");
  f->Save();
  EXPECT_EQ(item->Text(), "Hello friends");
}

TEST_F(TextEditor, RendersFinished) {
  SmallForm s;
  auto f = TKalvTradTextFrm::Build(&s.form);
  // Showing and pumping come first, so the layout is done before the picture is taken and the
  // button widths are measured.
  f->show();
  t::pump();
  auto bmp = t::renderToBitmap(*f);
  EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("services") + "/text_translation.png"));
  ExpectCaptionsFit({f->BCancel, f->BTrad, f->BGenLex, f->BOk});
  f->hide();
}

// The editor opens centred on the main window, but wholly on the screen: over a main window smaller than itself at
// an edge of the screen its title strip stays where it can be taken to move it.
TEST_F(TextEditor, OpensOnTheScreenOverASmallMainWindowAtAnEdge) {
  const pf::rtl::Rect wa = pf::ui::screen().workAreaRect();
  // Left and top place a main window of 300 x 220. On a work area 1920 wide starting at 0, the
  // middle case gives (1920 - 300) / 2 = 810.
  struct Case {
    const char* where;
    int left, top;
  };
  // The middle first: the editor keeps its window state, so only its first opening is placed by the centring alone.
  const Case cases[] = {{"middle", wa.left + (wa.width() - 300) / 2, wa.top + (wa.height() - 220) / 2},
                        {"top_left", wa.left, wa.top},
                        {"bottom_right", wa.right - 300, wa.bottom - 220}};
  // The main form and the lexicon flag are global to the program, so both are remembered here and
  // put back after the loop.
  pf::ui::Form* previous = pf::ui::application().mainForm();
  const bool wasOn = g_LocalLexiconOn;
  g_LocalLexiconOn = true;  // translation mode, as the translator's marker file starts it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    pf::ui::Form main(nullptr);
    main.setName("FrmMic");
    main.setCaption("Mic");
    main.setBorderStyle(pf::ui::bsNone);
    main.setBounds(c.left, c.top, 300, 220);
    // The title bar is the part of the main window that is right-clicked below to open the editor.
    auto* bar = new TKalvTitleBar(&main);
    bar->setParent(&main);
    bar->setAlign(pf::ui::alTop);
    bar->setHeight(20);
    pf::ui::application().setMainForm(&main);
    main.show();
    t::pump();
    pf::rtl::Rect shown;
    std::string opened;
    // The handler runs while the editor is open: it notes caption and position for the checks
    // after the call, saves a picture of the whole scene and cancels.
    t::onNextModal([&](pf::ui::Form& form) {
      opened = form.caption();
      shown = pf::rtl::Rect::fromBounds(form.left(), form.top(), form.width(), form.height());
      // The screen as the user sees it: the main window with the editor over it.
      pf::ui::Bitmap screen(wa.width(), wa.height());
      screen.canvas().brush().setColor(0x505050);
      screen.canvas().fillRect(pf::rtl::Rect(0, 0, wa.width(), wa.height()));
      // The main window is drawn first so that the editor covers it. Form positions are screen
      // coordinates, so the origin of the work area is subtracted: a form at 60 on a work area
      // starting at 50 is drawn at 10.
      for (pf::ui::Form* f : {&main, &form})
        if (auto bmp = t::renderToBitmap(*f)) screen.canvas().draw(f->left() - wa.left, f->top() - wa.top, *bmp);
      EXPECT_TRUE(t::savePng(screen, kvz::testing::testOutputDir("services") + "/text_translation_over_small_main_" +
                                         c.where + ".png"));
      form.setModalResult(pf::ui::mrCancel);
    });
    // The point lies inside the bar, halfway down its height of 20.
    t::click(*bar, {30, 10}, pf::ui::mbRight);
    t::pump();
    // If no editor opened, the handler is still queued. It refers to locals of this iteration, so
    // it must not survive into the next one.
    t::clearModalScripts();
    // The string stays empty if the click opened nothing, so this check also proves that the
    // handler ran.
    EXPECT_EQ(opened, "Traducere texte");
    EXPECT_GE(shown.left, wa.left);
    EXPECT_GE(shown.top, wa.top);
    EXPECT_LE(shown.right, wa.right);
    EXPECT_LE(shown.bottom, wa.bottom);
    if (std::string(c.where) == "middle") {  // room above and below: centred on the main window
      // Half of the main window's height of 220 is 110. One pixel of tolerance covers the rounding
      // when odd heights are halved.
      EXPECT_NEAR(shown.top + shown.height() / 2, c.top + 110, 1);
    }
    // The main window is a local that is destroyed at the end of the iteration, so the application
    // must stop referring to it first.
    pf::ui::application().setMainForm(previous);
    main.hide();
  }
  g_LocalLexiconOn = wasOn;
}

// A grid with a plain column, a column with a pick list and one with an active title button.
struct GridForm {
  pf::ui::Form form{nullptr};
  // The form is declared before the grid because the grid's initializer takes it as owner; the
  // grid is freed with it.
  kvz::TKalvDBGrid* grid = new kvz::TKalvDBGrid(&form);
  GridForm() {
    form.setName("FrmG");
    grid->setName("Grid1");
    grid->setParent(&form);
    grid->setBounds(0, 0, 400, 120);
    for (const char* f : {"Cod", "Stare", "Nume"}) {
      pf::ui::Column* c = grid->columns().add();
      c->setFieldName(f);
      c->title().setCaption(f);
    }
    // Index 1 is "Stare" and index 2 is "Nume". The button's caption "Numele" differs from the
    // column title "Nume", so a test can tell which of the two the editor offers.
    grid->columns()[1]->pickList().setText("Activ\r\nInactiv\r\n");
    auto& button = grid->Column(2)->ButtonProps();
    button.SetActive(true);
    button.Caption = "Numele";
  }
};

// Follows the grid editor from reading the columns, through typing and Save, to the store, the
// edited grid, the local lexicon and a second opening.
TEST_F(TextEditor, GridEditorWritesTitlesButtonsAndPickLists) {
  GridForm g;
  g_LocalLexicon = new TKalvLexicon("RO", "LexiconLocal_EN", false, true);
  auto f = TFrmTradGrid::Build(g.grid);
  EXPECT_EQ(f->caption(), "Grid translate");
  EXPECT_EQ(f->Cell(f->CD, 1, "Cod"), "Cod");
  EXPECT_EQ(f->Cell(f->CD, 1, "Nume"), "Numele");  // the title button's caption
  EXPECT_EQ(f->Cell(f->CDP, 1, "Stare"), "Activ\r\nInactiv\r\n");
  // Row 1 of the dataset holds the originals and row 2 the translations, with one field per grid
  // column.
  f->SetCell(f->CD, 2, "Cod", "Code");
  f->SetCell(f->CD, 2, "Stare", "State");
  f->SetCell(f->CD, 2, "Nume", "Name");
  f->GridSelectCell(1, 2);  // the pick lists of "Stare" into the memos
  EXPECT_EQ(pf::rtl::splitLines(f->Memo->text()), (std::vector<std::string>{"Activ", "Inactiv"}));
  // No other cell is selected after this, so Save itself has to take the pick list over from the
  // memo.
  f->MemoT->setText("Active\r\nInactive\r\n");
  f->Save();
  // A key is made of the grid's name, the kind of text and the field name. Titles and buttons are
  // read as property 1, pick lists as property 3.
  EXPECT_EQ(Stored("FrmG", "Grid1.Title.Cod", 1), "Code");
  EXPECT_EQ(Stored("FrmG", "Grid1.PickList.Cod", 3), "<none>");  // no pick list: the title only
  EXPECT_EQ(Stored("FrmG", "Grid1.Button.Cod", 1), "<none>");
  // The single cell typed for "Nume" must reach both the button and the title, since this column
  // has an active title button.
  EXPECT_EQ(Stored("FrmG", "Grid1.Button.Nume", 1), "Name");
  EXPECT_EQ(Stored("FrmG", "Grid1.Title.Nume", 1), "Name");
  // The lists are compared line by line, so a line break at the end of the stored text makes no
  // difference.
  EXPECT_EQ(pf::rtl::splitLines(Stored("FrmG", "Grid1.PickList.Stare", 3)),
            (std::vector<std::string>{"Active", "Inactive"}));
  // The edited grid shows the new texts at once.
  EXPECT_EQ(g.grid->columns()[0]->title().caption(), "Code");
  EXPECT_EQ(g.grid->Column(2)->ButtonProps().Caption, "Name");
  EXPECT_EQ(g.grid->columns()[1]->pickList().count(), 2);
  EXPECT_EQ(g.grid->columns()[1]->pickList()[0], "Active");
  EXPECT_EQ(g_LocalLexicon->Find("Cod", "?"), "Code");
  // Opened again, the translations come back from the store.
  auto again = TFrmTradGrid::Build(g.grid);
  EXPECT_EQ(again->Cell(again->CD, 2, "Nume"), "Name");
  f->show();
  t::pump();
  auto bmp = t::renderToBitmap(*f);
  EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("services") + "/grid_translation.png"));
  ExpectCaptionsFit({f->BCancel, f->BTrad, f->BGenLex, f->BOk});
  f->hide();
}

// A data-aware combo of code==text items: the translator edits the whole items, the combo shows the new texts at once
// and keeps their codes.
TEST_F(TextEditor, ADataAwareComboTranslatesItsCodeTextItems) {
  pf::ui::Form form{nullptr};
  form.setName("FrmC");
  auto* combo = new kvz::TKalvDBActiveCombo(&form);
  combo->setName("CStare");
  combo->setParent(&form);
  // Translation of the values is switched on before the items are filled. The combo then lists
  // only "Activ", while the whole "1==Activ" form is kept apart in OrigItems.
  combo->SetTranslateValue(true);
  combo->items().setText("1==Activ\r\n2==Inactiv\r\n");
  ASSERT_EQ(combo->items().count(), 2);
  EXPECT_EQ(combo->items()[0], "Activ");
  std::string shown;
  t::onNextModal([&](pf::ui::Form& f) {
    auto& d = static_cast<TFrmKalvTrad&>(f);
    shown = d.Memo->text();
    // The typed text has no line break at its end and must still give two items.
    d.MemoT->setText("1==Active\r\n2==Inactive");
    d.BOk->click();
  });
  TranslateControl(combo);
  EXPECT_NE(shown.find("1==Activ"), std::string::npos) << shown;
  ASSERT_EQ(combo->items().count(), 2);
  EXPECT_EQ(combo->items()[0], "Active");
  EXPECT_EQ(combo->items()[1], "Inactive");
  ASSERT_EQ(combo->OrigItems().count(), 2);
  // The code 2 is still in front of the new text, so the link between stored code and displayed
  // text survives the translation.
  EXPECT_EQ(combo->OrigItems()[1], "2==Inactive");
}

TEST_F(TextEditor, RightClickOnAGridInTranslationModeOpensTheGridEditor) {
  GridForm g;
  std::string opened;
  // The handler only notes the class of the form that opened and cancels, so nothing is written.
  t::onNextModal([&](pf::ui::Form& form) {
    opened = form.className();
    form.setModalResult(pf::ui::mrCancel);
  });
  TranslateControl(g.grid);
  EXPECT_EQ(opened, "TFrmTradGrid");
}
}  // namespace

namespace {

// A search form: its texts live under the module of its view.
class FakeSearchForm : public pf::ui::Form, public IKalvDBSearchForm {
public:
  // The form has no owner and keeps only a pointer to the view info, which it neither creates nor
  // frees.
  explicit FakeSearchForm(TKalvDBDataViewInfo* Info) : pf::ui::Form(nullptr), FInfo(Info) {}
  void SetViewProps(TKalvDBDataViewProps*) override {}
  // The one override that returns real data; the others are empty or return a neutral value
  // because the interface demands them.
  TKalvDBDataViewInfo* _Info() override { return FInfo; }
  void EnableButtons() override {}
  void AddCustomizers() override {}
  std::string GetTextFromGrid() override { return {}; }
  int ShowForm(pf::rtl::Component*, int, int) override { return 0; }
  pf::rtl::Component* GetEditForm() override { return nullptr; }
  void ReloadMulti() override {}

private:
  TKalvDBDataViewInfo* FInfo;
};

}  // namespace

TEST_F(TextEditor, FilterRowTabSheetAndTheSearchFormsModule) {
  SmallForm s;
  // The sheet gets the form as owner but no parent, and must still appear among the rows.
  auto* sheet = new kvz::TKalvTabSheet(&s.form);
  sheet->setName("TSDetalii");
  sheet->setCaption("Detalii");
  auto f = TKalvTradTextFrm::Build(&s.form);
  EXPECT_EQ(f->Grid->FilterGrid(), f->GFilter);
  const auto rows = Rows(*f);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "TSDetalii:1:Detalii"), rows.end());

  // The module owns the view info and is declared before the search form, so the info outlives the
  // form that points to it.
  pf::rtl::Component module(nullptr);
  module.setName("DMParteneri");
  auto* info = new TKalvDBDataViewInfo(&module);
  info->setName("VParteneri");
  FakeSearchForm search(info);
  search.setName("FrmCautare");
  auto g = TKalvTradTextFrm::Build(&search);
  // The name comes from the owner of the view info, not from the form "FrmCautare" or the info
  // "VParteneri".
  EXPECT_EQ(g->FormaName, "DMParteneri");
}

TEST_F(TextEditor, FrameworkCheckBoxTabSheetAndRadioGroupTranslatedInPlace) {
  pf::ui::Form form(nullptr);
  form.setName("FrmCtl");
  auto* check = new kvz::TKalvActiveCheckBox(&form);
  check->setName("CBActiv");
  check->setParent(&form);
  check->setCaption("Activ");
  auto* sheet = new kvz::TKalvTabSheet(&form);
  sheet->setName("TSGeneral");
  sheet->setCaption("General");
  auto* group = new kvz::TKalvRadioGroup(&form);
  group->setName("RGTip");
  group->setParent(&form);
  group->Items().add("Unu");
  group->Items().add("Doi");
  // Each control opens the translation dialog; the translator types over the proposed text and presses OK.
  auto translateAs = [](const std::string& Translation) {
    // The text is captured by value because the handler runs later, when translateAs has already
    // returned and its parameter is gone.
    t::onNextModal([Translation](pf::ui::Form& form) {
      auto& f = static_cast<TFrmKalvTrad&>(form);
      f.MemoT->setText(Translation);
      // A mouse click in the middle of the button is used here, so the path from the mouse to the
      // OK action is covered too.
      t::click(*f.BOk, {f.BOk->width() / 2, f.BOk->height() / 2});
    });
  };
  translateAs("Active");
  TranslateControl(check);
  translateAs("Overview");
  TranslateControl(sheet);
  // The radio group offers its items as one text with a line per item, and the line break at the
  // end must not add a third item.
  translateAs("One\r\nTwo\r\n");
  TranslateControl(group);
  // Removes a handler whose dialog did not open, so that it cannot answer a form of a later test.
  t::clearModalScripts();
  EXPECT_EQ(check->caption(), "Active");
  EXPECT_EQ(sheet->caption(), "Overview");
  ASSERT_EQ(group->Items().count(), 2);
  EXPECT_EQ(group->Items()[0], "One");
  EXPECT_EQ(Stored("FrmCtl", "CBActiv", 1), "Active");
}

// The translation editors start as a program that names their part.
int main(int argc, char** argv) {
  // Naming the registration here is what puts the translation form behind
  // g_ObjectTranslationDialog, which the object translation test expects to find set.
  kvz::TFrameworkParts parts;
  parts.TranslationEditors = &RegisterKalvTradForms;
  return RunFrameworkTests(argc, argv, parts);
}
