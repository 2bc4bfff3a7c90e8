/*
 * Checks the interface helpers one at a time on real forms, controls, menus and bitmaps: loading
 * pictures, component names, hit testing, menu numbering, finding windows, drawing text and the
 * recorder's lines. Most tests build a few objects, call one helper and compare its result with
 * fixed values. Several helpers depend on globals such as the font settings, the recorder's state,
 * the popup tracker or the application's main form. A test that changes one of these puts it back
 * or clears it, because the following tests run in the same process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "pf/rtl/stringlist.h"
#include "pf/ui/application.h"
#include "pf/ui/control.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/menus.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtilsUI.h"
#include "test_output.h"

namespace {

// Gets encoded PNG bytes by saving a picture of 3 x 2 pixels to the output folder and reading the
// file back. The size is deliberately uneven, so that swapped width and height would show.
pf::rtl::Bytes SmallPngBytes() {
  pf::ui::PngImage png;
  png.setSize(3, 2);
  png.setPixel(0, 0, 0x0000FF);
  const std::string path = kvz::testing::testOutputDir("utilui") + "/blob.png";
  EXPECT_TRUE(png.saveToFile(path));
  return pf::ui::readFileBytes(path);
}

}  // namespace

TEST(LoadPictureFromBlob, PngBlobGivesPictureOfItsSize) {
  const pf::rtl::Bytes blob = SmallPngBytes();
  ASSERT_GE(blob.size(), 44u);
  std::unique_ptr<pf::ui::Picture> picture;
  ASSERT_TRUE(LoadPictureFromBlob(blob, picture));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 3);
  EXPECT_EQ(picture->height(), 2);
  // The picture must hold a PNG graphic, not merely an image of the right size.
  EXPECT_NE(dynamic_cast<pf::ui::PngImage*>(picture->graphic()), nullptr);
}

TEST(LoadPictureFromBlob, BytesThatAreNoPictureLeaveNothing) {
  // Starts with an existing picture, to show that a failed load clears what the caller passed in
  // and does not leave the old picture standing.
  std::unique_ptr<pf::ui::Picture> picture = std::make_unique<pf::ui::Picture>();
  const std::string text = "This is a plain text and no picture at all, long enough to be read.";
  EXPECT_FALSE(LoadPictureFromBlob(pf::rtl::Bytes(text.begin(), text.end()), picture));
  EXPECT_EQ(picture, nullptr);
  // An empty blob is refused in the same way as bytes of an unknown kind.
  EXPECT_FALSE(LoadPictureFromBlob(pf::rtl::Bytes(), picture));
  EXPECT_EQ(picture, nullptr);
}

TEST(LoadPictureFromBlob, PngSignatureOverDamagedDataFails) {
  pf::rtl::Bytes blob = SmallPngBytes();
  // The PNG signature takes 8 bytes and the header chunk 25, so both end at byte 33. Cutting at 50
  // keeps them whole and breaks what follows, so recognising the format alone is not enough to
  // succeed.
  blob.resize(50);  // signature intact, image data cut off
  std::unique_ptr<pf::ui::Picture> picture;
  EXPECT_FALSE(LoadPictureFromBlob(blob, picture));
  EXPECT_EQ(picture, nullptr);
}

TEST(UniqueGlobalComponentName, SkipsTakenNames) {
  auto& app = pf::ui::application();
  EXPECT_EQ(UniqueGlobalComponentName("UtilUiFree"), "UtilUiFree");
  auto* a = new pf::rtl::Component(&app);
  a->setName("UtilUiBase");
  auto* b = new pf::rtl::Component(&app);
  b->setName("UtilUiBase_1");
  // The plain name and the one with _1 are taken, so the next free number is 2.
  EXPECT_EQ(UniqueGlobalComponentName("UtilUiBase"), "UtilUiBase_2");
  delete a;
  // With the plain name free again it is returned, although "UtilUiBase_1" still exists: the bare
  // name is tried before the numbered ones.
  EXPECT_EQ(UniqueGlobalComponentName("UtilUiBase"), "UtilUiBase");
  delete b;
}

TEST(ResizeHitTest, AnswersBorderCodesOfARealControl) {
  pf::ui::Form form(nullptr);
  form.setBounds(100, 100, 400, 300);
  // A control size, a point measured from the control's top left corner, and the expected Windows
  // hit-test code: 10 to 17 are the borders and corners, 2 is the caption. On a 20 x 20 control
  // the point 5,5 still belongs to the top left corner (13), while 6,0 is already the top border
  // (12).
  struct Case {
    int w, h, dx, dy, code;
  };
  const Case cases[] = {
      // 20 x 20: corners of 6 x 6.
      {20, 20, 0, 0, 13}, {20, 20, 5, 5, 13}, {20, 20, 6, 0, 12}, {20, 20, 19, 0, 14}, {20, 20, 0, 19, 16},
      {20, 20, 19, 19, 17}, {20, 20, 10, 19, 15}, {20, 20, 19, 10, 11}, {20, 20, 0, 10, 10},
      {20, 20, 10, 10, 2},
      // 300 x 200: corners of 10 x 10.
      {300, 200, 9, 9, 13}, {300, 200, 10, 10, 2}, {300, 200, 150, 195, 15}, {300, 200, 299, 199, 17},
  };
  for (const Case& c : cases) {
    pf::ui::WinControl ctl(nullptr);
    ctl.setParent(&form);
    ctl.setBounds(30, 40, c.w, c.h);
    const pf::rtl::Point origin = ctl.clientOrigin();
    pf::ui::Message m;
    m.msg = pf::ui::WM_NCHITTEST;
    // The hit-test message carries screen coordinates, so the control's origin on the screen is
    // added to the offset.
    m.lParam = pf::ui::makeLParam(origin.x + c.dx, origin.y + c.dy);
    // No case expects -1, so a call that leaves the result untouched fails.
    m.result = -1;
    ResizeHitTest(ctl, m);
    EXPECT_EQ(m.result, c.code) << c.w << "x" << c.h << " at " << c.dx << "," << c.dy;
    // The control is destroyed at the end of the iteration while the form lives on, so it is
    // detached first.
    ctl.setParent(nullptr);
  }
}

TEST(PrefixMenuCaptionsWithCode, NumbersLeavesWithTagsOnly) {
  pf::ui::PopupMenu menu(nullptr);
  auto* sub = new pf::ui::MenuItem(&menu);
  sub->setCaption("Documente");
  sub->setTag(5);  // has children: never numbered itself
  menu.items().add(sub);
  auto* seven = new pf::ui::MenuItem(&menu);
  seven->setCaption("Factura");
  seven->setTag(7);
  sub->add(seven);
  auto* big = new pf::ui::MenuItem(&menu);
  big->setCaption("Aviz");
  big->setTag(123);
  sub->add(big);
  // This leaf gets no tag, so its caption must stay as it is.
  auto* plain = new pf::ui::MenuItem(&menu);
  plain->setCaption("Iesire");
  menu.items().add(plain);

  PrefixMenuCaptionsWithCode(&menu.items());
  EXPECT_EQ(sub->caption(), "Documente");
  // The number is padded to two places: 7 becomes " 7", while 123 is longer and stays as it is.
  EXPECT_EQ(seven->caption(), " 7 - Factura");
  EXPECT_EQ(big->caption(), "123 - Aviz");
  EXPECT_EQ(plain->caption(), "Iesire");
  // The helper does not recognise its own prefix: a second run numbers the caption again, so a
  // menu should go through it only once.
  PrefixMenuCaptionsWithCode(&menu.items());
  EXPECT_EQ(seven->caption(), " 7 -  7 - Factura");
}

// Covers the ways to a form: through the parents when there is no owner, through the owner when
// there is no parent, and null when neither leads to one.
TEST(OwningForm, NestedControlFindsItsForm) {
  auto* form = new pf::ui::Form(nullptr);
  // Owned by nobody: the top of the parent chain decides.
  auto* panel = new pf::ui::WinControl(nullptr);
  panel->setParent(form);
  auto* inner = new pf::ui::WinControl(nullptr);
  inner->setParent(panel);
  EXPECT_EQ(OwningForm(inner), form);
  // Owned by a form but sitting nowhere.
  auto* owned = new pf::ui::WinControl(form);
  EXPECT_EQ(OwningForm(owned), form);
  // Neither owner nor top parent a form.
  pf::ui::WinControl loose(nullptr);
  pf::ui::WinControl child(nullptr);
  child.setParent(&loose);
  EXPECT_EQ(OwningForm(&child), nullptr);
  child.setParent(nullptr);
  // These two controls have no owner that would free them, so they are detached and deleted by
  // hand, the inner one first. The one created with the form as owner goes with the form.
  inner->setParent(nullptr);
  delete inner;
  panel->setParent(nullptr);
  delete panel;
  delete form;
}

TEST(SetGridFontSize, EightOrTheBigFontSize) {
  pf::ui::Font font;
  // The starting size differs from both expected results, 8 and 11, so each check proves that the
  // size was really set.
  font.setSize(12);
  const bool oldBig = g_BigFonts;
  const auto oldSize = g_BigFontSize;
  g_BigFonts = false;
  SetGridFontSize(nullptr, font);
  EXPECT_EQ(font.size(), 8);
  g_BigFonts = true;
  g_BigFontSize = 11;
  SetGridFontSize(nullptr, font);
  EXPECT_EQ(font.size(), 11);
  g_BigFonts = oldBig;
  g_BigFontSize = oldSize;
}

TEST(PopupMenuUnderControl, ShowsAtBottomLeftCornerInScreenCoordinates) {
  pf::ui::Form form(nullptr);
  form.setBounds(50, 60, 300, 200);
  pf::ui::WinControl button(nullptr);
  button.setParent(&form);
  button.setBounds(20, 30, 80, 25);
  pf::ui::PopupMenu menu(nullptr);
  pf::rtl::Point shownAt(-1, -1);
  // The tracker takes the place of the real popup loop: it notes the point and returns no chosen
  // item, so the test does not wait for a user.
  pf::ui::PopupMenu::setTracker([&](pf::ui::PopupMenu&, pf::rtl::Point p) {
    shownAt = p;
    return nullptr;
  });
  PopupMenuUnderControl(&button, &menu);
  // The tracker refers to a local of this test, so it must be removed before the test ends.
  pf::ui::PopupMenu::setTracker(nullptr);
  // The button starts at 20,30 and is 25 high, so its bottom left corner is at 20,55 in the form.
  EXPECT_EQ(shownAt, form.clientToScreen(pf::rtl::Point(20, 55)));
  button.setParent(nullptr);
}

TEST(FindProcessMainWindow, OnlyOwnShownForms) {
  pf::ui::Form form(nullptr);
  form.setBounds(10, 10, 200, 100);
  form.show();
  // A process number that is not this program's gives null, even though a form is showing.
  EXPECT_EQ(FindProcessMainWindow(-5), nullptr);
  pf::ui::Form* found = FindProcessMainWindow(static_cast<int>(::getpid()));
  EXPECT_NE(found, nullptr);
  form.hide();
}

TEST(FindProcessMainWindow, SkipsToolWindowsAndOwnedForms) {
  pf::ui::Form* oldMain = pf::ui::application().mainForm();
  // The application's main form is taken away for this test, so that the search has to choose
  // among the forms made here.
  pf::ui::application().setMainForm(nullptr);
  pf::ui::Form tool(nullptr);
  tool.setBorderStyle(pf::ui::bsToolWindow);
  tool.show();
  pf::ui::Form owner(nullptr);
  pf::ui::Form owned(nullptr);
  // The popup parent makes this an owned window, which must be passed over just like the tool
  // window although both are showing.
  owned.setPopupParent(&owner);
  owned.show();
  EXPECT_EQ(FindProcessMainWindow(static_cast<int>(::getpid())), nullptr);
  owner.show();
  owner.setWindowState(pf::ui::wsMinimized);
  // A minimised form still counts as shown and is found.
  EXPECT_EQ(FindProcessMainWindow(static_cast<int>(::getpid())), &owner);
  owner.hide();
  owned.hide();
  tool.hide();
  pf::ui::application().setMainForm(oldMain);
}

TEST(ForceForegroundWindow, RestoresAMinimisedForm) {
  pf::ui::Form form(nullptr);
  form.setBounds(10, 10, 200, 100);
  form.show();
  form.setWindowState(pf::ui::wsMinimized);
  const bool foreground = ForceForegroundWindow(&form);
  EXPECT_EQ(form.windowState(), pf::ui::wsNormal);
  // Whether the form really comes to the front depends on the desktop, so the answer is compared
  // with the form's actual state and not simply expected to be true.
  EXPECT_EQ(foreground, form.active());
  EXPECT_FALSE(ForceForegroundWindow(nullptr));
  form.hide();
}

TEST(DrawTextStr, DrawsTheTextIntoTheRectangle) {
  pf::ui::Bitmap bmp(120, 30);
  bmp.canvas().font().setColor(0x000000);
  pf::rtl::Rect r(0, 0, 120, 30);
  DrawTextStr(bmp.canvas(), "Salut", r, pf::ui::DT_LEFT | pf::ui::DT_SINGLELINE);
  int dark = 0;
  for (int y = 0; y < bmp.height(); ++y) {
    const std::uint8_t* row = bmp.scanLine(y);
    for (int x = 0; x < bmp.width(); ++x)
      if (row[x * 3] < 128) ++dark;
  }
  EXPECT_GT(dark, 10);
  pf::rtl::Rect calc(0, 0, 500, 0);
  // With DT_CALCRECT the text is only measured: the rectangle starts 500 wide and must shrink to
  // the width of the word.
  DrawTextStr(bmp.canvas(), "Salut", calc, pf::ui::DT_CALCRECT | pf::ui::DT_SINGLELINE);
  EXPECT_GT(calc.width(), 0);
  EXPECT_LT(calc.width(), 120);
}

// ---- Recorder line heads and key names ----

TEST(Recorder, KeyNamesWithShiftMarks) {
  // The shift value is a set of bits: 1 gives "!", 2 gives "~" and 4 gives "^", written in the
  // order "~!^". Key 65 has no bracketed name but still yields its mark, so 65 with 4 gives "^";
  // key 122 without shift gives nothing.
  struct Case {
    int key;
    unsigned shift;
    const char* text;
  };
  const Case cases[] = {
      {13, 0, "[Enter]"},      {13, 1 | 2 | 4, "~!^[Enter]"}, {33, 0, "[PageUp]"}, {34, 1, "![PageDown]"},
      {8, 0, "[BS]"},          {20, 0, "[Caps]"},             {45, 0, "[Ins]"},     {112, 0, "[F1]"},
      {121, 4, "^[F10]"},      {122, 0, ""},                  {65, 4, "^"},         {65, 0, ""},
  };
  const bool was = g_Recording;
  g_Recording = true;
  for (const Case& k : cases) {
    // The leading "x" proves that the name is appended to the line and does not replace it.
    std::string line = "x";
    RecorderKeyName(k.key, k.shift, line);
    EXPECT_EQ(line, std::string("x") + k.text) << k.key << " " << k.shift;
  }
  std::string typed;
  RecorderKeyChar(U'a', 0, typed);
  RecorderKeyChar(U'B', 1, typed);
  RecorderKeyChar(U'\u0103', 0, typed);
  // The shifted B gets its "!" mark, and the character U+0103 is appended as its two UTF-8 bytes
  // C4 83.
  EXPECT_EQ(typed, "a!B\xC4\x83");
  g_Recording = false;
  std::string off;
  RecorderKeyName(13, 0, off);
  RecorderKeyChar(U'a', 0, off);
  EXPECT_EQ(off, "");
  g_Recording = was;
}

TEST(Recorder, ExecuteFormHeadUsesTheOuterControlBelowTheForms) {
  std::unique_ptr<pf::ui::Form> outer{pf::ui::Form::createNew(nullptr)};
  outer->setName("FrmMain");
  auto* inner = pf::ui::Form::createNew(outer.get());
  inner->setName("FrmList");
  inner->setParent(outer.get());
  auto* panel = new pf::ui::CustomControl(inner);
  panel->setName("PTop");
  panel->setParent(inner);
  auto* leaf = new pf::ui::CustomControl(inner);
  leaf->setName("Grid1");
  leaf->setParent(panel);
  // The path names the nested forms from the outermost inwards and leaves out the panel and the
  // grid. The text ends with an open quote because it is only the head of a line.
  EXPECT_EQ(RecorderExecuteForm(leaf), "  ExecuteForm(Aliases.KVZ.FrmMain.FrmList,'");
  EXPECT_EQ(RecorderFormPath(panel), "Aliases.KVZ.FrmMain.FrmList");
  outer->setName("ServiceMainForm");
  // The name of the outermost form decides the alias: "ServiceMainForm" gives KalvService where
  // "FrmMain" gave KVZ.
  EXPECT_EQ(RecorderFormPath(inner), "Aliases.KalvService.ServiceMainForm");
}

TEST(Recorder, FormNameObjectPathAndBothAliasLineForms) {
  std::unique_ptr<pf::ui::Form> outer{pf::ui::Form::createNew(nullptr)};
  outer->setName("ServiceMainForm");
  auto* doc = pf::ui::Form::createNew(outer.get());
  doc->setName("FrmDoc");
  doc->setParent(outer.get());
  auto* panel = new pf::ui::CustomControl(doc);
  panel->setName("PTop");
  panel->setParent(doc);
  auto* edit = new pf::ui::CustomControl(doc);
  edit->setName("ENume");
  edit->setParent(panel);

  pf::rtl::StringList* keep = g_RecorderLines;
  // Without a recorder list the form name is empty, and the object line is not added even to a
  // list passed in directly.
  g_RecorderLines = nullptr;
  EXPECT_EQ(RecorderFormName(edit), "");  // nothing records
  pf::rtl::StringList lines;
  RecorderObjectLine(edit, &lines, false);
  EXPECT_EQ(lines.count(), 0);

  pf::rtl::StringList memo;
  g_RecorderLines = &memo;
  EXPECT_EQ(RecorderFormName(edit), "FrmDoc");
  // The object path follows the service alias, while the object lines checked below are written
  // with the KVZ alias for the same control.
  EXPECT_EQ(RecorderObjectPath(edit), "Aliases.KalvService.ServiceMainForm.FrmDoc.PTop.ENume");
  RecorderObjectLine(edit, &lines, false);
  // With no list passed in, the line goes to the global recorder list, here in its log message
  // form. The call before it wrote the case label form, with the name in capitals, to its own
  // list.
  RecorderObjectLine(edit, nullptr, true);
  auto* nameless = new pf::ui::CustomControl(doc);
  // A control without a name adds nothing, so the list below still holds a single line.
  RecorderObjectLine(nameless, nullptr, true);
  EXPECT_EQ(lines.toVector(), std::vector<std::string>{
                                  "      'ENUME' :\t Obj := Aliases.KVZ.ServiceMainForm.FrmDoc.PTop.ENume;   // "
                                  "TCustomControl"});
  EXPECT_EQ(memo.toVector(), std::vector<std::string>{
                                 "Log.Message('***  ENume Obj := Aliases.KVZ.ServiceMainForm.FrmDoc.PTop.ENume;   "
                                 "// TCustomControl***  ');"});
  // The global points to a local list, so it is put back before that list is destroyed.
  g_RecorderLines = keep;
}
