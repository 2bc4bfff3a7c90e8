#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/files.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslate.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "program_message_host.h"

namespace {

using pf::db::MemTable;

// Writes a translation file of (Obj, Prop, Trad) records.
void writeStore(const std::string& path, const std::vector<std::tuple<std::string, int, std::string>>& rows) {
  MemTable t;
  t.fieldDefs().add("Obj", pf::db::ftString, 500);
  t.fieldDefs().add("Prop", pf::db::ftInteger);
  t.fieldDefs().add("Trad", pf::db::ftWideString, 3000);
  t.createDataSet();
  for (const auto& [o, p, s] : rows) t.appendRecord({o, p, s});
  pf::rtl::forceDirectories(pf::rtl::extractFileDir(path));
  t.saveToFile(path);
}

std::map<std::string, std::string> readStore(const std::string& path) {
  MemTable t;
  t.loadFromFile(path);
  std::map<std::string, std::string> m;
  for (t.first(); !t.eof(); t.next())
    m[t.fieldByName("Obj").asString() + "/" + t.fieldByName("Prop").asString()] = t.fieldByName("Trad").asString();
  return m;
}

// Numbered parts up to Chars letters: a text cut anywhere ends in a part of another number or length.
std::string LongText(std::size_t Chars) {
  std::string text;
  for (int i = 1; pf::rtl::utf8::length(text) < Chars; ++i) text += "Partea " + std::to_string(i) + " înșirată; ";
  return pf::rtl::utf8::truncate(text, Chars);
}

class Translation : public ::testing::Test {
protected:
  TempProgramFolder dir;
  void SetUp() override {
    InitGlobals();
    FreeTextModules();
    CreateTextModules();
    MessagesStart();
    g_Language = "EN";
    g_TranslationOn = true;
  }
  void TearDown() override {
    TKalvPersistenceTrad::Reset();
    FreeTextModules();
    CreateTextModules();
    MessagesStart();
  }
  std::string ro(const std::string& f) { return MultilangFolder() + "RO/" + f; }
  std::string en(const std::string& f) { return MultilangFolder() + "EN/" + f; }
};

TEST(LexiconKeyTest, NormalisationTable) {
  EXPECT_EQ(LexiconKey("Salvare date!"), "SALVAREDATE");
  EXPECT_EQ(LexiconKey("salvare, (date)"), "SALVAREDATE");
  EXPECT_EQ(LexiconKey("a.b;c[d]e-f_g&h*i'j?k\"l#m/n\\o|p^q@r\r\ns"), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(LexiconKey("ShowRecordCodeField=Cod"), "");
  EXPECT_TRUE(NeverStoredTranslation("..."));
  EXPECT_TRUE(NeverStoredTranslation("42"));
  EXPECT_FALSE(NeverStoredTranslation("4,5"));
  EXPECT_TRUE(NeverStoredInLexicon("4,5"));
  EXPECT_FALSE(NeverStoredInLexicon("Text"));
}

TEST_F(Translation, RomanianTranslatesNothing) {
  g_Language = "RO";
  g_TranslationOn = false;
  EXPECT_FALSE(TranslateTextModule(Ml));
}

TEST_F(Translation, WriterSkipsNeverStoredValuesAndFitsFields) {
  TKalvPersistenceTrad::SetPersistencePath("FormaTest");
  EXPECT_EQ(TKalvPersistenceTrad::GetPersistencePath(), en("FormaTest.FDS"));
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  for (const char* v : {"", "...", "=", "%", "-", "123"}) w->WriteProperty("Edit1", 1, v);
  w->WriteProperty("Label1", 1, "A long caption");
  w->WriteProperty("label1", 1, "Short");  // the key compares without case: replaced
  w->Flush();
  EXPECT_EQ(readStore(en("FormaTest.FDS")).size(), 1u);
  w->Flush();  // the replaced longer text still sized the first flush; the next one narrows
  TKalvPersistenceTrad::ReleaseWriter();
  MemTable t;
  t.loadFromFile(en("FormaTest.FDS"));
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.fieldByName("Trad").asString(), "Short");
  EXPECT_EQ(t.fieldByName("Trad").size(), 5);
  EXPECT_EQ(t.fieldByName("Obj").size(), 6);
  IKalvReader* r = TKalvPersistenceTrad::GetReader();
  EXPECT_EQ(r->ReadValue("LABEL1", 1, "x"), "Short");
  EXPECT_EQ(r->ReadValue("Label1", 2, "x"), "x");
  TKalvPersistenceTrad::ReleaseReader();

  // Widening: a text or key longer than any before, written into the file as it stands and into one opened again,
  // is kept whole and the file's fields grow to it.
  const std::string longText = LongText(5000), longKey = "Item." + std::string(700, 'k');
  w = TKalvPersistenceTrad::GetWriter();
  w->WriteProperty("Memo1", 3, longText);
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
  w = TKalvPersistenceTrad::GetWriter();
  w->WriteProperty(longKey, 1, "Key");
  w->WriteProperty("Label1", 1, longText + "!");
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
  const auto m = readStore(en("FormaTest.FDS"));
  EXPECT_EQ(m.at("Memo1/3"), longText);
  EXPECT_EQ(m.at("Label1/1"), longText + "!");
  EXPECT_EQ(m.at(longKey + "/1"), "Key");
  MemTable wide;
  wide.loadFromFile(en("FormaTest.FDS"));
  EXPECT_EQ(wide.fieldByName("Trad").size(), 5001);
  EXPECT_EQ(wide.fieldByName("Obj").size(), static_cast<int>(longKey.size()));
}

// A lexicon text longer than any before: whole in a lexicon made anew, in one read as its narrower file stands and in
// one read with Restructure, after each is saved and read again.
TEST_F(Translation, LexiconKeepsLongTextsWhole) {
  const std::string longText = LongText(5000);
  {
    TKalvLexicon lex("RO", "Lexicon_EN", true, true);
    lex.Write("Salvare", "Save");
    lex.Flush(true);  // fitted to "Save"
  }
  {
    TKalvLexicon lex("RO", "Lexicon_EN", false, false);
    lex.Write("Nota lunga", longText);
    EXPECT_EQ(lex.Find("Nota lunga", "x"), longText);
    lex.Flush(false);
  }
  {
    TKalvLexicon lex("RO", "Lexicon_EN", true, false);
    EXPECT_EQ(lex.Find("Nota lunga", "x"), longText);
    lex.Write("Alta nota", longText + "?");
    lex.Flush(true);
  }
  TKalvLexicon again("RO", "Lexicon_EN", false, false);
  EXPECT_EQ(again.Find("Nota lunga", "x"), longText);
  EXPECT_EQ(again.Find("Alta nota", "x"), longText + "?");
  EXPECT_EQ(again.Find("Salvare", "x"), "Save");
  EXPECT_EQ(again.LexTbl->fieldByName("Text").size(), 5001);
}

// A form's translation file that cannot be read: the writer moves it aside, tells the user where, then writes.
TEST_F(Translation, AnUnreadableTranslationFileIsKeptBesideAndToldBeforeItIsWritten) {
  pf::rtl::forceDirectories(MultilangFolder() + "EN");
  dir.write("Multilang/EN/FormaRea.FDS", "nu este un tabel");
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  g_InteractiveUI = true;
  TKalvPersistenceTrad::SetPersistencePath("FormaRea");
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].rfind("Fisierul de traduceri " + en("FormaRea.FDS") + " nu se poate citi: ", 0), 0u)
      << host.shown[0];
  EXPECT_NE(host.shown[0].find("L-am pastrat ca " + en("FormaRea.FDS.damaged") + ";"), std::string::npos)
      << host.shown[0];
  w->WriteProperty("Label1", 1, "Name");
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
  g_InteractiveUI = false;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  EXPECT_EQ(dir.read("Multilang/EN/FormaRea.FDS.damaged"), "nu este un tabel");
  EXPECT_EQ(readStore(en("FormaRea.FDS")), (std::map<std::string, std::string>{{"Label1/1", "Name"}}));
  EXPECT_EQ(host.shown.size(), 1u);
}

