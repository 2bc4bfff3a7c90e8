#include "ora2pg/OraToPGTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "data/KalvDBCtrl32Global.h"
#include "pf/os/clock.h"
#include "pf/os/ipc.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"

using pf::xml::XmlNode;

TParserAgentClock g_ParserAgentClock{[] { return pf::os::nowMs(); }, [](std::int64_t ms) { pf::os::sleepMs(ms); }};

namespace {

std::string Upper(std::string S) {
  for (char& C : S) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return S;
}

bool StartsWith(const std::string& S, const std::string& P) { return S.rfind(P, 0) == 0; }
bool Contains(const std::string& S, const std::string& P) { return S.find(P) != std::string::npos; }

std::string NoBlanks(const std::string& S) {
  std::string R;
  for (char C : S)
    if (C != ' ') R += C;
  return R;
}

// Replaces the first occurrence of Old, found in any letter case.
std::string ReplaceFirstCI(const std::string& S, const std::string& Old, const std::string& New) {
  const auto P = Upper(S).find(Upper(Old));
  if (P == std::string::npos) return S;
  return S.substr(0, P) + New + S.substr(P + Old.size());
}

std::string ReplaceAllCI(std::string S, const std::string& Old, const std::string& New) {
  std::size_t From = 0;
  for (;;) {
    const auto P = Upper(S).find(Upper(Old), From);
    if (P == std::string::npos) return S;
    S = S.substr(0, P) + New + S.substr(P + Old.size());
    From = P + New.size();
  }
}

std::string Trim(const std::string& S) {
  const auto B = S.find_first_not_of(" \t\r\n");
  if (B == std::string::npos) return {};
  return S.substr(B, S.find_last_not_of(" \t\r\n") - B + 1);
}

bool IsInteger(const std::string& S) {
  if (S.empty()) return false;
  std::size_t I = (S[0] == '-' || S[0] == '+') ? 1 : 0;
  if (I == S.size()) return false;
  for (; I < S.size(); ++I)
    if (!std::isdigit(static_cast<unsigned char>(S[I]))) return false;
  return true;
}

bool FileExists(const std::string& Path) {
  struct stat St;
  return ::stat(Path.c_str(), &St) == 0;
}

void DeleteFileIfAny(const std::string& Path) { ::unlink(Path.c_str()); }

}  // namespace

// --- types and names ------------------------------------------------------------------------------------------

std::string OraTypeToPG(const std::string& OraType) {
  const std::string U = Upper(NoBlanks(OraType));
  if (StartsWith(U, "VARCHAR") || StartsWith(U, "CLOB")) return "varchar";
  if (StartsWith(U, "INTEGER")) return "NUMERIC";
  if (StartsWith(U, "PLS_INTEGER")) return "NUMERIC";
  if (StartsWith(U, "DATE")) return "date";
  if (StartsWith(U, "NUMBER") || StartsWith(U, "NUMERIC")) return "numeric";
  if (Contains(U, "%ROWTYPE")) return "RECORD";
  if (Contains(U, "CURSOR")) return "REFCURSOR";
  if (Contains(U, "ROWID")) return "NUMERIC";
  return OraType;
}

bool IsNumericType(const std::string& OraType, bool& HasScale) {
  const std::string U = Upper(NoBlanks(OraType));
  HasScale = false;
  if (StartsWith(U, "NUMBER")) {
    const auto Open = U.find('('), Close = U.find(')');
    if (Open != std::string::npos && Close != std::string::npos && Close > Open)
      HasScale = Contains(U.substr(Open + 1, Close - Open - 1), ",");
  }
  return StartsWith(U, "INTEGER") || StartsWith(U, "NUMBER") || StartsWith(U, "PLS_INTEGER") ||
         StartsWith(U, "NUMERIC");
}

std::string MapOraName(const std::string& Name) {
  const std::string U = Upper(Name);
  if (U == "LISTAGG") return "STRING_AGG";
  if (U == "NVL") return "COALESCE";
  if (U == "SYSDATE" || U == "SYSTIMESTAMP") return "CURRENT_TIMESTAMP";
  if (Contains(Name, "COLUMN_ID")) return ReplaceFirstCI(Name, "COLUMN_ID", "ORDINAL_POSITION");
  if (Contains(Name, "DATA_PRECISION")) return ReplaceFirstCI(Name, "DATA_PRECISION", "NUMERIC_PRECISION");
  if (Contains(Name, "DATA_SCALE")) return ReplaceFirstCI(Name, "DATA_SCALE", "NUMERIC_SCALE");
  if (Contains(Name, "DATA_LENGTH")) return ReplaceFirstCI(Name, "DATA_LENGTH", "CHARACTER_MAXIMUM_LENGTH");
  return Name;
}

