#include "dialogs/KalvSQLEdit.h"

#include "data/KalvDBDataView.h"
#include "data/KalvDBSearchTable.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/driver.h"
#include "pf/db/params.h"
#include "pf/rtl/strings.h"
#include "pf/ui/sqledit.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvStrUtils.h"

namespace kvz {

using pf::rtl::upperCase;

bool g_AutoCompleteOff = false;

std::string SubSelectProbe(const std::string& SubSelect) {
  return "select * from (" + SubSelect + ") aPG  where 1 = 0";
}

namespace {

class TConnectionCatalogue : public ISQLCatalogue {
public:
  explicit TConnectionCatalogue(TKalvSQLConnection* C) : FConnection(C) {}

  std::vector<std::string> TableNames() override {
    TKalvSQLConnection& C = Connection();
    pf::db::Params P;
    // The schema is bound; the underscore of the work-table prefixes is escaped, so "jurnal" stays listed.
    std::string Sql;
    if (g_PostgreSQL) {
      P.add("schema", pf::db::ftString).setAsString(pf::rtl::lowerCase(C.Admin()));
      Sql = "select Upper(TABLE_NAME) from information_schema.tables where table_type = 'BASE TABLE' and "
            "table_schema = :schema and not TABLE_NAME like 'j\\_%' and not TABLE_NAME like 'tmp\\_%' "
            "ORDER BY TABLE_NAME";
    } else {
      P.add("owner", pf::db::ftString).setAsString(upperCase(C.Admin()));
      Sql = "select Upper(TABLE_NAME) from all_tables where TEMPORARY = 'N'  AND OWNER = :owner AND "
            "SEGMENT_CREATED = 'YES' and not TABLE_NAME like 'J\\_%' escape '\\' and not TABLE_NAME like 'TMP\\_%' "
            "escape '\\' ORDER BY TABLE_NAME";
    }
    pf::db::ResultSet R = C.ExecuteSingle(Sql, &P);
    std::vector<std::string> Names;
    for (const auto& Row : R.rows)
      if (!Row.empty() && Row[0]) Names.push_back(*Row[0]);
    return Names;
  }

  std::vector<pf::db::ColumnInfo> TableColumns(const std::string& Table) override {
    // Only names of the table list reach here; quoted, a name still cannot leave its place in the text.
    std::string Name;
    for (char Ch : Table)
      if (Ch != '"') Name += Ch;
    const std::string Owner = g_PostgreSQL ? "" : "<owner>.";
    return Connection().ExecuteSingle("select * from " + Owner + Name + " WHERE 1=0").columns;
  }

  // A sub-select comes from the designer or from another company's design file: it must stay one expression inside
  // the probe, and the probe reads on the read-only road.
  std::vector<pf::db::ColumnInfo> SelectColumns(const std::string& SubSelect) override {
    if (const std::string Fault = ViewDesignPieceFault(SubSelect); !Fault.empty())
      throw EKalvUnsafeSqlFragment("The sub-select was refused: it holds " + Fault + ".");
    TKalvSQLConnection& C = Connection();
    const std::string Probe =
        pf::rtl::stringReplace(SubSelectProbe(SubSelect), "<owner>", C.Admin(), pf::rtl::rfReplaceAll);
    pf::db::ResultSet R;
    RunUserSqlReadOnly(C, Probe, {}, [&] { R = C.executeSingle(Probe); });
    return R.columns;
  }

private:
  TKalvSQLConnection& Connection() {
    TKalvSQLConnection* C = FConnection ? FConnection : g_CurrentConnection;
    if (!C) throw pf::rtl::Exception("No connection");
    return *C;
  }
  TKalvSQLConnection* FConnection;
};

// The word before the end of T: back to the previous space.
std::string LastWord(const std::string& T) {
  const size_t Space = T.rfind(' ');
  return Space == std::string::npos ? T : T.substr(Space + 1);
}

void TrimRightSpaces(std::string& T) {
  while (!T.empty() && T.back() == ' ') T.pop_back();
}

// T ends with ")": the text back to the matching "(" (nested pairs counted) without the outer pair; T loses the
// whole parenthesised part. Empty when no "(" matches.
std::string CutParenthesised(std::string& T) {
  int Depth = 0;
  for (size_t i = T.size(); i-- > 0;) {
    if (T[i] == ')') ++Depth;
    else if (T[i] == '(' && --Depth == 0) {
      std::string S = T.substr(i + 1, T.size() - i - 2);
      T.erase(i);
      return S;
    }
  }
  std::string S = T.substr(0, T.size() - 1);
  T.clear();
  return S;
}

std::string SpacedText(const std::string& Text) {
  std::string T;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
      T += "  ";
      ++i;
    } else if (Text[i] == '\n') {
      T += "  ";
    } else {
      T += Text[i] == '\t' ? ' ' : Text[i];
    }
  }
  return T;
}

}  // namespace

