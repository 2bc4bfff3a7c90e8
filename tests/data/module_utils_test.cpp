// Data modules and their variables, module properties per connection, the data connection, the control utilities
// (value lists, field texts, sort indexes) and the multi-document slots.
#include <optional>

#include "data_support.h"
#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBMultiForms.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"

namespace {

class TTestModule : public TKalvDBModule {
public:
  using TKalvDBModule::TKalvDBModule;
  std::string className() const override { return "TTestModule"; }
  std::int64_t Nr() const { return GetIntVar(3); }
  void SetNr(std::int64_t V) { SetIntVar(3, V); }
  std::string Den() const { return GetStrVar(4); }
  void SetDen(std::string V) { SetStrVar(4, V); }
};

struct Modules : DataTest {
  std::unique_ptr<TKalvSQLConnection> A, B, Other;
  void SetUp() override {
    DataTest::SetUp();
    static const bool Registered = [] {
      pf::rtl::registerClass<TTestModule, TKalvDBModule>("TTestModule")
          .prop("Nr", pf::rtl::PropKind::Int64, &TTestModule::Nr, &TTestModule::SetNr)
          .index(3)
          .prop("Den", pf::rtl::PropKind::String, &TTestModule::Den, &TTestModule::SetDen)
          .index(4);
      return true;
    }();
    (void)Registered;
    auto Make = [](const char* Name, const char* Admin) {
      auto C = std::make_unique<TKalvSQLConnection>();
      C->setName(Name);
      C->SetAdmin(Admin);
      return C;
    };
    A = Make("KalvConn_1", "SRC");
    B = Make("KalvConn_2", "SRC");
    Other = Make("KalvConn_3", "ALT");
  }
};

TEST_F(Modules, VariablesAreSharedByAdminAndFreedAtTheLastRelease) {
  TKalvDBModule* Var = nullptr;
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, A.get());
  ASSERT_TRUE(Var);
  TKalvDBModule* First = Var;
  EXPECT_EQ(Var->UseCount(), 1);
  EXPECT_EQ(Var->LastAdmin, "SRC");
  int Allocs = 0;
  Var->OnAlloc = [&](pf::rtl::Component* S) {
    EXPECT_EQ(S, First);
    ++Allocs;
  };
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, B.get());
  EXPECT_EQ(Var, First);
  EXPECT_EQ(Var->UseCount(), 2);
  EXPECT_EQ(Allocs, 1);
  TKalvDBModule::ReleaseModule(Var);
  EXPECT_EQ(Var, First);
  EXPECT_EQ(Var->UseCount(), 1);
  TKalvDBModule::ReleaseModule(Var);
  EXPECT_EQ(Var, nullptr);
  TKalvDBModule::ReleaseModule(Var);  // nothing for nil

  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, A.get());
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, Other.get());  // another admin: a new instance
  EXPECT_EQ(Var->UseCount(), 1);
  EXPECT_EQ(Var->LastAdmin, "ALT");
  TKalvDBModule* Kept = Var;
  delete Kept;  // the destructor clears the variable
  EXPECT_EQ(Var, nullptr);
}

TEST_F(Modules, PropertiesAreKeptPerConnection) {
  TTestModule M(nullptr, A.get());
  EXPECT_EQ(M.GetPropNameByIndex(3), "Nr");
  EXPECT_EQ(M.GetPropNameByIndex(9), "");
  M.SetNr(10);
  M.SetDen("a");
  M.SetSQLConnection(B.get());
  EXPECT_EQ(M.Nr(), 0);  // never written under this connection
  EXPECT_EQ(M.Den(), "");
  M.SetNr(20);
  EXPECT_EQ(M.ModulePropKey(3), "Nr|KalvConn_2");
  M.SetSQLConnection(A.get());
  EXPECT_EQ(M.Nr(), 10);
  EXPECT_EQ(M.Den(), "a");
  M.SetSQLConnection(B.get());
  EXPECT_EQ(M.Nr(), 20);
  EXPECT_FALSE(M.GetBoolVar(5));
  EXPECT_EQ(M.GetDateVar(5).value, 0);
  M.SetCurrentModuleVar(nullptr);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "|SetCurrentModuleVar: not overrided!");
}