// --- frame ----------------------------------------------------------------------------------------------------

TOracleToPostGre::TOracleToPostGre(pf::rtl::Component*) {
}

TOracleToPostGre::~TOracleToPostGre() = default;

std::string TranslateOraSqlToPG(const std::string& Text) {
  std::string Result = Text;
  pf::rtl::StringList Lines(Text);
  TOracleToPostGre T;
  T.SkemaOraZederi = "ZEDERI";
  if (T.OracleToXmlByClipBoard(Lines, false)) {
    T.XmlToPostgres();
    Result = T.FPGOutput.text();
  }
  return Result;
}

// --- the bridge -----------------------------------------------------------------------------------------------

bool TOracleToPostGre::OracleToXmlByClipBoard(const pf::rtl::StringList& OraSql, bool isPGSyntax) {
  std::string Folder = g_ParserExchangeFolder;
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  pf::os::LocalLink Agent(pf::os::LocalLink::pathIn(Folder, "ParserAgent"));
  if (!Agent.available()) {
    DataShowMessage("Server TO_XML inactiv", "", mtCustom);
    return false;
  }
  const std::string Base = Folder + "/" + std::to_string(pf::os::currentPid());
  const std::string Request = Base + ".SQL" + (isPGSyntax ? "PG" : "");
  const std::string Answer = Base + ".XML";
  // Files in a folder that others can write could be planted answers: only the user's own closed folder is used.
  if (!pf::os::isPrivateFolder(Folder))
    throw pf::rtl::EFCreateError(Request, "The exchange folder is not closed to other users.", EACCES);
  DeleteFileIfAny(Base + ".SQL");
  DeleteFileIfAny(Base + ".SQLPG");
  DeleteFileIfAny(Request);
  DeleteFileIfAny(Answer);
  {
    std::ofstream Out(Request, std::ios::binary | std::ios::trunc);
    if (!Out) throw pf::rtl::EFCreateError(Request, pf::rtl::osErrorText(errno), errno);
    for (int I = 0; I < OraSql.count(); ++I) Out << OraSql[I] << "\r\n";
    if (!Out.flush()) throw pf::rtl::EFCreateError(Request, pf::rtl::osErrorText(errno), errno);
  }
  if (!Agent.notify("getInput " + std::to_string(pf::os::currentPid()), kParserAnswerWaitMs)) return false;

  const auto Elapsed = [](std::int64_t Start) { return g_ParserAgentClock.NowMs() - Start; };
  std::int64_t Start = g_ParserAgentClock.NowMs();
  bool Exists = FileExists(Answer);
  while (!Exists && Elapsed(Start) < kParserAnswerWaitMs) {
    DataProcessMessages();
    g_ParserAgentClock.SleepMs(1);
    Exists = FileExists(Answer);
  }
  if (!Exists) return false;
  Start = g_ParserAgentClock.NowMs();
  bool Opened = false;
  do {
    std::ifstream Probe(Answer, std::ios::binary);
    Opened = Probe.is_open();
  } while (!Opened && Elapsed(Start) < kParserAnswerWaitMs);
  if (!Opened) return false;

  pf::rtl::StringList Lines;
  Lines.loadFromFile(Answer);
  if (Lines.count() > 0 && Contains(Upper(Lines[0]), "ERROR")) return false;
  FXmlText.clear();
  for (int I = 0; I < Lines.count(); ++I) {
    if (I > 0) FXmlText += "\n";
    FXmlText += Lines[I];
  }
  return true;
}

// --- the walk -------------------------------------------------------------------------------------------------

bool TOracleToPostGre::XmlToPostgres() {
  FXmlDoc.loadFromString(FXmlText);
  const XmlNode Root = FXmlDoc.documentElement();
  if (Root) ParcurgeStatements(Root);
  return true;
}

void TOracleToPostGre::ParcurgeStatements(const XmlNode& aNode) {
  for (XmlNode N = aNode.firstChild("statement"); N; N = N.nextSibling())
    if (N.isElement()) PerformStmt(N, true);
}

