// The form family, title strip, panels, message dialog and tooltip, driven offscreen.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "forms/KalvActives.h"
#include "forms/KalvForms.h"
#include "forms/KalvMessage.h"
#include "forms/ToolTip.h"
#include "pf/os/folders.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/menus.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/testing.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/Texte.h"
#include "test_output.h"
#include "text_contrast.h"
#include "pf/rtl/startup.h"
#include "framework_main.h"
#include "message_boxes.h"
#include "program_language.h"
#include "services/KalvTranslate.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using pf::rtl::Rect;

namespace {

std::string outDir() { return kvz::testing::testOutputDir("forms"); }
// A folder a test writes and reads back (a program folder, a mount), its own entry's: never the pictures' folder.
std::string ScratchFolder(const std::string& sub) {
  // The last character of the folder's path is cut off, because callers append their own
  // separator, as in dir + "/DESIGN.INI". The path must not be empty, as pop_back on an empty
  // string is undefined.
  std::string dir = kvz::testing::scratchDir("forms/" + sub);
  dir.pop_back();
  return dir;
}

// The ASSERT leaves only this helper: after a failed rendering the failure is recorded and the
// calling test goes on.
void savePng(ui::Control& c, const std::string& name) {
  auto bmp = t::renderToBitmap(c);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(t::savePng(*bmp, outDir() + "/" + name + ".png"));
}

// A title form built in code, with a few buttons, as the dialogs of the installer are.
class TestDialog : public TKalvTitleForm {
public:
  // Tests below rely on these numbers: the colour 0x5A4A3A is what a reset palette and the corner
  // test expect, and the buttons at x 80, 190 and 300, each 100 wide, stay clear of each other
  // inside the width of 420.
  explicit TestDialog(pf::rtl::Component* owner) : TKalvTitleForm(owner) {
    setBorderStyle(ui::bsNone);
    setBounds(100, 100, 420, 260);
    setColor(0x5A4A3A);
    // Must come first: the three calls after it already reach through TitleBar().
    EnsureStripAndLabel();
    TitleBar()->SetIconStyle(isHoriz);
    TitleBar()->SetStartColor(0x8A4507);
    TitleBar()->SetEndColor(0xC08040);
    setCaption("Schimbare parola");
    ok = addButton("oOk", "O&K", ui::mrOk, 300);
    cancel = addButton("oCancel", "&Renunt", ui::mrCancel, 190);
    del = addButton("oDel", "&Sterge", ui::mrNone, 80);
  }
  // Makes a button owned by and placed on the dialog. The factory can fill in a caption and a
  // modal result from the kind, so both are set after the creation to the values the test wants.
  ui::Button* addButton(const std::string& n, const std::string& cap, int result, int x) {
    ui::Button* b = CreateKalvButton(this, static_cast<TKalvButtonKind>(9));
    b->setName(n);
    b->setParent(this);
    b->setCaption(cap);
    b->setModalResult(result);
    b->setBounds(x, 200, 100, 36);
    return b;
  }
  using TKalvTitleForm::EnsureStripAndLabel;
  ui::Button *ok, *cancel, *del;
};

// Counts how often the form runs it and ignores the component it is given.
struct CountingCustomizer : TKalvCustomizer {
  int runs = 0;
  void Customize(pf::rtl::Component*) override { ++runs; }
};

// Writes a form's translations into the store of the run's language, as the translation editors do.
void StoreTranslations(const std::string& Form, const std::map<std::string, std::string>& Values) {
  // The path names the form whose texts are written, so it is set before the writer is asked for.
  TKalvPersistenceTrad::SetPersistencePath(Form);
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  ASSERT_NE(w, nullptr);
  for (const auto& [keyProp, text] : Values) {
    // Keys read "component/property number", split at the last slash: "Combo.PickList/3" gives the
    // key "Combo.PickList" and the property 3. A key without a slash would go whole into
    // std::stoi, which throws on text that is not a number.
    const std::size_t slash = keyProp.rfind('/');
    w->WriteProperty(keyProp.substr(0, slash), std::stoi(keyProp.substr(slash + 1)), text);
  }
  // Flushed before the writer is released, because the forms shown next read these texts from the
  // store.
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
}


}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Title strip

TEST(TitleStrip, PaletteCellSizeFollowsStripHeight) {
  // The cell is 7 at a strip height of 25 and 8 from 26 on; 31 and 46 show that it grows no
  // further. A height of 0 gives 8 as well, not an empty cell.
  struct Case { int h, cell; } cases[] = {{25, 7}, {31, 8}, {26, 8}, {46, 8}, {5, 1}, {0, 8}};
  for (auto c : cases) EXPECT_EQ(PaletteCellSize(c.h), c.cell) << c.h;
}

TEST(TitleStrip, DefaultHeightAndCaptionArea) {
  TestDialog f(nullptr);
  EXPECT_EQ(f.TitleBar()->height(), 25);
  EXPECT_EQ(f.TitleBar()->name(), "KalvTitleBar1");
  EXPECT_EQ(f.LabelInfo()->name(), "FmtLabelInfo1");
  f.TitleBar()->SetIconStyle(isNone);
  EXPECT_EQ(f.TitleBar()->CaptionLeft(), 20);
  // With a form to edit, the caption gives way to the palette and moves from 20 to 50. The area is
  // recalculated by an explicit call after the assignment. On a strip 420 wide, the caption is
  // left with 420 - 50 - 15 = 355.
  f.TitleBar()->EditForm = &f;
  f.TitleBar()->CalcCaptionArea();
  EXPECT_EQ(f.TitleBar()->CaptionLeft(), 50);
  EXPECT_EQ(f.TitleBar()->CaptionWidth(), f.TitleBar()->width() - 50 - 15);
}

// The caption is changed after the strip was built, so the strip has to follow the form and not
// just copy its caption once.
TEST(TitleStrip, CaptionFollowsForm) {
  TestDialog f(nullptr);
  f.setCaption("Alt titlu");
  EXPECT_EQ(f.TitleBar()->Caption(), "Alt titlu");
  EXPECT_EQ(f.GetCaption(), "Alt titlu");
}

TEST(TitleStrip, GrayedNeverSetWhenNotAllowed) {
  TestDialog f(nullptr);
  f.TitleBar()->AllowGrayed = false;
  // The paint count is compared as well as the flag, since a refused request must not even cause a
  // repaint.
  const int paints = f.TitleBar()->PaintCount();
  f.TitleBar()->SetGrayed(true);
  EXPECT_FALSE(f.TitleBar()->Grayed());
  EXPECT_EQ(f.TitleBar()->PaintCount(), paints);
}

TEST(TitleStrip, HitTestDragsOnlyPastTheFirst32Pixels) {
  TestDialog f(nullptr);
  f.show();
  t::pump();
  // The hit test message carries screen coordinates, so the strip's origin on the screen is added
  // to each local point.
  const pf::rtl::Point o = f.TitleBar()->clientToScreen({0, 0});
  auto hit = [&](int x, int y) {
    return f.perform(ui::WM_NCHITTEST, 0, ui::makeLParam(o.x + x, o.y + y));
  };
  EXPECT_EQ(hit(10, 10), ui::HTCLIENT);
  // Both edges are tested from either side: x 31 is still client area and 32 is caption, while row
  // 24 is the last of a strip 25 high and row 25 lies below it.
  EXPECT_EQ(hit(31, 10), ui::HTCLIENT);
  EXPECT_EQ(hit(32, 10), ui::HTCAPTION);
  EXPECT_EQ(hit(200, 24), ui::HTCAPTION);
  EXPECT_EQ(hit(200, 25), ui::HTCLIENT);
  // In touch mode only Tag 990 keeps the drag.
  g_TouchMode = true;
  EXPECT_EQ(hit(200, 10), ui::HTCLIENT);
  f.setTag(990);
  EXPECT_EQ(hit(200, 10), ui::HTCAPTION);
  g_TouchMode = false;
  f.hide();
}