std::shared_ptr<ISQLCatalogue> ConnectionCatalogue(TKalvSQLConnection* Connection) {
  return std::make_shared<TConnectionCatalogue>(Connection);
}

TSQLEditor::TSQLEditor(pf::ui::SqlEditor* aMemoS, pf::ui::CompletionProposal* aSynCompletionProposal,
                       pf::db::DataSet* aTable, const std::string& aTmpTableName,
                       std::shared_ptr<ISQLCatalogue> aCatalogue)
    : MemoS(aMemoS),
      SynCompletionProposal(aSynCompletionProposal),
      TmpTableName(aTmpTableName),
      Table(aTable),
      FCatalogue(aCatalogue ? std::move(aCatalogue) : ConnectionCatalogue(nullptr)) {
  if (g_AutoCompleteOff && SynCompletionProposal) SynCompletionProposal->setEditor(nullptr);
  if (MemoS) SQLField = MemoS->dataField();
  std::weak_ptr<bool> Alive = FAlive;
  if (SynCompletionProposal)
    SynCompletionProposal->onExecute = [this, Alive](pf::ui::CompletionKind K, pf::rtl::Component* S, std::string& In,
                                                     int& x, int& y, bool& Can) {
      if (!Alive.expired()) SynCompletionProposalExecute(K, S, In, x, y, Can);
    };
  if (MemoS) {
    MemoS->onKeyPress = [this, Alive](pf::rtl::Component*, char32_t& Ch) {
      if (!Alive.expired()) MemoSKeyPress(Ch);
    };
    MemoS->onKeyDown = [this, Alive](pf::rtl::Component*, int& Key, unsigned Shift) {
      if (!Alive.expired()) MemoSKeyDown(Key, Shift);
    };
    MemoS->onChange = [this, Alive](pf::rtl::Component*) {
      if (!Alive.expired()) MemoSChange();
    };
  }
  Alias.setCaseSensitive(false);
  Tbls.setCaseSensitive(false);
  for (const std::string& Name : FCatalogue->TableNames()) Tbls.add(upperCase(Name));
  if (TmpTableName != "?") Tbls.add("Lista");
}

TSQLEditor::~TSQLEditor() {
  if (SynCompletionProposal) SynCompletionProposal->onExecute = nullptr;
  if (MemoS) {
    MemoS->onKeyPress = nullptr;
    MemoS->onKeyDown = nullptr;
    MemoS->onChange = nullptr;
  }
}

void TSQLEditor::MemoSKeyPress(char32_t Ch) {
  if (Ch != ' ' && Ch != ',') return;
  try {
    const std::string Text = MemoS->text();
    const std::string Before = pf::rtl::utf8::left(Text, static_cast<size_t>(std::max(MemoS->selStart(), 0)));
    DetectAlias(SpacedText(Before));
  } catch (...) {
  }
}

void TSQLEditor::MemoSKeyDown(int Key, unsigned Shift) {
  if ((Key == 'V' && (Shift & pf::ui::ssCtrl)) || (Key == pf::ui::VK_INSERT && (Shift & pf::ui::ssShift)))
    AfterInsert = true;
}

void TSQLEditor::MemoSChange() {
  if (!AfterInsert) return;
  AfterInsert = false;
  try {
    CheckAliases();
  } catch (...) {
  }
}

void TSQLEditor::CheckAliases() {
  try {
    if (MemoS && !MemoS->readOnly()) Alias.clear();
    const std::string T = SpacedText(MemoS ? MemoS->text() : std::string()) + " ";
    for (size_t i = 0; i < T.size(); ++i)
      if (T[i] == ' ' || T[i] == ',') DetectAlias(T.substr(0, i));
  } catch (...) {
  }
}

void TSQLEditor::RegisterSubSelect(const std::string& Name, const std::string& S) {
  try {
    std::string Value = "Local";
    for (const pf::db::ColumnInfo& C : FCatalogue->SelectColumns(FillOwner(S))) Value += C.name + ",";
    Alias.add(Name + "=" + Value);
  } catch (...) {
  }
}

