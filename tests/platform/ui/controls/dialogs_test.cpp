// Dialogs through the scripted provider: filters, the open loop, message boxes, colours.
#include <pf/rtl/files.h>
#include <pf/ui/dialogs.h>
#include <pf/ui/testing.h>

#include "test_output.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace pf::ui;

TEST(FileFilter, PairsOfDescriptionAndPatterns) {
  auto f = parseFilter("Text|*.txt;*.log|All|*.*");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].description, "Text");
  EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.txt", "*.log"}));
  EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.*"}));
  auto archive = parseFilter("Service archive  |Service*.zip");
  ASSERT_EQ(archive.size(), 1u);
  EXPECT_EQ(archive[0].description, "Service archive");
  EXPECT_TRUE(matchesFilter("SERVICE_2024.ZIP", archive[0]));
  EXPECT_FALSE(matchesFilter("Service.zip.bak", archive[0]));
  EXPECT_TRUE(matchesFilter("anything", parseFilter(" |*.*")[0]));
  EXPECT_TRUE(matchesPattern("board.ABO", "*.abo"));
  EXPECT_TRUE(matchesPattern("a1.txt", "a?.txt"));
  EXPECT_FALSE(matchesPattern("a12.txt", "a?.txt"));
}

// The caller's loop that insists on an existing file: a missing choice is refused with a message and
// the same dialog comes back until a file exists or the user cancels.
static bool askOpen(OpenDialog& dlg, std::string& fileName) {
  while (true) {
    if (!dlg.execute()) return false;
    fileName = dlg.fileName();
    if (pf::rtl::fileExists(fileName)) return true;
    showMessagePos("File not found!\r" + fileName, -1, -1);
  }
}

TEST(OpenDialog, MissingFileIsRefusedUntilCancel) {
  ScriptedDialogs script;
  std::string missing = kvz::testing::scratchDir("ui-controls") + "no-such-file.zip";
  script.chooseFile(missing);
  script.cancelFile();
  OpenDialog dlg(nullptr);
  dlg.setFilter("Archive|*.zip");
  dlg.setTitle("Deschide fisier");
  dlg.setOptions(ofFileMustExist | ofPathMustExist);
  std::string name = "start";
  EXPECT_FALSE(askOpen(dlg, name));
  EXPECT_EQ(name, missing);
  ASSERT_EQ(script.shown().size(), 3u);
  EXPECT_EQ(script.shown()[0].kind, ScriptedDialogs::Kind::File);
  EXPECT_EQ(script.shown()[0].file.title, "Deschide fisier");
  EXPECT_EQ(script.shown()[0].file.filter, "Archive|*.zip");
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].text, "File not found!\r" + missing);
  EXPECT_EQ(script.messages()[0].x, -1);
  EXPECT_EQ(script.pending(), 0u);
}

TEST(OpenDialog, ExistingFileEndsTheLoop) {
  ScriptedDialogs script;
  std::string dir = kvz::testing::scratchDir("ui-controls");
  std::string existing = dir + "present.zip";
  std::ofstream(existing) << "x";
  script.chooseFile(dir + "absent.zip");
  script.chooseFile(existing, 2);
  OpenDialog dlg(nullptr);
  dlg.setFilter("Archive|*.zip|All|*.*");
  std::string name;
  EXPECT_TRUE(askOpen(dlg, name));
  EXPECT_EQ(name, existing);
  EXPECT_EQ(dlg.filterIndex(), 2);
  EXPECT_EQ(script.shown().size(), 3u);
}

TEST(SaveDialog, PresetsReachTheDialogAndDefaultExtensionIsAdded) {
  ScriptedDialogs script;
  script.chooseFile("/tmp/board");
  SaveDialog dlg(nullptr);
  dlg.setInitialDir("/tmp/");
  dlg.setFileName("old.ABO");
  dlg.setDefaultExt(".ABO");
  dlg.setFilter("KVZ board |*.ABO");
  dlg.setOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.fileName(), "/tmp/board.ABO");
  const FileDialogRequest& r = script.shown()[0].file;
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.initialDir, "/tmp/");
  EXPECT_EQ(r.fileName, "old.ABO");
  EXPECT_TRUE(r.options & ofOverwritePrompt);
}