TEST(TitleStrip, PressOnStripMovesTheWindow) {
  TestDialog f(nullptr);
  f.show();
  t::pump();
  // Empties the queue of requests left by showing the form, so that the count of one below belongs
  // to this drag.
  t::takeSystemRequests();
  t::press(f, {200, 10});
  t::moveMouse(f, {240, 30}, ui::ssLeft);
  t::release(f, {200, 10});
  auto requests = t::takeSystemRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, ui::Form::SystemRequest::Move);
  // The same drag begun at x 10 lies in the first 32 pixels, which are not caption, so no move may
  // be requested.
  t::press(f, {10, 10});
  t::moveMouse(f, {50, 30}, ui::ssLeft);
  t::release(f, {10, 10});
  EXPECT_TRUE(t::takeSystemRequests().empty());
  f.hide();
}

TEST(TitleStrip, PaletteClickRecoloursFormAndCentreRestoresDesign) {
  const std::string dir = ScratchFolder("palette");
  std::filesystem::create_directories(dir);
  // A palette click stores the colour in DESIGN.INI beside the program, so the program folder is
  // pointed at a scratch folder before the first click.
  pf::os::setProgramDir(dir);
  TestDialog f(nullptr);
  f.loaded();  // records the design colour
  f.TitleBar()->SetIconStyle(isNone);
  f.TitleBar()->EditForm = &f;
  f.TitleBar()->CalcCaptionArea();
  const int w = f.width();
  // Cell (1, 1) is at (1..7, 1..7) on a 25 px strip.
  ui::Control& strip = *f.TitleBar();
  // The strip's handler is called directly, without a shown form. The points 3, 10 and 20 used
  // here fall in the first, second and third cell, both across and down.
  strip.mouseUp(ui::mbLeft, 0, 3, 3);
  EXPECT_EQ(f.color(), FormsPalette(1, 1));
  // Pins a side effect of recolouring: the form comes out one pixel wider, 421 after 420.
  EXPECT_EQ(f.width(), w + 1);
  strip.mouseUp(ui::mbLeft, 0, 10, 10);  // centre cell: the design colour
  EXPECT_EQ(f.color(), 0x5A4A3A);
  // Black is never applied.
  const pf::rtl::Color keep = FormsPalette(3, 3);
  // FormsPalette returns a reference into the shared table, so a cell can be made black for one
  // click. The old value is put back below, as later tests read the same table.
  FormsPalette(3, 3) = 0;
  strip.mouseUp(ui::mbLeft, 0, 20, 20);
  // The form still has the design colour from the click before, which shows that the black cell
  // was ignored.
  EXPECT_EQ(f.color(), 0x5A4A3A);
  FormsPalette(3, 3) = keep;
  savePng(f, "title_palette");
}