void TSQLEditor::DetectAlias(std::string T) {
  TrimRightSpaces(T);
  const std::string W = LastWord(T);
  if (IsTable(W)) return;
  T.erase(T.size() - W.size());
  TrimRightSpaces(T);
  if (upperCase(W) != "LOOP") {
    if (!T.empty() && T.back() == ')') {
      const std::string S = CutParenthesised(T);
      if (!IsTable(S) && !HasAlias(W)) RegisterSubSelect(W, S);
      return;
    }
    const std::string V = LastWord(T);
    if (IsTable(V) && !HasAlias(W)) Alias.add(W + "=" + V);
    return;
  }
  if (T.empty() || T.back() != ')') return;
  const std::string S = CutParenthesised(T);
  TrimRightSpaces(T);
  if (T.size() <= 5 || T.compare(T.size() - 2, 2, "IN") != 0) return;
  T.erase(T.size() - 2);
  TrimRightSpaces(T);
  const std::string R = LastWord(T);
  T.erase(T.size() - R.size());
  // "FOR", its separating space, then the record's name; upper case only.
  if (T.size() >= 4 && T.compare(T.size() - 4, 4, "FOR ") == 0 && !IsTable(S) && !HasAlias(R))
    RegisterSubSelect(R, S);
}

std::string TSQLEditor::CompletionToken(const std::string& Text, int Caret) {
  std::string T = pf::rtl::utf8::left(Text, static_cast<size_t>(std::max(Caret, 0)));
  std::string S;
  for (size_t i = 0; i < T.size(); ++i) {
    if (T[i] == '\r' && i + 1 < T.size() && T[i + 1] == '\n') ++i;
    S += (T[i] == '\r' || T[i] == '\n' || T[i] == '\t') ? ' ' : T[i];
  }
  TrimRightSpaces(S);
  size_t Start = S.size();
  while (Start > 0 && std::string(" *+,/=\r").find(S[Start - 1]) == std::string::npos) --Start;
  return S.substr(Start);
}

void TSQLEditor::SynCompletionProposalExecute(pf::ui::CompletionKind, pf::rtl::Component*, std::string&, int&, int&,
                                              bool&) {
  try {
    if (MemoS) RefillProposal(MemoS->text(), MemoS->selStart());
  } catch (...) {
  }
}

void TSQLEditor::RefillProposal(const std::string& Text, int Caret) {
  try {
    std::string Token = CompletionToken(Text, Caret);
    if (Token.size() < 2) {
      OfferKeywords();
      return;
    }
    Token = upperCase(RemoveChar(' ', Token));
    if (!Token.empty() && Token.back() == '.') OfferColumns(Token.substr(0, Token.size() - 1));
    else if (Token == "FROM") OfferTables();
    else OfferKeywords();
  } catch (...) {
  }
}

void TSQLEditor::OfferKeywords() {
  if (LastList == 2) return;
  pf::rtl::StringList& Items = SynCompletionProposal->itemList();
  Items.clear();
  LastList = 2;
  Items.addStrings(SynCompletionProposal->insertList());
}

void TSQLEditor::OfferTables() {
  if (LastList == 0) return;
  pf::rtl::StringList& Items = SynCompletionProposal->itemList();
  Items.clear();
  LastList = 0;
  Items.addStrings(Tbls);
}

void TSQLEditor::OfferColumns(std::string N) {
  pf::rtl::StringList& Items = SynCompletionProposal->itemList();
  Items.clear();
  LastList = 1;
  if (!IsTable(N)) N = Alias.values(N);
  if (N.empty()) return;
  if (N.rfind("Local", 0) == 0) {
    std::string Rest = N.substr(5);
    size_t Comma;
    while ((Comma = Rest.find(',')) != std::string::npos) {
      Items.add(Rest.substr(0, Comma));
      Rest.erase(0, Comma + 1);
    }
    return;
  }
  std::vector<pf::db::ColumnInfo> Cols;
  const std::string Up = upperCase(N);
  if (Up.find("SELECT") != std::string::npos) Cols = FCatalogue->SelectColumns(FillOwner(N));
  else Cols = FCatalogue->TableColumns(Up.rfind("LISTA", 0) == 0 && TmpTableName != "?" ? TmpTableName : N);
  for (const pf::db::ColumnInfo& C : Cols) Items.add(C.name);
}

}  // namespace kvz