// Saved by another program between this writer's reading and its save: a file it left readable takes this writer's
// changed texts over its own, one it left damaged is kept beside the copy kept before and told, and what this writer
// holds is saved.
TEST_F(Translation, AFileSavedMeanwhileKeepsItsTextsOrIsKeptAsideWhenDamaged) {
  writeStore(en("FormaComuna.FDS"), {{"Label1", 1, "One"}, {"Label2", 1, "Two"}});
  TKalvPersistenceTrad::SetPersistencePath("FormaComuna");
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  w->WriteProperty("Label1", 1, "One");  // as read: not this writer's change
  w->WriteProperty("Label2", 1, "Second");
  writeStore(en("FormaComuna.FDS"), {{"Label1", 1, "First"}, {"Label2", 1, "Two"}, {"Label3", 1, "Third"}});
  w->Flush();
  EXPECT_EQ(readStore(en("FormaComuna.FDS")),
            (std::map<std::string, std::string>{{"Label1/1", "First"}, {"Label2/1", "Second"}, {"Label3/1", "Third"}}));

  dir.write("Multilang/EN/FormaComuna.FDS.damaged", "o copie mai veche");
  w->WriteProperty("Label4", 1, "Fourth");
  dir.write("Multilang/EN/FormaComuna.FDS", "nu este un tabel");
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  g_InteractiveUI = true;
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
  g_InteractiveUI = false;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("L-am pastrat ca " + en("FormaComuna.FDS.damaged.2") + ";"), std::string::npos)
      << host.shown[0];
  EXPECT_EQ(dir.read("Multilang/EN/FormaComuna.FDS.damaged"), "o copie mai veche");
  EXPECT_EQ(dir.read("Multilang/EN/FormaComuna.FDS.damaged.2"), "nu este un tabel");
  EXPECT_EQ(readStore(en("FormaComuna.FDS")).size(), 4u);

  // The same for a lexicon read from its file.
  {
    TKalvLexicon seed("RO", "Lexicon_EN", false, true);
    seed.Write("Salvare", "Save");
    seed.Flush(true);
  }
  TKalvLexicon lex("RO", "Lexicon_EN", true, false);
  lex.Write("Iesire", "Exit");
  {
    TKalvLexicon other("RO", "Lexicon_EN", true, false);
    other.Write("Salvare", "Store");
    other.Write("Nou", "New");
    other.Flush(true);
  }
  lex.Flush(true);
  TKalvLexicon again("RO", "Lexicon_EN", false, false);
  EXPECT_EQ(again.Count(), 3);
  EXPECT_EQ(again.Find("Salvare", "?"), "Store");
  EXPECT_EQ(again.Find("Iesire", "?"), "Exit");
  EXPECT_EQ(again.Find("Nou", "?"), "New");
}