void TOracleToPostGre::WriteMarker(const std::string& Type) {
  FOraOutput.add("--<" + Type + ">");
  FPGOutput.add("--<" + Type + ">");
}

void TOracleToPostGre::PerformStmt(const XmlNode& aNode, bool) {
  const std::string Type = NodeAttribute(aNode, "type");
  if (Type == "sstplsql_procbasicstmt") return PerformBasicStmt(aNode);
  // Statement kinds whose rules are not built yet leave the marker of an unknown kind, so nothing is dropped
  // silently.
  WriteMarker(Type);
}

void TOracleToPostGre::PerformBasicStmt(const XmlNode& aNode) {
  const XmlNode B = aNode.firstChild("plsql_basic_statement");
  if (!B) return;
  const TStringResult R = GetExpression(B.firstChild("expression"), false);
  FOraOutput.add(R.Ora + ";");
  FPGOutput.add(R.PG + ";");
}

// --- shared helpers -------------------------------------------------------------------------------------------

std::string TOracleToPostGre::NodeAttribute(const XmlNode& aNode, const std::string& Name) {
  if (!aNode) return {};
  return aNode.attribute(Name);
}

int TOracleToPostGre::CountChildNodes(const XmlNode& aNode, const std::string& Name) {
  return aNode ? aNode.countChildren(Name) : 0;
}

void TOracleToPostGre::SplitByChar(const std::string& Text, char C, pf::rtl::StringList& List) {
  std::size_t From = 0;
  for (;;) {
    const auto P = Text.find(C, From);
    if (P == std::string::npos) break;
    List.add(Text.substr(From, P - From));
    From = P + 1;
  }
  if (From < Text.size()) List.add(Text.substr(From));
}

std::string TOracleToPostGre::TrimTrailingChar(const std::string& Text, char C) {
  if (!Text.empty() && Text.back() == C) return Text.substr(0, Text.size() - 1);
  return Text;
}

// --- expressions ----------------------------------------------------------------------------------------------

namespace {

const XmlNode kNoNode;

std::string ChildText(const XmlNode& N, const std::string& Name) {
  const XmlNode C = N ? N.firstChild(Name) : kNoNode;
  return C ? C.text() : std::string();
}

// A == B with NULL matching NULL, as Oracle's DECODE compares.
std::string DecodeToCase(const std::vector<std::string>& A, const std::string& Unchanged) {
  const std::size_t N = A.size();
  if (N < 3) return Unchanged;
  std::string R = "CASE \r";
  for (std::size_t I = 1; I <= N - 1; I += 2) {
    if (I == N - 1)
      R += " ELSE  " + A[N - 1];
    else
      R += " WHEN  " + A[0] + " IS NOT DISTINCT FROM " + A[I] + " THEN " + A[I + 1];
  }
  return R + " END ";
}

}  // namespace

bool TOracleToPostGre::FindKnownFunction(const std::string& Name, std::string& PGName, int& PGParams,
                                         std::string& Kind) {
  PGName = Name;
  PGParams = 0;
  Kind.clear();
  const std::string U = Upper(Name);
  if (U == "STRING_AGG" || U == "STRAGG3200" || U == "NR1" || U == "NR2") return false;
  // The known-functions table is filled by the schema harvest; without it no routine is known.
  return false;
}

std::string TOracleToPostGre::PadCallArguments(const std::string& Call, int Count, const std::string& Kind) {
  std::string Head = Call, Args;
  int N = 0;
  const auto Open = Call.find('(');
  if (Open != std::string::npos && Open + 1 < Call.size()) {
    Head = Call.substr(0, Open);
    Args = Call.substr(Open + 1, Call.size() - Open - 2);
    // Commas inside nested parentheses and quoted texts separate nothing.
    if (!Trim(Args).empty()) {
      N = 1;
      int Depth = 0;
      bool Quoted = false;
      for (char C : Args) {
        if (C == '\'') Quoted = !Quoted;
        else if (!Quoted && C == '(') ++Depth;
        else if (!Quoted && C == ')') --Depth;
        else if (!Quoted && Depth == 0 && C == ',') ++N;
      }
    }
  }
  if (Kind == "FUNCTION") {
    Args = Args.empty() ? "NULL" : "NULL," + Args;
    ++N;
  }
  while (N < Count) {
    Args += Args.empty() ? "NULL" : ",NULL";
    ++N;
  }
  return Head + "(" + Args + ")";
}