TEST_F(Modules, ModuleHandsItsConnectionToItsComponents) {
  TTestModule M(nullptr, nullptr);
  auto* Table = new TKalvDBMasterTable(&M);
  auto* View = new TKalvDBDataViewInfo(&M);
  EXPECT_EQ(M.MasterTable(), Table);
  M.SetSQLConnection(A.get());
  EXPECT_EQ(Table->connection(), A.get());
  EXPECT_EQ(View->GetSQLConnection(), A.get());  // a definition on a module takes the module's
  M.Reset_TblExtensions();
  TTestModule Empty(nullptr, nullptr);
  EXPECT_ANY_THROW(Empty.Reset_TblExtensions());
}

TEST_F(Modules, DataConnectionBindsViewsOfPlainDefinitionsOnly) {
  TKalvDBModule* Var = nullptr;
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, A.get());
  auto* Def = new TKalvDBDataViewInfo(Var);
  Def->ViewMode = vmQuery;
  Def->GetViewClosed = true;
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, A.get());
  ASSERT_EQ(Var->UseCount(), 2);
  {
    TKalvDBDataConnection C;
    pf::db::DataSet* V = Def->GetView(1);
    C.SetDataSet(V);
    EXPECT_EQ(C.GetDataSet(), V);
    EXPECT_EQ(C.Module(), Var);
    EXPECT_EQ(C.Props(), GetDataViewProps(V));
    C.ReleaseDataConnection();
    EXPECT_EQ(C.GetDataSet(), nullptr);
    EXPECT_EQ(C.Module(), nullptr);
    EXPECT_EQ(Var->UseCount(), 1);
    C.ReleaseDataConnection();  // unbound: nothing
    EXPECT_EQ(Var->UseCount(), 1);
  }
  TKalvDBModule::AllocModule(Var, MakeModule<TTestModule>, A.get());  // the use the next connection gives back
  {
    TKalvDBDataConnection C;
    TKalvDBMasterTable NotAView;
    C.SetDataSet(&NotAView);
    EXPECT_EQ(C.GetDataSet(), nullptr);
    EXPECT_EQ(C.Props(), nullptr);
    Def->Detailed = true;
    pf::db::DataSet* V = Def->GetView(2);
    C.SetDataSet(V);
    EXPECT_EQ(C.GetDataSet(), nullptr);  // a detailed view keeps its own datasets
    EXPECT_EQ(C.Props(), GetDataViewProps(V));
    Def->Detailed = false;
    std::unique_ptr<pf::db::DataSet> W(Def->GetView(3));
    C.SetDataSet(W.get());
    EXPECT_EQ(C.GetDataSet(), W.get());
    W.reset();  // a dataset that goes away leaves no dangling source
    EXPECT_EQ(C.GetDataSet(), nullptr);
  }
  EXPECT_EQ(Var->UseCount(), 1);
  {
    // a bound connection destroyed gives its module back like a release
    auto* C = new TKalvDBDataConnection();
    C->SetDataSet(Def->GetView(4));
    delete C;
  }
  EXPECT_EQ(Var, nullptr);
}

TEST_F(Modules, OnConnectIsRaisedOnceAfterLoading) {
  for (bool Auto : {true, false}) {
    TKalvDBDataConnection C;
    C.AutoConnect = Auto;
    int Calls = 0;
    C.OnConnect = [&](pf::rtl::Component* S) {
      EXPECT_EQ(S, &C);
      ++Calls;
    };
    C.setComponentState(pf::rtl::csLoading);
    C.loaded();
    EXPECT_EQ(Calls, Auto ? 1 : 0);
  }
  EXPECT_EQ(GetHostLookupSource(3), nullptr);
  CallHostGridHook(nullptr);  // no hook: nothing
  int Asked = 0;
  g_HostLookupSourceHook = [&](std::uint32_t I) -> TKalvDBDataConnection* {
    Asked = static_cast<int>(I);
    return nullptr;
  };
  GetHostLookupSource(5);
  EXPECT_EQ(Asked, 5);
  g_HostLookupSourceHook = nullptr;
  const pf::rtl::ClassInfo* Ci = pf::rtl::getClass("TKalvDBDataConnection");
  ASSERT_TRUE(Ci);
  EXPECT_TRUE(Ci->findProp("AutoConnect"));
  EXPECT_TRUE(pf::rtl::getClass("TKalvDBDataViewInfo")->findProp("SQLFilteredByPK"));
}