TEST_F(Translation, LexiconSharesKeysAndSkipsNumbers) {
  TKalvLexicon lex("RO", "Lexicon_EN", false, false);
  lex.Write("Salvare date!", "Save data");
  lex.Write("salvare, date", "Save the data");
  lex.Write("Suma", "12,5");
  EXPECT_EQ(lex.Count(), 1);
  EXPECT_EQ(lex.Find("SALVARE DATE", "x"), "Save the data");
  EXPECT_EQ(lex.Find("Necunoscut", "Necunoscut"), "Necunoscut");
  EXPECT_EQ(lex.Find("Salvare date", "7"), "7");
  lex.Flush(true);
  TKalvLexicon again("RO", "Lexicon_EN", false, false);
  EXPECT_EQ(again.Find("salvare date", "x"), "Save the data");
}

TEST_F(Translation, UpdatePrefersLocalLexiconThenLexiconThenOldTranslation) {
  writeStore(ro("FormA.FDS"), {{"B1", 1, "Salvare"}, {"B2", 1, "Iesire"}, {"B3", 2, "Stergere"}, {"B4", 1, "Nou"}});
  {
    TKalvLexicon lex("RO", "Lexicon_EN", false, true);
    lex.Write("Salvare", "Save (lexicon)");
    lex.Write("Iesire", "Exit (lexicon)");
    lex.Flush(false);
    TKalvLexicon local("RO", "LexiconLocal_EN", false, true);
    local.Write("Iesire", "Exit (local)");
    local.Flush(false);
  }
  writeStore(en("FormA.FDS"), {{"B3", 1, "Delete (old)"}, {"B1", 1, "Save (old)"}});
  EXPECT_TRUE(UpdateTranslationsFromRO());
  const auto m = readStore(en("FormA.FDS"));
  EXPECT_EQ(m.at("B1/1"), "Save (lexicon)");
  EXPECT_EQ(m.at("B2/1"), "Exit (local)");
  EXPECT_EQ(m.at("B3/2"), "Delete (old)");  // found by Obj alone
  EXPECT_EQ(m.at("B4/1"), "Nou");
}

TEST_F(Translation, FailedRebuildKeepsTheOldFile) {
  pf::rtl::forceDirectories(MultilangFolder() + "RO");
  dir.write("Multilang/RO/FormB.FDS", "damaged");
  writeStore(en("FormB.FDS"), {{"B1", 1, "Kept"}});
  g_InteractiveUI = false;
  EXPECT_TRUE(UpdateTranslationsFromRO());
  EXPECT_EQ(readStore(en("FormB.FDS")).at("B1/1"), "Kept");
}