TStringResult TOracleToPostGre::GetFunctionCall(const XmlNode& aNode, bool isStatement) {
  TStringResult R;
  const XmlNode Call = aNode ? aNode.firstChild("functionCall") : kNoNode;
  if (!Call) return R;
  const std::string Kind = NodeAttribute(Call, "type");
  const XmlNode FName = Call.firstChild("functionName");
  if (!FName) return R;
  const std::string Name = ChildText(FName, "full_name");
  std::string PGName, ObjKind;
  int PGParams = 0;
  const bool Known = FindKnownFunction(Name, PGName, PGParams, ObjKind);
  R.Ora = Name;
  R.PG = Known ? PGName : MapOraName(PGName);
  const std::string UName = Upper(PGName);
  if (Kind == "unknown_t" || Kind == "chr_t") {
    std::vector<std::string> Args;
    const XmlNode Gen = Call.firstChild("generic_function");
    const XmlNode FArgs = Gen ? Gen.firstChild("functionArgs") : kNoNode;
    const bool HasList = static_cast<bool>(FArgs);
    if (HasList) {
      R.Ora += "(";
      R.PG += "(";
      int Pos = 0;
      for (XmlNode A = FArgs.firstChild("expression"); A; A = A.nextSibling()) {
        if (!A.isElement()) continue;
        ++Pos;
        if (Pos > 1) {
          R.Ora += ", ";
          R.PG += ", ";
        }
        const TStringResult E = GetExpression(A, false);
        R.Ora += E.Ora;
        Args.push_back(E.PG);
        std::string P = E.PG;
        if (UName == "PKG_CARNETEDOC_SOLVENUMARDOC" && Pos == 2) P = "(" + P + ")::character varying";
        else if (UName == "ROUND") P = Pos == 1 ? "(" + P + ")::numeric" : (IsInteger(P) ? P : "(" + P + ")::int");
        R.PG += P;
      }
      R.Ora += ")";
      if (UName == "STRAGG3200") {
        R.PG = ReplaceFirstCI(R.PG, "STRAGG3200", "STRING_AGG") + ",','";
      } else if (UName == "STRING_AGG") {
        R.PG += ",','";
      } else if (UName == "TRUNC" && (Contains(Upper(R.PG), "DAT") || Contains(Upper(R.PG), "TIME"))) {
        R.PG = ReplaceFirstCI(R.PG, "TRUNC(", "DATE_TRUNC('DAY',");
      }
      R.PG += ")";
      if (UName == "TO_NUMBER" && !Args.empty()) R.PG = Args[0] + "::numeric";
      if (UName == "DECODE") R.PG = DecodeToCase(Args, R.PG);
      else if (UName == "BITAND" && Args.size() >= 2) R.PG = "(CAST(" + Args[0] + " AS INTEGER) & " + Args[1] + ")";
      if (UName == "TO_CHAR" && Args.size() == 1) R.PG = ReplaceFirstCI(R.PG, "TO_CHAR", "") + "::varchar";
    }
    if (Known) {
      const std::string Padded = PadCallArguments(R.PG, PGParams, ObjKind);
      R.PG = isStatement ? "PERFORM " + Padded : "(SELECT " + PGName + ".KVZ_RESULT FROM " + Padded + ")";
    } else {
      if (!HasList) R.PG += "()";
      if (isStatement) R.PG = "PERFORM " + R.PG;
    }
  } else if (Kind == "trim_t") {
    if (const XmlNode TF = Call.firstChild("trim_function")) {
      R.Ora += "( ";
      R.PG += "( ";
      if (const XmlNode S = TF.firstChild("source_expr")) {
        const TStringResult E = GetExpression(S, false);
        R.Ora += E.Ora;
        R.PG += E.PG;
      }
      R.Ora += ")";
      R.PG += ")";
    }
  } else if (Kind == "extract_t") {
    if (const XmlNode EF = Call.firstChild("extract_function")) {
      const std::string Time = ChildText(EF, "time");
      const TStringResult E = GetExpression(EF.firstChild("expression"), false);
      R.Ora += "( " + Time + " FROM " + E.Ora + ")";
      R.PG += "( " + Time + " FROM " + E.PG + ")";
    }
  } else if (Kind == "cast_t") {
    if (const XmlNode CF = Call.firstChild("cast_function")) {
      const TStringResult E = GetExpression(CF.firstChild("expression"), false);
      const XmlNode DT = CF.firstChild("datatype");
      const std::string Type = ChildText(DT, "value");
      R.Ora += "( " + E.Ora + " AS " + Type + ")";
      R.PG += "( " + E.PG + " AS " + Type + ")";
    }
  }
  if (const XmlNode Keep = Call.firstChild("keep_dense_rank")) {
    R.PG = ReplaceFirstCI(R.PG, "MAX", "LAST_VALUE");
    R.Ora += "KEEP (Dense_Rank ";
    R.PG += " OVER ( ";
    if (Upper(NodeAttribute(Keep, "last")) == "TRUE") R.Ora += " LAST ";
    else if (Upper(NodeAttribute(Keep, "first")) == "TRUE") R.Ora += " FIRST ";
    if (const XmlNode OB = Keep.firstChild("order_by_clause")) {
      std::string LO, LP;
      bool First = true;
      for (XmlNode I = OB.firstChild(); I; I = I.nextSibling()) {
        if (I.name() != "order_by_item") continue;
        const TStringResult K = GetExpression(I.firstChild("sort_key"), false);
        std::string Order = NodeAttribute(I, "sort_order");
        if (Order == "none") Order.clear();
        LO += (First ? "" : ", ") + K.Ora + " " + Order;
        LP += (First ? "" : ", ") + K.PG + " " + Order;
        First = false;
      }
      R.Ora += " ORDER BY " + LO;
      R.PG += " ORDER BY " + LP;
    }
    R.Ora += ") ";
    R.PG += ") ";
  }
  return R;
}