TEST(Dialogs, CancelledDialogKeepsItsValues) {
  ScriptedDialogs script;
  script.cancelFile();
  OpenDialog dlg(nullptr);
  dlg.setFileName("keep.txt");
  EXPECT_FALSE(dlg.execute());
  EXPECT_EQ(dlg.fileName(), "keep.txt");
}

TEST(Dialogs, MessageBoxesAreAnsweredFromTheScript) {
  ScriptedDialogs script;
  script.answerMessage(mrNo);
  EXPECT_EQ(messageDlg("Continue?", mtConfirmation, mbYesNo), mrNo);
  EXPECT_EQ(messageDlg("Unscripted", mtWarning, mbYesNoCancel), mrYes);
  showMessage("Plain");
  auto m = script.messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].caption, "Confirm");
  EXPECT_EQ(m[0].buttons, static_cast<unsigned>(mbYesNo));
  EXPECT_EQ(m[2].text, "Plain");
  EXPECT_EQ(m[2].buttons, static_cast<unsigned>(mbOK));
}

TEST(Dialogs, AnswerOfAnotherKindFailsLoudly) {
  ScriptedDialogs script;
  script.answerMessage(mrOk);
  OpenDialog dlg(nullptr);
  EXPECT_THROW(dlg.execute(), std::logic_error);
}

TEST(Dialogs, ProviderIsRestoredWhenTheScriptEnds) {
  IDialogProvider* system = &Dialogs::provider();
  {
    ScriptedDialogs script;
    EXPECT_EQ(&Dialogs::provider(), &script);
  }
  EXPECT_EQ(&Dialogs::provider(), system);
}

TEST(ColorDialog, CustomColorsTravelAsColorLines) {
  ScriptedDialogs script;
  script.chooseColor(0x0000FF);
  ColorDialog dlg(nullptr);
  dlg.customColors().add("ColorA=00FF00");
  dlg.customColors().add("ColorC=123456");
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.color(), static_cast<Color>(0x0000FF));
  const auto& in = script.shown()[0].customColors;
  ASSERT_EQ(in.size(), 16u);
  EXPECT_EQ(in[0], static_cast<Color>(0x00FF00));
  EXPECT_EQ(in[1], static_cast<Color>(0xFFFFFF));
  EXPECT_EQ(in[2], static_cast<Color>(0x123456));
  ASSERT_EQ(dlg.customColors().count(), 16);
  EXPECT_EQ(dlg.customColors()[0], "ColorA=00FF00");
  EXPECT_EQ(dlg.customColors()[2], "ColorC=123456");
  EXPECT_EQ(dlg.customColors()[15], "ColorP=FFFFFF");
}

TEST(FontDialog, ChosenFontReplacesTheDialogsFont) {
  ScriptedDialogs script;
  Font chosen;
  chosen.setName("Segoe UI");
  chosen.setHeight(-15);
  chosen.setStyle(fsBold);
  script.chooseFont(chosen);
  script.cancelFont();
  FontDialog dlg(nullptr);
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.font().name(), "Segoe UI");
  EXPECT_EQ(dlg.font().height(), -15);
  EXPECT_EQ(dlg.font().style(), static_cast<FontStyles>(fsBold));
  dlg.font().setHeight(-11);
  EXPECT_FALSE(dlg.execute());
  EXPECT_EQ(dlg.font().height(), -11);
}

TEST(Dialogs, SystemDialogsWithoutAScreenNeitherWaitNorChoose) {
  EXPECT_EQ(messageDlg("Nobody answers", mtConfirmation, mbYesNo), mrYes);
  OpenDialog dlg(nullptr);
  dlg.setFileName("unchanged");
  EXPECT_FALSE(dlg.execute());
  EXPECT_EQ(dlg.fileName(), "unchanged");
  ColorDialog colours(nullptr);
  EXPECT_FALSE(colours.execute());
}