// A palette cell clicked while the folder beside the program is full (a tmpfs of 64 KiB root mounts there): the form
// takes the colour, the program's own message names the file and the key that were not written, and DESIGN.INI
// stays byte for byte.
TEST(TitleStrip, APaletteColourThatCannotBeSavedIsToldWithItsFileAndKey) {
  const std::string dir = ScratchFolder("palette-full");
  // Starts from an empty folder, as files left by an earlier run would change what is mounted over
  // and read back.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const bool mounted = ::mount("kvz-palette", dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  ASSERT_TRUE(mounted) << "mounting a tmpfs needs root";
  // DESIGN.INI is written while there is still room; filling the mount comes after it. The text
  // keeps its CRLF line ends because both the writing and the reading back are binary.
  const std::string ini = dir + "/DESIGN.INI", before = "[KVZ_FORMS_COLOR]\r\nTAlta=255\r\n";
  { std::ofstream(ini, std::ios::binary) << before; }
  {
    std::ofstream fill(dir + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    // Offers up to 64 blocks of 4 KiB, 256 KiB in all, to a mount of 64 KiB. Flushing after each
    // block brings the full disk into the stream's state, so that the next write fails and ends
    // the loop.
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }
  // Both folders are process-wide settings, kept here so that they can be put back after the
  // unmounting.
  const std::string programDir = pf::os::programDir(), dataDir = pf::os::dataDir();
  pf::os::setProgramDir(dir + "/");
  pf::os::setDataDir(dir + "/");
  std::vector<std::string> read;
  pf::rtl::Color taken = 0;
  {
    TestDialog f(nullptr);
    f.loaded();
    f.show();
    t::pump();
    f.TitleBar()->SetIconStyle(isNone);
    f.TitleBar()->EditForm = &f;
    f.TitleBar()->CalcCaptionArea();
    // Scripted before the click, because the message is modal: the click does not return until the
    // box is answered.
    kvz::testing::AnswerNextBox(&read);
    t::click(*f.TitleBar(), {3, 3});  // cell (1, 1)
    // Removes the script if no box took it, so that it cannot answer a dialog of a later test.
    t::clearModalScripts();
    taken = f.color();
    ASSERT_EQ(read.size(), 1u);
    // rfind with position 0 asks whether the text starts with this prefix: file, section, then the
    // form's class name as the key. What follows the colon is left open.
    EXPECT_EQ(read[0].rfind("Nu pot salva:\r " + ini + " [KVZ_FORMS_COLOR] " + f.className() + ": ", 0), 0u)
        << read[0];
    f.hide();
  }
  EXPECT_EQ(taken, FormsPalette(1, 1));
  std::ifstream in(ini, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  ::umount2(dir.c_str(), MNT_DETACH);
  pf::os::setProgramDir(programDir);
  pf::os::setDataDir(dataDir);
}

// ---------------------------------------------------------------------------------------------------------------
// Base form and title form

TEST(TitleForm, OwnerIsApplicationWhileNoMainFormIsVisible) {
  // Three situations in turn: no main form, a main form that is hidden, and one that is shown.
  // Only the last one becomes the owner; the others fall back to the application object.
  EXPECT_EQ(TKalvTitleForm::ChooseOwner(nullptr), &ui::application());
  TestDialog main(nullptr);
  ui::application().setMainForm(&main);
  EXPECT_EQ(TKalvTitleForm::ChooseOwner(nullptr), &ui::application());
  main.show();
  EXPECT_EQ(TKalvTitleForm::ChooseOwner(nullptr), &main);
  main.hide();
  // The main form is a local of this test, so the application must forget it before it is
  // destroyed.
  ui::application().setMainForm(nullptr);
}

TEST(BaseForm, ButtonListRestoresExactlyWhatItDisabled) {
  TestDialog f(nullptr);
  // Disabled by hand before the form is, so that the button list has something it must not enable
  // again.
  f.del->setEnabled(false);
  f.show();
  t::pump();
  EXPECT_EQ(f.Botoane->Count(), 3);
  // The focus is put on a button that the disabling will reach: the form has to remember it and
  // hand the focus back when it is enabled again.
  f.cancel->setFocus();
  ASSERT_TRUE(f.cancel->focused());
  f.setEnabled(false);
  EXPECT_FALSE(f.ok->enabled());
  EXPECT_FALSE(f.cancel->enabled());
  EXPECT_EQ(f.FocusButtonNow(), f.cancel);
  EXPECT_TRUE(f.TitleBar()->Grayed());
  f.setEnabled(true);
  EXPECT_TRUE(f.ok->enabled());
  EXPECT_TRUE(f.cancel->enabled());
  EXPECT_FALSE(f.del->enabled());  // disabled before: stays disabled
  EXPECT_TRUE(f.cancel->focused());
  EXPECT_FALSE(f.TitleBar()->Grayed());
  f.hide();
}

TEST(BaseForm, SkipBotoaneLeavesButtonsAlone) {
  TestDialog f(nullptr);
  f.show();
  // The flag is set while the form is still enabled, since the buttons would be disabled in the
  // same call that disables the form.
  f.SkipBotoane = true;
  f.setEnabled(false);
  EXPECT_TRUE(f.ok->enabled());
  f.setEnabled(true);
  f.hide();
}

TEST(BaseForm, FirstShowWritesDesignRowsOnce) {
  TestDialog f(nullptr);
  // The two names differ on purpose: SelfName drops the "_2" of an instance, while the rows keep
  // the full name as ParentName.
  f.setName("FrmPasswConfirm_2");
  auto* strip = new TKalvPanel(&f);
  strip->setName("PanelJos");
  strip->setParent(&f);
  f.show();
  f.hide();
  const int rows = f.ControlsTbl->recordCount();
  f.show();
  f.hide();
  // The second show must not add rows: the count taken after the first one has to stay the same.
  EXPECT_EQ(f.ControlsTbl->recordCount(), rows);
  EXPECT_EQ(f.SelfName, "FrmPasswConfirm");
  // form + 3 buttons + panel; strip and info label are left out.
  EXPECT_EQ(rows, 5);
  EXPECT_FALSE(f.ControlsTbl->locate("ControlName", pf::rtl::Value(std::string("KalvTitleBar1"))));
  EXPECT_FALSE(f.ControlsTbl->locate("ControlName", pf::rtl::Value(std::string("FmtLabelInfo1"))));
  EXPECT_TRUE(f.ControlsTbl->locate("ControlName", pf::rtl::Value(std::string("oOk"))));
  // Reads the row that the successful search for "oOk" just above made current, so the order of
  // these two checks matters.
  EXPECT_EQ(f.ControlsTbl->fieldValue("ParentName").asString(), "FrmPasswConfirm_2");
}

TEST(BaseForm, TranslatesOnceAndOnlyForAForeignLanguage) {
  {
    // In the program's own language the caption stays as built. This part runs outside the scope
    // that switches the language to English.
    TestDialog ro(nullptr);
    ro.setName("FrmTrad");
    ro.show();
    ro.hide();
    EXPECT_EQ(ro.ok->caption(), "O&K");
  }
  {
    // English, as Defaults.Ini beside the program says.
    ScopedProgramLanguage english("EN", false);
    // The form's own name is the key of its title, and a component's name is the key of that
    // component's text. Texts go into the store after the language is set, as the store belongs to
    // the language of the run.
    StoreTranslations("FrmTrad", {{"FrmTrad/1", "Change password"}, {"oOk/1", "&OK"}});
    TestDialog en(nullptr);
    en.setName("FrmTrad");
    en.show();
    en.hide();
    // A later change of the store reaches the next form, not this one: it read its texts once.
    StoreTranslations("FrmTrad", {{"oOk/1", "&Yes"}});
    en.show();
    en.hide();
    EXPECT_EQ(en.ok->caption(), "&OK");
    EXPECT_EQ(en.TitleBar()->Caption(), "Change password");
  }
}

TEST(BaseForm, TranslatesEveryKindOfComponent) {
  {
    ScopedProgramLanguage english("EN", false);
    // In these rows property 1 is a caption, while 3 is a list of items or the text of the combo.
    // A list is stored under the component's name with ".PickList" added, except for the radio
    // group, which uses its plain name.
    StoreTranslations("FrmKinds", {{"Combo.PickList/3", "Red\nGreen"},
                                   {"Combo/3", "Green"},
                                   {"Records.PickList/3", "never read"},
                                   {"Check/1", "Hidden password"},
                                   {"Radio/3", "Yes\nNo"},
                                   {"MenuSave/1", "&Save"},
                                   {"Plain/1", "Server"},
                                   {"ActPrint/1", "Print"},
                                   {"TabDocs/1", "Documents"}});
    TestDialog f(nullptr);
    f.setName("FrmKinds");
    auto* combo = new ui::ComboBox(&f);
    combo->setName("Combo");
    combo->setParent(&f);
    combo->items().setText("Rosu\nVerde");
    auto* records = new ui::ComboBox(&f);
    records->setName("Records");
    records->setParent(&f);
    // This item marks a list that translation must leave alone. A text is stored for it all the
    // same, so the check below would see it if it were applied.
    records->items().setText("[SHOWRECORD]");
    auto* check = new kvz::TKalvActiveCheckBox(&f);
    check->setName("Check");
    check->setParent(&f);
    check->setCaption("Parola ascunsa");
    auto* radio = new kvz::TKalvRadioGroup(&f);
    radio->setName("Radio");
    radio->setParent(&f);
    radio->Items().setText("Da\nNu");
    // Neither the menu item here nor the action below gets a parent. They are reached as
    // components owned by the form, not as controls on it.
    auto* item = new ui::MenuItem(&f);
    item->setName("MenuSave");
    item->setCaption("&Salvez");
    auto* plain = new ui::Panel(&f);
    plain->setName("Plain");
    plain->setParent(&f);
    plain->setCaption("Server info");
    auto* action = new ui::Action(&f);
    action->setName("ActPrint");
    action->setCaption("Tiparire");
    auto* pages = new ui::PageControl(&f);
    pages->setParent(&f);
    auto* sheet = new ui::TabSheet(&f);
    sheet->setName("TabDocs");
    sheet->setCaption("Documente");
    sheet->setPageControl(pages);
    f.show();
    f.hide();
    // The items were stored with a bare line feed but are read back with CRLF after each one, the
    // last included.
    EXPECT_EQ(combo->items().text(), "Red\r\nGreen\r\n");
    // The text shown in the combo is translated apart from its list and has to be one of the
    // translated items.
    EXPECT_EQ(combo->text(), "Green");
    EXPECT_EQ(records->items().text(), "[SHOWRECORD]\r\n");
    EXPECT_EQ(check->caption(), "Hidden password");
    EXPECT_EQ(radio->Items().text(), "Yes\r\nNo\r\n");
    EXPECT_EQ(item->caption(), "&Save");
    EXPECT_EQ(plain->caption(), "Server");
    EXPECT_EQ(action->caption(), "Print");
    EXPECT_EQ(sheet->caption(), "Documents");
  }
}

TEST(BaseForm, PickListDecoding) {
  // A "#" with digits becomes the character of that code, 65 being "A" and 9 a tab. A "#" without
  // digits is dropped, and line breaks pass through.
  EXPECT_EQ(DecodePickList("A#65B\r\nC"), "AAB\r\nC");
  EXPECT_EQ(DecodePickList("x#y"), "xy");
  EXPECT_EQ(DecodePickList("a#9b"), "a\tb");
}

TEST(BaseForm, TestModeSuffixUnlessTag999) {
  g_TestMode = true;
  TestDialog a(nullptr), b(nullptr);
  // The second dialog differs only in its tag, which exempts it from the suffix: its caption must
  // come back exactly as built.
  b.setTag(999);
  a.show();
  b.show();
  EXPECT_TRUE(pf::rtl::endsText("**ZuzazOdUr", a.caption()));
  EXPECT_EQ(b.caption(), "Schimbare parola");
  a.hide();
  b.hide();
  g_TestMode = false;
}

TEST(TitleForm, CustomizersRunAfterEnableAndKeepOrder) {
  TestDialog f(nullptr);
  CountingCustomizer a, b, c;
  f.AddCustomizer(&a);
  f.AddCustomizer(&b);
  f.AddCustomizer(&c);
  // Adding the same customizer again changes nothing, so the count stays at three and each one
  // runs once per change.
  f.AddCustomizer(&a);
  EXPECT_EQ(f.CustomizerCount(), 3);
  f.setEnabled(false);
  f.setEnabled(true);
  // One run for the disabling and one for the enabling.
  EXPECT_EQ(a.runs, 2);
  EXPECT_EQ(c.runs, 2);
  f.RemoveCustomizer(&a);
  // Removal does not keep the order: the last entry fills the gap, so a, b, c without a becomes c,
  // b. An index past the end gives nullptr.
  EXPECT_EQ(f.GetCustomizer(0), &c);
  EXPECT_EQ(f.GetCustomizer(1), &b);
  EXPECT_EQ(f.GetCustomizer(2), nullptr);
  // The customizers were declared after the form and are therefore destroyed before it, so the
  // form's list is emptied first.
  f.RemoveAll(false);
}

TEST(TitleForm, ModalResultOfThePressedButton) {
  TestDialog f(nullptr);
  // The script is registered before showModal, which blocks until the dialog closes. The same
  // dialog is then shown again with the other button, so a result left over from the first round
  // would be noticed.
  t::onNextModal([&](ui::Form&) { t::click(*f.cancel, t::centre(*f.cancel)); });
  EXPECT_EQ(f.showModal(), ui::mrCancel);
  t::onNextModal([&](ui::Form&) { t::click(*f.ok, t::centre(*f.ok)); });
  EXPECT_EQ(f.showModal(), ui::mrOk);
}

TEST(TitleForm, RenderedDialog) {
  TestDialog f(nullptr);
  f.LabelInfo()->setCaption("v 1.0");
  auto* p = new TKalvPaintedPanel(&f);
  p->setParent(&f);
  p->setBounds(20, 40, 380, 140);
  p->setColor(0x6B5B4B);
  p->font().setColor(0xFFFFFF);
  p->font().setHeight(-13);
  p->setCaption("Introduceti parola noua#si confirmati-o");
  f.show();
  t::pump();
  savePng(f, "title_form");
  auto bmp = t::renderToBitmap(f);
  ASSERT_TRUE(bmp);
  // the panel's text in white on its colour, in two lines ("#" breaks it): two bands of rows with ink, apart
  const Rect panel = kvz::testing::RectIn(*p, f);
  EXPECT_GE(kvz::testing::PartContrast(*bmp, panel), 4.5);
  // (inside the panel's frame; ink is what reads on the panel's colour, not a letter's soft edge)
  const pf::rtl::Color back = t::pixel(*bmp, panel.left + panel.width() / 2, panel.top + 4);
  int bands = 0;
  bool inked = false;
  std::string rows;
  // Scans the panel row by row. A row counts as inked as soon as one pixel stands out at 3:1, and
  // a band begins where an inked row follows an empty one: "..##..###.." holds two bands.
  for (int y = panel.top + 4; y < panel.bottom - 4; ++y) {
    bool row = false;
    for (int x = panel.left + 4; x < panel.right - 4 && !row; ++x)
      row = kvz::GetContrastRatio(t::pixel(*bmp, x, y), back) >= 3;
    if (row && !inked) ++bands;
    inked = row;
    // Collects the scan as a string, so that a failed count shows where ink was found.
    rows += row ? '#' : '.';
  }
  EXPECT_EQ(bands, 2) << rows;
  // the title band shows the caption and the version label its text; every button's caption reads
  EXPECT_GE(kvz::testing::PartContrast(*bmp, kvz::testing::RectIn(*f.LabelInfo(), f)), 3.0);
  EXPECT_GE(kvz::testing::PartContrast(*bmp, kvz::testing::RectIn(*f.TitleBar(), f)), 3.0);
  for (const auto& u : kvz::testing::UnreadableCaptions(*bmp, f, {0, 0}, 3.0))
    ADD_FAILURE() << u.Ctl->name() << " '" << u.Ctl->text() << "' reads at " << u.Ratio;
  f.hide();
}

TEST(TitleForm, ChildFormRoundsItsCornersOverTheParentsBackground) {
  ui::Form parent(nullptr);
  parent.setBorderStyle(ui::bsNone);
  parent.setBounds(0, 0, 600, 400);
  parent.setColor(0x30C030);
  // A parent that paints rows of its own: the corners take the row's colour, not the parent's Color.
  kvz::SetMainWndBackgroundAt([&](const ui::Control* w, int y, kvz::TColor& c) {
    // The hook is asked for any control; false means that it has no answer for this one. The row y
    // is counted in the parent, so row 0 of the child at top 30 is row 30 here.
    if (w != &parent) return false;
    c = y < 100 ? 0x30C030 : 0xC03030;
    return true;
  });
  TestDialog child(&parent);
  child.setParent(&parent);
  child.setBounds(40, 30, 300, 200);  // a band of 0x30C030 above, 0xC03030 below row 100 of the parent
  parent.show();
  child.show();
  t::pump();
  EXPECT_TRUE(child.RoundCornersOn());
  const int R = child.RoundCornersRadius();
  EXPECT_EQ(R, kvz::ResolveRadiusToken(-6));
  auto bmp = t::renderToBitmap(child);
  savePng(child, "title_form_child_corners");
  EXPECT_EQ(t::pixel(*bmp, 0, 0), 0x30C030);                        // top-left, parent row 30
  EXPECT_EQ(t::pixel(*bmp, 299, 199), 0xC03030);                    // bottom-right, parent row 229
  EXPECT_EQ(t::pixel(*bmp, 0, 199), 0xC03030);
  EXPECT_EQ(t::pixel(*bmp, 150, 0), kvz::MixColor(0x5A4A3A, 0, 38));    // the frame along the top edge is untouched
  // The rounded edge is anti-aliased: between the corner and the frame the shades blend.
  bool blended = false;
  // Looks along the top row within the corner radius for a shade that is neither the parent's
  // background, the frame nor the child's fill. Only a blended edge pixel can be that.
  for (int x = 0; x < R; ++x) {
    const pf::rtl::Color c = t::pixel(*bmp, x, 0);
    if (c != 0x30C030 && c != kvz::MixColor(0x5A4A3A, 0, 38) && c != ui::toRGB(child.color())) blended = true;
  }
  EXPECT_TRUE(blended);

  // Filling the parent, it is square again.
  child.setBounds(0, 0, 600, 400);
  t::pump();
  EXPECT_FALSE(child.RoundCornersOn());
  child.hide();
  parent.hide();
  // The hook is global and captures this test's parent by reference, so it is cleared before the
  // parent is destroyed.
  kvz::SetMainWndBackgroundAt(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Form class colours

TEST(FormColours, DesignColourStoredAsDAndWrittenOnce) {
  const std::string dir = ScratchFolder("colours");
  // Removes any DESIGN.INI of an earlier run, since the class must start with no saved colour.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  pf::os::setProgramDir(dir);
  ClearDesignColorCache();
  // TMessageForm is designed with $FFFEFF; the tooltip with $494845.
  EXPECT_EQ(DesignColorOfClass("TMessageForm"), 0xFFFEFF);
  EXPECT_EQ(DesignColorOfClass("TKalvTitleForm"), 0x808080);  // no colour anywhere
  EXPECT_EQ(DesignColorOfClass("NoSuchForm"), pf::rtl::clNone);
  // Nothing is saved yet, and that reads as clNone, not as the design colour.
  EXPECT_EQ(ReadFormClassColor("TMessageForm"), pf::rtl::clNone);
  SaveFormClassColor("TMessageForm", 0xFFFEFF);
  // A colour equal to the design colour is stored as the letter D, not as a number, and is read
  // back below as that class's design colour.
  EXPECT_EQ(ReadPlainIniBesideExe("KVZ_FORMS_COLOR", "TMessageForm", "DESIGN.INI"), "D");
  EXPECT_EQ(ReadFormClassColor("TMessageForm"), 0xFFFEFF);
  SaveFormClassColor("TMessageForm", 0x123456);
  // Other colours are stored in decimal: 0x123456 is written as 1193046.
  EXPECT_EQ(ReadPlainIniBesideExe("KVZ_FORMS_COLOR", "TMessageForm", "DESIGN.INI"), std::to_string(0x123456));
  // The file's time is compared to show that saving the same colour again writes nothing.
  const auto stamp = std::filesystem::last_write_time(pf::os::besideProgram("DESIGN.INI", pf::os::Access::Write));
  SaveFormClassColor("TMessageForm", 0x123456);
  EXPECT_EQ(std::filesystem::last_write_time(pf::os::besideProgram("DESIGN.INI", pf::os::Access::Write)), stamp);
  EXPECT_EQ(FormClassColor("TMessageForm"), 0x123456);
}

// ---------------------------------------------------------------------------------------------------------------
// Message dialog

TEST(MessageDialog, PlacementBesideTarget) {
  // The cases place a message of 500 by 300. Below the first target it starts at 120 + 8 = 128,
  // centred on x 650, so its left is 400.
  const Rect work(0, 0, 1280, 800);
  TMsgPlacement p;
  ASSERT_TRUE(PlaceBesideTarget(500, 300, work, Rect(600, 100, 700, 120), p));
  EXPECT_TRUE(p.ArrowUp);
  EXPECT_EQ(p.Top, 128);
  EXPECT_EQ(p.Left, 650 - 250);
  // Near the bottom: above, arrow down.
  ASSERT_TRUE(PlaceBesideTarget(500, 300, work, Rect(600, 700, 700, 720), p));
  EXPECT_FALSE(p.ArrowUp);
  EXPECT_EQ(p.Top, 700 - 300 - 8);
  // Far left: 8 px from the edge, base >= 27 and tip >= 12 inside.
  ASSERT_TRUE(PlaceBesideTarget(500, 300, work, Rect(0, 100, 4, 120), p));
  EXPECT_EQ(p.Left, 8);
  EXPECT_EQ(p.BaseX, 8 + 27);
  EXPECT_EQ(p.TipX, 8 + 12);
  // Does not fit.
  EXPECT_FALSE(PlaceBesideTarget(500, 900, work, Rect(0, 100, 4, 120), p));
  // Neither side has room: below, the message would end at 558 in an area 400 high, and above it
  // would start at -158. The function then reports false, and the caller has to place the message
  // another way.
  EXPECT_FALSE(PlaceBesideTarget(500, 300, Rect(0, 0, 1280, 400), Rect(600, 150, 700, 250), p));
}

TEST(MessageDialog, ArrowCoverage) {
  // Up arrow with tip and base at local x 20.5: full at the base rows under the base, empty at the top corners.
  EXPECT_EQ(TMsgArrow::Coverage(true, 20.5, 20.5, 20, 15), 16);
  EXPECT_EQ(TMsgArrow::Coverage(true, 20.5, 20.5, 0, 0), 0);
  EXPECT_EQ(TMsgArrow::Coverage(false, 20.5, 20.5, 20, 0), 16);
  // Coverage runs from 0 outside the arrow to 16 for a pixel wholly inside. This pixel lies on the
  // slanted edge, so only a value in between is right.
  const int edge = TMsgArrow::Coverage(true, 20.5, 20.5, 27, 7);
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 16);
}

namespace {

// What a message looked like, copied out while it was open, for checks made after it has closed.
struct Shown {
  int width = 0, height = 0, left = 0, top = 0;
  std::vector<std::string> buttons;
  std::vector<int> buttonLefts;
  int defaults = 0;
};

// Shows a message, records and pictures it from inside the modal loop, then answers with its
// default button. Without a target it is placed in the middle of the screen. The caller gets the
// dialog's answer through result.
Shown showAndAnswer(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn def,
                    const std::string& png, int& result, const Rect* target = nullptr) {
  Shown s;
  t::onNextModal([&](ui::Form& f) {
    t::pump();
    auto& m = dynamic_cast<TMessageForm&>(f);
    s.width = m.width();
    s.height = m.height();
    s.left = m.left();
    s.top = m.top();
    for (ui::Button* b : {m.BtnRenunt, m.BtnOk, m.BtnDa, m.BtnNu})
      if (b->visible()) {
        s.buttons.push_back(b->name());
        s.buttonLefts.push_back(b->left());
        if (b->isDefault()) ++s.defaults;
      }
    savePng(m, png);
    // Set first as a way out: if no default button is found, the dialog still closes, with
    // mrCancel. The click on the default button then replaces that value with its own.
    m.setModalResult(ui::mrCancel);
    if (ui::Button* d = LastDefaultButton(&m)) d->click();
  });
  result = ShowKalvMessage(text, "", kind, buttons, def, 0, false, target);
  return s;
}

}  // namespace

TEST(MessageDialog, GeometryForOneTwoAndThreeButtons) {
  int r = 0;
  Shown one = showAndAnswer("Parola a fost schimbata.", mtInformation, mbOKOnly, mbOK, "msg_info_one", r);
  EXPECT_EQ(r, ui::mrOk);
  ASSERT_EQ(one.buttons.size(), 1u);
  EXPECT_EQ(one.defaults, 1);
  EXPECT_GE(one.width, 500);
  EXPECT_GE(one.height, 300);
  // Halves are taken separately, which matters for odd sizes: on a screen 1280 wide, a message of
  // 501 stands at 640 - 250 = 390, while (1280 - 501) / 2 would give 389.
  EXPECT_EQ(one.left, ui::screen().width() / 2 - one.width / 2);
  EXPECT_EQ(one.top, ui::screen().height() / 2 - one.height / 2);

  Shown two = showAndAnswer("Doriti sa continuati instalarea?", mtConfirmation, mbYesNo, mbYes, "msg_confirm_two", r);
  EXPECT_EQ(r, ui::mrYes);
  ASSERT_EQ(two.buttons.size(), 2u);
  EXPECT_EQ(two.defaults, 1);

  Shown three = showAndAnswer("Fisierul exista deja.#Il suprascrieti?", mtWarning, mbYesNoCancel, mbNo,
                              "msg_warning_three", r);
  EXPECT_EQ(r, ui::mrNo);
  ASSERT_EQ(three.buttons.size(), 3u);
  // Three buttons ask for a wider message panel.
  EXPECT_GE(three.width, 180 + 320);
  // The buttons stand side by side without overlapping.
  std::vector<int> lefts = three.buttonLefts;
  // The buttons were recorded in the order of the form's fields, not from left to right, so their
  // positions are sorted before the gaps are measured.
  std::sort(lefts.begin(), lefts.end());
  EXPECT_GE(lefts[1] - lefts[0], 95);
  EXPECT_GE(lefts[2] - lefts[1], 95);

  Shown err = showAndAnswer("Conexiunea la server a esuat:#could not connect to server: Connection refused", mtError,
                            MsgBtn(mbCancel), mbCancel, "msg_error", r);
  EXPECT_EQ(r, ui::mrCancel);
}

TEST(MessageDialog, BesideTargetWithArrow) {
  int r = 0;
  const Rect target(300, 120, 420, 150);
  // After the dialog closes this pointer serves only for the check that there was an arrow. It
  // must not be followed then, as moving the dialog has already taken the arrow away.
  TMsgArrow* arrow = nullptr;
  bool up = false;
  t::onNextModal([&](ui::Form& f) {
    auto& m = dynamic_cast<TMessageForm&>(f);
    t::pump(20);
    arrow = m.Arrow();
    up = m.ArrowUp();
    if (arrow) {
      // The arrow is a separate piece that starts 14 above the top of the dialog when it points
      // up.
      EXPECT_EQ(arrow->Place().top, m.top() - 14);
      // Moving the dialog removes the arrow.
      m.setLeft(m.left() + 30);
      t::pump();
      EXPECT_EQ(m.Arrow(), nullptr);
    }
    m.setModalResult(ui::mrOk);
  });
  r = ShowKalvMessage("Completati parola.", "", mtWarning, mbOKOnly, mbOK, 0, false, &target);
  EXPECT_EQ(r, ui::mrOk);
  EXPECT_NE(arrow, nullptr);
  EXPECT_TRUE(up);
}

TEST(MessageDialog, RightClickAnywherePressesDefaultButtonAndCopiesText) {
  TestDialog under(nullptr);
  under.show();
  int r = 0;
  // The handler sets no modal result, so the right press alone can end the dialog. The message
  // carries the hit code in its low half and the mouse message in its high half, and it goes to
  // the form underneath.
  t::onNextModal([&](ui::Form& f) {
    t::pump();
    // A right press over another framework form while the message is the active form.
    under.perform(ui::WM_SETCURSOR, under.handle(), ui::makeLParam(ui::HTCLIENT, ui::WM_RBUTTONDOWN));
    t::pump(20);
    (void)f;
  });
  r = ShowKalvMessage("Salvati modificarile?", "", mtConfirmation, mbYesNo, mbYes, 0);
  EXPECT_EQ(r, ui::mrYes);
  under.hide();

  t::onNextModal([&](ui::Form& f) {
    auto& m = dynamic_cast<TMessageForm&>(f);
    t::pump();
    // The second round sends the right button to the message itself, and the text is then looked
    // for on the clipboard.
    m.DoMouse(&m, ui::mbRight, 0);
  });
  r = ShowKalvMessage("Textul mesajului", "", mtInformation, mbOKOnly, mbOK, 0);
  EXPECT_EQ(r, ui::mrOk);
  EXPECT_EQ(ui::clipboard().asText(), "Textul mesajului");
}

// A program started by its start-up alone has a user in front of it: a button's question shows the message form,
// which is the active form and takes the user's Return; a number out of range typed into the number dialog is
// refused in a box the user reads and answers.
TEST(StartedProgram, QuestionsAndTheRefusalOfAWrongNumberAreShownAndAnsweredByKeys) {
  TestDialog host(nullptr);
  auto* ask = new ui::Button(&host);
  ask->setParent(&host);
  ask->setBounds(20, 60, 120, 30);
  TMsgResult answer = 0;
  // The question runs its own modal loop inside the click, so the click below returns only after
  // the answer. That is why the script is registered before it.
  ask->onClick = [&](pf::rtl::Component*) {
    answer = ShowKalvMessage("Salvati modificarile?", "", mtConfirmation, mbYesNo, mbYes, 0);
  };
  host.show();
  t::pump();
  std::vector<std::string> read;
  bool active = false;
  t::onNextModal([&](ui::Form& f) {
    t::pump();
    active = ui::screen().activeForm() == &f;
    // The text is copied from the form while it is open. Any other kind of form leaves the list
    // empty and fails the comparison below.
    if (auto* box = dynamic_cast<TMessageForm*>(&f)) read.push_back(box->CurrentMess);
    kvz::testing::PressOnModal(f, ui::VK_RETURN);
  });
  t::click(*ask, t::centre(*ask));
  t::pump();
  t::clearModalScripts();
  EXPECT_EQ(read, std::vector<std::string>{"Salvati modificarile?"});
  EXPECT_TRUE(active);
  EXPECT_EQ(answer, ui::mrYes);

  std::vector<std::string> boxes;
  t::onNextModal([&](ui::Form& f) {
    t::pump();
    t::typeText(*ui::screen().activeControl(), "999");
    kvz::testing::PressOnModal(f, ui::VK_RETURN);
  });
  // The scripts are used up in the order they were registered: the number dialog takes the first,
  // the refusal box the second, and the number dialog shown again the third.
  kvz::testing::AnswerNextBox(&boxes);
  // Shown again after the refusal: the user gives up.
  kvz::testing::AnswerNextBox(nullptr, ui::VK_ESCAPE);
  std::int32_t number = 0;
  EXPECT_FALSE(InputIntegerDlg("Numar", "Cantitate", number, 1, 10));
  t::clearModalScripts();
  EXPECT_EQ(boxes, std::vector<std::string>{"Valoare eronata  !"});
  // The refused 999 stays in the caller's variable although the dialog returned false, so callers
  // must go by the return value and not by the number.
  EXPECT_EQ(number, 999);
}

TEST(MessageDialog, ThreeLabelClicksOnOneButtonMessageIgnore) {
  t::onNextModal([&](ui::Form& f) {
    auto& m = dynamic_cast<TMessageForm&>(f);
    t::pump();
    // No modal result is set here: the clicks themselves have to close the message, with mrIgnore
    // and not with the result of its one button.
    for (int i = 0; i < 3; ++i) m.DoMouse(m.MsgLAbel, ui::mbLeft, 0);
  });
  EXPECT_EQ(ShowKalvMessage("Un mesaj", "", mtInformation, mbOKOnly, mbOK, 0), ui::mrIgnore);
}

TEST(MessageDialog, LightTheme) {
  // The mode is a global. It is put back before the check, so a failure cannot carry the light
  // theme into the next test.
  const auto mode = kvz::ThemeMode;
  kvz::ThemeMode = kvz::tmLight;
  int r = 0;
  showAndAnswer("Instalarea s-a incheiat cu succes.", mtInformation, mbOKOnly, mbOK, "msg_light", r);
  kvz::ThemeMode = mode;
  EXPECT_EQ(r, ui::mrOk);
}

// Every kind of message in the mode the start-up read (the binary runs once per mode): its title, text, button
// captions and picture read on what lies behind them.
TEST(MessageLook, EveryKindReads) {
  const std::string mode = kvz::GetThemeModeName(kvz::ThemeMode);
  const struct {
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
    const char* name;
  } kinds[] = {{mtWarning, mbOKOnly, "warning"},
               {mtError, mbOKCancel, "error"},
               {mtInformation, mbOKOnly, "information"},
               {mtConfirmation, mbYesNoCancel, "confirmation"},
               {mtCustom, mbYesNo, "custom"}};
  for (const auto& k : kinds) {
    t::onNextModal([&](ui::Form& f) {
      t::pump();
      auto& m = dynamic_cast<TMessageForm&>(f);
      auto bmp = t::renderToBitmap(m);
      ASSERT_TRUE(bmp);
      EXPECT_TRUE(t::savePng(*bmp, outDir() + "/msg_look_" + k.name + "_" + mode + ".png"));
      // The picture includes the window frame. Its sides and bottom are taken as equally thick,
      // and what remains of the height is the title: a picture of 516 by 339 with a client area of
      // 500 by 300 gives 8 and 31.
      const int ox = (bmp->width() - m.clientWidth()) / 2, oy = bmp->height() - m.clientHeight() - ox;
      // Turns a control's rectangle into coordinates of the picture, pulled in on each side to
      // keep the control's own border out of the measurement.
      auto in = [&](ui::Control& c, int inset) {
        Rect r = kvz::testing::RectIn(c, m);
        return Rect(r.left + ox + inset, r.top + oy + inset, r.right + ox - inset, r.bottom + oy - inset);
      };
      // Each part to measure with its least contrast: 4.5 for text and buttons, 3.0 for pictures.
      // Parts that are hidden or have no text are left out, as there is nothing to read on them.
      std::vector<std::pair<ui::Control*, double>> parts;
      for (ui::Control* c : {static_cast<ui::Control*>(m.Titlu), static_cast<ui::Control*>(m.MsgLAbel),
                             static_cast<ui::Control*>(m.ActiveMsgLabel), static_cast<ui::Control*>(m.CheckNuMaiAfisa)})
        if (c && c->visible() && !c->caption().empty()) parts.emplace_back(c, 4.5);
      for (ui::Button* b : {m.BtnRenunt, m.BtnOk, m.BtnDa, m.BtnNu})
        if (b->visible()) parts.emplace_back(b, 4.5);
      for (ui::Control* c : {static_cast<ui::Control*>(m.iAtentie), static_cast<ui::Control*>(m.iErr),
                             static_cast<ui::Control*>(m.iInfo), static_cast<ui::Control*>(m.iConf)})
        if (c && c->visible() && c->parent() && c->parent()->visible()) parts.emplace_back(c, 3.0);
      for (auto [c, least] : parts)
        EXPECT_GE(kvz::testing::PartContrast(*bmp, in(*c, 2)), least) << mode << " " << k.name << " " << c->name();
      m.setModalResult(ui::mrCancel);
    });
    ShowKalvMessage(std::string("Mesaj de proba: ") + k.name + ".", "", k.kind, k.buttons, mbOK, 0);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Resource-less message form

// An input dialog is the framework's message form of the confirmation kind, with the kinds' default colours and
// fonts. A double click on its message opens the platform's font dialog; the picked font is kept for that kind and
// part alone (its 13 keys in Design.ini) and the next dialog shows its prompt in it.
TEST(KalvMessageForm, DefaultsAndKindSettings) {
  const std::string dir = ScratchFolder("msgform");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  pf::os::setProgramDir(dir);
  // Stands in for the platform's font dialog and answers it with the queued font. That nothing is
  // pending afterwards shows that the dialog was really opened.
  ui::ScriptedDialogs dialogs;
  ui::Font picked;
  picked.setName("Segoe UI Semibold");
  picked.setSize(12);
  picked.setColor(0x400000);
  dialogs.chooseFont(picked);
  bool first = false;
  t::onNextModal([&](ui::Form& F) {
    auto* m = dynamic_cast<TKalvMessageForm*>(&F);
    ASSERT_NE(m, nullptr) << F.className();
    first = true;
    EXPECT_EQ(m->Tip, mtConfirmation);
    // The settings are indexed by the kind of message, and the font settings also by the part of
    // the form, 1 to 3 here.
    EXPECT_EQ(m->DlgColor[mtError], 0x829CEC);
    EXPECT_EQ(m->DlgFSize[mtError][1], 11);
    EXPECT_EQ(m->DlgFColor[mtError][1], 0xFFFFFF);
    EXPECT_EQ(m->DlgFSize[mtError][2], 8);
    EXPECT_EQ(m->DlgFStyle[mtError][2], 1);
    EXPECT_EQ(m->DlgFSize[mtError][3], 7);
    ASSERT_NE(m->MsgPanel, nullptr);
    savePng(F, "input_dialog");
    // Double-clicks near the panel's corner, which opens the font dialog; the picked font is saved
    // before this input dialog is cancelled.
    t::dblClick(*m->MsgPanel, {4, 4});
    t::pump();
    F.setModalResult(ui::mrCancel);
  });
  std::int64_t value = 5;
  EXPECT_FALSE(InputIntegerDlg("Numar", "Valoare", value, 0, 10));
  ASSERT_TRUE(first);
  EXPECT_EQ(dialogs.pending(), 0u) << "the font dialog opened";
  std::ifstream in(pf::os::besideProgram("Design.ini", pf::os::Access::Write));
  std::string line;
  int keys = 0;
  while (std::getline(in, line)) {
    // Only the lines of the message settings count. Each must contain "_3", so a setting written
    // for another kind would fail here.
    if (line.rfind("MSG_", 0) != 0) continue;
    ++keys;
    EXPECT_NE(line.find("_3"), std::string::npos) << line;
  }
  EXPECT_EQ(keys, 13);
  std::string face, labelFace;
  int size = 0;
  t::onNextModal([&](ui::Form& F) {
    auto* m = dynamic_cast<TKalvMessageForm*>(&F);
    ASSERT_NE(m, nullptr);
    face = m->MsgPanel->font().name();
    size = m->MsgPanel->font().size();
    // Searches all levels below the panel. It is a std::function because a lambda cannot call
    // itself by name. The prompt is recognised by its caption, and its font shows that the label
    // follows the panel.
    std::function<void(ui::WinControl&)> find = [&](ui::WinControl& w) {
      for (int i = 0; i < w.controlCount(); ++i) {
        if (auto* l = dynamic_cast<kvz::TKalvActiveLabel*>(w.controls(i)); l && l->caption() == "Valoare")
          labelFace = l->font().name();
        if (auto* c = dynamic_cast<ui::WinControl*>(w.controls(i))) find(*c);
      }
    };
    find(*m->MsgPanel);
    F.setModalResult(ui::mrCancel);
  });
  EXPECT_FALSE(InputIntegerDlg("Numar", "Valoare", value, 0, 10));
  EXPECT_EQ(face, "Segoe UI Semibold");
  EXPECT_EQ(size, 12);
  EXPECT_EQ(labelFace, "Segoe UI Semibold");
}

// ---------------------------------------------------------------------------------------------------------------
// Tooltip and busy clock

TEST(ToolTip, PlacementStaysInsideWorkArea) {
  const Rect a(0, 0, 1024, 768);
  // The tip keeps its point where it fits. Otherwise it is pushed back inside: at x 900 a width of
  // 200 would end at 1100, so it moves to 1024 - 200 = 824, and at y 760 it moves to 768 - 30 =
  // 738. Negative points become 0.
  EXPECT_EQ(PlaceTip(200, 30, {100, 100}, a), pf::rtl::Point(100, 100));
  EXPECT_EQ(PlaceTip(200, 30, {900, 100}, a), pf::rtl::Point(824, 100));
  EXPECT_EQ(PlaceTip(200, 30, {900, 760}, a), pf::rtl::Point(824, 738));
  EXPECT_EQ(PlaceTip(200, 30, {-50, -5}, a), pf::rtl::Point(0, 0));
}

namespace {
class KeyProbe : public ui::CustomControl {
public:
  // Being a tab stop lets it take the focus, which the tip must give back when it closes.
  explicit KeyProbe(pf::rtl::Component* o) : CustomControl(o) { setTabStop(true); }
};

// A control taking keys on owner, shown: what a tip is shown for.
KeyProbe* ShownProbe(TestDialog& owner) {
  auto* master = new KeyProbe(&owner);
  master->setParent(&owner);
  master->setBounds(20, 60, 200, 24);
  owner.show();
  t::pump();
  return master;
}
}  // namespace

TEST(ToolTip, ForwardsKeysAndClosesAfterTwoSeconds) {
  TestDialog owner(nullptr);
  auto* master = ShownProbe(owner);
  // Created with the dialog as its owner, so the test does not delete it.
  TToolTipFrm* tip = TToolTipFrm::Create(&owner);
  EXPECT_FALSE(tip->TitleBar()->visible());
  ASSERT_NE(tip->Panel1, nullptr);
  EXPECT_EQ(tip->MsgLabel->parent(), tip->Panel1);
  ASSERT_NE(tip->TClose, nullptr);
  EXPECT_EQ(tip->TClose->interval(), 2000);
  EXPECT_FALSE(tip->TClose->enabled());
  // Records what the probe receives from here on, so that keys passed on by the tip can be told
  // from keys it keeps.
  ui::test::MessageLog log(*master);
  // The point is 40 from the right edge of the screen, too near for this text, so the tip has to
  // move left to stay inside the work area.
  tip->ShowFor(master, "Configurare server PostgreSQL - utilizatori si roluri", {ui::screen().width() - 40, 50});
  t::pump();
  EXPECT_TRUE(tip->TClose->enabled());
  const Rect wa = ui::screen().monitorWorkArea(pf::rtl::Point{10, 10});
  EXPECT_LE(tip->left() + tip->width(), wa.right);
  savePng(*tip, "tooltip_shown");
  EXPECT_TRUE(tip->MsgLabel->visible());
  EXPECT_FALSE(tip->TitleBar()->visible());
  EXPECT_EQ(tip->Panel1->height(), tip->clientHeight());
  EXPECT_GT(tip->MsgLabel->width(), 100) << tip->MsgLabel->left() << "," << tip->MsgLabel->top() << " panel "
                                        << tip->Panel1->width() << "x" << tip->Panel1->height();
  int key = 'A';
  tip->KalvTitleFormKeyDown(tip, key, 0);
  char32_t enter = 13;
  tip->KalvTitleFormKeyPress(tip, enter);
  // Return is not passed on as a key press: its character has already been forwarded, and the log
  // below must hold exactly two messages.
  int ret = ui::VK_RETURN;
  tip->KalvTitleFormKeyDown(tip, ret, 0);
  std::vector<std::pair<std::uint32_t, std::intptr_t>> got;
  for (const ui::Message& m : log.messages())
    if (m.msg == ui::WM_KEYDOWN || m.msg == ui::WM_CHAR) got.push_back({m.msg, m.wParam});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(std::uint32_t(ui::WM_KEYDOWN), std::intptr_t('A')));
  EXPECT_EQ(got[1], std::make_pair(std::uint32_t(ui::WM_CHAR), std::intptr_t(13)));
  // Runs the timer's handler at once instead of waiting out the 2000 milliseconds.
  t::fire(*tip->TClose);
  t::pump();
  EXPECT_FALSE(tip->visible());
  EXPECT_FALSE(tip->TClose->enabled());
  EXPECT_TRUE(master->focused());
  owner.hide();
}

// A message of 10,000 lines and a tip of 5,000 characters open inside the work area; the message's text scrolls
// in its column, the tip's text wraps.
TEST(LongTexts, AMessageAndATipOfAnyLengthStayOnTheScreen) {
  const Rect wa = ui::screen().workAreaRect();
  std::string lines;
  // The lines are joined with "#", the line break of message texts, and none follows the last
  // line.
  for (int i = 1; i <= 10000; ++i) lines += "Linia " + std::to_string(i) + (i < 10000 ? "#" : "");
  bool shown = false;
  t::onNextModal([&](ui::Form& f) {
    auto& m = dynamic_cast<TMessageForm&>(f);
    t::pump();
    shown = true;
    EXPECT_GE(m.top(), wa.top);
    EXPECT_GE(m.left(), wa.left);
    EXPECT_LE(m.top() + m.height(), wa.bottom);
    EXPECT_LE(m.left() + m.width(), wa.right);
    auto* scroll = dynamic_cast<ui::ScrollBox*>(m.findComponent("SBMess"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->vertScrollBar().isScrollBarVisible());
    // The buttons stay on the form.
    for (const char* b : {"BtnOk"})
      if (auto* c = dynamic_cast<ui::Control*>(m.findComponent(b))) {
        const auto p = c->clientToScreen({0, 0});
        EXPECT_LE(p.y + c->height(), m.top() + m.height()) << b;
      }
    savePng(m, "msg_ten_thousand_lines");
    m.setModalResult(ui::mrOk);
  });
  EXPECT_EQ(ShowKalvMessage(lines, "", mtInformation, mbOKOnly, mbOK, 0), ui::mrOk);
  EXPECT_TRUE(shown);

  TestDialog owner(nullptr);
  auto* master = ShownProbe(owner);
  TToolTipFrm* tip = TToolTipFrm::Create(&owner);
  std::string text;
  while (text.size() < 5000) text += "Configurare server PostgreSQL ";
  tip->ShowFor(master, text, {40, 50});
  t::pump();
  // The limits are those of the monitor on which the tip was asked for.
  const Rect tipArea = ui::screen().monitorWorkArea(pf::rtl::Point{40, 50});
  EXPECT_GE(tip->left(), tipArea.left);
  EXPECT_GE(tip->top(), tipArea.top);
  EXPECT_LE(tip->left() + tip->width(), tipArea.right);
  EXPECT_LE(tip->top() + tip->height(), tipArea.bottom);
  // A height over 20 is more than a single line takes, so the text must have been broken.
  EXPECT_GT(tip->MsgLabel->height(), 20) << "the text wraps";
  savePng(*tip, "tooltip_long");
  tip->close();
  owner.hide();
}

TEST(BusyClock, HideTwiceTracesOnceAndRestoresControls) {
  TestDialog f(nullptr);
  f.show();
  // This button is already off when the clock disables both of them, so hiding the clock must
  // enable the other one only.
  f.del->setEnabled(false);
  ShowClock(0, f.ok, f.del);
  ASSERT_TRUE(IsClockShown());
  EXPECT_FALSE(f.ok->enabled());
  savePng(*BusyClock().Window, "busy_clock");
  HideClock();
  EXPECT_FALSE(IsClockShown());
  EXPECT_TRUE(f.ok->enabled());
  EXPECT_FALSE(f.del->enabled());
  HideClock();  // idle: nothing
  ShowClock(1, f.ok);
  EXPECT_TRUE(IsClockShown());
  HideClock();
  EXPECT_TRUE(f.ok->enabled());
  f.hide();
}

// ---------------------------------------------------------------------------------------------------------------
// Panels and designer marks

TEST(Panels, MovePanelSnapRules) {
  const Rect area(200, 0, 1000, 700);
  // The threshold lies between 10 and 11: a panel moved from 500 to 489 goes to the area's left
  // edge, 200. Any smaller shift to the left, or one to the right, sends it to the right edge,
  // 1000 - 300 = 700.
  EXPECT_EQ(TKalvMovePanel::SnapLeft(area, 500, 489, 300), 200);  // 11 px to the left
  EXPECT_EQ(TKalvMovePanel::SnapLeft(area, 500, 490, 300), 700);  // 10 px: right edge
  EXPECT_EQ(TKalvMovePanel::SnapLeft(area, 500, 600, 300), 700);
}

TEST(Panels, MovePanelMovesItsFormButNotInTouchMode) {
  TestDialog f(nullptr);
  auto* p = new TKalvMovePanel(&f);
  p->setParent(&f);
  p->setBounds(0, 40, 400, 30);
  f.show();
  t::pump();
  const int l = f.left(), tp = f.top();
  // Pressed at (10, 10) and moved to (30, 15), the form has to follow by the difference, 20 and 5.
  p->mouseDown(ui::mbLeft, 0, 10, 10);
  p->mouseMove(ui::ssLeft, 30, 15);
  p->mouseUp(ui::mbLeft, 0, 30, 15);
  EXPECT_EQ(f.left(), l + 20);
  EXPECT_EQ(f.top(), tp + 5);
  g_TouchMode = true;
  p->mouseDown(ui::mbLeft, 0, 10, 10);
  p->mouseMove(ui::ssLeft, 30, 15);
  p->mouseUp(ui::mbLeft, 0, 30, 15);
  g_TouchMode = false;
  // The same drag in touch mode adds nothing: the form is still where the first drag left it.
  EXPECT_EQ(f.left(), l + 20);
  f.hide();
}

TEST(Panels, PaintedPanelCornerInsetAndMultiLineCaption) {
  TestDialog f(nullptr);
  auto* p = new TKalvPaintedPanel(&f);
  p->setParent(&f);
  p->setBounds(10, 40, 300, 120);
  const int r = p->CornerRadius();
  if (r > 0) {
    // The product is rounded up before one is added: a radius of 6 gives (1758 + 999) / 1000 = 2,
    // plus 1, an inset of 3.
    EXPECT_EQ(p->CornerInset(), (r * 293 + 999) / 1000 + 1);
  }
  // One pixel short of four radii the panel goes square, and the inset goes with the corners.
  p->setWidth(4 * r - 1);
  EXPECT_EQ(p->CornerRadius(), 0);
  EXPECT_EQ(p->CornerInset(), 0);
}

TEST(Panels, CollapsibleBarKeepsBottomEdgeAndHiddenChildren) {
  TestDialog f(nullptr);
  auto* bar = new TKalvCollapsibleBar(&f);
  bar->setParent(&f);
  bar->setAlign(ui::alBottom);
  auto* a = new TKalvPanel(&f);
  a->setParent(bar);
  a->setBounds(20, 2, 60, 30);
  auto* b = new TKalvPanel(&f);
  b->setParent(bar);
  b->setBounds(90, 2, 60, 30);
  // Hidden by its own setting before the bar is ever collapsed, so opening the bar again must not
  // reveal it.
  b->setVisible(false);
  f.show();
  t::pump();
  int shows = 0;
  bar->OnShowHide = [&](pf::rtl::Component*) { ++shows; };
  const int bottom = bar->top() + bar->height();
  bar->SetHidden(true);
  EXPECT_EQ(bar->height(), 15);
  // The bar shrinks from the top: its height falls to 15 while its bottom edge stays in place.
  EXPECT_EQ(bar->top() + bar->height(), bottom);
  EXPECT_FALSE(a->visible());
  bar->SetHidden(false);
  EXPECT_EQ(bar->height(), 38);
  EXPECT_TRUE(a->visible());
  EXPECT_FALSE(b->visible());
  bar->SetHidden(false);
  // The event fires on each call, also on the last one, which changed nothing.
  EXPECT_EQ(shows, 3);
  f.hide();
}

TEST(DesignerMarks, HandlesPlacedAroundControlAndReused) {
  TestDialog f(nullptr);
  auto* c = new TKalvPaintedPanel(&f);
  c->setParent(&f);
  c->setName("PanelX");
  c->setBounds(40, 60, 1, 1);
  // Starts with null entries, which stand for handles not yet created. ShowSelectors fills them
  // once and reuses them on the second call, so the array must be cleared before its first use.
  TSelectArray h{};
  TKalvPanel* marker = nullptr;
  ShowInvisibleMark(c, marker);
  ShowSelectors(c, h, marker);
  TKalvPanel* first = h[0];
  ShowSelectors(c, h, marker);
  EXPECT_EQ(h[0], first);
  // Handles are centred on the control's edges and reach 4 to each side. For a control of 1 by 1
  // at (40, 60), the left ones start at 40 - 4 = 36, the right ones at 41 - 4 = 37 and the bottom
  // ones at 61 - 4 = 57.
  EXPECT_EQ(h[0]->left(), 36);
  EXPECT_EQ(h[1]->left(), 36);
  EXPECT_EQ(h[2]->left(), 37);
  EXPECT_EQ(h[7]->top(), 57);
  EXPECT_EQ(h[0]->tag(), MarkPanelTag);
  EXPECT_EQ(h[3]->name(), "PanelXPSelector3");
  // The marker stays above the handles.
  const auto& list = f.controlList();
  // A later place in the control list means nearer the front, so the marker has to come after the
  // last handle although it was created before them.
  EXPECT_GT(std::find(list.begin(), list.end(), marker) - list.begin(),
            std::find(list.begin(), list.end(), h[7]) - list.begin());
  HideSelectors(h);
  EXPECT_EQ(h[0], nullptr);
  // The first call has set the entries to null, so a second one finds nothing to remove.
  HideSelectors(h);
  HideInvisibleMark(marker);
  EXPECT_EQ(marker, nullptr);
}

TEST(ControlUtilities, PropertiesByName) {
  TKalvPanel p(nullptr);
  p.setCaption("Jos");
  // A property that does not exist still gives true, so the result does not tell a caller that
  // something was set.
  EXPECT_TRUE(SetConnectionProp(&p, "NoSuchProperty", nullptr));
  EXPECT_NE(FindPublishedProp(&p, "Caption"), nullptr);
  EXPECT_EQ(FindPublishedProp(&p, "Nope"), nullptr);
  EXPECT_EQ(GetPropText(&p, "Caption"), "Jos");
}

int main(int argc, char** argv) {
  return RunFrameworkTests(argc, argv, {});
}