TStringResult TOracleToPostGre::GetBinary(const XmlNode& aNode, const std::string& defaultOp, bool isUpdateSet) {
  TStringResult R;
  if (!aNode) return R;
  std::string Op = defaultOp.empty() ? NodeAttribute(aNode, "operator") : defaultOp;
  if (Op == "IN" && Upper(NodeAttribute(aNode, "not")) == "TRUE") Op = "NOT IN";
  const XmlNode Left = aNode.firstChild("first_expr");
  const XmlNode Right = aNode.firstChild("second_expr");
  if (Left) {
    inAnalizaElementLeft = NodeAttribute(Left, "expr_type") == "simple_object_name_t" && Op == "=";
    TStringResult L;
    try {
      L = GetExpression(Left, isUpdateSet);
    } catch (...) {
      inAnalizaElementLeft = false;
      throw;
    }
    inAnalizaElementLeft = false;
    R.Ora += L.Ora;
    if (Op == "||" && NodeAttribute(Left, "expr_type") != "simple_constant_t")
      R.PG += Contains(Upper(L.PG), "COALESCE") ? L.PG : "coalesce(" + L.PG + ",'')";
    else
      R.PG += L.PG;
  }
  if (Right) {
    const TStringResult E = GetExpression(Right, false);
    R.Ora += " " + Op + " " + E.Ora;
    const std::string UR = Upper(E.PG);
    if (StartsWith(UR, "LIMIT")) {
      R.PG += " " + E.PG;
    } else if (NodeAttribute(Right, "expr_type") == "simple_constant_t" || Op != "||") {
      R.PG += " " + Op + " " + E.PG;
    } else {
      std::string Typed = E.PG;
      if (Contains(UR, "DATA")) {
        Typed = "To_Char(" + E.PG + ",'dd.mm.yyyy')";
      } else {
        for (const char* Frag : {"COD", "RECID", "NR", "ZILE"})
          if (Contains(UR, Frag)) {
            Typed = E.PG + "::varchar ";
            break;
          }
      }
      R.PG += " " + Op + " coalesce(" + Typed + ",'')";
    }
  }
  return R;
}