TEST_F(Translation, TextModuleTranslatedAndButtonCaptionsRefreshed) {
  writeStore(en("MLCtrl32.FDS"), {{"mlDa", 3, "&Yes"}, {"mlEroare1", 3, "Error !"}});
  EXPECT_TRUE(TranslateTextModule(MLCtrl32));
  EXPECT_EQ(MLCtrl32->mlDa.Text(), "&Yes");
  EXPECT_EQ(MLCtrl32->mlNu.Text(), "&Nu");
  EXPECT_EQ(MsgButtonCaption(mbYes), "&Yes");
  EXPECT_EQ(g_MsgKindCaptions[mtError], "Error !");
}

TEST_F(Translation, GeneratedLexiconChecksPickListLines) {
  writeStore(ro("FormC.FDS"), {{"Cb.PickList", 3, "A==Unu\r\nB==Doi"}, {"Cb2.PickList", 3, "X==Trei\r\nY==Patru"},
                               {"L1", 1, "Salvare"}, {"L2", 1, "12"}});
  writeStore(en("FormC.FDS"), {{"Cb.PickList", 3, "A==One"}, {"Cb2.PickList", 3, "X==Three\r\nY==Four"},
                               {"L1", 1, "Save"}});
  struct Yes : IKalvMessageHost {
    struct F : IKalvMessageForm {
      void SetUserName(const std::string&) override {}
      void SetCurrentMess(const std::string&) override {}
      void SetTip(TMsgDlgType) override {}
      void SetUseActiveLabel(bool) override {}
      void SetTarget(const pf::rtl::Rect&) override {}
      void SetCheckNuMaiAfisa(bool, bool) override {}
      bool CheckNuMaiAfisaChecked() const override { return false; }
      pf::rtl::Size MeasureText(const std::string&, int) override { return {}; }
      void SetInfoSize(int, int) override {}
      void SetMinBaza(int) override {}
      void SetTitlu(const std::string&) override {}
      void SetHelpContext(int) override {}
      bool HasButton(TMsgDlgBtn) const override { return true; }
      void ShowButton(TMsgDlgBtn, int, bool) override {}
      void SetButtonCancel(TMsgDlgBtn, bool) override {}
      TMsgResult ShowModal() override { return 6; }
      int Tag() const override { return 0; }
      void SetTag(int) override {}
      void SetTimer(int, int) override {}
      void KillTimer(int) override {}
      void Close() override {}
    };
    std::unique_ptr<IKalvMessageForm> CreateMessageForm() override { return std::make_unique<F>(); }
    int ScreenWidth() override { return 800; }
    void* ActiveForm() override { return nullptr; }
    void KillWizard(void*) override {}
    int BeginArrowCursor() override { return 0; }
    void RestoreCursor(int) override {}
  } host;
  SetKalvMessageHost(&host);
  g_InteractiveUI = true;
  GenerateLexicon();
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  TKalvLexicon lex("RO", "Lexicon_EN", false, false);
  EXPECT_EQ(lex.Find("A==Unu\r\nB==Doi", "-"), "-");
  EXPECT_EQ(lex.Find("A==Unu\r\nB==Doi", "x"), "A==Unu\r\nB==Doi");  // a line short: its own text
  EXPECT_EQ(lex.Find("X==Trei\r\nY==Patru", "x"), "X==Three\r\nY==Four");
  EXPECT_EQ(lex.Find("Salvare", "x"), "Save");
  EXPECT_EQ(lex.Count(), 3);
}

}  // namespace

namespace {

TEST_F(Translation, ObjectTextEditedSavedAndCollectedInTheLocalLexicon) {
  writeStore(ro("FormD.FDS"), {{"BSalvare", 1, "Salvare"}});
  TKalvLexicon local("", "LexiconLocal_EN", true, false);
  g_LocalLexicon = &local;
  std::string seenRomanian;
  g_ObjectTranslationDialog = [&](const std::string& key, int prop, const std::string& ro, std::string& tr) {
    EXPECT_EQ(key, "BSalvare");
    EXPECT_EQ(prop, 1);
    seenRomanian = ro;
    tr = "Save";
    return true;
  };
  EXPECT_EQ(TranslateObjectText("FormD", "BSalvare", false, 1, "Salvare (vechi)", true), "Save");
  EXPECT_EQ(seenRomanian, "Salvare");
  EXPECT_EQ(g_Language, "EN");
  EXPECT_EQ(readStore(en("FormD.FDS")).at("BSalvare/1"), "Save");
  EXPECT_EQ(local.Find("salvare", "x"), "Save");
  g_ObjectTranslationDialog = [](const std::string&, int, const std::string&, std::string&) { return false; };
  EXPECT_EQ(TranslateObjectText("FormD", "BSalvare", false, 1, "Save", true), "Save");
  g_ObjectTranslationDialog = nullptr;
  g_LocalLexicon = nullptr;
}

}  // namespace