// --- control utilities ----------------------------------------------------------------------------------------

std::unique_ptr<pf::rtl::StringList> Lines(std::initializer_list<const char*> L) {
  auto S = std::make_unique<pf::rtl::StringList>();
  for (const char* l : L) S->add(l);
  return S;
}

struct Utils : DataTest {
  pf::db::MemTable T;
  void SetUp() override {
    DataTest::SetUp();
    T.fieldDefs().add("I", pf::db::ftInteger);
    T.fieldDefs().add("S", pf::db::ftString, 20);
    T.fieldDefs().add("B", pf::db::ftBoolean);
    T.fieldDefs().add("D", pf::db::ftDateTime);
    T.createDataSet();
    T.append();
  }
};

// A list's text back into every kind a server column arrives as (fixed char, strings, memos, every integer width,
// BCD): the exact inverse of the shown text. A text a line shows stores the value that shows it (the line's code as
// written in a text kind, zero-padded codes included, its number in a numeric kind; a plain line's position), a value
// that shows the text already is kept, a blank text is null, and a text nothing shows, or a code the column cannot
// hold, is refused naming the text, the value kept.
void ListTextsStoreTheValueThatShowsThem() {
  struct Kind {
    const char* Name;
    pf::db::FieldType Type;
    int Size;
  } Kinds[] = {{"S", pf::db::ftString, 10},   {"W", pf::db::ftWideString, 10}, {"C", pf::db::ftFixedChar, 4},
               {"M", pf::db::ftMemo, 0},      {"WM", pf::db::ftWideMemo, 0},   {"SI", pf::db::ftSmallint, 0},
               {"I", pf::db::ftInteger, 0},   {"L", pf::db::ftLargeint, 0},    {"WO", pf::db::ftWord, 0},
               {"SH", pf::db::ftShortint, 0}, {"BY", pf::db::ftByte, 0},       {"FB", pf::db::ftFMTBcd, 0},
               {"BC", pf::db::ftBCD, 0}};
  pf::db::MemTable K;
  for (const Kind& k : Kinds) {
    auto& d = K.fieldDefs().add(k.Name, k.Type, k.Size);
    if (k.Type == pf::db::ftFMTBcd || k.Type == pf::db::ftBCD) d.precision = 18;
  }
  K.fieldDefs().add("C1", pf::db::ftFixedChar, 1);
  K.fieldDefs().add("N3", pf::db::ftFMTBcd, 0).precision = 3;
  K.createDataSet();
  K.append();
  const auto Coded = Lines({"10==Nord", "20==Sud", " 30 == Est ", "!=Altul"});
  const auto Mixed = Lines({"2==Doi", "x", "y"});
  const auto Padded = Lines({"001==Arad", "002==Bacău", "003==Cluj"});
  const auto Blanks = Lines({" 1 == Roșu ", "2 == Verde închis"});
  struct Step {
    const pf::rtl::StringList* List;
    const char* Text;
    const char* Held;        // the field's text afterwards; "" null
    const char* HeldNumber;  // in a numeric kind, when it differs
    bool Refused;
  } Steps[] = {
      {Coded.get(), "Sud", "20", nullptr, false},   {Coded.get(), "Nord", "10", nullptr, false},
      {Coded.get(), "40", "10", nullptr, true},     {Coded.get(), "Altul", "10", nullptr, true},
      {Coded.get(), "10", "10", nullptr, true},     {Coded.get(), " Sud ", "20", nullptr, false},
      {Coded.get(), "", "", nullptr, false},        {Coded.get(), "Sud", "20", nullptr, false},
      {Mixed.get(), "Doi", "2", nullptr, false},    {Mixed.get(), "y", "3", nullptr, false},
      {Mixed.get(), "x", "3", nullptr, true},       {Mixed.get(), "doi", "3", nullptr, true},
      {Padded.get(), "Arad", "001", "1", false},    {Padded.get(), "Cluj", "003", "3", false},
      {Padded.get(), "Bacău", "002", "2", false},   {Padded.get(), "2", "002", "2", true},
      {Padded.get(), "Bacau", "002", "2", true},    {Blanks.get(), " Roșu", "1", nullptr, false},
      {Blanks.get(), "Verde închis", "2", nullptr, false}, {Blanks.get(), "Roșu Verde", "2", nullptr, true},
  };
  for (const Kind& k : Kinds) {
    pf::db::Field& F = K.fieldByName(k.Name);
    const bool Numeric = pf::db::storageOf(k.Type) != pf::db::Storage::String;
    F.setAsString("20");
    for (const Step& s : Steps) {
      SCOPED_TRACE(std::string(k.Name) + " \"" + s.Text + "\"");
      if (s.Refused) {
        try {
          TextToFieldValue(&F, s.Text, pf::rtl::Value(), s.List);
          ADD_FAILURE() << "taken";
        } catch (const std::exception& e) {
          EXPECT_NE(std::string(e.what()).find(std::string("'") + s.Text + "'"), std::string::npos) << e.what();
        }
      } else {
        TextToFieldValue(&F, s.Text, pf::rtl::Value(), s.List);
        std::string Shown;
        FieldValueToText(&F, Shown, s.List);
        EXPECT_EQ(pf::rtl::trim(Shown), pf::rtl::trim(s.Text));  // it shows what was chosen
      }
      EXPECT_EQ(F.isNull() ? std::string() : pf::rtl::trim(F.asString()),
                Numeric && s.HeldNumber ? s.HeldNumber : s.Held);
    }
    // A value no line has shows the "!=" text in an integer kind and keeps it.
    if (pf::db::storageOf(k.Type) == pf::db::Storage::Int) {
      F.setAsInteger(99);
      TextToFieldValue(&F, "Altul", pf::rtl::Value(), Coded.get());
      EXPECT_EQ(F.asInteger(), 99) << k.Name;
    }
  }
  // A code the column cannot hold is refused whole, never cut or wrapped into another code.
  const auto Wide = Lines({"1==Unu", "1000==Mie", "70000==Mult"});
  struct Tight {
    const char* Field;
    const pf::rtl::StringList* List;
    const char* Text;
  } Tights[] = {{"C1", Padded.get(), "Cluj"}, {"C1", Wide.get(), "Mie"}, {"SI", Wide.get(), "Mult"},
                {"BY", Wide.get(), "Mie"},    {"N3", Wide.get(), "Mie"}};
  for (const Tight& t : Tights) {
    SCOPED_TRACE(std::string(t.Field) + " " + t.Text);
    pf::db::Field& F = K.fieldByName(t.Field);
    F.setAsString("1");
    try {
      TextToFieldValue(&F, t.Text, pf::rtl::Value(), t.List);
      ADD_FAILURE() << "taken as " << F.asString();
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + t.Text + "'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pf::rtl::trim(F.asString()), "1");
  }
}

TEST_F(Utils, ValueListsTranslateCodesAndTexts) {
  const auto Coded = Lines({"1 == Unu ", "5==Cinci", "!=Altul", "!= Ultimul"});
  std::string Text;
  T.fieldByName("I").setAsInteger(5);
  EXPECT_EQ(FieldValueToText(T.findField("I"), Text, Coded.get()), 1);
  EXPECT_EQ(Text, "Cinci");
  T.fieldByName("I").setAsInteger(3);
  EXPECT_EQ(FieldValueToText(T.findField("I"), Text, Coded.get()), -1);
  EXPECT_EQ(Text, " Ultimul");  // a "!=" line stands for no position: the last one's text
  T.fieldByName("I").setAsInteger(40);
  EXPECT_EQ(FieldValueToText(T.findField("I"), Text, Coded.get()), -1);
  EXPECT_EQ(Text, " Ultimul");  // outside the list: the last "!=" line
  const auto Plain = Lines({"a", "b", " c "});
  T.fieldByName("I").setAsInteger(3);
  EXPECT_EQ(FieldValueToText(T.findField("I"), Text, Plain.get()), 2);
  EXPECT_EQ(Text, "c");
  T.fieldByName("I").setAsInteger(9);
  EXPECT_EQ(FieldValueToText(T.findField("I"), Text, Plain.get()), -1);
  EXPECT_EQ(Text, "9");  // no line: the value itself, as every control shows it
  // A text value: its own text when no line has it, whole number or not; a code by its exact text first, then by
  // its number; a coded line is never shown for its position.
  struct Shows {
    const char* Field;
    const char* Value;
    std::vector<const char*> List;
    const char* Text;
  } Cases[] = {
      {"S", "1,5", {"a", "b"}, "1,5"},
      {"S", "", {"1==Rosu", "2==Verde"}, ""},
      {"S", "Mov", {"1==Rosu", "2==Verde"}, "Mov"},
      {"S", "003", {"3==Trei", "003==Cluj"}, "Cluj"},
      {"I", "3", {"3==Trei", "003==Cluj"}, "Trei"},
      {"S", "03", {"1==Arad", "003==Cluj"}, "Cluj"},
      {"I", "3", {"001==Arad", "003==Cluj"}, "Cluj"},
      {"I", "2", {"10==Zece", "20==Douazeci"}, "2"},
      {"S", "2", {"1==Rosu", "Verde"}, "Verde"},
      {"S", " 7 ", {" 7 == Sapte "}, "Sapte"},
  };
  for (const Shows& c : Cases) {
    SCOPED_TRACE(std::string(c.Field) + " '" + c.Value + "'");
    pf::rtl::StringList L;
    for (const char* l : c.List) L.add(l);
    T.fieldByName(c.Field).setAsString(c.Value);
    EXPECT_NO_THROW(FieldValueToText(T.findField(c.Field), Text, &L));
    EXPECT_EQ(Text, c.Text);
  }
  T.fieldByName("B").setAsBoolean(true);
  const auto YesNo = Lines({"Nu", "Da"});
  EXPECT_EQ(FieldValueToText(T.findField("B"), Text, YesNo.get()), 1);
  EXPECT_EQ(Text, "Da");
  EXPECT_EQ(FieldValueToText(nullptr, Text, YesNo.get()), -1);
  EXPECT_EQ(Text, "?!");
  T.fieldByName("D").clear();
  FieldValueToText(T.findField("D"), Text, nullptr);
  EXPECT_EQ(Text, " ");

  // A list over a Boolean: the text finds its line, a line with a code standing for its code wherever it stands and
  // a plain line for its place (the first false, the second true), whatever raw value the control passes; a blank
  // text is null; a text no line shows is refused naming it, the value kept. A list over a date shows the dates
  // themselves: a line's text is refused so, a date text is read.
  const auto Coded01 = Lines({"1==Inactiv", "0==Activ "});
  struct Choice {
    const pf::rtl::StringList* List;
    const char* Text;
    const char* Held;  // "" null
    bool Refused;
  } Choices[] = {{YesNo.get(), "Nu", "False", false},      {YesNo.get(), " Da", "True", false},
                 {YesNo.get(), "Da", "True", false},       {YesNo.get(), "", "", false},
                 {YesNo.get(), "Nu", "False", false},      {YesNo.get(), "Poate", "False", true},
                 {YesNo.get(), "nu", "False", true},       {Coded01.get(), "Activ", "False", false},
                 {Coded01.get(), "Inactiv", "True", false}, {Coded01.get(), "1", "True", true},
                 {Coded01.get(), "0", "True", true}};
  for (const pf::rtl::Value& Raw : {pf::rtl::Value(), pf::rtl::Value(1), pf::rtl::Value(2), pf::rtl::Value(true)})
    for (const Choice& c : Choices) {
      SCOPED_TRACE(std::string("B '") + c.Text + "' raw " + Raw.asString());
      pf::db::Field& B = T.fieldByName("B");
      if (c.Refused) {
        try {
          TextToFieldValue(&B, c.Text, Raw, c.List);
          ADD_FAILURE() << "taken as " << B.asString();
        } catch (const std::exception& e) {
          EXPECT_NE(std::string(e.what()).find(std::string("'") + c.Text + "'"), std::string::npos) << e.what();
        }
      } else {
        TextToFieldValue(&B, c.Text, Raw, c.List);
      }
      EXPECT_EQ(B.isNull() ? std::string() : B.asBoolean() ? "True" : "False", c.Held);
    }
  // Every way a Boolean's lines are written: the line each value shows, and the value each line's text stores.
  struct BooleanLines {
    std::vector<const char*> List;
    int FalseLine, TrueLine;  // -1: the value shows its own text
  } Kinds[] = {
      {{"Nu", "Da"}, 0, 1},
      {{"0==Nu", "1==Da"}, 0, 1},
      {{"1==Platit", "0==Neplatit"}, 1, 0},
      {{"true==Da", "false==Nu"}, 1, 0},
      {{" F == Nu", "T==Da"}, 0, 1},
      {{"False==Nu", "TRUE==Da"}, 0, 1},
      {{"1==Da", "Nu"}, -1, 0},          // a plain line stands for its place only: "Nu" is a second true
      {{"Poate", "0==Nu", "1==Da"}, 1, 2},  // a code before a plain line's place
      {{"2==Poate", "Nu", "Da"}, -1, 1},    // "Nu" stands at the second place (true); "Da" past it for nothing
  };
  for (const BooleanLines& k : Kinds) {
    pf::rtl::StringList L;
    for (const char* l : k.List) L.add(l);
    SCOPED_TRACE(L.text());
    pf::db::Field& B = T.fieldByName("B");
    for (const bool V : {false, true}) {
      const int Line = V ? k.TrueLine : k.FalseLine;
      B.setAsBoolean(V);
      EXPECT_EQ(FieldValueToText(&B, Text, &L), Line);
      EXPECT_EQ(pf::rtl::trim(Text), Line < 0 ? B.displayText() : ListLineText(pf::rtl::trim(L[Line])));
      if (Line < 0) continue;
      // Its line's text, taken from the other value, stores it again.
      B.setAsBoolean(!V);
      TextToFieldValue(&B, ListLineText(L[Line]), pf::rtl::Value(!V), &L);
      EXPECT_EQ(B.asBoolean(), V);
      EXPECT_EQ(ListLineBoolean(L, Line), std::optional<bool>(V));
    }
  }
  const auto Days = Lines({"01.01.2024==Anul nou", "25.12.2024==Craciun"});
  pf::db::Field& D = T.fieldByName("D");
  const pf::rtl::DateTime Kept = pf::rtl::encodeDate(2026, 2, 10);
  for (const char* Label : {"Craciun", "Anul nou", "Mov"}) {
    D.setAsDateTime(Kept);
    EXPECT_ANY_THROW(TextToFieldValue(&D, Label, pf::rtl::Value(2), Days.get())) << Label;
    EXPECT_EQ(D.asDateTime().value, Kept.value) << Label;
  }
  std::string Shown;
  FieldValueToText(&D, Shown, Days.get());
  TextToFieldValue(&D, Shown, pf::rtl::Value(2), Days.get());  // the date it shows: kept
  EXPECT_EQ(D.asDateTime().value, Kept.value);
  TextToFieldValue(&D, pf::rtl::dateToStr(pf::rtl::encodeDate(2024, 3, 5)), pf::rtl::Value(), Days.get());
  EXPECT_EQ(D.asDateTime().value, pf::rtl::encodeDate(2024, 3, 5).value);
  TextToFieldValue(&D, " ", pf::rtl::Value(1), Days.get());
  EXPECT_TRUE(D.isNull());

  // Without a list the raw value is stored.
  TextToFieldValue(T.findField("S"), "b", pf::rtl::Value("raw"), nullptr);
  EXPECT_EQ(T.fieldByName("S").asString(), "raw");
  TextToFieldValue(T.findField("I"), "b", pf::rtl::Value(4), nullptr);
  EXPECT_EQ(T.fieldByName("I").asInteger(), 4);

  EXPECT_EQ(ListLineValue(*Lines({"2==Doi", "x", "y"}), 1), std::nullopt);  // position 2 is line 0's code
  EXPECT_EQ(ListLineValue(*Lines({"2==Doi", "x", "y"}), 2), 3);
  EXPECT_EQ(ListLineValue(*Lines({"001==Arad", "003==Cluj"}), 1), 3);
  EXPECT_EQ(ListLineValue(*Lines({"A==Unu", "x"}), 0), std::nullopt);  // no number
  EXPECT_EQ(ListLineText("1 == x "), "x");
  EXPECT_EQ(ListLineCode(" 1 ==x"), "1");
  EXPECT_EQ(ListLineCode("plain"), "plain");
  EXPECT_EQ(FindListCodeIndex("5", *Coded), 1);
  EXPECT_EQ(FindListCodeIndex("6", *Coded), -1);
  EXPECT_EQ(FindListLineIndex(" Cinci", *Coded), 1);
  EXPECT_EQ(FindListLineIndex("cinci", *Coded), -1);

  ListTextsStoreTheValueThatShowsThem();
}

TEST_F(Utils, SplitBySeparatorKeepsInnerEmptyPieces) {
  struct Case {
    const char* Text;
    std::vector<std::string> Pieces;
  };
  for (const Case& c : {Case{"a;;b", {"a", "", "b"}}, Case{"a;b;", {"a", "b"}}, Case{"", {}}, Case{";", {""}},
                        Case{"abc", {"abc"}}}) {
    pf::rtl::StringList L;
    SplitBySeparator(c.Text, ";", L);
    EXPECT_EQ(L.toVector(), c.Pieces) << c.Text;
  }
}

TEST_F(Utils, FieldTextsAreNormalisedAndDecimalsChecked) {
  pf::db::MemTable N;
  N.fieldDefs().add("P", pf::db::ftFMTBcd, 2).precision = 5;
  N.fieldDefs().add("D", pf::db::ftDate);
  N.fieldDefs().add("I", pf::db::ftInteger);
  N.createDataSet();
  N.fieldByName("D").setEditMask("99.99.0000;1;_");
  std::string S = "  .  .    ";
  CheckFieldText(N.findField("D"), S);
  EXPECT_EQ(S, "");
  S = "1.234";
  CheckFieldText(N.findField("I"), S);
  EXPECT_EQ(S, "1234");
  struct Case {
    const char* Text;
    bool Fits;
  };
  // precision 5, scale 2: three integer digits fit, whatever the decimals and the separator
  for (const Case& c : {Case{"123,45", true}, Case{"1,23", true}, Case{"-123,4", true}, Case{"1.234,5", false},
                        Case{"1234", false}, Case{"0001,5", true}}) {
    S = c.Text;
    if (c.Fits) {
      EXPECT_NO_THROW(CheckFieldText(N.findField("P"), S)) << c.Text;
      EXPECT_FALSE(S.empty());
    } else {
      EXPECT_THROW(CheckFieldText(N.findField("P"), S), pf::rtl::Exception) << c.Text;
      EXPECT_EQ(S, "");
    }
  }
  S = "abc";
  EXPECT_ANY_THROW(CheckFieldText(N.findField("P"), S));
}

// Every number kind reads a text the same way: an integer kind refuses a fraction (bigint too) and takes a power of
// ten that leaves an integer; the decimal kinds take the power of ten digit for digit.
TEST_F(Utils, EveryNumberKindReadsATextOnceAndExactly) {
  pf::db::MemTable N;
  N.fieldDefs().add("I", pf::db::ftInteger);
  N.fieldDefs().add("B", pf::db::ftLargeint);
  N.fieldDefs().add("S", pf::db::ftSmallint);
  N.fieldDefs().add("F", pf::db::ftFloat);
  N.fieldDefs().add("C", pf::db::ftCurrency);
  N.fieldDefs().add("D", pf::db::ftBCD, 4).precision = 18;
  N.fieldDefs().add("M", pf::db::ftFMTBcd, 4).precision = 18;
  N.createDataSet();
  struct Case {
    const char* Fields;
    const char* Text;
    const char* Read;  // nullptr: refused
  } Cases[] = {
      {"IBS", "12.5", nullptr},   {"IBS", "12,5", nullptr},   {"IBS", "12.7", nullptr},    {"IBS", "1.234", "1234"},
      {"IBS", "1e3", "1000"},     {"IBS", "-1,5E3", "-1500"}, {"IBS", "15E-1", nullptr},   {"IBS", "0,0", "0"},
      {"FCDM", "12.5", "12,5"},   {"FCDM", "12,5", "12,5"},   {"FCDM", "1.234", "1234"},   {"FCDM", "1e3", "1000"},
      {"FCDM", "1,5E-2", "0,015"}, {"FCDM", "-2.5e+1", "-25"}, {"FCDM", "20.5.3", nullptr}, {"IBSFCDM", "1e999", nullptr},
      {"B", "9007199254740993", "9007199254740993"},
      // a power of ten past what an integer or a decimal holds, within what a float holds
      {"IBSDM", "2,5e80", nullptr}, {"F", "1e309", nullptr}, {"F", "1e-400", nullptr}, {"F", "-1,5E-3", "-0,0015"},
  };
  for (const Case& c : Cases) {
    for (const char* f = c.Fields; *f; ++f) {
      std::string S = c.Text;
      SCOPED_TRACE(std::string(1, *f) + " " + c.Text);
      if (c.Read) {
        EXPECT_NO_THROW(CheckFieldText(N.findField(std::string(1, *f)), S));
        EXPECT_EQ(S, c.Read);
      } else {
        try {
          CheckFieldText(N.findField(std::string(1, *f)), S);
          ADD_FAILURE() << "read as " << S;
        } catch (const pf::rtl::Exception& e) {
          EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
        }
      }
    }
  }
  // A float takes every power of ten a double holds, written out digit for digit, and reads it back as the number.
  for (const char* Text : {"2,5e80", "-1,7E308", "4,5e-300", "0,00012e-300"}) {
    SCOPED_TRACE(Text);
    std::string S = Text;
    ASSERT_NO_THROW(CheckFieldText(N.findField("F"), S));
    EXPECT_EQ(S.find_first_of("eE"), std::string::npos) << S;
    EXPECT_EQ(pf::rtl::strToFloat(S), pf::rtl::strToFloat(Text));
  }
  // The field itself stores an integer only as written.
  N.append();
  EXPECT_THROW(N.fieldByName("I").setAsString("12,5"), pf::rtl::Exception);
  EXPECT_THROW(N.fieldByName("B").setAsString("12.5"), pf::rtl::Exception);
  N.fieldByName("B").setAsString("9007199254740993");
  EXPECT_EQ(N.fieldByName("B").asLargeInt(), INT64_C(9007199254740993));
  N.cancel();
}

TEST_F(Utils, SortIndexesAreFoundWhateverTheirCase) {
  T.indexDefs().add("s__idxa", "S");
  EXPECT_TRUE(EnsureSortIndex(&T, "S", false, false));
  EXPECT_EQ(T.indexDefs().count(), 1);
  EXPECT_FALSE(EnsureSortIndex(&T, "S", false, true));
  EXPECT_TRUE(EnsureSortIndex(&T, "S", true, true));
  EXPECT_EQ(T.indexDefs().count(), 2);
  EXPECT_NE(T.indexDefs().indexOf("S__IdxD"), -1);
  T.post();
  SortDataSetByField(&T, "I", true);
  EXPECT_EQ(T.indexName(), "I__IdxD");
  PostIfEditing(&T);
  T.edit();
  PostIfEditing(&T);
  EXPECT_EQ(T.state(), pf::db::dsBrowse);
}

TEST_F(Utils, ServerCallsWithoutAServerFailQuietly) {
  EXPECT_EQ(GetSequenceNextValue(nullptr, "SEQ", "ZADAZIVUZ"), 0);
  EXPECT_FALSE(UploadConfigFile("missing.ini", 0, 1, nullptr));
  EXPECT_FALSE(UploadConfigFile("", 3, 1, nullptr));
}

TEST_F(Utils, MultiDocumentSlotsAreReusedAndCapped) {
  TMultiFormsObj M(nullptr, nullptr);
  EXPECT_EQ(M.Cate, 8);
  EXPECT_EQ(M.ItemIndex, -1);
  std::vector<std::unique_ptr<TMultiFormsItem>> Items;
  for (int i = 0; i < 7; ++i) {
    Items.push_back(std::make_unique<TMultiFormsItem>(&M));
    M.NewItem(Items.back().get());
  }
  EXPECT_FALSE(M.TooManyForms());
  EXPECT_TRUE(Messages.empty());
  Items.push_back(std::make_unique<TMultiFormsItem>(&M));
  M.NewItem(Items.back().get());
  EXPECT_EQ(M.ItemsCount(), 8);
  EXPECT_TRUE(M.TooManyForms());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "ATENTIE !|Maxim 8 documente!");
  Items[0].reset();
  Items[2].reset();
  auto Next = std::make_unique<TMultiFormsItem>(&M);
  M.NewItem(Next.get());
  EXPECT_EQ(Next->Index, 0);
  EXPECT_EQ(M.ItemIndex, 0);
  EXPECT_EQ(kMultiFormColors[5], 0x87AF72);
}

}  // namespace