TStringResult TOracleToPostGre::GetExpression(const XmlNode& aNode, bool isUpdateSet) {
  TStringResult R;
  if (!aNode) return R;
  const std::string T = NodeAttribute(aNode, "expr_type");
  const auto Binary = [&](const std::string& Child, const std::string& Op, bool Pass) {
    return GetBinary(aNode.firstChild(Child), Op, Pass && isUpdateSet);
  };
  if (T == "ref_arrow_t") return Binary("binary_expr", "", false);
  if (T == "null_t") {
    const XmlNode N = aNode.firstChild("null_expr");
    if (!N) return R;
    R = GetBinary(N, "", false);
    const std::string Tail = Upper(NodeAttribute(N, "not")) == "TRUE" ? " IS NOT NULL " : " IS NULL ";
    R.Ora += Tail;
    R.PG += Tail;
    return R;
  }
  if (T == "between_t") {
    const XmlNode B = aNode.firstChild("between_expr");
    if (!B || !B.firstChild("first_expr") || !B.firstChild("second_expr") || !B.firstChild("third_expr")) return R;
    const TStringResult A = GetExpression(B.firstChild("first_expr"), false);
    const TStringResult L = GetExpression(B.firstChild("second_expr"), false);
    const TStringResult H = GetExpression(B.firstChild("third_expr"), false);
    return {A.Ora + " BETWEEN " + L.Ora + " AND " + H.Ora, A.PG + " BETWEEN " + L.PG + " AND " + H.PG};
  }
  if (T == "simple_source_token_t") {
    const std::string S = ChildText(aNode, "unknown_expr");
    return {S, S};
  }
  if (T == "pattern_matching_t") return Binary("like_expr", "LIKE", false);
  if (T == "concatenate_t") return Binary("binary_expr", "", false);
  if (T == "list_t") {
    const XmlNode L = aNode.firstChild("list_expr");
    const XmlNode EL = L ? L.firstChild("expression_list") : kNoNode;
    R.Ora = "(";
    R.PG = "(";
    if (EL) {
      const int Separators = CountChildNodes(EL, "expression") - 1;
      int I = 0;
      for (XmlNode E = EL.firstChild(); E; E = E.nextSibling()) {
        if (!E.isElement()) continue;
        const TStringResult X = GetExpression(E, false);
        R.Ora += X.Ora;
        R.PG += X.PG;
        if (I++ < Separators) {
          R.Ora += ", ";
          R.PG += ", ";
        }
      }
    }
    R.Ora += ")";
    R.PG += ")";
    return R;
  }
  if (T == "in_t") return Binary("in_expr", "IN", false);
  if (T == "assignment_t") return Binary("assignment_expr", "=", true);
  if (StartsWith(T, "logical")) {
    if (T == "logical_not_t") {
      R = Binary("not_expr", "", false);
      return {" NOT " + R.Ora, " NOT " + R.PG};
    }
    return Binary("binary_expr", "", false);
  }
  if (T == "simple_object_name_t") return GetInfoColoanaSimpla(aNode, isUpdateSet);
  if (T == "simple_comparison_t") {
    const XmlNode C = aNode.firstChild("comparison_expr");
    if (!C) return R;
    const std::string Op = NodeAttribute(C, "type");
    bool CategLookup = false;
    if (const XmlNode F = C.firstChild("first_expr")) {
      const TStringResult L = GetExpression(F, false);
      R.Ora += " " + L.Ora;
      R.PG += " " + L.PG;
      CategLookup = Contains(Upper(L.PG), "SELECT PKG_CATEGCONST_GETVALCONSTANTA.KVZ_RESULT");
    }
    R.Ora += " " + Op;
    R.PG += " " + Op;
    if (const XmlNode S = C.firstChild("second_expr")) {
      const TStringResult E = GetExpression(S, false);
      R.Ora += " " + E.Ora;
      R.PG += " " + ((CategLookup && IsInteger(E.PG)) ? "'" + E.PG + "'" : E.PG);
    }
    const std::string Squeezed = Upper(NoBlanks(R.PG));
    if (Squeezed == "SQL%ROWCOUNT=0") R.PG = "NOT FOUND";
    return R;
  }
  if (T == "simple_constant_t") {
    const XmlNode CE = aNode.firstChild("constant_expr");
    const XmlNode L = CE ? CE.firstChild("literal") : kNoNode;
    const XmlNode V = L ? L.firstChild("value") : kNoNode;
    if (!V) return R;
    R.Ora = R.PG = V.text();
    if (Contains(Upper(R.PG), "NUMBER(")) R.PG = ReplaceAllCI(R.PG, "NUMBER(", "NUMERIC(");
    else if (Contains(Upper(R.PG), "VARCHAR2")) R.PG = ReplaceAllCI(R.PG, "VARCHAR2", "VARCHAR");
    return R;
  }
  if (T == "function_t") {
    const bool Statement = aNode.parent() && aNode.parent().name() == "plsql_basic_statement";
    return GetFunctionCall(aNode.firstChild("functionCall_expr"), Statement);
  }
  if (T == "case_t") {
    const XmlNode C = aNode.firstChild("case_expr");
    if (!C) return R;
    R.Ora = R.PG = "CASE ";
    if (const XmlNode In = C.firstChild("input_expression")) {
      const TStringResult E = GetExpression(In, false);
      R.Ora += E.Ora + " ";
      R.PG += E.PG + " ";
    }
    for (XmlNode W = C.firstChild(); W; W = W.nextSibling()) {
      if (W.name() != "when_then_clause") continue;
      const TStringResult S = GetExpression(W.firstChild("search_expression"), false);
      const TStringResult X = GetExpression(W.firstChild("result_expression"), false);
      R.Ora += " WHEN " + S.Ora + " THEN " + X.Ora;
      R.PG += " WHEN " + S.PG + " THEN " + X.PG;
    }
    if (const XmlNode E = C.firstChild("else_expression")) {
      const TStringResult X = GetExpression(E, false);
      R.Ora += " ELSE " + X.Ora;
      R.PG += " ELSE " + X.PG;
    }
    R.Ora += " END";
    R.PG += " END";
    return R;
  }
  if (T == "arithmetic_minus_t" || T == "arithmetic_plus_t" || T == "arithmetic_times_t" ||
      T == "arithmetic_divide_t" || T == "arithmetic_modulo_t")
    return Binary("binary_expr", "", false);
  if (T == "unary_minus_t" || T == "unary_plus_t" || T == "unary_prior_t") {
    const std::string Op = T == "unary_minus_t" ? "-" : T == "unary_plus_t" ? "+" : "prior";
    R = Binary("unary_expr", "", false);
    return {Op + R.Ora, Op + R.PG};
  }
  if (T == "subquery_t" || T == "exists_t")
    throw pf::rtl::EInvalidOperation("Sub-queries are not translated yet (" + T + ")");
  if (T == "parenthesis_t") {
    const XmlNode P = aNode.firstChild("parenthesis_expr");
    if (!P) return R;
    R.Ora = R.PG = "( ";
    if (const XmlNode F = P.firstChild("first_expr")) {
      const TStringResult E = GetExpression(F, isUpdateSet);
      R.Ora += " " + E.Ora;
      R.PG += " " + E.PG;
    }
    R.Ora += ") ";
    R.PG += ") ";
    return R;
  }
  return R;
}

