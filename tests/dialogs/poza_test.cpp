/*
 * Drives the picture viewer form through its handlers and through ShowPicture, covering colour
 * picking, stepping through a list, scaling, printing and capturing the screen. ShowPicture and
 * the screen picker run the form modally, so each test queues its checks with onNextModal before
 * the call, and the queued code must set a modal result to let the call return. Messages go to a
 * host that records and answers them, and the tests count what it has shown. The viewer pointer,
 * the scale step, the clipboard and the printer are global state that outlives a single form.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "answering_message_host.h"
#include "dialogs/DialogForms.h"
#include "dialogs/PozaFrm.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"
#include "theme/KalvThemeApply.h"
#include "program_message_host.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

// Puts the recording message host in place for each test and gives it a folder of its own for
// pictures.
struct Poza : ::testing::Test {
  void SetUp() override {
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    // The host is a member of the fixture, so the program's own host must be back before the
    // fixture is destroyed.
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    fs::remove_all(dir);
  }
  // The process id keeps test processes running at the same time out of each other's files. The
  // folder is made only when a test writes to it; removing one that was never made does no harm.
  fs::path dir = fs::temp_directory_path() / ("kvz-poza-" + std::to_string(::getpid()));
  // Writes a picture of one colour and returns its path. Tests recognise the pictures by their
  // width.
  std::string Png(const char* name, int w, int h, pf::rtl::Color c) {
    fs::create_directories(dir);
    ui::Bitmap b(w, h);
    b.canvas().brush().setColor(c);
    b.canvas().fillRect(pf::rtl::Rect(0, 0, w, h));
    const std::string p = (dir / name).string();
    b.savePng(p);
    return p;
  }
  kvz::testing::AnsweringMessageHost host;
};

TEST_F(Poza, CtrlClicksAddColourLinesAndAClickOnALineTakesItsColour) {
  std::unique_ptr<TFrmPoza> f(new TFrmPoza(nullptr));
  // The form is built directly with new, so the step that follows loading is called by hand.
  f->loaded();
  // The left half, x from 0 to 9, is white and the right half, x from 10 to 19, is black. The
  // clicks at x = 2 and x = 15 therefore land one in each colour.
  auto bmp = std::make_unique<ui::Bitmap>(20, 10);
  bmp->canvas().brush().setColor(pf::rtl::clWhite);
  bmp->canvas().fillRect(pf::rtl::Rect(0, 0, 10, 10));
  bmp->canvas().brush().setColor(pf::rtl::clBlack);
  bmp->canvas().fillRect(pf::rtl::Rect(10, 0, 20, 10));
  f->Poza->picture().setGraphic(std::move(bmp));
  f->MsgMemo->setVisible(true);
  f->show();
  f->PozaMouseUp(f->Poza, ui::mbLeft, 0, 2, 2);  // without Ctrl: nothing
  f->PozaMouseUp(f->Poza, ui::mbLeft, ui::ssCtrl, 2, 2);
  f->PozaMouseUp(f->Poza, ui::mbLeft, ui::ssCtrl, 15, 2);
  ASSERT_EQ(f->MsgMemo->lines().count(), 2);
  EXPECT_EQ(f->MsgMemo->lines()[0], "$FFFFFF");
  EXPECT_EQ(f->MsgMemo->lines()[1], "$000000");
  // The position is column first, then line: {1, 0} is on the white line and {1, 1} on the black
  // one.
  f->MsgMemo->setCaretPos({1, 0});
  f->MsgMemoClick(f->MsgMemo);
  EXPECT_EQ(f->color(), pf::rtl::clWhite);
  f->MsgMemo->setCaretPos({1, 1});
  f->MsgMemoClick(f->MsgMemo);
  EXPECT_EQ(f->color(), pf::rtl::clBlack);
  // Closing with another text on the clipboard asks, and Yes copies the lines.
  ui::clipboard().setAsText("altceva");
  f->close();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], "Copy colors to clipboard?");
  EXPECT_EQ(ui::clipboard().asText(), f->MsgMemo->text());
  // With the lines already there, closing asks nothing.
  f->show();
  f->close();
  // The host keeps its messages from the first close, so a count still at 1 means that no second
  // question was asked.
  EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(Poza, AListOfThreeStepsToTheLastAndDisablesNext) {
  pf::rtl::StringList list;
  list.add(Png("a.png", 400, 300, pf::rtl::clRed));
  list.add(Png("b.png", 500, 300, pf::rtl::clGreen));
  list.add(Png("c.png", 600, 300, pf::rtl::clBlue));
  t::onNextModal([](ui::Form& form) {
    auto& f = static_cast<TFrmPoza&>(form);
    // The global points to the viewer only while it is open; after ShowPicture returns it is null
    // again.
    EXPECT_EQ(g_PictureViewer, &f);
    EXPECT_TRUE(f.prevPict->visible());
    EXPECT_FALSE(f.prevPict->enabled());
    EXPECT_EQ(f.Poza->picture().width(), 400);
    // Two steps go from index 0 to index 2, the last of three, and the width of 600 confirms that
    // the third file is loaded.
    f.nextPictClick(&f);
    f.nextPictClick(&f);
    EXPECT_EQ(f.currentImgIndex, 2);
    EXPECT_EQ(f.Poza->picture().width(), 600);
    EXPECT_FALSE(f.nextPict->enabled());
    EXPECT_TRUE(f.prevPict->enabled());
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "picture_viewer.png");
    f.setModalResult(ui::mrOk);
  });
  ShowPicture("", ".png", "Poze", nullptr, &list);
  EXPECT_EQ(g_PictureViewer, nullptr);
  // One file: no arrows.
  pf::rtl::StringList one;
  one.add(list[0]);
  t::onNextModal([](ui::Form& form) {
    EXPECT_FALSE(static_cast<TFrmPoza&>(form).prevPict->visible());
    EXPECT_FALSE(static_cast<TFrmPoza&>(form).nextPict->visible());
    form.setModalResult(ui::mrOk);
  });
  ShowPicture("", "", "Una", nullptr, &one);
}

TEST_F(Poza, AJpegThreeScreensWideOpensAtTheQuarterAndCtrlWheelUpGivesTheHalf) {
  const int sw = ui::screen().width();
  fs::create_directories(dir);
  // Three screens wide: with a screen of 1920 the picture is 5760, its half 2880 and its quarter
  // 1440. The quarter is the first that fits, so the viewer opens at step 2.
  ui::Bitmap b(3 * sw, sw);
  b.canvas().brush().setColor(pf::rtl::clTeal);
  b.canvas().fillRect(pf::rtl::Rect(0, 0, 3 * sw, sw));
  ui::JpegImage j;
  j.assign(b);
  const std::string file = (dir / "mare.jpg").string();
  ASSERT_TRUE(j.saveToFile(file));
  t::onNextModal([sw](ui::Form& form) {
    auto& f = static_cast<TFrmPoza&>(form);
    EXPECT_EQ(g_JpegScaleStep, 2);
    // The reduced width is rounded up, hence the 3 added before dividing by 4 and the 1 added
    // before dividing by 2 further down.
    EXPECT_EQ(f.Poza->width(), (3 * sw + 3) / 4);
    EXPECT_EQ(f.width(), f.Poza->width() + 2 * f.borderWidth() + 20);
    EXPECT_EQ(f.PanelMsg->caption(), "CTRL+Scroll mouse pentru redimensionare");
    bool handled = false;
    f.MouseWheel(f.ScrollArea, 0, 120, {0, 0}, handled);  // without Ctrl: nothing
    EXPECT_EQ(g_JpegScaleStep, 2);
    f.MouseWheel(f.ScrollArea, ui::ssCtrl, 120, {0, 0}, handled);
    EXPECT_EQ(g_JpegScaleStep, 1);
    EXPECT_EQ(f.Poza->width(), (3 * sw + 1) / 2);
    // The half is one and a half screens wide, so the window stops at the screen width and the
    // picture extends beyond it.
    EXPECT_EQ(f.width(), sw);
    f.setModalResult(ui::mrOk);
  });
  ShowPicture(file, ".jpg", "Mare", nullptr, nullptr);
}

TEST_F(Poza, AMissingFileIsReportedAndTheViewerStillOpens) {
  bool opened = false;
  t::onNextModal([&](ui::Form& form) {
    opened = true;
    form.setModalResult(ui::mrOk);
  });
  ShowPicture("/nu/exista/poza.jpg", "", "x", nullptr, nullptr);
  // The message alone is not enough: the viewer must open after it, or the queued code would not
  // run.
  EXPECT_TRUE(opened);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Nu gasesc fisierul"), std::string::npos);
  EXPECT_NE(host.shown[0].find("/nu/exista/poza.jpg"), std::string::npos);
}

// "Print to file" chosen in the print dialog writes the PDF without any printer; a printer chosen there on a
// machine without one is refused with a message that says why, and the viewer stays.
TEST_F(Poza, ThePrintButtonPrintsThePictureAcrossThePage) {
  const std::string out = (dir / "poza.pdf").string();
  fs::create_directories(dir);
  // The printer object is shared, so its output file is cleared before the test and again after
  // it; a name left behind would send a later print to that file.
  ui::printer().setOutputFileName("");
  ui::ScriptedDialogs d;
  // The answers are used in order: the first click on BPrint prints to the file, the second
  // chooses a printer.
  d.confirmPrintToFile(out);
  d.confirmPrint();
  bool Stayed = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TFrmPoza&>(form);
    t::click(*f.BPrint, t::centre(*f.BPrint));
    EXPECT_TRUE(fs::exists(out));
    t::click(*f.BPrint, t::centre(*f.BPrint));
    // A modal result still at 0 means the second print, refused or not, did not close the viewer.
    Stayed = form.modalResult() == 0;
    form.setModalResult(ui::mrOk);
  });
  ShowPicture(Png("p.png", 100, 50, pf::rtl::clRed), "", "x", nullptr, nullptr);
  ui::printer().setOutputFileName("");
  EXPECT_TRUE(fs::exists(out));
  EXPECT_GT(fs::file_size(out), 100u);
  EXPECT_EQ(d.shown().size(), 2u);
  EXPECT_TRUE(Stayed);
  // The refusal can only be expected where no printer is installed; elsewhere the message is not
  // checked.
  if (ui::printer().printers().empty()) {
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_NE(host.shown[0].find("There is no default printer"), std::string::npos) << host.shown[0];
  }
}

TEST_F(Poza, TheScreenColourPickerCapturesAndIsTheColourPickersRoute) {
  ASSERT_NE(kvz::g_PickScreenColor, nullptr);
  ui::Form back(nullptr);
  back.setBounds(0, 0, 300, 200);
  back.setColor(0x00FF00);
  back.show();
  t::pump(10);
  t::onNextModal([](ui::Form& form) {
    auto& f = static_cast<TFrmPoza&>(form);
    EXPECT_EQ(f.GetCaption(), "Pick color: Ctrl Mouse!");
    EXPECT_TRUE(f.BPick->visible());
    EXPECT_TRUE(f.MsgMemo->visible());
    EXPECT_FALSE(f.BPrint->visible());
    EXPECT_GT(f.Poza->picture().width(), 0);
    f.PozaMouseUp(f.Poza, ui::mbLeft, ui::ssCtrl, 50, 50);
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "screen_colour_picker.png");
    // the hint is shown as written, "&" included, and whole
    EXPECT_EQ(f.PanelMsg->caption(), "Click Ctrl & Mouse to color...");
    EXPECT_FALSE(f.PanelMsg->showAccelChar());
    // The small bitmap only lends a canvas with the label's font, to measure how wide the caption
    // is when drawn.
    ui::Bitmap measure(4, 4);
    measure.canvas().font().assign(f.PanelMsg->font());
    EXPECT_GE(f.PanelMsg->width(), measure.canvas().textWidth(f.PanelMsg->caption()));
    // Removes the line added by the Ctrl click, because closing with colours that are not on the
    // clipboard asks whether to copy them.
    f.MsgMemo->clear();
    f.setModalResult(ui::mrOk);
  });
  kvz::g_PickScreenColor();
  EXPECT_EQ(g_PictureViewer, nullptr);
}

}  // namespace