TStringResult TOracleToPostGre::GetInfoColoanaSimpla(const XmlNode& aNode, bool isUpdateSet) {
  TStringResult R;
  const XmlNode C = aNode.firstChild("column_referenced_expr");
  const XmlNode O = C ? C.firstChild("objectName") : kNoNode;
  const XmlNode F = O ? O.firstChild("full_name") : kNoNode;
  if (!F) return R;
  const std::string ObjType = NodeAttribute(O, "object_type");
  const XmlNode Part = O.firstChild("part_name");
  R.Ora = R.PG = F.text();
  if (ObjType == "unknown" || ObjType == "column") R.PG = MapOraName(R.Ora);
  if (ObjType == "column") {
    if (isUpdateSet && Part) R.PG = Part.text();
    R.PG.erase(std::remove(R.PG.begin(), R.PG.end(), '"'), R.PG.end());
  }
  if (inAnalizaElementLeft) return R;
  // Package variables and known routines come from the harvest's tables; a name found in neither that stands
  // as a statement is a call without arguments.
  std::string PGName, Kind;
  int PGParams = 0;
  const bool Statement = aNode.parent() && aNode.parent().name() == "plsql_basic_statement";
  if (FindKnownFunction(R.Ora, PGName, PGParams, Kind)) {
    const std::string CallText = PadCallArguments(PGName + "()", PGParams, Kind);
    R.PG = Statement ? "PERFORM " + CallText : "(SELECT " + PGName + ".KVZ_RESULT FROM " + CallText + ")";
  } else if (Statement) {
    R.PG = "PERFORM " + R.PG + "()";
  }
  const std::string U = Upper(R.Ora);
  if (Contains(U, "SEQ_") && Contains(U, "NEXTVAL")) R.PG = "NEXTVAL('" + ReplaceAllCI(U, ".NEXTVAL", "") + "')";
  return R;
}
