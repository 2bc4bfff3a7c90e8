#include "ora2pg/OraToPGTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <atomic>
#include <filesystem>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "data/KalvDBCtrl32Global.h"
#include "pf/db/connection.h"
#include "pf/db/driver.h"
#include "pf/db/field.h"
#include "pf/db/params.h"
#include "pf/db/memtable.h"
#include "pf/os/clock.h"
#include "pf/os/folders.h"
#include "pf/os/ipc.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/extctrls.h"

using pf::xml::XmlNode;

TParserAgentClock g_ParserAgentClock{[] { return pf::os::nowMs(); }, [](std::int64_t ms) { pf::os::sleepMs(ms); }};

namespace {

// The texts are UTF-8: only ASCII letters change case (as the C library does in any UTF-8 locale), without a
// look-up of the locale for every byte.
std::string Upper(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - ('a' - 'A'));
  return S;
}

bool StartsWith(const std::string& S, std::string_view P) { return S.rfind(P, 0) == 0; }
int NameParts(const std::string& Name) { return static_cast<int>(std::count(Name.begin(), Name.end(), '.')) + 1; }
bool Contains(const std::string& S, std::string_view P) { return S.find(P) != std::string::npos; }

// The kind an element names in an attribute, compared in turn with many literal kinds: the lengths first, so that
// most comparisons end there.
class TKindText : public std::string {
public:
  explicit TKindText(std::string S) : std::string(std::move(S)) {}
  template <std::size_t N>
  bool operator==(const char (&Literal)[N]) const {
    return size() == N - 1 && compare(0, N - 1, Literal) == 0;
  }
};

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

const XmlNode kNoNode;

std::string ChildText(const XmlNode& N, const char* Name) {
  const XmlNode C = N ? N.firstChild(Name) : kNoNode;
  return C ? C.text() : std::string();
}

}  // namespace

// --- types and names ------------------------------------------------------------------------------------------

std::string OraTypeToPG(const std::string& OraType) {
  const std::string U = Upper(NoBlanks(OraType));
  if (StartsWith(U, "VARCHAR") || StartsWith(U, "CLOB") || StartsWith(U, "NVARCHAR") || StartsWith(U, "NCLOB"))
    return "varchar";
  if (StartsWith(U, "RAW") || StartsWith(U, "LONGRAW") || StartsWith(U, "BLOB")) return "bytea";
  if (StartsWith(U, "LONG")) return "text";
  if (StartsWith(U, "BINARY_INTEGER") || StartsWith(U, "SIMPLE_INTEGER") || StartsWith(U, "NATURAL") ||
      StartsWith(U, "POSITIVE") || StartsWith(U, "SIGNTYPE") || StartsWith(U, "SMALLINT"))
    return "NUMERIC";
  if (StartsWith(U, "BINARY_DOUBLE")) return "double precision";
  if (StartsWith(U, "BINARY_FLOAT")) return "real";
  if (Contains(U, "XMLTYPE")) return "xml";
  if (StartsWith(U, "TIMESTAMP") && Contains(U, "LOCALTIMEZONE")) return "timestamptz";
  if (StartsWith(U, "INTERVAL")) return "interval";
  if (StartsWith(U, "NCHAR")) return OraType.substr(OraType.find_first_of("Nn") + 1);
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
  CreazaTabelaFunctii();
  CreazaTabelaVarGlobale();
}

TOracleToPostGre::~TOracleToPostGre() { FreeTabeleAnaliza(); }

namespace {

std::unique_ptr<pf::db::MemTable> FunctionTable(const std::string& IndexFields, const std::string& File) {
  auto T = std::make_unique<pf::db::MemTable>();
  const auto Define = [&] {
    T->fieldDefs().add("NumeSkema", pf::db::ftString, 100);
    T->fieldDefs().add("NumePacket", pf::db::ftString, 100);
    T->fieldDefs().add("NumeFunctie", pf::db::ftString, 100);
    T->fieldDefs().add("NumeOriginal", pf::db::ftString, 100);
    T->fieldDefs().add("OraParams", pf::db::ftInteger);
    T->fieldDefs().add("PGParams", pf::db::ftInteger);
    T->fieldDefs().add("TipObiect", pf::db::ftString, 10);
    T->fieldDefs().add("ExistaInOracle", pf::db::ftInteger);
    T->fieldDefs().add("NumeVarGlobala", pf::db::ftString, 100);
    T->fieldDefs().add("TipData", pf::db::ftString, 50);
  };
  Define();
  T->indexDefs().add("Unic", IndexFields);
  T->createDataSet();
  if (!File.empty() && FileExists(File)) {
    T->loadFromFile(File);
    // The file brings its own definitions; the lookup needs its index whatever the file held.
    T->setIndexName("");
    T->indexDefs().add("Unic2", IndexFields);
    T->setIndexName("Unic2");
  } else {
    T->setIndexName("Unic");
  }
  return T;
}

}  // namespace

void TOracleToPostGre::CreazaTabelaFunctii() {
  const std::string File = pf::os::besideProgram("KVZ_Functions.fds");
  FFunctii = FunctionTable("NumeSkema;NumePacket;NumeFunctie", File);
  FFunctiiSet = FunctionTable("NumeSkema;NumePacket;NumeVarGlobala", File);
}

void TOracleToPostGre::CreazaTabelaVarGlobale() {
  FVarGlobale = std::make_unique<pf::db::MemTable>();
  FVarGlobale->fieldDefs().add("Nume", pf::db::ftString, 100);
  FVarGlobale->fieldDefs().add("NumeOriginal", pf::db::ftString, 100);
  FVarGlobale->fieldDefs().add("TipData", pf::db::ftString, 50);
  FVarGlobale->fieldDefs().add("ValIni", pf::db::ftString, 3000);
  FVarGlobale->indexDefs().add("Nume", "Nume");
  FVarGlobale->createDataSet();
  FVarGlobale->setIndexName("Nume");
}

void TOracleToPostGre::FreeTabeleAnaliza() {
  FFunctii.reset();
  FFunctiiSet.reset();
  FVarGlobale.reset();
}

void TOracleToPostGre::RecordRoutine(const std::string& Name, int OraParams, int PGParams, const std::string& Kind) {
  if (!inGetInfoFunctiiKVZ) return;
  const std::vector<pf::rtl::Value> Key{Upper(SkemaOraZederi), Upper(FPackageName), Upper(Name)};
  if (FFunctii->findKey(Key)) return;
  FFunctii->appendRecord({Key[0], Key[1], Key[2], Name, OraParams, PGParams, Kind, 1, pf::rtl::Value::null(),
                          pf::rtl::Value::null()});
}

std::string TranslateOraSqlToPG(const std::string& Text) {
  std::string Result = Text;
  pf::rtl::StringList Lines(Text);
  TOracleToPostGre T;
  T.SkemaOraZederi = "ZEDERI";
  // A text with a part the rules do not translate stays as it was: half a translation would run as something else.
  if (T.OracleToXmlByClipBoard(Lines, false) && T.XmlToPostgres()) Result = T.FPGOutput.text();
  return Result;
}

void InstallOraToPGTranslation() { g_TranslateOraSqlToPG = TranslateOraSqlToPG; }

// --- the bridge -----------------------------------------------------------------------------------------------

namespace {

// Each exchange has a number of its own (the process id, then eight digits counting this process's requests), so
// an answer that comes after its request gave up can never be taken for the answer of a later request.
std::atomic<std::uint32_t> g_RequestCount{0};

std::string NextRequestId() {
  char Count[16];
  std::snprintf(Count, sizeof Count, "%08u", static_cast<unsigned>(++g_RequestCount % 100000000u));
  return std::to_string(pf::os::currentPid()) + Count;
}

// The files of this process's earlier exchanges: answers read, and answers that came too late.
void DeleteEarlierExchanges(const std::string& Folder, const std::string& CurrentId) {
  const std::string Pid = std::to_string(pf::os::currentPid());
  std::error_code Ec;
  std::vector<std::string> Old;
  for (std::filesystem::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec)) {
    const std::string Name = It->path().filename().string();
    const auto Dot = Name.find('.');
    const std::string Stem = Name.substr(0, Dot);
    if (Stem.size() != CurrentId.size() || !StartsWith(Stem, Pid) || Stem == CurrentId) continue;
    if (!std::all_of(Stem.begin(), Stem.end(), [](unsigned char C) { return std::isdigit(C) != 0; })) continue;
    Old.push_back(It->path().string());
  }
  for (const std::string& F : Old) DeleteFileIfAny(F);
}

}  // namespace

bool TOracleToPostGre::OracleToXmlByClipBoard(const pf::rtl::StringList& OraSql, bool isPGSyntax) {
  FLastAgentError.clear();
  std::string Folder = g_ParserExchangeFolder;
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  pf::os::LocalLink Agent(pf::os::LocalLink::pathIn(Folder, "ParserAgent"));
  if (!Agent.available()) {
    DataShowMessage("Server TO_XML inactiv", "", mtCustom);
    return false;
  }
  const std::string Id = NextRequestId();
  const std::string Base = Folder + "/" + Id;
  const std::string Request = Base + ".SQL" + (isPGSyntax ? "PG" : "");
  const std::string Answer = Base + ".XML";
  // Files in a folder that others can write could be planted answers: only the user's own closed folder is used.
  if (!pf::os::isPrivateFolder(Folder))
    throw pf::rtl::EFCreateError(Request, "The exchange folder is not closed to other users.", EACCES);
  DeleteEarlierExchanges(Folder, Id);
  DeleteFileIfAny(Base + ".SQL");
  DeleteFileIfAny(Base + ".SQLPG");
  DeleteFileIfAny(Answer);
  {
    std::ofstream Out(Request, std::ios::binary | std::ios::trunc);
    if (!Out) throw pf::rtl::EFCreateError(Request, pf::rtl::osErrorText(errno), errno);
    for (int I = 0; I < OraSql.count(); ++I) Out << OraSql[I] << "\r\n";
    if (!Out.flush()) throw pf::rtl::EFCreateError(Request, pf::rtl::osErrorText(errno), errno);
  }
  FAnswerFile = Answer;
  // A request given up is withdrawn: an agent that has not read it yet then answers nothing.
  const auto GiveUp = [&] {
    DeleteFileIfAny(Request);
    return false;
  };
  if (!Agent.notify("getInput " + Id, kParserAnswerWaitMs)) return GiveUp();

  const auto Elapsed = [](std::int64_t Start) { return g_ParserAgentClock.NowMs() - Start; };
  std::int64_t Start = g_ParserAgentClock.NowMs();
  bool Exists = FileExists(Answer);
  while (!Exists && Elapsed(Start) < kParserAnswerWaitMs) {
    DataProcessMessages();
    g_ParserAgentClock.SleepMs(1);
    Exists = FileExists(Answer);
  }
  if (!Exists) return GiveUp();
  Start = g_ParserAgentClock.NowMs();
  bool Opened = false;
  do {
    std::ifstream Probe(Answer, std::ios::binary);
    Opened = Probe.is_open();
  } while (!Opened && Elapsed(Start) < kParserAnswerWaitMs);
  if (!Opened) return false;

  // The agent writes UTF-8: the answer is read as it is, without a pass over its lines (it is many times the size
  // of the source).
  std::string Text;
  {
    std::ifstream In(Answer, std::ios::binary);
    In.seekg(0, std::ios::end);
    Text.resize(static_cast<std::size_t>(std::max<std::streamoff>(In.tellg(), 0)));
    In.seekg(0);
    In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  }
  if (StartsWith(Text, "\xEF\xBB\xBF")) Text.erase(0, 3);
  const std::string FirstLine = Text.substr(0, Text.find_first_of("\r\n"));
  if (!Text.empty() && Contains(Upper(FirstLine), "ERROR")) {
    FLastAgentError = Trim(FirstLine);
    return false;
  }
  FXmlText = std::move(Text);
  FXmlTaken = false;
  return true;
}

// --- the walk -------------------------------------------------------------------------------------------------

bool TOracleToPostGre::XmlToPostgres() {
  // The answer is many times the size of the source: the tree is read in the text itself, which it keeps; a second
  // walk of the same answer (the package passes) goes over the tree already read.
  if (!FXmlTaken) {
    FXmlDoc.adoptText(std::move(FXmlText));
    FXmlText.clear();
    FXmlTaken = true;
  }
  const XmlNode Root = FXmlDoc.documentElement();
  const int Before = FMarkers.count();
  if (Root) ParcurgeStatements(Root);
  return FMarkers.count() == Before;
}

void TOracleToPostGre::MarkNotTranslated(const std::string& What, const std::string& Line) {
  const std::string Marker = "--<" + What + ">" + (Line.empty() ? "" : " line " + Line);
  FOraOutput.add(Marker);
  FPGOutput.add(Marker);
  FMarkers.add(What + (Line.empty() ? "" : " at line " + Line));
}

void TOracleToPostGre::ParcurgeStatements(const XmlNode& aNode) {
  for (XmlNode N = aNode.firstChild("statement"); N; N = N.nextSibling())
    if (N.isElement()) PerformStmt(N, true);
}


void TOracleToPostGre::WriteBoth(const std::string& Ora, const std::string& PG) {
  FOraOutput.add(Ora);
  FPGOutput.add(PG);
}

void TOracleToPostGre::PerformStmt(const XmlNode& aNode, bool) {
  const TKindText Type(NodeAttribute(aNode, "type"));
  if (const std::string Line = NodeAttribute(aNode, "line"); !Line.empty()) FCurrentLine = Line;
  if (Type == "sstplsql_forallstmt") return PerformForAllStmt(aNode);
  if (Type == "sst_closestmt") return PerformCloseStmt(aNode);
  if (Type == "sst_exitstmt") return PerformExitStmt(aNode);
  if (Type == "sst_block_with_label") return PerformBlockWithLabelStmt(aNode);
  if (Type == "sst_openforstmt") return PerformOpenForStmt(aNode);
  if (Type == "sstplsql_execimmestmt") return PerformExecuteImmediateStmt(aNode);
  if (Type == "sst_returnstmt") return PerformReturnStmt(aNode);
  if (Type == "sst_ifstmt") return PerformIfStmt(aNode);
  if (Type == "sst_loopstmt" || Type == "sst_forrangeloopstmt" || Type == "sst_forcursorloopstmt")
    return PerformLoopStmt(aNode);
  if (Type == "sst_nullstmt") return WriteBoth("NULL;", "NULL;");
  if (Type == "sst_continuestmt") {
    const XmlNode C = aNode.firstChild("continue_statement").firstChild("condition");
    const TStringResult X = C ? GetCondition(C) : TStringResult{};
    return WriteBoth("CONTINUE" + (C ? " WHEN " + X.Ora : std::string()) + ";",
                     "CONTINUE" + (C ? " WHEN " + X.PG : std::string()) + ";");
  }
  if (Type == "sst_assignstmt") return PerformAsignment(aNode);
  if (Type == "sstplsql_createpackage") return PerformCreatePackage(aNode);
  if (Type == "sstplsql_vardecl") return PerformVarDecl(aNode, true);
  if (Type == "sstplsql_tabletypedef") return PerformTableTypeDecl(aNode);
  if (Type == "sst_typedecl") return PerformTypeDecl(aNode);
  if (Type == "sstplsql_createfunction") return PerformCreateFunction(aNode);
  if (Type == "sstplsql_createprocedure") return PerformCreateProcedure(aNode);
  if (Type == "sstcreateview") return PerformCreateView(aNode);
  if (Type == "sstplsql_procbasicstmt") return PerformBasicStmt(aNode);
  if (Type == "sstmerge") {
    const XmlNode M = aNode.firstChild("merge_statement");
    if (!M) return;
    // The loop MERGE becomes is PL/pgSQL: a MERGE standing alone runs it as an anonymous block.
    const bool Alone = FCurrentFunctionName.empty() && FBlockDepth == 0 && !FInBlockDeclare;
    const int Start = FPGOutput.count();
    if (Alone) FCursoareLoop.clear();
    AnalizaMerge(M);
    FOraOutput.add(";");
    if (Alone) {
      std::string Records;
      for (int I = 0; I < FCursoareLoop.count(); ++I) Records += FCursoareLoop[I] + " RECORD; ";
      FCursoareLoop.clear();
      FPGOutput.insert(Start, "DO $kvz$ DECLARE " + Records + "BEGIN");
      FPGOutput.add("END $kvz$;");
    }
    return;
  }
  if (Type == "sstselect" || Type == "sstinsert" || Type == "sstupdate" || Type == "sstdelete")
    return PerformSqlStmt(aNode, Type);
  if (Type == "sstinsert_multi") return PerformInsertMulti(aNode);
  if (Type == "sst_pragma") return PerformPragma(aNode);
  if (Type == "sst_commitstmt" || Type == "sst_rollbackstmt" || Type == "sst_savepoint") {
    const std::string What = Type == "sst_commitstmt" ? "COMMIT" : Type == "sst_rollbackstmt" ? "ROLLBACK" : "SAVEPOINT";
    const std::string Why =
        Type == "sst_savepoint"
            ? " inside PL/pgSQL (a BEGIN ... EXCEPTION block stands in its place)"
        : FCurrentFunctionName.empty() ? " inside a block (PostgreSQL allows it in a DO block only outside a transaction)"
                                       : " inside a routine (a PostgreSQL function cannot end its caller's transaction)";
    return MarkNotTranslated(What + Why, NodeAttribute(aNode, "line"));
  }
  if (Type == "sst_fetchstmt") return PerformFetchStmt(aNode);
  if (Type == "sst_cursordecl") return PerformCursorDeclaration(aNode);
  if (Type == "sst_openstmt") return PerformOpenCursorDeclaration(aNode);
  if (Type == "sst_casestmt") return PerformCaseStmt(aNode);
  if (Type == "sstl_raisestmt") return PerformRaise(aNode);
  if (Type == "sst_exceptiondecl") {
    // A user exception is raised and caught by an SQLSTATE of its own.
    const std::string Name = ChildText(aNode.firstChild("exception_name"), "full_name");
    char Code[8];
    std::snprintf(Code, sizeof Code, "UE%03d", static_cast<int>(FUserExceptions.size() % 1000) + 1);
    FUserExceptions.emplace(Upper(Name), Code);
    FOraOutput.add(Name + " EXCEPTION;");
    return;
  }
  // DDL, triggers and object types are recognised; no rule writes them.
  if (Type == "sst_ddl") return MarkNotTranslated(NodeAttribute(aNode, "kind"), NodeAttribute(aNode, "line"));
  if (Type == "sst_createtrigger") return MarkNotTranslated("CREATE TRIGGER", NodeAttribute(aNode, "line"));
  if (Type == "sst_createtype") return MarkNotTranslated("CREATE TYPE", NodeAttribute(aNode, "line"));
  // Statement kinds without a rule leave a marker naming them and their line, and the walk reports the text as not
  // translated: nothing is dropped silently.
  MarkNotTranslated(Type, NodeAttribute(aNode, "line"));
}

namespace {

// Oracle errors whose PostgreSQL SQLSTATE means the same.
const char* SqlStateOfOracleError(long Code) {
  static const std::pair<long, const char*> States[] = {
      {1, "23505"},     {1400, "23502"},  {1407, "23502"},  {2290, "23514"},  {2291, "23503"},  {2292, "23503"},
      {1476, "22012"},  {1722, "22P02"},  {1403, "P0002"},  {100, "P0002"},   {1422, "P0003"},  {54, "55P03"},
      {30006, "55P03"}, {60, "40P01"},    {8177, "40001"},  {12899, "22001"}, {1438, "22003"},  {942, "42P01"},
      {904, "42703"},   {1001, "24000"},  {6511, "42P03"},  {1843, "22008"},  {1847, "22008"},  {1830, "22007"}};
  for (const auto& [Ora, State] : States)
    if (Ora == Code) return State;
  return nullptr;
}

}  // namespace

void TOracleToPostGre::PerformPragma(const XmlNode& aNode) {
  std::string Text = Trim(ChildText(aNode, "pragma"));
  if (!Text.empty() && Text.back() == ';') Text = Trim(Text.substr(0, Text.size() - 1));
  FOraOutput.add(Text + ";");
  const std::string Line = NodeAttribute(aNode, "line");
  std::string Words = Upper(Text);
  Words.erase(std::remove_if(Words.begin(), Words.end(), [](unsigned char C) { return std::isspace(C); }),
              Words.end());
  if (StartsWith(Words, "PRAGMAAUTONOMOUS_TRANSACTION"))
    return MarkNotTranslated("PRAGMA AUTONOMOUS_TRANSACTION (a PostgreSQL function runs in its caller's transaction: "
                             "its changes are kept or undone with the caller's)",
                             Line);
  if (StartsWith(Words, "PRAGMAEXCEPTION_INIT(")) {
    // PRAGMA EXCEPTION_INIT(name, -code): the exception is the Oracle error, caught and raised by its SQLSTATE.
    const auto Open = Words.find('('), Comma = Words.find(',', Open), Close = Words.find(')', Comma);
    if (Comma != std::string::npos && Close != std::string::npos) {
      const std::string Name = Words.substr(Open + 1, Comma - Open - 1);
      const std::string Number = Words.substr(Comma + 1, Close - Comma - 1);
      char* End = nullptr;
      const long Code = std::strtol(Number.c_str(), &End, 10);
      const char* State = End && *End == '\0' && !Number.empty() ? SqlStateOfOracleError(Code < 0 ? -Code : Code)
                                                                  : nullptr;
      if (State && FUserExceptions.count(Name)) {
        FUserExceptions[Name] = State;
        return;
      }
    }
    return MarkNotTranslated(
        "PRAGMA EXCEPTION_INIT of an Oracle error without a PostgreSQL SQLSTATE of the same meaning: " + Text, Line);
  }
  MarkNotTranslated(Text, Line);
}

namespace {
std::string CallName(const XmlNode& Expr);
std::vector<XmlNode> CallArgs(const XmlNode& Expr);
}  // namespace

std::string TOracleToPostGre::PGCondition(const std::string& Name) const {
  const std::string U = Upper(Trim(Name));
  if (const auto It = FUserExceptions.find(U); It != FUserExceptions.end()) return "SQLSTATE '" + It->second + "'";
  static const std::pair<const char*, const char*> Predefined[] = {
      {"DUP_VAL_ON_INDEX", "unique_violation"},  {"ZERO_DIVIDE", "division_by_zero"},
      {"VALUE_ERROR", "data_exception"},         {"INVALID_NUMBER", "invalid_text_representation"},
      {"INVALID_CURSOR", "invalid_cursor_state"}, {"CURSOR_ALREADY_OPEN", "duplicate_cursor"}};
  for (const auto& [Ora, PG] : Predefined)
    if (U == Ora) return PG;
  return Name;
}

void TOracleToPostGre::PerformRaise(const XmlNode& aNode) {
  const std::string Name = ChildText(aNode.firstChild("raise_statement").firstChild("exception_name"), "full_name");
  if (Name.empty()) return WriteBoth("raise;", "raise;");
  const auto User = FUserExceptions.find(Upper(Name));
  WriteBoth("RAISE " + Name + ";", User != FUserExceptions.end()
                                       ? "RAISE EXCEPTION USING ERRCODE = '" + User->second + "', MESSAGE = '" +
                                             Name + "';"
                                       : "RAISE " + PGCondition(Name) + ";");
}

void TOracleToPostGre::PerformBasicStmt(const XmlNode& aNode) {
  const XmlNode B = aNode.firstChild("plsql_basic_statement");
  if (!B) return;
  // The two procedures of Oracle's own that ordinary code calls most: an application error and a line of output.
  const XmlNode Call = B.firstChild("expression").firstChild("functionCall_expr").firstChild("functionCall");
  const std::string Called = Upper(ChildText(Call.firstChild("functionName"), "full_name"));
  if (Called == "RAISE_APPLICATION_ERROR" || Called == "DBMS_OUTPUT.PUT_LINE") {
    const XmlNode Args = Call.firstChild("generic_function").firstChild("functionArgs");
    std::vector<TStringResult> A;
    for (XmlNode E = Args ? Args.firstChild("expression") : kNoNode; E; E = E.nextSibling())
      if (E.isElement()) A.push_back(GetExpression(E, false));
    const TStringResult All = ExpressionList(Args);
    const std::string Ora = ChildText(Call.firstChild("functionName"), "full_name") + "(" + All.Ora + ");";
    if (Called == "DBMS_OUTPUT.PUT_LINE" && A.size() == 1) return WriteBoth(Ora, "RAISE NOTICE '%', " + A[0].PG + ";");
    if (Called == "RAISE_APPLICATION_ERROR" && A.size() >= 2)
      return WriteBoth(Ora, "RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = " + A[1].PG + ", DETAIL = 'ORA' || (" +
                                A[0].PG + ")::text;");
  }
  const TStringResult R = GetExpression(B.firstChild("expression"), false);
  FOraOutput.add(R.Ora + ";");
  FPGOutput.add(R.PG + ";");
}

// --- shared helpers -------------------------------------------------------------------------------------------

std::string TOracleToPostGre::NodeAttribute(const XmlNode& aNode, const std::string& Name) {
  return NodeAttribute(aNode, Name.c_str());
}

// Names written in the code are looked up as they are, without a string made of them first.
std::string TOracleToPostGre::NodeAttribute(const XmlNode& aNode, const char* Name) {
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


// q'[it's]' (Oracle's alternative quoting) as the standard literal 'it''s'; any other text unchanged.
std::string StandardLiteral(const std::string& Text) {
  std::size_t Q = 0;
  if (!Text.empty() && (Text[0] == 'n' || Text[0] == 'N')) Q = 1;
  if (Text.size() < Q + 5 || (Text[Q] != 'q' && Text[Q] != 'Q') || Text[Q + 1] != '\'' || Text.back() != '\'')
    return Text;
  const std::string Inner = Text.substr(Q + 3, Text.size() - Q - 5);
  std::string R = "'";
  for (char C : Inner) R += C == '\'' ? std::string("''") : std::string(1, C);
  return R + "'";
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
  // Most names have no dot: their one part is the name itself, no list is made for it.
  const bool OnePart = !Name.empty() && Name.find('.') == std::string::npos;
  pf::rtl::StringList Parts;
  if (!OnePart) SplitByChar(Name, '.', Parts);
  const int PartCount = OnePart ? 1 : Parts.count();
  const auto Find = [&](const std::string& S, const std::string& P, const std::string& F) {
    return FFunctii && FFunctii->findKey({pf::rtl::Value(S), pf::rtl::Value(P), pf::rtl::Value(F)});
  };
  if (PartCount == 1) {
    const auto Local = FLocalRoutines.find(U);
    if (Local != FLocalRoutines.end()) {
      PGName = Local->second.PGName;
      PGParams = Local->second.PGParams;
      Kind = Local->second.Kind;
      return true;
    }
  }
  bool Found = false;
  if (PartCount == 1) {
    if (Find(Upper(SkemaOraZederi), Upper(FPackageName), U)) {
      Found = true;
      PGName = FPackageName.empty() ? Name : Upper(FPackageName) + "_" + Name;
    } else {
      Found = Find(Upper(SkemaOraZederi), "", U);
    }
  } else if (PartCount == 3 && Upper(Parts[0]) == "ZADAZIVUZ") {
    Found = Find("ZADAZIVUZ", Parts[1], Upper(Parts[2]));
    if (Found) PGName = Parts[1] + "_" + Parts[2];
  } else if (PartCount == 2) {
    Found = Find(Upper(SkemaOraZederi), Upper(Trim(Parts[0])), Upper(Trim(Parts[1])));
    if (Found) PGName = Parts[0] + "_" + Trim(Parts[1]);
  }
  if (!Found) return false;
  PGParams = FFunctii->fieldByName("PGParams").asInteger();
  Kind = FFunctii->fieldByName("TipObiect").asString();
  return true;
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
    std::vector<XmlNode> ArgNodes;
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
        ArgNodes.push_back(A);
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
      }
      R.PG += ")";
      // The path of a hierarchical query is a column its recursive query builds.
      if (FHier.On && !Known && UName == "SYS_CONNECT_BY_PATH" && Args.size() == 2) {
        FHier.Paths.push_back({ArgNodes[0], Args[1]});
        R.PG = "kvz_path" + std::to_string(FHier.Paths.size());
        return R;
      }
      if (!Known) DateFunction(UName, Args, ArgNodes, R);
      if (UName == "TO_NUMBER" && !Args.empty()) R.PG = Args[0] + "::numeric";
      if (UName == "INSTR" && Args.size() == 2) R.PG = "strpos(" + Args[0] + ", " + Args[1] + ")";
      if (UName == "NVL2" && Args.size() == 3)
        R.PG = "CASE WHEN " + Args[0] + " IS NOT NULL THEN " + Args[1] + " ELSE " + Args[2] + " END";
      // The constructor of a collection type the text declared: an array of its arguments.
      if (const auto Coll = FTypes.find(UName); Coll != FTypes.end() && Coll->second.size() > 2 &&
                                                Coll->second.compare(Coll->second.size() - 2, 2, "[]") == 0) {
        std::string Items;
        for (const std::string& A : Args) Items += (Items.empty() ? "" : ", ") + A;
        R.PG = Items.empty() ? "'{}'::" + Coll->second : "ARRAY[" + Items + "]::" + Coll->second;
        return R;
      }
      if (UName == "DECODE") R.PG = DecodeToCase(Args, R.PG);
      else if (UName == "BITAND" && Args.size() >= 2) R.PG = "(CAST(" + Args[0] + " AS INTEGER) & " + Args[1] + ")";
      if (UName == "TO_CHAR" && Args.size() == 1) R.PG = ReplaceFirstCI(R.PG, "TO_CHAR", "") + "::varchar";
    }
    if (UName == "LISTAGG" && Args.size() == 1) R.PG.insert(R.PG.size() - 1, ", ''");
    if (const XmlNode WG = Call.firstChild("within_group")) {
      // WITHIN GROUP (ORDER BY k) is PostgreSQL's ORDER BY inside the aggregate's arguments.
      const TStringResult Order = OrderItems(WG.firstChild("order_by_clause"), false);
      R.Ora += " WITHIN GROUP (ORDER BY " + Order.Ora + ")";
      R.PG.insert(R.PG.size() - 1, " ORDER BY " + Order.PG);
    }
    // A collection variable of the routine read by index: an array element.
    const auto Declared = FDeclaredTypes.find(UName);
    const bool Element = Declared != FDeclaredTypes.end() && !Known && Args.size() == 1 &&
                         PGType(Declared->second).size() > 2 &&
                         PGType(Declared->second).compare(PGType(Declared->second).size() - 2, 2, "[]") == 0;
    if (Element) R.PG = Name + "[" + Args[0] + "]";
    for (XmlNode M = Call.firstChild("member_tail"); M; M = M.nextSibling()) {
      if (M.name() != "member_tail") continue;
      R.Ora += M.text();
      if (Element && M.text().find('(') == std::string::npos) R.PG += M.text();
      else MarkNotTranslated("member of a call result " + M.text(), FCurrentLine);
    }
    if (Element) return R;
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
      // Oracle's type names in PostgreSQL's spelling, precision and length kept.
      const std::string PGCastType = ReplaceAllCI(ReplaceAllCI(Type, "VARCHAR2", "VARCHAR"), "NUMBER", "NUMERIC");
      R.Ora += "( " + E.Ora + " AS " + Type + ")";
      R.PG += "( " + E.PG + " AS " + PGCastType + ")";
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
      R.PG += Contains(Upper(L.PG), "COALESCE") ? L.PG : "coalesce(" + AsDeclaredText(Left, L.PG) + ",'')";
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
      std::string Typed = AsDeclaredText(Right, E.PG);
      // Only a value known to be a date gets the date format; a name that merely looks like one (v_userdata) may
      // hold text, which To_Char refuses at run time.
      if (Typed == E.PG) {
        for (const char* Frag : {"DATA", "COD", "RECID", "NR", "ZILE"})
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
  const TKindText T(NodeAttribute(aNode, "expr_type"));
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
  if (T == "pattern_matching_t") {
    R = Binary("like_expr", "LIKE", false);
    if (const XmlNode E = aNode.firstChild("like_expr").firstChild("escape_expr")) {
      const TStringResult X = GetExpression(E, false);
      R.Ora += " ESCAPE " + X.Ora;
      R.PG += " ESCAPE " + X.PG;
    }
    return R;
  }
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
  if (T == "is_empty_t") {
    // A collection is an array: empty when it has no elements.
    const XmlNode E = aNode.firstChild("is_empty_expr");
    const TStringResult X = GetExpression(E.firstChild("first_expr"), false);
    const bool Not = Upper(NodeAttribute(E, "not")) == "TRUE";
    return {X.Ora + (Not ? " IS NOT EMPTY" : " IS EMPTY"), "cardinality(" + X.PG + (Not ? ") > 0" : ") = 0")};
  }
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
    // Oracle compares a date with a date and a number with a number: date arithmetic on one side takes the kind of
    // the other side.
    const auto Expecting = [&](const XmlNode& Operand, const XmlNode& Other) {
      FExpected = {Operand, Other ? KindOf(Other) : ValueKind::Unknown};
    };
    struct ExpectScope {
      std::pair<XmlNode, ValueKind>& E;
      ~ExpectScope() { E = {}; }
    } ExpectEnd{FExpected};
    if (const XmlNode F = C.firstChild("first_expr")) {
      Expecting(F, C.firstChild("second_expr"));
      const TStringResult L = GetExpression(F, false);
      R.Ora += " " + L.Ora;
      R.PG += " " + L.PG;
      CategLookup = Contains(Upper(L.PG), "SELECT PKG_CATEGCONST_GETVALCONSTANTA.KVZ_RESULT");
    }
    R.Ora += " " + Op;
    R.PG += " " + Op;
    if (const XmlNode S = C.firstChild("second_expr")) {
      Expecting(S, C.firstChild("first_expr"));
      const TStringResult E = GetExpression(S, false);
      R.Ora += " " + E.Ora;
      R.PG += " " + ((CategLookup && IsInteger(E.PG)) ? "'" + E.PG + "'" : E.PG);
    }
    FExpected = {};
    // TRUNC of a value of unknown type compared with a date cuts a date: Oracle compares no number with a date.
    const XmlNode F = C.firstChild("first_expr"), S = C.firstChild("second_expr");
    for (const auto& [Operand, Other] : {std::pair{F, S}, std::pair{S, F}}) {
      if (!Operand || !Other || CallName(Operand) != "TRUNC" || CallArgs(Operand).size() != 1 ||
          NodeAttribute(CallArgs(Operand)[0], "expr_type") != "simple_object_name_t" ||
          KindOf(CallArgs(Operand)[0]) != ValueKind::Unknown || KindOf(Other) != ValueKind::Date)
        continue;
      const std::string Call = " TRUNC(" + GetExpression(CallArgs(Operand)[0], false).PG + ")";
      if (const auto At = R.PG.find(Call); At != std::string::npos)
        R.PG.replace(At, Call.size(), " DATE_TRUNC('DAY'," + Call.substr(7));
    }
    const std::string Squeezed = Upper(NoBlanks(R.PG));
    if (Squeezed == "SQL%ROWCOUNT=0") R.PG = "NOT FOUND";
    else if (Contains(Squeezed, "ROWNUM=")) R.PG = ReplaceFirstCI(Squeezed, "ROWNUM=", "limit ");
    return R;
  }
  if (T == "simple_constant_t") {
    const XmlNode CE = aNode.firstChild("constant_expr");
    const XmlNode L = CE ? CE.firstChild("literal") : kNoNode;
    const XmlNode V = L ? L.firstChild("value") : kNoNode;
    if (!V) return R;
    R.Ora = R.PG = V.text();
    R.PG = StandardLiteral(R.PG);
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
    TStringResult Selector, Whens, Else;
    if (const XmlNode In = C.firstChild("input_expression")) Selector = GetExpression(In, false);
    for (XmlNode W = C.firstChild(); W; W = W.nextSibling()) {
      if (W.name() == "else_expression") Else = GetExpression(W, false);
      if (W.name() != "when_then_clause") continue;
      const TStringResult S = GetCondition(W.firstChild("search_expression"));
      const TStringResult X = GetExpression(W.firstChild("result_expression"), false);
      if (S.Ora.empty() && X.Ora.empty()) continue;
      Whens.Ora += " WHEN " + S.Ora + " THEN " + X.Ora + "\r\n";
      Whens.PG += " WHEN " + S.PG + " THEN " + X.PG + "\r\n";
    }
    R = {"CASE " + Selector.Ora + "\r\n" + Whens.Ora, "CASE " + Selector.PG + "\r\n" + Whens.PG};
    if (!Else.Ora.empty()) {
      R.Ora += " ELSE " + Else.Ora;
      R.PG += " ELSE " + Else.PG;
    }
    R.Ora += "\r\n END ";
    R.PG += "\r\n END ";
    return R;
  }
  if (T == "arithmetic_minus_t" || T == "arithmetic_plus_t") {
    const XmlNode B = aNode.firstChild("binary_expr");
    if (!B) return R;
    const ValueKind Expected = FExpected.first == aNode ? FExpected.second : ValueKind::Unknown;
    FExpected = {};
    const std::string Op = T == "arithmetic_plus_t" ? "+" : "-";
    const TStringResult L = GetExpression(B.firstChild("first_expr"), false);
    const TStringResult E = GetExpression(B.firstChild("second_expr"), false);
    R.Ora = L.Ora + " " + Op + " " + E.Ora;
    R.PG = DateArithmetic(B, Op, L, E, Expected);
    return R;
  }
  if (T == "arithmetic_divide_t") {
    // Oracle divides exactly; PostgreSQL divides whole numbers to a whole number (1/24 of a day would be 0).
    R = Binary("binary_expr", "", false);
    const XmlNode B = aNode.firstChild("binary_expr");
    const XmlNode L = B.firstChild("first_expr");
    if (NodeAttribute(L, "expr_type") == "simple_constant_t") {
      const std::string V = ChildText(L.firstChild("constant_expr").firstChild("literal"), "value");
      if (!V.empty() && std::all_of(V.begin(), V.end(), [](unsigned char C) { return std::isdigit(C); }) &&
          StartsWith(R.PG, V + " "))
        R.PG = V + "::numeric" + R.PG.substr(V.size());
    }
    return R;
  }
  if (T == "arithmetic_times_t" || T == "arithmetic_modulo_t") return Binary("binary_expr", "", false);
  if (T == "unary_connect_by_root_t") {
    // CONNECT_BY_ROOT of a hierarchical query's column is a column of its recursive query.
    const XmlNode Operand = aNode.firstChild("unary_expr").firstChild("first_expr");
    const TStringResult X = GetExpression(Operand, false);
    if (!FHier.On || NodeAttribute(Operand, "expr_type") != "simple_object_name_t") {
      FMarkers.add("CONNECT_BY_ROOT" + (FCurrentLine.empty() ? "" : " at line " + FCurrentLine));
      return {"CONNECT_BY_ROOT " + X.Ora, "/*<CONNECT_BY_ROOT>*/ " + X.PG};
    }
    FHier.Roots.push_back(Operand);
    return {"CONNECT_BY_ROOT " + X.Ora, "kvz_root" + std::to_string(FHier.Roots.size())};
  }
  if (T == "unary_minus_t" || T == "unary_plus_t" || T == "unary_prior_t") {
    const std::string Op = T == "unary_minus_t" ? "-" : T == "unary_plus_t" ? "+" : "prior ";
    R = Binary("unary_expr", "", false);
    return {Op + R.Ora, Op + R.PG};
  }
  if (T == "exists_t") {
    const TStringResult Q = AnalizaSelect(aNode.firstChild("exists_expr"));
    return {" EXISTS " + Q.Ora, " EXISTS " + Q.PG};
  }
  if (T == "subquery_t") return AnalizaSelect(aNode.firstChild("subquery_expr"));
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
  // An expression kind without a rule: a marker in the text, and the walk reports the text as not translated.
  const std::string What = "expression " + (T.empty() ? aNode.name() : static_cast<const std::string&>(T));
  FMarkers.add(What + (FCurrentLine.empty() ? "" : " at line " + FCurrentLine));
  return {"/*<" + What + ">*/", "/*<" + What + ">*/"};
}

TStringResult TOracleToPostGre::GetInfoColoanaSimpla(const XmlNode& aNode, bool isUpdateSet) {
  TStringResult R = GetColumnName(aNode, isUpdateSet);
  // The outer join itself is written by the query (GetQueryExpression); the Oracle text keeps its mark.
  const XmlNode C = aNode.firstChild("column_referenced_expr");
  if (C && Upper(NodeAttribute(C, "outer_join")) == "TRUE") R.Ora += "(+)";
  return R;
}

std::string TOracleToPostGre::PackageGetterShortcut(const std::string& Routine) {
  const std::string F = Upper(Routine);
  static const std::pair<const char*, const char*> Known[] = {
      {"PKG_GLOBALS_GETANLUCRU", "PKG_GLOBALS.ANLUCRU"},
      {"PKG_GLOBALS_GETLUNALUCRU", "PKG_GLOBALS.LUNALUCRU"},
      {"PKG_GLOBALS_GETUSERID", "PKG_GLOBALS.USERID"},
      {"PKG_GLOBALS_GETSUBUNITATE", "PKG_GLOBALS.SUBUNITATE"},
      {"PKG_CARNETEDOC_GETMACHETACURENTA", "PKG_CARNETEDOC.MACHETACURENTA"}};
  for (const auto& [Name, Setting] : Known)
    if (Contains(F, Name)) return "current_setting('" + std::string(Setting) + "', true)::numeric";
  pf::rtl::StringList P;
  SplitByChar(F, '_', P);
  if (P.count() <= 2 || P[0] != "PKG" || !StartsWith(P[2], "GET")) return {};
  std::string Variable = P[2];
  for (int I = 3; I < P.count(); ++I) Variable += (I >= 4 ? "_" : "") + P[I];
  Variable = ReplaceFirstCI(Variable, "GET", "");
  const std::string Package = P[0] + "_" + P[1];
  if (!FFunctii) return {};
  // The getter's row is found by the variable it reads; only a real getter (two parameters) qualifies.
  for (FFunctii->first(); !FFunctii->eof(); FFunctii->next()) {
    if (FFunctii->fieldByName("NumeSkema").asString() != Upper(SkemaOraZederi) ||
        FFunctii->fieldByName("NumePacket").asString() != Package ||
        FFunctii->fieldByName("NumeVarGlobala").asString() != Variable)
      continue;
    if (FFunctii->fieldByName("PGParams").asInteger() != 2) return {};
    return "current_setting('" + Package + "." + Variable + "', true)" +
           (Contains(FFunctii->fieldByName("TipData").asString(), "NUMBER") ? "::numeric" : "");
  }
  return {};
}

TStringResult TOracleToPostGre::GetColumnName(const XmlNode& aNode, bool isUpdateSet) {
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
  if (!FParentNames.empty() && NameParts(R.Ora) == 1) {
    const std::string U = Upper(R.Ora);
    if (FParentNames.count(U) && !FDeclaredTypes.count(U) && FReportedParentNames.insert(U).second)
      MarkNotTranslated("nested routine reading " + R.Ora + " of the routine around it", FCurrentLine);
  }
  if (FHier.On && (Upper(R.Ora) == "LEVEL" || Upper(R.Ora) == "CONNECT_BY_ISLEAF")) {
    R.PG = Upper(R.Ora) == "LEVEL" ? "kvz_level" : "kvz_isleaf";
    return R;
  }
  if (inAnalizaElementLeft) return R;
  std::string Package, VarType, Initial;
  if (FindPackageGlobal(R.Ora, Package, VarType, &Initial) && !inGetInfoVarGlobale) {
    R.PG = PackageVariableRead(Package + "." + ReplaceFirstCI(R.Ora, Package + ".", ""), VarType, Initial);
    return R;
  }
  // A name that is no package variable may be a known routine; one found nowhere that stands as a statement is a
  // call without arguments.
  std::string PGName, Kind;
  int PGParams = 0;
  const bool Statement = aNode.parent() && aNode.parent().name() == "plsql_basic_statement";
  if (FindKnownFunction(R.Ora, PGName, PGParams, Kind)) {
    const std::string CallText = PadCallArguments(PGName + "()", PGParams, Kind);
    const std::string Getter = Statement ? std::string() : PackageGetterShortcut(PGName);
    R.PG = Statement           ? "PERFORM " + CallText
           : !Getter.empty()   ? Getter
                               : "(SELECT " + PGName + ".KVZ_RESULT FROM " + CallText + ")";
  } else if (Statement) {
    R.PG = "PERFORM " + R.PG + "()";
  }
  const std::string U = Upper(R.Ora);
  if (Contains(U, "SEQ_") && Contains(U, "NEXTVAL")) R.PG = "NEXTVAL('" + ReplaceAllCI(U, ".NEXTVAL", "") + "')";
  // c%NOTFOUND and c%FOUND after a FETCH (or SQL% after a statement) are PL/pgSQL's FOUND.
  if (U.size() > 9 && U.compare(U.size() - 9, 9, "%NOTFOUND") == 0) R.PG = "NOT FOUND";
  else if (U.size() > 6 && U.compare(U.size() - 6, 6, "%FOUND") == 0) R.PG = "FOUND";
  return R;
}

void TOracleToPostGre::RecordDeclaredType(const std::string& Name, const std::string& OraType) {
  FDeclaredTypes[Upper(Trim(Name))] = Upper(NoBlanks(OraType));
}

std::string TOracleToPostGre::AsDeclaredText(const XmlNode& Expr, const std::string& PG) const {
  if (NodeAttribute(Expr, "expr_type") != "simple_object_name_t") return PG;
  const XmlNode C = Expr.firstChild("column_referenced_expr");
  const auto It = FDeclaredTypes.find(Upper(ChildText(C ? C.firstChild("objectName") : kNoNode, "full_name")));
  if (It == FDeclaredTypes.end()) return PG;
  if (StartsWith(It->second, "DATE") || StartsWith(It->second, "TIMESTAMP")) return "To_Char(" + PG + ",'dd.mm.yyyy')";
  bool Scale = false;
  const bool Numeric = IsNumericType(It->second, Scale) || StartsWith(OraTypeToPG(It->second), "NUMERIC") ||
                       OraTypeToPG(It->second) == "double precision" || OraTypeToPG(It->second) == "real";
  // Concatenation takes text; '' in place of a missing number would not be one.
  return Numeric ? PG + "::varchar" : PG;
}

namespace {

std::string ExprName(const XmlNode& Expr) {
  const XmlNode C = Expr.firstChild("column_referenced_expr");
  return Upper(ChildText(C ? C.firstChild("objectName") : kNoNode, "full_name"));
}

std::string CallName(const XmlNode& Expr) {
  const XmlNode E = Expr.firstChild("functionCall_expr");
  const XmlNode Call = E ? E.firstChild("functionCall") : kNoNode;
  return Call ? Upper(ChildText(Call.firstChild("functionName"), "full_name")) : std::string();
}

std::vector<XmlNode> CallArgs(const XmlNode& Expr) {
  std::vector<XmlNode> Args;
  const XmlNode E = Expr.firstChild("functionCall_expr");
  const XmlNode Call = E ? E.firstChild("functionCall") : kNoNode;
  const XmlNode Gen = Call ? Call.firstChild("generic_function") : kNoNode;
  const XmlNode FArgs = Gen ? Gen.firstChild("functionArgs") : kNoNode;
  if (FArgs)
    for (XmlNode A = FArgs.firstChild("expression"); A; A = A.nextSibling())
      if (A.isElement()) Args.push_back(A);
  return Args;
}

bool IsNumberText(const std::string& T) {
  return !T.empty() && std::all_of(T.begin(), T.end(), [](unsigned char C) { return std::isdigit(C) || C == '.'; });
}

// PostgreSQL's date_trunc field for one of Oracle's TRUNC/ROUND date formats; empty for one without an equal.
std::string TruncField(std::string Format) {
  Format = Upper(Trim(Format));
  if (Format.size() < 2 || Format.front() != '\'' || Format.back() != '\'') return {};
  Format = Format.substr(1, Format.size() - 2);
  static const std::pair<const char*, const char*> Fields[] = {
      {"DD", "day"},      {"DDD", "day"},      {"J", "day"},        {"MM", "month"},      {"MON", "month"},
      {"MONTH", "month"}, {"RM", "month"},     {"YYYY", "year"},    {"YYY", "year"},      {"YY", "year"},
      {"Y", "year"},      {"YEAR", "year"},    {"SYYYY", "year"},   {"SYEAR", "year"},    {"Q", "quarter"},
      {"HH", "hour"},     {"HH12", "hour"},    {"HH24", "hour"},    {"MI", "minute"},     {"IW", "week"},
      {"CC", "century"},  {"SCC", "century"}};
  for (const auto& [Ora, PG] : Fields)
    if (Format == Ora) return PG;
  return {};
}

}  // namespace

bool TOracleToPostGre::IsDeclaredDate(const XmlNode& Expr) const {
  if (NodeAttribute(Expr, "expr_type") != "simple_object_name_t") return false;
  const auto It = FDeclaredTypes.find(ExprName(Expr));
  return It != FDeclaredTypes.end() && StartsWith(It->second, "DATE");
}

TOracleToPostGre::ValueKind TOracleToPostGre::KindOf(const XmlNode& Expr) const {
  if (!Expr) return ValueKind::Unknown;
  const std::string T = NodeAttribute(Expr, "expr_type");
  if (T == "simple_constant_t") {
    const XmlNode CE = Expr.firstChild("constant_expr");
    const std::string V = Upper(Trim(ChildText(CE ? CE.firstChild("literal") : kNoNode, "value")));
    if (IsNumberText(V)) return ValueKind::Number;
    if (StartsWith(V, "INTERVAL")) return ValueKind::Interval;
    if (StartsWith(V, "DATE") || StartsWith(V, "TIMESTAMP")) return ValueKind::Date;
    return ValueKind::Unknown;
  }
  if (T == "simple_object_name_t") {
    const std::string Name = ExprName(Expr);
    if (Name == "SYSDATE" || Name == "SYSTIMESTAMP" || Name == "CURRENT_DATE" || Name == "CURRENT_TIMESTAMP" ||
        Name == "LOCALTIMESTAMP")
      return ValueKind::Date;
    const auto It = FDeclaredTypes.find(Name);
    if (It == FDeclaredTypes.end()) return ValueKind::Unknown;
    const std::string PG = OraTypeToPG(It->second);
    if (StartsWith(It->second, "DATE") || StartsWith(It->second, "TIMESTAMP")) return ValueKind::Date;
    if (StartsWith(It->second, "INTERVAL")) return ValueKind::Interval;
    bool Scale = false;
    if (IsNumericType(It->second, Scale) || StartsWith(Upper(PG), "NUMERIC") || PG == "double precision" ||
        PG == "real")
      return ValueKind::Number;
    return ValueKind::Unknown;
  }
  if (T == "parenthesis_t") {
    const XmlNode P = Expr.firstChild("parenthesis_expr");
    return P ? KindOf(P.firstChild("first_expr")) : ValueKind::Unknown;
  }
  if (T == "unary_minus_t" || T == "unary_plus_t") {
    const XmlNode U = Expr.firstChild("unary_expr");
    const XmlNode Operand = U ? (U.firstChild("first_expr") ? U.firstChild("first_expr") : U.firstChild("second_expr"))
                              : kNoNode;
    return KindOf(Operand) == ValueKind::Number ? ValueKind::Number : ValueKind::Unknown;
  }
  if (T == "arithmetic_plus_t" || T == "arithmetic_minus_t" || T == "arithmetic_times_t" ||
      T == "arithmetic_divide_t") {
    const XmlNode B = Expr.firstChild("binary_expr");
    const ValueKind L = KindOf(B.firstChild("first_expr")), R = KindOf(B.firstChild("second_expr"));
    if (L == ValueKind::Number && R == ValueKind::Number) return ValueKind::Number;
    if (T == "arithmetic_times_t" || T == "arithmetic_divide_t") return ValueKind::Unknown;
    if (L == ValueKind::Date && (R == ValueKind::Number || R == ValueKind::Interval)) return ValueKind::Date;
    if (T == "arithmetic_plus_t" && R == ValueKind::Date && L == ValueKind::Number) return ValueKind::Date;
    if (T == "arithmetic_minus_t" && L == ValueKind::Date && R == ValueKind::Date) return ValueKind::Number;
    return ValueKind::Unknown;
  }
  if (T == "function_t") {
    const std::string F = CallName(Expr);
    const std::vector<XmlNode> Args = CallArgs(Expr);
    if (F == "TRUNC" || F == "ROUND")
      return !Args.empty() && KindOf(Args[0]) == ValueKind::Date ? ValueKind::Date
             : !Args.empty() && KindOf(Args[0]) == ValueKind::Number ? ValueKind::Number
                                                                     : ValueKind::Unknown;
    if (F == "LAST_DAY" || F == "ADD_MONTHS" || F == "TO_DATE" || F == "NEXT_DAY" || F == "TO_TIMESTAMP")
      return ValueKind::Date;
    if (F == "MONTHS_BETWEEN" || F == "LENGTH" || F == "TO_NUMBER" || F == "COUNT" || F == "ABS" ||
        F == "MOD" || F == "FLOOR" || F == "CEIL" || F == "INSTR")
      return ValueKind::Number;
    if (F == "NUMTODSINTERVAL" || F == "NUMTOYMINTERVAL") return ValueKind::Interval;
  }
  return ValueKind::Unknown;
}

void TOracleToPostGre::DateFunction(const std::string& Name, const std::vector<std::string>& Args,
                                    const std::vector<XmlNode>& ArgNodes, TStringResult& R) {
  if (Args.empty()) return;
  const ValueKind First = KindOf(ArgNodes[0]);
  // A value of unknown type whose name speaks of a date or a time is taken for one, as the translator always did.
  // So is one TRUNC cuts to a date format: a number is cut to a count of digits.
  const bool Date = First == ValueKind::Date ||
                    (First == ValueKind::Unknown && (Contains(Upper(Args[0]), "DAT") ||
                                                     Contains(Upper(Args[0]), "TIME") ||
                                                     (Args.size() == 2 && !TruncField(Args[1]).empty())));
  const std::string Stamp = "(" + Args[0] + ")::timestamp";
  if (Name == "TRUNC" && Date && Args.size() <= 2) {
    const std::string Field = Args.size() == 1 ? "DAY" : TruncField(Args[1]);
    if (Field.empty()) return MarkNotTranslated("TRUNC of a date to the format " + Args[1], FCurrentLine);
    R.PG = "DATE_TRUNC('" + Field + "'," + Args[0] + ")";
  } else if (Name == "ROUND" && First == ValueKind::Date && Args.size() <= 2) {
    // Rounded up from noon, the sixteenth of a month and the first of July, as Oracle rounds.
    const std::string Field = Args.size() == 1 ? "day" : TruncField(Args[1]);
    if (Field == "day") R.PG = "date_trunc('day', " + Stamp + " + interval '12 hours')";
    else if (Field == "month")
      R.PG = "date_trunc('month', " + Stamp + " - interval '15 days' + interval '1 month')";
    else if (Field == "year") R.PG = "date_trunc('year', " + Stamp + " + interval '6 months')";
    else MarkNotTranslated("ROUND of a date to the format " + Args[1], FCurrentLine);
  } else if (Name == "LAST_DAY" && Args.size() == 1) {
    // The last day of the month, at the time of day of the argument as Oracle keeps it.
    R.PG = IsDeclaredDate(ArgNodes[0])
               ? "(date_trunc('month', " + Args[0] + ") + interval '1 month - 1 day')::date"
               : "(date_trunc('month', " + Stamp + ") + interval '1 month - 1 day' + (" + Stamp +
                     " - date_trunc('day', " + Stamp + ")))";
  } else if (Name == "ADD_MONTHS" && Args.size() == 2) {
    // Whole months; from the last day of a month to the last day of the month reached, as Oracle counts.
    const std::string Shifted = "(" + Stamp + " + trunc((" + Args[1] + ")::numeric) * interval '1 month')";
    R.PG = "(CASE WHEN EXTRACT(DAY FROM " + Stamp + " + interval '1 day') = 1 THEN date_trunc('month', " + Shifted +
           ") + interval '1 month - 1 day' + (" + Stamp + " - date_trunc('day', " + Stamp + ")) ELSE " + Shifted +
           " END)";
    if (IsDeclaredDate(ArgNodes[0])) R.PG += "::date";
  } else if (Name == "MONTHS_BETWEEN" && Args.size() == 2) {
    // Whole months when the days of the month are equal or both the last ones; otherwise the rest in 31sts of a
    // month, the time of day included.
    const std::string A = Stamp, B = "(" + Args[1] + ")::timestamp";
    const auto Part = [](const std::string& F, const std::string& X) { return "EXTRACT(" + F + " FROM " + X + ")"; };
    const auto LastDay = [&](const std::string& X) { return Part("DAY", X + " + interval '1 day'") + " = 1"; };
    R.PG = "((" + Part("YEAR", A) + " - " + Part("YEAR", B) + ") * 12 + " + Part("MONTH", A) + " - " +
           Part("MONTH", B) + " + CASE WHEN " + Part("DAY", A) + " = " + Part("DAY", B) + " OR (" + LastDay(A) +
           " AND " + LastDay(B) + ") THEN 0 ELSE (" + Part("DAY", A) + " - " + Part("DAY", B) + " + (" +
           Part("EPOCH", A + " - date_trunc('day', " + A + ")") + " - " +
           Part("EPOCH", B + " - date_trunc('day', " + B + ")") + ") / 86400) / 31 END)";
  }
}

std::string TOracleToPostGre::DateArithmetic(const XmlNode& Binary, const std::string& Op,
                                             const TStringResult& LeftText, const TStringResult& RightText,
                                             ValueKind Expected) {
  const XmlNode Left = Binary.firstChild("first_expr"), Right = Binary.firstChild("second_expr");
  const ValueKind L = KindOf(Left);
  ValueKind R = KindOf(Right);
  // date - x compared with a number is the distance of two dates; date +/- x compared with a date moves by days.
  if (L == ValueKind::Date && R == ValueKind::Unknown && Expected != ValueKind::Unknown)
    R = Expected == ValueKind::Number && Op == "-" ? ValueKind::Date
        : Expected == ValueKind::Date              ? ValueKind::Number
                                                   : ValueKind::Unknown;
  const std::string &LP = LeftText.PG, &RP = RightText.PG;
  const std::string Plain = LP + " " + Op + " " + RP;
  if (L != ValueKind::Date && !(Op == "+" && R == ValueKind::Date)) return Plain;
  if (R == ValueKind::Interval) return Plain;
  if (L == ValueKind::Date && R == ValueKind::Number) {
    // date +/- a whole number of days is PostgreSQL's own; a fraction or a value of another kind is an interval.
    if (IsDeclaredDate(Left) && NodeAttribute(Right, "expr_type") == "simple_constant_t" &&
        RP.find('.') == std::string::npos)
      return Plain;
    return "(" + LP + " " + Op + " (" + RP + ") * interval '1 day')";
  }
  if (Op == "+" && L == ValueKind::Number && R == ValueKind::Date) return "((" + LP + ") * interval '1 day' + " + RP + ")";
  if (Op == "-" && L == ValueKind::Date && R == ValueKind::Date)
    return "(EXTRACT(EPOCH FROM (" + LP + ")::timestamp - (" + RP + ")::timestamp) / 86400)";
  MarkNotTranslated("date arithmetic with a value of unknown type: " +
                        ReplaceAllCI(Trim(LeftText.Ora + " " + Op + " " + RightText.Ora), "\r\n", " "),
                    FCurrentLine);
  return Plain;
}

// --- aliases, tables and queries ------------------------------------------------------------------------------

namespace {

// Lines collected in one half, read back as one text without a final line break.
std::string JoinLines(const std::vector<std::string>& L) {
  std::string S;
  for (std::size_t I = 0; I < L.size(); ++I) S += (I ? "\r\n" : "") + L[I];
  return S;
}

void Add(TStringResult& R, const TStringResult& X) {
  R.Ora += X.Ora;
  R.PG += X.PG;
}

std::string ToIntMinusOne(const std::string& N) {
  try {
    std::size_t Used = 0;
    const long long V = std::stoll(N, &Used);
    if (Used == N.size()) return std::to_string(V - 1);
  } catch (...) {
  }
  return "(" + N + ") - 1";
}

// The operands of the chain of ANDs at the top of a condition, left to right.
void Conjuncts(const XmlNode& Cond, std::vector<XmlNode>& Out) {
  if (Cond && Cond.attribute("expr_type") == "logical_and_t") {
    const XmlNode B = Cond.firstChild("binary_expr");
    Conjuncts(B.firstChild("first_expr"), Out);
    Conjuncts(B.firstChild("second_expr"), Out);
  } else if (Cond) {
    Out.push_back(Cond);
  }
}

// The upper-case qualifiers of the columns marked (+) in an expression; "" for a marked column without one.
void OuterJoinQualifiers(const XmlNode& N, std::vector<std::string>& Out) {
  for (XmlNode C = N.firstChild(); C; C = C.nextSibling()) {
    if (!C.isElement()) continue;
    // The attribute first: most elements have none, and their name need not be made a text.
    const std::string Mark = C.attribute("outer_join");
    if (!Mark.empty() && Upper(Mark) == "TRUE" && C.name() == "column_referenced_expr") {
      const std::string Name = Upper(ChildText(C.firstChild("objectName"), "full_name"));
      const auto Dot = Name.rfind('.');
      Out.push_back(Dot == std::string::npos ? std::string() : Name.substr(0, Dot));
    }
    OuterJoinQualifiers(C, Out);
  }
}

// The operator of a condition "ROWNUM <op> value", empty for any other condition.
std::string RowNumOperator(const XmlNode& Cond) {
  if (Cond.attribute("expr_type") != "simple_comparison_t") return {};
  const XmlNode C = Cond.firstChild("comparison_expr");
  const XmlNode F = C.firstChild("first_expr");
  if (!F || !C.firstChild("second_expr") || F.attribute("expr_type") != "simple_object_name_t") return {};
  const XmlNode O = F.firstChild("column_referenced_expr").firstChild("objectName");
  if (Upper(ChildText(O, "full_name")) != "ROWNUM") return {};
  return C.attribute("type");
}

// WHERE text that is a ROWNUM condition alone becomes a limit; empty when it is not one.
std::string RowLimit(const std::string& WherePG) {
  const std::string S = Upper(NoBlanks(WherePG));
  if (!StartsWith(S, "ROWNUM")) return {};
  for (const char* Op : {"<=", ">=", ">", "=", "<"}) {
    std::vector<std::string> Pieces;
    std::string Rest = S;
    std::size_t From = 0;
    for (;;) {
      const auto P = Rest.find(Op, From);
      if (P == std::string::npos) break;
      Rest = Rest.substr(0, P) + "|" + Rest.substr(P + std::strlen(Op));
      From = P + 1;
    }
    pf::rtl::StringList L;
    TOracleToPostGre::SplitByChar(Rest, '|', L);
    if (L.count() != 2) continue;
    const std::string N = L[1];
    const std::string O = Op;
    if (O == "<=") return "limit " + N;
    if (O == ">=") return "limit ALL offset " + ToIntMinusOne(N);
    if (O == ">") return "limit ALL offset " + N;
    if (O == "=") return "limit 1 offset " + ToIntMinusOne(N);
    return "limit " + ToIntMinusOne(N);
  }
  return {};
}

}  // namespace

bool TOracleToPostGre::SplitWhere(const XmlNode& Spec, TStringResult& From, TStringResult& Where, std::string& Limit) {
  Limit.clear();
  const XmlNode W = Spec.firstChild("where_clause");
  const XmlNode Cond = W ? W.firstChild("condition") : kNoNode;
  if (!Cond) return true;
  std::vector<XmlNode> Parts;
  Conjuncts(Cond, Parts);
  bool Special = false;
  for (const XmlNode& P : Parts) {
    std::vector<std::string> Q;
    OuterJoinQualifiers(P, Q);
    Special = Special || !Q.empty() || !RowNumOperator(P).empty();
  }
  if (!Special) {
    Where = GetCondition(Cond);
    return true;
  }
  bool Ok = true;
  std::vector<std::string> Optional;                      // qualifiers of the optional tables, as met
  std::map<std::string, std::vector<std::string>> OnText;  // qualifier -> its join conditions
  for (const XmlNode& P : Parts) {
    const TStringResult X = GetCondition(P);
    Where.Ora += (Where.Ora.empty() ? "" : " AND ") + X.Ora;
    if (const std::string Op = RowNumOperator(P); !Op.empty()) {
      const TStringResult V = GetExpression(P.firstChild("comparison_expr").firstChild("second_expr"), false);
      // ROWNUM = 1 is the first row; the other bounds follow the row-limit rule.
      Limit = Op == "=" && Trim(V.PG) == "1" ? "limit 1" : RowLimit("ROWNUM" + Op + V.PG);
      if (!Limit.empty()) continue;
    }
    std::vector<std::string> Q;
    OuterJoinQualifiers(P, Q);
    const bool OneTable = !Q.empty() && !Q[0].empty() && std::all_of(Q.begin(), Q.end(), [&](const std::string& E) {
      return E == Q[0];
    });
    if (Q.empty() || !OneTable) {
      Ok = Ok && Q.empty();
      Where.PG += (Where.PG.empty() ? "" : " AND ") + X.PG;
      continue;
    }
    if (!OnText.count(Q[0])) Optional.push_back(Q[0]);
    OnText[Q[0]].push_back(X.PG);
  }
  if (OnText.empty() || !Ok) return Ok;
  // Old-style outer joins: the tables of the FROM list that are not optional, cross-joined in their order, then
  // each optional table LEFT JOINed on its conditions.
  const XmlNode FC = Spec.firstChild("from_clause");
  std::vector<std::string> Required, Joined;
  std::size_t Matched = 0;
  for (XmlNode Ref = FC ? FC.firstChild("table_reference") : kNoNode; Ref; Ref = Ref.nextSibling()) {
    if (Ref.name() != "table_reference") continue;
    if (NodeAttribute(Ref, "type") != "objectname") return false;
    std::string Alias;
    const XmlNode N = Ref.firstChild("named_table_reference");
    TStringResult T = GetTableReference(N, Alias);
    T.PG = ReplaceFirstCI(T.PG, "USER_TAB_COLUMNS", "information_schema.columns");
    std::string Name = Upper(ChildText(N.firstChild("table_name"), "full_name"));
    std::string Key = Alias.empty() ? Name : Upper(Alias);
    if (StartsWith(Key, "AS ")) Key = Trim(Key.substr(3));
    const auto It = OnText.find(Key);
    if (It == OnText.end()) {
      Required.push_back(T.PG);
      continue;
    }
    ++Matched;
    std::string On;
    for (const std::string& C : It->second) On += (On.empty() ? "" : " AND ") + Trim(C);
    Joined.push_back("LEFT JOIN " + T.PG + " ON " + On);
  }
  if (Required.empty() || Matched != OnText.size()) return false;
  From.PG.clear();
  for (const std::string& T : Required) From.PG += (From.PG.empty() ? "" : " CROSS JOIN ") + T;
  for (const std::string& J : Joined) From.PG += "\r\n" + J;
  return true;
}

TStringResult TOracleToPostGre::GetAliasClause(const XmlNode& aNode) {
  const XmlNode O = aNode ? aNode.firstChild("object_name") : kNoNode;
  const XmlNode F = O ? O.firstChild("full_name") : kNoNode;
  if (!F) return {};
  const std::string Sep = Upper(NodeAttribute(aNode, "with_as")) == "TRUE" ? " AS " : " ";
  return {Sep + F.text(), Sep + F.text()};
}

TStringResult TOracleToPostGre::GetTableReference(const XmlNode& aNode, std::string& Alias) {
  TStringResult R;
  Alias.clear();
  if (!aNode) return R;
  if (const XmlNode T = aNode.firstChild("table_name"))
    if (const XmlNode F = T.firstChild("full_name")) R.Ora = R.PG = F.text();
  if (const XmlNode A = aNode.firstChild("alias_clause")) {
    const TStringResult X = GetAliasClause(A);
    Add(R, X);
    Alias = Trim(X.PG);
  }
  return R;
}

TStringResult TOracleToPostGre::AnalizaSelect(const XmlNode& aNode) {
  TStringResult R;
  if (!aNode) return R;
  if (const XmlNode C = aNode.firstChild("cte_list")) Add(R, GetWithExpression(C));
  if (const XmlNode Q = aNode.firstChild("query_expression")) Add(R, GetQueryExpression(Q));
  return R;
}

TStringResult TOracleToPostGre::GetWithExpression(const XmlNode& aNode) {
  TStringResult R{"WITH \r\n", "WITH \r\n"};
  const int Count = CountChildNodes(aNode, "cte");
  int I = 0;
  for (XmlNode C = aNode.firstChild(); C; C = C.nextSibling()) {
    if (C.name() != "cte") continue;
    ++I;
    const std::string Name = ChildText(C.firstChild("expression_name"), "full_name");
    const TStringResult Body = AnalizaSelect(C.firstChild("select_statement"));
    R.Ora += Name + " AS \r\n" + Body.Ora;
    R.PG += Name + " AS \r\n" + Body.PG;
    if (I < Count) {
      R.Ora += ", ";
      R.PG += ", ";
    }
    R.Ora += "\r\n";
    R.PG += "\r\n";
  }
  return R;
}

TStringResult TOracleToPostGre::GetSubqueryReference(const XmlNode& Ref) {
  TStringResult R = AnalizaSelect(Ref.firstChild("query_table_reference"));
  if (const XmlNode A = Ref.firstChild("alias_clause")) {
    Add(R, GetAliasClause(A));
  } else {
    if (FLastAlias == 0) FLastAlias = 64;
    ++FLastAlias;
    R.PG += " " + std::string(1, static_cast<char>(FLastAlias)) + "_PG";
  }
  return R;
}

// TABLE(collection), XMLTABLE, JSON_TABLE: no rule writes them; the text says so instead of losing the table.
TStringResult TOracleToPostGre::UnruledTable(const XmlNode& Ref) {
  const std::string Text = ChildText(Ref, "source_text");
  MarkNotTranslated("FROM " + Upper(Trim(Text.substr(0, Text.find('(')))), FCurrentLine);
  return {Text, Text};
}

TStringResult TOracleToPostGre::GetJoin(const XmlNode& aNode) {
  TStringResult R;
  std::string Word = NodeAttribute(aNode, "type");
  if (Upper(Word) == "LEFTOUTER") Word = "left";
  const std::string Keyword = Upper(Word) + " JOIN ";
  std::string Alias;
  if (const XmlNode F = aNode.firstChild("first_table_reference")) {
    const std::string T = NodeAttribute(F, "type");
    if (T == "objectname") Add(R, GetTableReference(F.firstChild("named_table_reference"), Alias));
    else if (T == "subquery") Add(R, GetSubqueryReference(F));
    else if (T == "collection" || T == "document") Add(R, UnruledTable(F));
    else Add(R, GetJoin(F));
  }
  if (const XmlNode S = aNode.firstChild("second_table_reference")) {
    const std::string T = NodeAttribute(S, "type");
    R.Ora += "\r\n" + Keyword;
    R.PG += "\r\n" + Keyword;
    if (T == "objectname") Add(R, GetTableReference(S.firstChild("named_table_reference"), Alias));
    else if (T == "subquery") Add(R, GetSubqueryReference(S));
    else if (T == "collection" || T == "document") Add(R, UnruledTable(S));
    else Add(R, GetJoin(S));
  }
  if (const XmlNode C = aNode.firstChild("join_condition")) {
    const TStringResult X = GetCondition(C);
    R.Ora += " ON " + X.Ora;
    R.PG += " ON " + ReplaceFirstCI(X.PG, "AND LIMIT", "limit");
  }
  if (const XmlNode U = aNode.firstChild("using_columns")) {
    std::string Cols;
    for (XmlNode O = U.firstChild("objectName"); O; O = O.nextSibling())
      if (O.name() == "objectName") Cols += (Cols.empty() ? "" : ", ") + ChildText(O, "full_name");
    R.Ora += " USING (" + Cols + ")";
    R.PG += " USING (" + Cols + ")";
  }
  return R;
}

TStringResult TOracleToPostGre::OrderItems(const XmlNode& OrderBy, bool BlankAfterKey) {
  TStringResult Order;
  for (XmlNode I = OrderBy ? OrderBy.firstChild("order_by_item") : kNoNode; I; I = I.nextSibling()) {
    if (I.name() != "order_by_item") continue;
    const TStringResult K = GetExpression(I.firstChild("sort_key"), false);
    std::string O = NodeAttribute(I, "sort_order");
    if (O == "none") O.clear();
    const std::string Sep = Order.Ora.empty() ? "" : ", ";
    const std::string Dir = BlankAfterKey || !O.empty() ? " " + O : "";
    Order.Ora += Sep + K.Ora + Dir;
    Order.PG += Sep + K.PG + Dir;
  }
  return Order;
}

TStringResult TOracleToPostGre::ExpressionList(const XmlNode& Parent) {
  TStringResult R;
  for (XmlNode E = Parent ? Parent.firstChild("expression") : kNoNode; E; E = E.nextSibling()) {
    if (!E.isElement()) continue;
    const TStringResult X = GetExpression(E, false);
    const std::string Sep = R.Ora.empty() && R.PG.empty() ? "" : ", ";
    R.Ora += Sep + X.Ora;
    R.PG += Sep + X.PG;
  }
  return R;
}

// ORDER BY and FOR UPDATE written after a parenthesised query: they belong to the query expression itself.
template <class BothFn>
void TOracleToPostGre::TrailingClauses(const XmlNode& QueryExpr, BothFn& Both) {
  if (const XmlNode OB = QueryExpr.firstChild("order_by_clause")) {
    const TStringResult Order = OrderItems(OB, true);
    Both("ORDER BY ", "ORDER BY ");
    Both("  " + Order.Ora, "  " + Order.PG);
  }
  if (const XmlNode L = QueryExpr.firstChild("row_limiting_clause")) {
    if (Contains(Upper(L.text()), "PERCENT")) MarkNotTranslated("FETCH ... PERCENT", FCurrentLine);
    Both(L.text(), L.text());
  }
  if (QueryExpr.firstChild("for_update_clause")) Both(" FOR UPDATE NOWAIT", " FOR UPDATE NOWAIT");
}

TStringResult TOracleToPostGre::GetQueryExpression(const XmlNode& QueryExpr) {
  TStringResult R;
  if (!QueryExpr) return R;
  std::vector<std::string> LO, LP;
  const auto Both = [&](const std::string& O, const std::string& P) {
    LO.push_back(O);
    LP.push_back(P);
  };
  const bool Paren = Upper(NodeAttribute(QueryExpr, "is_parenthesis")) == "TRUE";
  if (const XmlNode C = QueryExpr.firstChild("cte_list")) Add(R, GetWithExpression(C));
  const auto Finish = [&] {
    R.Ora += JoinLines(LO);
    R.PG += JoinLines(LP);
  };
  try {
    if (const XmlNode Spec = QueryExpr.firstChild("query_specification")) {
      // LEVEL of a hierarchical query is the level column of its recursive query.
      struct HierarchyScope {
        THierarchy& Current;
        THierarchy Saved;
        ~HierarchyScope() { Current = std::move(Saved); }
      } Hierarchy{FHier, std::exchange(FHier, THierarchy{})};
      FHier.On = static_cast<bool>(Spec.firstChild("hierarchial_clause"));
      // Select list.
      TStringResult Sel;
      int Counted = 0;
      for (XmlNode Col = Spec.firstChild("select_list") ? Spec.firstChild("select_list").firstChild("result_column")
                                                          : kNoNode;
           Col; Col = Col.nextSibling()) {
        if (!Col.isElement()) continue;
        TStringResult Item = Col.firstChild("expression") ? GetExpression(Col.firstChild("expression"), false)
                                                          : GetCondition(Col.firstChild("condition"));
        if (const XmlNode A = Col.firstChild("alias_clause")) {
          const TStringResult X = GetAliasClause(A);
          Item.Ora += X.Ora;
          std::string PA = Trim(X.PG);
          const bool HadAs = StartsWith(Upper(PA), "AS ");
          if (HadAs) PA = Trim(PA.substr(3));
          // A quoted alias that is no plain name ("Net %") stays quoted as written; any other is upper-cased.
          const std::string Inner = PA.size() >= 2 && PA.front() == '"' ? PA.substr(1, PA.size() - 2) : PA;
          const bool Plain = !Inner.empty() && std::isalpha(static_cast<unsigned char>(Inner[0])) &&
                             std::all_of(Inner.begin(), Inner.end(), [](unsigned char C) {
                               return std::isalnum(C) || C == '_' || C == '$' || C == '#';
                             });
          PA = Plain ? Upper(Inner) : "\"" + Inner + "\"";
          // PostgreSQL takes some words as a column label only after AS (MONTH, YEAR, ...).
          static const std::set<std::string> NeedAs = {
              "DATA",   "DOCUMENT", "DAY",    "HOUR",      "MINUTE",    "MONTH",   "SECOND", "YEAR",
              "FILTER", "OVER",     "WITHIN", "WITHOUT",   "VARYING",   "PRECISION", "CHAR", "CHARACTER",
              "ARRAY",  "OFFSET",   "LIMIT",  "RETURNING", "ISNULL",    "NOTNULL", "UESCAPE", "TO", "WINDOW"};
          Item.PG += (HadAs || NeedAs.count(PA)) ? " AS " + PA : " " + PA;
        }
        ++Counted;
        if (Item.Ora.empty()) continue;
        const std::string Sep = Counted > 1 ? ", " : "";
        Sel.Ora += Sep + Item.Ora;
        Sel.PG += Sep + Item.PG;
      }
      // INTO list and INTO clause.
      TStringResult IntoList, IntoClause;
      if (const XmlNode IL = Spec.firstChild("into_list")) {
        if (Upper(NodeAttribute(IL, "bulk_collect")) == "TRUE") MarkNotTranslated("BULK COLLECT", FCurrentLine);
        int N = 0;
        for (XmlNode E = IL.firstChild("expression"); E; E = E.nextSibling()) {
          if (!E.isElement()) continue;
          const XmlNode CR = E.firstChild("column_referenced_expr");
          const XmlNode ON = CR ? CR.firstChild("objectName") : kNoNode;
          const std::string Name = ChildText(ON, "full_name");
          ++N;
          if (Name.empty()) continue;
          const std::string Sep = N > 1 ? ", " : "";
          IntoList.Ora += Sep + Name;
          std::string Package, VarType;
          if (FindPackageGlobal(Name, Package, VarType)) {
            IntoList.PG += Sep + "glb_" + Name;
            const std::string Entry = "glb_" + Name + "|" + VarType;
            if (FIntoVarGlobale.indexOf(Entry) < 0) FIntoVarGlobale.add(Entry);
            FIntoSetters.add(Entry);
          } else {
            IntoList.PG += Sep + Name;
          }
        }
      }
      if (const XmlNode IC = Spec.firstChild("into_clause")) {
        if (const XmlNode EL = IC.firstChild("expression_list")) {
          const int Seps = CountChildNodes(EL, "expression") - 1;
          int I = 0;
          for (XmlNode E = EL.firstChild(); E; E = E.nextSibling()) {
            if (!E.isElement()) continue;
            Add(IntoClause, GetExpression(E, false));
            if (I++ < Seps) Add(IntoClause, {", ", ", "});
          }
        }
      }
      // FROM.
      TStringResult From;
      if (const XmlNode FC = Spec.firstChild("from_clause")) {
        bool First = true;
        for (XmlNode Ref = FC.firstChild("table_reference"); Ref; Ref = Ref.nextSibling()) {
          if (Ref.name() != "table_reference") continue;
          if (!First) Add(From, {", ", ", "});
          First = false;
          const std::string T = NodeAttribute(Ref, "type");
          std::string Alias;
          if (T == "objectname") {
            TStringResult X = GetTableReference(Ref.firstChild("named_table_reference"), Alias);
            X.PG = ReplaceFirstCI(X.PG, "USER_TAB_COLUMNS", "information_schema.columns");
            Add(From, X);
          } else if (T == "join") {
            Add(From, GetJoin(Ref.firstChild("joined_table")));
          } else if (T == "subquery") {
            Add(From, GetSubqueryReference(Ref));
          } else {
            Add(From, UnruledTable(Ref));
          }
        }
      }
      TStringResult Where;
      std::string Limit;
      if (!SplitWhere(Spec, From, Where, Limit)) MarkNotTranslated("outer join (+)", FCurrentLine);
      // Hierarchical clause: a recursive query in place of the table where the shape allows one.
      TStringResult Hier;
      std::string SiblingOrder;
      if (const XmlNode H = Spec.firstChild("hierarchial_clause")) {
        const XmlNode SW = H.firstChild("start_with_clause");
        std::string StartPG;
        if (SW && SW.firstChild("expression")) {
          const TStringResult X = GetExpression(SW.firstChild("expression"), false);
          Hier = {"START WITH " + X.Ora, "START WITH " + X.PG};
          StartPG = X.PG;
        }
        const XmlNode CB = H.firstChild("connect_by_clause");
        if (CB && CB.firstChild("expression")) {
          const TStringResult X = GetExpression(CB.firstChild("expression"), false);
          const std::string NoCycle = Upper(NodeAttribute(CB, "nocycle")) == "TRUE" ? "NOCYCLE " : "";
          Hier.Ora += "\r\n CONNECT BY " + NoCycle + X.Ora;
          Hier.PG += "\r\n CONNECT BY " + NoCycle + X.PG;
        }
        std::string Tree;
        if (HierarchyAsRecursiveQuery(Spec, StartPG, From.PG, Tree, SiblingOrder)) {
          From.PG = Tree;
          Hier.PG.clear();
        } else {
          MarkNotTranslated("CONNECT BY of a shape without a recursive query", FCurrentLine);
        }
      }
      // ORDER BY.
      TStringResult Order = OrderItems(Spec.firstChild("order_by_clause"), true);
      if (!SiblingOrder.empty()) Order.PG = SiblingOrder;
      // GROUP BY and HAVING.
      TStringResult Group;
      if (const XmlNode GB = Spec.firstChild("group_by_clause")) {
        bool First = true;
        for (XmlNode G = GB.firstChild(); G; G = G.nextSibling()) {
          if (G.name() != "grouping_element") continue;
          TStringResult X;
          if (const XmlNode GE = G.firstChild("grouping_expression")) {
            X = GetExpression(GE, false);
          } else if (const XmlNode RL = G.firstChild("rollup_list")) {
            X = {" ROLLUP(", " ROLLUP("};
            bool FirstR = true;
            for (XmlNode E = RL.firstChild(); E; E = E.nextSibling()) {
              if (E.name() != "expression") continue;
              const TStringResult Y = GetExpression(E, false);
              X.Ora += (FirstR ? "" : ", ") + Y.Ora;
              X.PG += (FirstR ? "" : ", ") + Y.PG;
              FirstR = false;
            }
            X.Ora += ")";
            X.PG += ")";
          }
          const std::string Sep = First ? "" : ", ";
          Group.Ora += Sep + X.Ora;
          Group.PG += Sep + X.PG;
          First = false;
        }
      }
      const TStringResult Having =
          Spec.firstChild("having_clause") ? GetExpression(Spec.firstChild("having_clause"), false) : TStringResult{};

      // The lines.
      if (Paren) Both("(", "(");
      const bool DenseRank = Contains(Upper(Sel.Ora), "DENSE_RANK");
      const bool Distinct = static_cast<bool>(Spec.firstChild("distinct_clause"));
      LO.push_back("SELECT " + std::string(Distinct ? " DISTINCT " : "") + Sel.Ora);
      LP.push_back("SELECT " + std::string(Distinct || DenseRank ? " DISTINCT " : "") + Sel.PG);
      if (!IntoClause.Ora.empty()) Both("INTO " + IntoClause.Ora, "INTO " + IntoClause.PG);
      else if (!IntoList.Ora.empty()) Both("INTO " + IntoList.Ora, "INTO " + IntoList.PG);
      const std::string FromU = Upper(From.PG);
      const bool SequenceQuery = FromU == "USER_OBJECTS" && Contains(Upper(Where.Ora), "SEQ_");
      if (!From.Ora.empty()) {
        LO.push_back("FROM " + From.Ora);
        if (FromU != "DUAL") {
          std::string F = From.PG;
          if (SequenceQuery) F = "pg_statio_all_sequences";
          else if (FromU == "USER_TAB_COLS") F = "information_schema.Columns";
          LP.push_back("FROM " + F);
        }
      }
      if (!Where.Ora.empty()) {
        LO.push_back("WHERE ");
        LO.push_back("  " + Where.Ora);
        if (!Where.PG.empty()) {
          LP.push_back("WHERE ");
          std::string W = Where.PG;
          if (SequenceQuery) {
            W = ReplaceFirstCI(W, "OBJECT_NAME", "upper(relname)") +
                " AND upper(schemaname) = upper(current_setting('PKG_GLOBALS.FIRMANAME', true))";
          } else if (FromU == "USER_TAB_COLS") {
            W = ReplaceFirstCI(W, "TABLE_NAME", "upper(Table_Name)");
            W = ReplaceFirstCI(W, "AND ORDINAL_POSITION IS NOT NULL", "");
            if (!Contains(Upper(W), "TMP_"))
              W += " and upper(TABLE_SCHEMA) = upper(current_setting('PKG_GLOBALS.FIRMANAME', true))";
          }
          LP.push_back("  " + W);
        }
      }
      if (!Hier.Ora.empty()) LO.push_back("  " + Hier.Ora);
      if (!Hier.PG.empty()) LP.push_back("  " + Hier.PG);
      if (!Group.Ora.empty()) {
        LO.push_back("GROUP BY ");
        LO.push_back("  " + Group.Ora);
        const bool SkipPG = Contains(Upper(JoinLines(LO)), "DENSE_RANK");
        if (!SkipPG) {
          LP.push_back("GROUP BY ");
          LP.push_back("  " + Group.PG);
        }
        if (!Having.Ora.empty()) Both("HAVING ", "HAVING "), Both("  " + Having.Ora, "  " + Having.PG);
      }
      if (!Order.Ora.empty()) {
        const bool Siblings = Upper(NodeAttribute(Spec.firstChild("order_by_clause"), "siblings")) == "TRUE";
        Both(Siblings ? "ORDER SIBLINGS BY " : "ORDER BY ", "ORDER BY "), Both("  " + Order.Ora, "  " + Order.PG);
      }
      // A row limit and the row lock come last in PostgreSQL.
      if (!Limit.empty()) LP.push_back("  " + Limit);
      if (Spec.firstChild("for_update_clause")) Both(" FOR UPDATE NOWAIT", " FOR UPDATE NOWAIT");
      TrailingClauses(QueryExpr, Both);
      if (Paren) Both(")", ")");
    } else if (const XmlNode B = QueryExpr.firstChild("binary_query_expression")) {
      std::string Op = NodeAttribute(B, "set_operator");
      if (Upper(NodeAttribute(B, "is_all")) == "TRUE") Op += " ALL ";
      const XmlNode F = B.firstChild("first_query_expression");
      const XmlNode S = B.firstChild("second_query_expression");
      if (F && S) {
        if (Paren) Both("(", "(");
        const TStringResult A = GetQueryExpression(F);
        Both(A.Ora, A.PG);
        Both(Op, Upper(Op) == "MINUS" ? "EXCEPT" : Op);
        const TStringResult C = GetQueryExpression(S);
        Both(C.Ora, C.PG);
        TrailingClauses(QueryExpr, Both);
        if (Paren) Both(")", ")");
      }
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
  return R;
}

namespace {

// The column a simple name of the hierarchy's table stands for: "x" or "alias.x"; empty for anything else.
std::string TreeColumn(const XmlNode& E, const std::string& Alias) {
  if (E.attribute("expr_type") != "simple_object_name_t") return {};
  const XmlNode C = E.firstChild("column_referenced_expr");
  const std::string Name = Trim(ChildText(C ? C.firstChild("objectName") : kNoNode, "full_name"));
  const auto Dot = Name.find('.');
  if (Dot == std::string::npos) return Upper(Name) == "LEVEL" || Name.empty() ? std::string() : Name;
  if (Name.find('.', Dot + 1) != std::string::npos || Upper(Name.substr(0, Dot)) != Upper(Alias)) return {};
  return Name.substr(Dot + 1);
}

}  // namespace

bool TOracleToPostGre::HierarchyAsRecursiveQuery(const XmlNode& Spec, const std::string& StartPG,
                                                 const std::string& FromPG, std::string& Tree,
                                                 std::string& SiblingOrder) {
  const XmlNode H = Spec.firstChild("hierarchial_clause");
  const XmlNode CB = H.firstChild("connect_by_clause");
  const XmlNode FC = Spec.firstChild("from_clause");
  if (!CB || !CB.firstChild("expression") || !FC || CountChildNodes(FC, "table_reference") != 1 ||
      NodeAttribute(FC.firstChild("table_reference"), "type") != "objectname")
    return false;
  // The row's own columns are read through the recursive query, which adds its level and cycle columns: a select
  // list of every column would show them.
  for (XmlNode C = Spec.firstChild("select_list").firstChild("result_column"); C; C = C.nextSibling()) {
    const std::string Token = ChildText(C.firstChild("expression"), "unknown_expr");
    if (!Token.empty() && Token.back() == '*') return false;
  }
  const std::string SelectOra = Upper(Spec.firstChild("select_list").text());
  if (Contains(SelectOra, "CONNECT_BY_ISCYCLE")) return false;
  const bool UsesLeaf = Contains(SelectOra + Upper(Spec.firstChild("where_clause").text()) +
                                     Upper(Spec.firstChild("order_by_clause").text()),
                                 "CONNECT_BY_ISLEAF");
  std::vector<XmlNode> Parts;
  Conjuncts(CB.firstChild("expression"), Parts);
  const bool Dual = Upper(Trim(FromPG)) == "DUAL";
  const auto LevelBound = [&](const XmlNode& E, std::string& Op, std::string& Bound) {
    if (NodeAttribute(E, "expr_type") != "simple_comparison_t") return false;
    const XmlNode C = E.firstChild("comparison_expr");
    Op = NodeAttribute(C, "type");
    if ((Op != "<=" && Op != "<") || ExprName(C.firstChild("first_expr")) != "LEVEL") return false;
    const XmlNode Right = C.firstChild("second_expr");
    // On a table, a name in the bound could be a column of either row: only a value the text knows is taken.
    const ValueKind Kind = KindOf(Right);
    if (Dual ? Kind == ValueKind::Date || Kind == ValueKind::Interval : Kind != ValueKind::Number) return false;
    Bound = GetExpression(Right, false).PG;
    return true;
  };
  std::string Op, Bound;
  // SELECT ... FROM dual CONNECT BY LEVEL <= n: the numbers 1 to n (the first row whatever n is).
  const XmlNode Siblings = Upper(NodeAttribute(Spec.firstChild("order_by_clause"), "siblings")) == "TRUE"
                              ? Spec.firstChild("order_by_clause")
                              : kNoNode;
  if (Dual) {
    if (Parts.size() != 1 || !FHier.Paths.empty() || !FHier.Roots.empty() || Siblings || UsesLeaf ||
        !StartPG.empty() || !LevelBound(Parts[0], Op, Bound)) return false;
    Tree = "generate_series(1, GREATEST((" + Bound + ")" + (Op == "<" ? " - 1" : "") + ", 1)) kvz_tree(kvz_level)";
    return true;
  }
  std::istringstream Words(FromPG);
  std::string Table, Alias, Extra;
  Words >> Table >> Alias >> Extra;
  if (Upper(Alias) == "AS") Alias = Extra, Extra.clear();
  if (!Extra.empty() || Table.empty()) return false;
  if (Alias.empty()) Alias = Table.substr(Table.rfind('.') == std::string::npos ? 0 : Table.rfind('.') + 1);
  std::string Join, LeafJoin, Cycle;
  for (const XmlNode& P : Parts) {
    std::string Condition;
    if (LevelBound(P, Op, Bound)) {
      Condition = "kvz_p.kvz_level + 1 " + Op + " " + Bound;
    } else if (NodeAttribute(P, "expr_type") == "simple_comparison_t") {
      const XmlNode C = P.firstChild("comparison_expr");
      if (NodeAttribute(C, "type") != "=") return false;
      XmlNode Prior = C.firstChild("first_expr"), Child = C.firstChild("second_expr");
      if (NodeAttribute(Child, "expr_type") == "unary_prior_t") std::swap(Prior, Child);
      if (NodeAttribute(Prior, "expr_type") != "unary_prior_t") return false;
      const std::string Parent = TreeColumn(Prior.firstChild("unary_expr").firstChild("first_expr"), Alias);
      const std::string Own = TreeColumn(Child, Alias);
      if (Parent.empty() || Own.empty()) return false;
      Condition = "kvz_p." + Parent + " = kvz_c." + Own;
      if (!Contains("," + Cycle + ",", "," + Parent + ",")) Cycle += (Cycle.empty() ? "" : ", ") + Parent;
    } else {
      return false;
    }
    Join += (Join.empty() ? "" : " AND ") + Condition;
    // The same link from a row of the tree to a row of the table: a row without one is a leaf.
    LeafJoin += (LeafJoin.empty() ? "" : " AND ") +
                ReplaceAllCI(ReplaceAllCI(Condition, "kvz_p.", "kvz_tree."), "kvz_c.", "kvz_l.");
  }
  if (Cycle.empty()) return false;
  // SYS_CONNECT_BY_PATH(column, separator): the separator and the column's text added at each level.
  std::string RootPaths, ChildPaths;
  for (std::size_t I = 0; I < FHier.Paths.size(); ++I) {
    const std::string Column = TreeColumn(FHier.Paths[I].first, Alias);
    if (Column.empty()) return false;
    const std::string& Separator = FHier.Paths[I].second;
    RootPaths += ", " + Separator + " || coalesce((" + Alias + "." + Column + ")::text, '') AS kvz_path" +
                 std::to_string(I + 1);
    ChildPaths += ", kvz_p.kvz_path" + std::to_string(I + 1) + " || " + Separator + " || coalesce((kvz_c." + Column +
                  ")::text, '')";
  }
  // CONNECT_BY_ROOT column: the root row's value, handed down.
  for (std::size_t I = 0; I < FHier.Roots.size(); ++I) {
    const std::string Column = TreeColumn(FHier.Roots[I], Alias);
    if (Column.empty()) return false;
    RootPaths += ", " + Alias + "." + Column + " AS kvz_root" + std::to_string(I + 1);
    ChildPaths += ", kvz_p.kvz_root" + std::to_string(I + 1);
  }
  // ORDER SIBLINGS BY: each row carries the sort keys of its path (the row's place breaking ties), so that the order
  // of these arrays is the depth-first order of the tree with the children of a row sorted.
  if (Siblings) {
    std::string Keys, ChildKeys;
    for (XmlNode I = Siblings.firstChild("order_by_item"); I; I = I.nextSibling()) {
      if (I.name() != "order_by_item") continue;
      const std::string Column = TreeColumn(I.firstChild("sort_key"), Alias);
      if (Column.empty() || Upper(NodeAttribute(I, "sort_order")) == "DESC") return false;
      Keys += Alias + "." + Column + ", ";
      ChildKeys += "kvz_c." + Column + ", ";
    }
    RootPaths += ", ARRAY[ROW(" + Keys + Alias + ".ctid)] AS kvz_order";
    ChildPaths += ", kvz_p.kvz_order || ROW(" + ChildKeys + "kvz_c.ctid)";
    SiblingOrder = Alias + ".kvz_order";
  }
  // The rows of each path are visited once (Oracle refuses a loop without NOCYCLE and leaves it with one).
  Tree = "(WITH RECURSIVE kvz_tree AS (SELECT " + Alias + ".*, 1 AS kvz_level" + RootPaths + " FROM " + FromPG +
         (StartPG.empty() ? "" : " WHERE " + StartPG) + " UNION ALL SELECT kvz_c.*, kvz_p.kvz_level + 1" +
         ChildPaths + " FROM " + Table + " kvz_c JOIN kvz_tree kvz_p ON " + Join + ") CYCLE " + Cycle +
         " SET kvz_cycle USING kvz_path SELECT *" +
         (UsesLeaf ? ", CASE WHEN EXISTS (SELECT 1 FROM " + Table + " kvz_l WHERE " + LeafJoin +
                    ") THEN 0 ELSE 1 END AS kvz_isleaf"
              : std::string()) +
         " FROM kvz_tree WHERE NOT kvz_cycle) " + Alias;
  return true;
}

// --- DML ------------------------------------------------------------------------------------------------------

TStringResult TOracleToPostGre::GetUpdateExpression(const XmlNode& aNode) {
  TStringResult Target, Set, Where;
  std::string Alias;
  if (const XmlNode T = aNode.firstChild("target_table")) {
    if (const XmlNode N = T.firstChild("named_table_reference")) Target = GetTableReference(N, Alias);
    else if (const XmlNode Q = T.firstChild("query_table_reference")) Target = AnalizaSelect(Q);
  }
  const int Count = CountChildNodes(aNode, "set_clause");
  int I = 0;
  for (XmlNode C = aNode.firstChild(); C; C = C.nextSibling()) {
    if (C.name() != "set_clause") continue;
    Add(Set, GetExpression(C, true));
    if (++I < Count) Add(Set, {",\r\n", ",\r\n"});
  }
  if (const XmlNode W = aNode.firstChild("where_clause")) Where = GetCondition(W.firstChild("condition"));
  TStringResult R{"UPDATE " + Target.Ora + "\r\nSET\r\n" + Set.Ora + "\r\n",
                  "UPDATE " + Target.PG + "\r\nSET\r\n" + Set.PG + "\r\n"};
  if (!Where.Ora.empty()) {
    R.Ora += "WHERE\r\n" + Where.Ora + "\r\n";
    R.PG += "WHERE\r\n" + Where.PG + "\r\n";
  }
  return R;
}

TStringResult TOracleToPostGre::GetDeleteExpression(const XmlNode& aNode) {
  TStringResult Target, Where;
  std::string Alias;
  if (const XmlNode T = aNode.firstChild("target_table"))
    if (const XmlNode N = T.firstChild("named_table_reference")) Target = GetTableReference(N, Alias);
  if (const XmlNode W = aNode.firstChild("where_clause")) Where = GetCondition(W.firstChild("condition"));
  TStringResult R{"DELETE FROM " + Target.Ora, "DELETE FROM " + Target.PG};
  if (!Where.Ora.empty()) {
    R.Ora += "\r\nWHERE\r\n" + Where.Ora;
    R.PG += "\r\nWHERE\r\n" + Where.PG;
  }
  return R;
}

void TOracleToPostGre::PerformInsertMulti(const XmlNode& aNode) {
  const XmlNode M = aNode.firstChild("insert_multi_statement");
  if (!M) return;
  const std::string Kind = Upper(NodeAttribute(M, "kind"));
  // The query is read once, as Oracle reads it; each INTO is an INSERT of its rows, the conditions of a branch (and
  // for INSERT FIRST those of the branches before it, and for ELSE all of them) choosing the rows.
  TStringResult Query = GetQueryExpression(M.firstChild("insert_query"));
  // DUAL is no table in PostgreSQL: its one row and column are written out.
  if (Upper(Trim(Query.PG)) == "SELECT *") Query.PG = "SELECT 'X' AS dummy";
  std::string Ora = "INSERT " + Kind;
  std::vector<std::string> Inserts, Earlier;
  for (XmlNode B = M.firstChild("insert_branch"); B; B = B.nextSibling()) {
    if (B.name() != "insert_branch") continue;
    std::string Where;
    if (const XmlNode C = B.firstChild("condition")) {
      const TStringResult X = GetCondition(C);
      Ora += "\r\nWHEN " + X.Ora + " THEN";
      Where = "(" + X.PG + ")";
      if (Kind == "FIRST")
        for (const std::string& E : Earlier) Where += " AND (" + E + ") IS NOT TRUE";
      Earlier.push_back(X.PG);
    } else if (Upper(NodeAttribute(B, "else")) == "TRUE") {
      Ora += "\r\nELSE";
      for (const std::string& E : Earlier) Where += (Where.empty() ? "(" : " AND (") + E + ") IS NOT TRUE";
    }
    for (XmlNode T = B.firstChild("insert_target"); T; T = T.nextSibling()) {
      if (T.name() != "insert_target") continue;
      std::string Alias;
      const XmlNode TT = T.firstChild("target_table");
      const TStringResult Target =
          TT && TT.firstChild("named_table_reference") ? GetTableReference(TT.firstChild("named_table_reference"), Alias)
                                                       : TStringResult{};
      std::string Cols;
      if (const XmlNode CL = T.firstChild("column_list"))
        for (XmlNode O = CL.firstChild("objectName"); O; O = O.nextSibling())
          if (O.name() == "objectName") Cols += (Cols.empty() ? "" : ", ") + ChildText(O, "full_name");
      TStringResult Values;
      if (const XmlNode RV = T.firstChild("insert_values").firstChild("row_values"))
        for (XmlNode E = RV.firstChild(); E; E = E.nextSibling()) {
          if (!E.isElement()) continue;
          const TStringResult X = GetExpression(E, false);
          Values.Ora += (Values.Ora.empty() ? "" : ", ") + X.Ora;
          Values.PG += (Values.PG.empty() ? "" : ", ") + X.PG;
        }
      if (Target.PG.empty()) {
        MarkNotTranslated("INSERT " + Kind + " into a query", FCurrentLine);
        continue;
      }
      // Oracle gives every INTO of a row the same next value of a sequence; separate inserts would not.
      if (Contains(Upper(Values.PG), "NEXTVAL"))
        MarkNotTranslated("sequence value shared by the targets of INSERT " + Kind, FCurrentLine);
      const std::string ColsText = Cols.empty() ? "" : " (" + Cols + ")";
      Ora += "\r\n  INTO " + Target.Ora + ColsText + (Values.Ora.empty() ? "" : " VALUES (" + Values.Ora + ")");
      Inserts.push_back("INSERT INTO " + Target.PG + ColsText + " SELECT " +
                        (Values.PG.empty() ? "*" : Values.PG) + " FROM kvz_source" +
                        (Where.empty() ? "" : " WHERE " + Where));
    }
  }
  if (Inserts.empty()) return MarkNotTranslated("INSERT " + Kind + " without a target", FCurrentLine);
  std::string PG = "WITH kvz_source AS MATERIALIZED (\r\n" + Query.PG + "\r\n)";
  for (std::size_t I = 0; I + 1 < Inserts.size(); ++I)
    PG += ",\r\nkvz_insert" + std::to_string(I + 1) + " AS (" + Inserts[I] + ")";
  WriteBoth(Ora + "\r\n" + Query.Ora + ";", PG + "\r\n" + Inserts.back() + ";");
}

TStringResult TOracleToPostGre::GetInsertExpression(const XmlNode& aNode) {
  TStringResult Target, Cols, Values;
  std::string Alias;
  if (const XmlNode T = aNode.firstChild("target_table"))
    if (const XmlNode N = T.firstChild("named_table_reference")) Target = GetTableReference(N, Alias);
  if (Upper(Trim(Alias)) == "FIELDS") Target.PG = ReplaceFirstCI(Target.PG, "FIELDS", "");
  if (const XmlNode CL = aNode.firstChild("column_list")) {
    int N = 0;
    for (XmlNode O = CL.firstChild("objectName"); O; O = O.nextSibling()) {
      ++N;
      const XmlNode F = O.firstChild("full_name");
      if (!F) continue;
      const std::string Sep = N > 1 ? ", " : "";
      Cols.Ora += Sep + F.text();
      Cols.PG += Sep + F.text();
    }
  }
  bool IsValues = false;
  if (const XmlNode IV = aNode.firstChild("insert_values")) {
    IsValues = true;
    if (const XmlNode RV = IV.firstChild("row_values")) {
      bool First = true;
      for (XmlNode E = RV.firstChild(); E; E = E.nextSibling()) {
        if (!E.isElement()) continue;
        TStringResult X = GetExpression(E, false);
        if (const XmlNode A = E.firstChild("alias_clause")) Add(X, GetAliasClause(A));
        if (X.Ora.empty() && X.PG.empty()) continue;
        const std::string Sep = First ? "" : ", ";
        Values.Ora += Sep + X.Ora;
        Values.PG += Sep + X.PG;
        First = false;
      }
    }
  } else if (const XmlNode IQ = aNode.firstChild("insert_query")) {
    Values = GetQueryExpression(IQ);
  }
  std::vector<std::string> LO{"INSERT INTO " + Target.Ora}, LP{"INSERT INTO " + Target.PG};
  if (!Cols.Ora.empty()) {
    LO.insert(LO.end(), {"(", Cols.Ora, ")"});
    LP.insert(LP.end(), {"(", Cols.PG, ")"});
  }
  if (IsValues) {
    LO.insert(LO.end(), {"VALUES", "("});
    LP.insert(LP.end(), {"VALUES", "("});
  }
  LO.push_back(Values.Ora);
  LP.push_back(Values.PG);
  if (IsValues) {
    LO.push_back(")");
    LP.push_back(")");
  }
  return {JoinLines(LO), JoinLines(LP)};
}

// --- PL/SQL statements ----------------------------------------------------------------------------------------

void TOracleToPostGre::PerformSqlStmt(const XmlNode& aNode, const std::string& Type) {
  TStringResult R;
  if (Type == "sstselect") {
    const XmlNode N = aNode.firstChild("select_statement");
    if (!N) return;
    R = AnalizaSelect(N);
  } else if (Type == "sstinsert") {
    const XmlNode N = aNode.firstChild("insert_statement");
    if (!N) return;
    R = GetInsertExpression(N);
  } else if (Type == "sstupdate") {
    const XmlNode N = aNode.firstChild("update_statement");
    if (!N) return;
    R = GetUpdateExpression(N);
  } else {
    const XmlNode N = aNode.firstChild("delete_statement");
    if (!N) return;
    R = GetDeleteExpression(N);
  }
  // RETURNING ... INTO reads the same in PL/pgSQL.
  const XmlNode N = aNode.firstChild();
  if (const XmlNode Ret = N ? N.firstChild("returning_clause") : kNoNode) {
    const TStringResult Values = ExpressionList(Ret.firstChild("returning_list"));
    const TStringResult Into = ExpressionList(Ret.firstChild("into_list"));
    R.Ora += "\r\nRETURNING " + Values.Ora + " INTO " + Into.Ora;
    R.PG += "\r\nRETURNING " + Values.PG + " INTO " + Into.PG;
  }
  WriteBoth(R.Ora + ";", R.PG + ";");
  WriteIntoSetters();
}

// A package variable fetched by SELECT INTO lands in a local stand-in; it is stored right after the statement, so
// that what follows in the routine (a read, a RETURN) sees the fetched value, as on Oracle.
void TOracleToPostGre::WriteIntoSetters() {
  for (int I = 0; I < FIntoSetters.count(); ++I) {
    const std::string Name = FIntoSetters[I].substr(0, FIntoSetters[I].find('|'));
    FPGOutput.add("perform " + FPackageName + "_Set" + ReplaceFirstCI(Name, "glb_", "") + "(" + Name + ");");
  }
  FIntoSetters.clear();
}

void TOracleToPostGre::PerformCursorDeclaration(const XmlNode& aNode) {
  const XmlNode C = aNode.firstChild("cursor_declaration_statement");
  if (!C) return;
  const std::string Name = ChildText(C.firstChild("cursor_name"), "full_name");
  TStringResult Params;
  int Count = 0;
  if (C.firstChild("parameter_declaration_list")) {
    WriteParameters(C, false, false, Params, Count);
    // A cursor's parameters are plain inputs: PL/pgSQL takes name and type only.
    Params.PG.clear();
    const XmlNode PL = C.firstChild("parameter_declaration_list");
    for (XmlNode P = PL.firstChild("parameter_declaration"); P; P = P.nextSibling()) {
      if (!P.isElement()) continue;
      Params.PG += (Params.PG.empty() ? "" : ", ") + ChildText(P.firstChild("name"), "full_name") + " " +
                   PGType(ChildText(P.firstChild("datatype"), "value"));
    }
    Params = {"(" + Params.Ora + ")", " (" + Params.PG + ")"};
  }
  WriteBoth(" cursor " + Name + Params.Ora + " is ", Name + " CURSOR" + Params.PG + " FOR ");
  if (const XmlNode S = C.firstChild("select_statement")) {
    const TStringResult Q = AnalizaSelect(S);
    WriteBoth(Q.Ora + ";", Q.PG + ";");
  }
}

TStringResult TOracleToPostGre::CursorArguments(const XmlNode& aNode) {
  const XmlNode A = aNode.firstChild("cursor_args");
  if (!A) return {};
  const TStringResult Args = ExpressionList(A);
  return {"(" + Args.Ora + ")", "(" + Args.PG + ")"};
}

void TOracleToPostGre::PerformOpenCursorDeclaration(const XmlNode& aNode) {
  const XmlNode O = aNode.firstChild("open_statement");
  const XmlNode CN = O ? O.firstChild("cursor_name") : kNoNode;
  const XmlNode F = CN ? CN.firstChild("full_name") : kNoNode;
  if (!F) return;
  const TStringResult Args = CursorArguments(O);
  WriteBoth("OPEN " + F.text() + Args.Ora + ";", "OPEN " + F.text() + Args.PG + ";");
}

void TOracleToPostGre::PerformOpenForStmt(const XmlNode& aNode) {
  const XmlNode O = aNode.firstChild("open_for_statement");
  if (!O) return;
  const std::string Name = ChildText(O.firstChild("variable_name"), "full_name");
  TStringResult Q;
  if (const XmlNode S = O.firstChild("select_statement")) Q = AnalizaSelect(S);
  else Q.Ora = Q.PG = ChildText(O, "dynamic_string");
  WriteBoth("OPEN " + Name + " FOR ", "OPEN " + Name + " FOR ");
  WriteBoth(Q.Ora + ";", Q.PG + ";");
}

void TOracleToPostGre::PerformFetchStmt(const XmlNode& aNode) {
  const XmlNode F = aNode.firstChild("fetch_statement");
  if (!F) return;
  const std::string Cursor = ChildText(F.firstChild("cursor_name"), "full_name");
  TStringResult Targets;
  if (const XmlNode IL = F.firstChild("into_list")) {
    if (Upper(NodeAttribute(IL, "bulk_collect")) == "TRUE") MarkNotTranslated("BULK COLLECT", FCurrentLine);
    Targets = ExpressionList(IL);
  }
  WriteBoth("FETCH " + Cursor + " INTO " + Targets.Ora + ";", "FETCH " + Cursor + " INTO " + Targets.PG + ";");
}

void TOracleToPostGre::PerformCloseStmt(const XmlNode& aNode) {
  const XmlNode C = aNode.firstChild("close_statement");
  if (!C) return;
  const std::string Name = ChildText(C.firstChild("cursor_name"), "full_name");
  WriteBoth("CLOSE " + Name + ";", "CLOSE " + Name + ";");
}

void TOracleToPostGre::PerformLoopStmt(const XmlNode& aNode) {
  if (const XmlNode L = aNode.firstChild("cursor_for_loop_statement")) {
    const std::string Record = ChildText(L.firstChild("record"), "full_name");
    if (FCursoareLoop.indexOf(Upper(Record)) < 0) FCursoareLoop.add(Upper(Record));
    const TStringResult Q = GetQueryExpression(L.firstChild("select_statement"));
    WriteBoth("FOR " + Record + " IN ", "FOR " + Record + " IN ");
    WriteBoth("(", "(");
    WriteBoth(Q.Ora, Q.PG);
    WriteBoth(")", ")");
    WriteBoth("LOOP", "LOOP");
    if (const XmlNode B = L.firstChild("loop")) ParcurgeStatements(B);
    WriteBoth("END LOOP;", "END LOOP;");
  } else if (const XmlNode L = aNode.firstChild("loop_statement")) {
    WriteBoth("LOOP", "LOOP");
    if (const XmlNode B = L.firstChild("loop")) ParcurgeStatements(B);
    WriteBoth("END LOOP;", "END LOOP;");
  } else if (const XmlNode L = aNode.firstChild("for_range_loop_statement")) {
    const std::string Var = ChildText(L.firstChild("record"), "full_name");
    // The index of the loop is an integer inside it.
    const auto Shadowed = FDeclaredTypes.find(Upper(Var));
    const std::optional<std::string> Before =
        Shadowed == FDeclaredTypes.end() ? std::nullopt : std::optional<std::string>(Shadowed->second);
    RecordDeclaredType(Var, "PLS_INTEGER");
    const XmlNode B = L.firstChild("bounds_clause");
    const TStringResult Lo = GetExpression(B.firstChild("lower_bound"), false);
    const TStringResult Hi = GetExpression(B.firstChild("upper_bound"), false);
    // Oracle's REVERSE still names the lower bound first; PL/pgSQL names the first value of the loop first.
    if (Upper(NodeAttribute(B, "reverse")) == "TRUE")
      WriteBoth("FOR " + Var + " IN REVERSE " + Lo.Ora + ".." + Hi.Ora + " LOOP",
                "FOR " + Var + " IN REVERSE " + Hi.PG + ".." + Lo.PG + " LOOP");
    else
      WriteBoth("FOR " + Var + " IN " + Lo.Ora + ".." + Hi.Ora + " LOOP",
                "FOR " + Var + " IN " + Lo.PG + ".." + Hi.PG + " LOOP");
    if (const XmlNode Body = L.firstChild("loop")) ParcurgeStatements(Body);
    WriteBoth("END LOOP;", "END LOOP;");
    if (Before) FDeclaredTypes[Upper(Var)] = *Before;
    else FDeclaredTypes.erase(Upper(Var));
  } else if (const XmlNode L = aNode.firstChild("for_cursor_loop_statement")) {
    const std::string Var = ChildText(L.firstChild("record"), "full_name");
    const TStringResult Args = CursorArguments(L);
    const std::string Cursor = ChildText(L.firstChild("cursor_name"), "full_name");
    WriteBoth("FOR " + Var + " IN " + Cursor + Args.Ora + " LOOP", "FOR " + Var + " IN " + Cursor + Args.PG + " LOOP");
    if (const XmlNode Body = L.firstChild("loop")) ParcurgeStatements(Body);
    WriteBoth("END LOOP;", "END LOOP;");
  } else if (const XmlNode L = aNode.firstChild("while_statement")) {
    const TStringResult C = GetCondition(L.firstChild("condition"));
    WriteBoth("WHILE " + C.Ora + " LOOP ", "WHILE " + C.PG + " LOOP ");
    if (const XmlNode B = L.firstChild("loop")) ParcurgeStatements(B);
    WriteBoth("END LOOP;", "END LOOP;");
  }
}

void TOracleToPostGre::PerformIfStmt(const XmlNode& aNode) {
  const XmlNode I = aNode.firstChild("if_statement");
  if (!I) return;
  const TStringResult C = GetCondition(I.firstChild("condition"));
  WriteBoth("IF " + C.Ora, "IF " + C.PG);
  WriteBoth("THEN  ", "THEN  ");
  if (const XmlNode T = I.firstChild("then_statement_list")) ParcurgeStatements(T);
  if (const XmlNode EL = I.firstChild("elsif_clause_list")) {
    for (XmlNode E = EL.firstChild(); E; E = E.nextSibling()) {
      if (E.name() != "elsif_clause") continue;
      const XmlNode Cond = E.firstChild("condition");
      const XmlNode List = E.firstChild("statement_list");
      if (!Cond || !List) continue;
      WriteBoth("ELSIF  ", "ELSIF  ");
      const TStringResult X = GetCondition(Cond);
      WriteBoth(X.Ora, X.PG);
      WriteBoth("THEN ", "THEN ");
      ParcurgeStatements(List);
    }
  }
  if (const XmlNode E = I.firstChild("else_statement_list")) {
    WriteBoth("ELSE  ", "ELSE  ");
    ParcurgeStatements(E);
  }
  WriteBoth("END IF;", "END IF;");
}

void TOracleToPostGre::PerformCaseStmt(const XmlNode& aNode) {
  const XmlNode C = aNode.firstChild("case_expr");
  if (!C) return;
  WriteBoth("CASE ", "CASE ");
  // The selector of a simple CASE is kept, so its WHEN values compare with it as they do on Oracle.
  if (const XmlNode In = C.firstChild("input_expression")) {
    const TStringResult X = GetExpression(In, false);
    WriteBoth(X.Ora, X.PG);
  }
  for (XmlNode W = C.firstChild(); W; W = W.nextSibling()) {
    if (W.name() != "when_then_clause") continue;
    WriteBoth("WHEN ", "WHEN ");
    const TStringResult X = GetCondition(W.firstChild("search_expression"));
    WriteBoth(X.Ora, X.PG);
    if (const XmlNode L = W.firstChild("else_statement_list")) {
      WriteBoth("THEN ", "THEN ");
      ParcurgeStatements(L);
    }
  }
  if (const XmlNode L = C.firstChild("statement_list")) {
    WriteBoth("ELSE ", "ELSE ");
    ParcurgeStatements(L);
  }
  WriteBoth("END CASE;", "END CASE;");
}

void TOracleToPostGre::PerformReturnStmt(const XmlNode& aNode) {
  const XmlNode R = aNode.firstChild("return_statement");
  const XmlNode E = R ? R.firstChild("expression") : kNoNode;
  if (!E) return WriteBoth("RETURN;", "RETURN;");
  const TStringResult X = GetExpression(E, false);
  FOraOutput.add("RETURN " + X.Ora + ";");
  FPGOutput.add("KVZ_Result :=  " + X.PG + ";");
  FPGOutput.add("RETURN;");
}

namespace {

// Rewrites the bind placeholders (:name, :1) inside the quoted literals of a dynamic text as $1, $2... in order;
// the count of placeholders.
int NumberPlaceholders(std::string& Text) {
  std::string Out;
  int Count = 0;
  bool Quoted = false;
  const auto IdChar = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '$' || C == '#'; };
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\'') Quoted = !Quoted;
    const bool Placeholder = Quoted && C == ':' && I + 1 < Text.size() && IdChar(Text[I + 1]) &&
                             (I == 0 || (!IdChar(Text[I - 1]) && Text[I - 1] != ':'));
    if (!Placeholder) {
      Out += C;
      continue;
    }
    std::size_t J = I + 1;
    while (J < Text.size() && IdChar(Text[J])) ++J;
    Out += "$" + std::to_string(++Count);
    I = J - 1;
  }
  Text = Out;
  return Count;
}

}  // namespace

void TOracleToPostGre::PerformExecuteImmediateStmt(const XmlNode& aNode) {
  const XmlNode X = aNode.firstChild("execute_immediate_statement");
  const XmlNode D = X ? X.firstChild("dynamic_string") : kNoNode;
  const XmlNode E = D ? D.firstChild("expression") : kNoNode;
  if (!E) return;
  const TStringResult S = GetExpression(E, false);
  TStringResult Into;
  if (const XmlNode IL = X.firstChild("into_list")) {
    if (Upper(NodeAttribute(IL, "bulk_collect")) == "TRUE") MarkNotTranslated("BULK COLLECT", FCurrentLine);
    if (const XmlNode EL = IL.firstChild("expression_list")) {
      const int Seps = CountChildNodes(EL, "expression") - 1;
      int I = 0;
      for (XmlNode V = EL.firstChild(); V; V = V.nextSibling()) {
        if (!V.isElement()) continue;
        Add(Into, GetExpression(V, false));
        if (I++ < Seps) Add(Into, {", ", ", "});
      }
    }
  }
  const std::string IO = Into.Ora.empty() ? "" : " INTO " + Into.Ora;
  const std::string IP = Into.Ora.empty() ? "" : " INTO " + Into.PG;
  TStringResult Using;
  const int Binds = CountChildNodes(X.firstChild("using_list"), "expression");
  if (Binds > 0) {
    const TStringResult B = ExpressionList(X.firstChild("using_list"));
    Using = {" USING " + B.Ora, " USING " + B.PG};
  }
  std::string Text = S.PG;
  if (Binds > 0) {
    // Oracle binds :name or :n by position; PL/pgSQL reads $1, $2... The placeholders are numbered where the
    // text is written here; a text made elsewhere keeps placeholders this rule cannot see.
    const int Placeholders = NumberPlaceholders(Text);
    if (Placeholders != Binds) MarkNotTranslated("EXECUTE IMMEDIATE USING of a text made elsewhere", FCurrentLine);
  }
  WriteBoth("EXECUTE IMMEDIATE " + S.Ora + IO + Using.Ora + ";", "EXECUTE " + Text + IP + Using.PG + ";");
}

void TOracleToPostGre::PerformBlockWithLabelStmt(const XmlNode& aNode) {
  const XmlNode B = aNode.firstChild("plsql_block_statement");
  if (!B) return;
  // A block outside any routine declares the records of its query loops itself.
  const bool Outermost = FCurrentFunctionName.empty() && !FInBlockDeclare && FBlockDepth == 0;
  const int Start = FPGOutput.count();
  ++FBlockDepth;
  struct Leave {
    int& Depth;
    ~Leave() { --Depth; }
  } Leaving{FBlockDepth};
  if (Outermost) {
    FCursoareLoop.clear();
    FBeforeRoutine.clear();
    FLocalRoutines.clear();
  }
  if (const XmlNode D = B.firstChild("declaration_section")) {
    WriteBoth("DECLARE", "DECLARE");
    const bool Saved = FInBlockDeclare;
    FInBlockDeclare = true;
    ParcurgeStatements(D);
    FInBlockDeclare = Saved;
  }
  WriteBoth("BEGIN ", "BEGIN ");
  if (const XmlNode L = B.firstChild("body_statement_list")) ParcurgeStatements(L);
  if (const XmlNode EC = B.firstChild("exception_clause")) {
    // Every handler is written; the names of one handler are joined as PL/pgSQL joins them.
    bool First = true;
    for (XmlNode H = EC.firstChild("exception_handler"); H; H = H.nextSibling()) {
      if (H.name() != "exception_handler") continue;
      std::string Names, PGNames;
      if (const XmlNode NL = H.firstChild("exception_name_list"))
        for (XmlNode O = NL.firstChild("objectName"); O; O = O.nextSibling()) {
          if (O.name() != "objectName") continue;
          const XmlNode F = O.firstChild("full_name");
          if (!F) continue;
          Names += (Names.empty() ? "" : " OR ") + F.text();
          PGNames += (PGNames.empty() ? "" : " OR ") + PGCondition(F.text());
        }
      if (Names.empty()) continue;
      const std::string Head = First ? "EXCEPTION WHEN " : "WHEN ";
      WriteBoth(Head + Names + " THEN", Head + PGNames + " THEN");
      First = false;
      if (const XmlNode L = H.firstChild("statement_list")) ParcurgeStatements(L);
    }
  }
  WriteBoth("END; ", "END; ");
  if (Outermost && FCursoareLoop.count() > 0) {
    int At = Start;
    if (B.firstChild("declaration_section")) ++At;
    else FPGOutput.insert(At++, "DECLARE");
    for (int I = 0; I < FCursoareLoop.count(); ++I) FPGOutput.insert(At + I, FCursoareLoop[I] + " RECORD;");
    FCursoareLoop.clear();
  }
  // PostgreSQL runs a block standing alone only as DO: its body is quoted by a dollar tag the body does not hold.
  if (Outermost) {
    std::string Body;
    for (int I = Start; I < FPGOutput.count(); ++I) Body += FPGOutput[I] + "\n";
    std::string Tag = "$$";
    for (int N = 1; Contains(Body, Tag); ++N) Tag = "$kvz" + std::to_string(N) + "$";
    FPGOutput.insert(Start, "DO " + Tag);
    FPGOutput.setStrings(FPGOutput.count() - 1, "END " + Tag + ";");
  }
  // Routines and types the block declares are written before it.
  if (Outermost) {
    for (int I = 0; I < FBeforeRoutine.count(); ++I) FPGOutput.insert(Start + I, FBeforeRoutine[I]);
    FBeforeRoutine.clear();
  }
}

void TOracleToPostGre::PerformExitStmt(const XmlNode& aNode) {
  const XmlNode E = aNode.firstChild("exit_statement");
  if (!E) return;
  TStringResult W;
  if (const XmlNode C = E.firstChild("condition")) {
    const TStringResult X = GetCondition(C);
    W = {" WHEN " + X.Ora, " WHEN " + X.PG};
  }
  WriteBoth("EXIT " + W.Ora + ";", "EXIT " + W.PG + ";");
}

void TOracleToPostGre::PerformForAllStmt(const XmlNode& aNode) {
  const XmlNode F = aNode.firstChild("forall_statement");
  if (!F) return;
  const std::string Index = ChildText(F.firstChild("index_name"), "full_name");
  TStringResult Bounds;
  if (const XmlNode B = F.firstChild("bounds_clause")) {
    const XmlNode Lo = B.firstChild("lower_bound"), Hi = B.firstChild("upper_bound");
    if (Lo && Hi) {
      const TStringResult L = GetExpression(Lo, false), H = GetExpression(Hi, false);
      Bounds = {L.Ora + ".." + H.Ora, L.PG + ".." + H.PG};
    }
  }
  WriteBoth("FORALL " + Index + " IN " + Bounds.Ora, "FORALL " + Index + " IN " + Bounds.PG);
  if (const XmlNode S = F.firstChild("statement")) PerformStmt(S, false);
  else WriteBoth(";", ";");
}

// --- declarations and assignments -----------------------------------------------------------------------------

std::string PackageVariableRead(const std::string& Setting, const std::string& OraType, const std::string& Initial) {
  bool Scale = false;
  // A setting never made reads as NULL, one made and reset as '': both stand for the variable's initial value,
  // and '' must not reach the numeric cast.
  const std::string Current = "NULLIF(current_setting('" + Setting + "', true), '')" +
                              (IsNumericType(OraType, Scale) ? "::numeric" : "");
  return Initial.empty() ? Current : "COALESCE(" + Current + ", " + Initial + ")";
}

bool TOracleToPostGre::FindPackageGlobal(const std::string& Name, std::string& Package, std::string& Type,
                                         std::string* Initial) {
  Package.clear();
  Type.clear();
  if (Initial) Initial->clear();
  if (!FVarGlobale) return false;
  const auto Own = [&](const std::string& Var) {
    if (!FVarGlobale->findKey({pf::rtl::Value(Var)})) return false;
    Type = FVarGlobale->fieldByName("TipData").asString();
    if (Initial) *Initial = FVarGlobale->fieldByName("ValIni").asString();
    Package = FPackageName;
    return true;
  };
  // A name without a dot is the package's own variable or none (no list of parts is made for it).
  if (!Name.empty() && Name.find('.') == std::string::npos) return Own(Upper(Name));
  pf::rtl::StringList Parts;
  SplitByChar(Upper(Name), '.', Parts);
  if (Parts.count() == 1) return Own(Upper(Name));
  if (Parts.count() >= 2) {
    if (Parts[0] == FPackageName && Own(Parts[1])) return true;
    if (FFunctiiSet &&
        FFunctiiSet->findKey({pf::rtl::Value(Upper(SkemaOraZederi)), pf::rtl::Value(Parts[0]), pf::rtl::Value(Parts[1])})) {
      Package = Parts[0];
      Type = FFunctiiSet->fieldByName("TipData").asString();
      return true;
    }
  }
  return false;
}

// --- package conversion ---------------------------------------------------------------------------------------

void TOracleToPostGre::WriteAccessor(const std::string& Name, const std::string& Var, const std::string& OraType,
                                     const std::string& Initial, bool Setter, bool Record) {
  const std::string Type = OraTypeToPG(OraType);
  bool Scale = false;
  const bool Numeric = IsNumericType(OraType, Scale);
  const std::string Setting = FPackageName + "." + Var;
  std::vector<std::string> L{"CREATE OR REPLACE FUNCTION " + FPackageName + "_" + Name, "("};
  if (Setter) {
    L.insert(L.end(), {"a" + Var + " " + Type, ") RETURNS void AS", "$BODY$", "begin",
                       "perform set_config('" + Setting + "'," + "a" + Var + (Numeric ? "::varchar" : "") + ",false);",
                       "end;"});
  } else {
    // current_setting(..., true) gives NULL or '' for a setting never made, so the initial value is read here.
    const std::string Default = Initial.empty() ? "NULL" : Initial;
    L.insert(L.end(), {"KVZ_RESULT INOUT " + Type + ", FakeParam INOUT numeric ", ") AS", "$BODY$", "begin", "BEGIN ",
                       "  KVZ_Result := " + PackageVariableRead(Setting, OraType, Default) + ";",
                       "  RETURN ;", "  EXCEPTION WHEN undefined_object THEN", "KVZ_Result := " + Default + ";",
                       "RETURN ;", "END;", "end;"});
  }
  L.insert(L.end(), {"$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", "", ""});
  for (const auto& Line : L) FPGOutput_Analiza.add(Line);
  ListaFunctii.add(FPackageName + "_" + Name);
  if (Record)
    FFunctii->appendRecord({Upper(SkemaOraZederi), Upper(FPackageName), Upper(Name), Name, Setter ? 1 : 2,
                            Setter ? 1 : 2, Setter ? "PROCEDURE" : "FUNCTION", 0, Upper(Var), OraType});
}

bool TOracleToPostGre::OraPackageToPGFunctions(const std::string& PackageName, const std::string& SkemaZederiOracle,
                                               const pf::rtl::StringList& PackageBlock,
                                               const pf::rtl::StringList& PackageBody) {
  FPackageName = PackageName;
  SkemaOraZederi = SkemaZederiOracle;
  inGetInfoVarGlobale = true;
  if (!OracleToXmlByClipBoard(PackageBlock, false)) {
    DataShowMessage(WithAgentError("Eroare Oracle_To_XML la conversie pachet " + PackageName), "", mtCustom);
    inGetInfoVarGlobale = false;
    return false;
  }
  XmlToPostgres();
  bool Ok = OracleToXmlByClipBoard(PackageBody, false);
  if (Ok) XmlToPostgres();
  else DataShowMessage(WithAgentError("Eroare Oracle_To_XML la conversie body pachet " + PackageName), "", mtCustom);
  inGetInfoVarGlobale = false;
  if (!Ok) return false;
  ListaFunctii.clear();
  const auto Lookup = [&](const std::string& Name, bool& Exists) {
    const bool Found =
        FFunctii->findKey({pf::rtl::Value(Upper(SkemaOraZederi)), pf::rtl::Value(Upper(FPackageName)), pf::rtl::Value(Name)});
    Exists = Found && FFunctii->fieldByName("ExistaInOracle").asInteger() != 0;
    return Found;
  };
  struct Var {
    std::string Nume, Original, Type, Initial;
  };
  std::vector<Var> Vars;
  for (FVarGlobale->first(); !FVarGlobale->eof(); FVarGlobale->next())
    Vars.push_back({FVarGlobale->fieldByName("Nume").asString(), FVarGlobale->fieldByName("NumeOriginal").asString(),
                    FVarGlobale->fieldByName("TipData").asString(), FVarGlobale->fieldByName("ValIni").asString()});
  for (const Var& V : Vars) {
    bool Exists = false;
    const bool Found = Lookup("SET" + V.Nume, Exists);
    if (!Exists) WriteAccessor("SET" + V.Original, V.Original, V.Type, V.Initial, true, !Found);
  }
  for (const Var& V : Vars) {
    for (const auto& [Name, Key] : {std::pair{V.Original, V.Nume}, std::pair{"GET" + V.Original, "GET" + V.Nume}}) {
      bool Exists = false;
      const bool Found = Lookup(Key, Exists);
      if (!Found || !Exists) WriteAccessor(Name, V.Original, V.Type, V.Initial, false, !Found);
    }
  }
  FOraOutput.clear();
  FPGOutput.clear();
  FPGOutput.addStrings(FPGOutput_Analiza);
  // The analysis passes met the same constructs; the list names those of the text written.
  FMarkers.clear();
  return XmlToPostgres();
}

std::string TOracleToPostGre::WithAgentError(const std::string& Message) const {
  if (!FLastAgentError.empty()) return Message + "\r" + FLastAgentError;
  if (FMarkers.count() > 0) return Message + "\rnot translated: " + FMarkers.commaText();
  return Message;
}

int TOracleToPostGre::GetIndexOf(const std::string& Cuvant) {
  for (int I = FPGOutput.count() - 1; I >= 0; --I)
    if (Upper(FPGOutput[I]) == Upper(Cuvant)) return I;
  return -1;
}

void TOracleToPostGre::RetypeDeclaredVariable(const std::string& Variable, const std::string& Type) {
  const int D = GetIndexOf("DECLARE");
  if (D < 0) return;
  for (int I = D + 1; I < FPGOutput.count() && Upper(FPGOutput[I]) != "BEGIN"; ++I)
    if (Upper(FPGOutput[I]) == Upper(Variable) + " NUMERIC;") FPGOutput.setStrings(I, Variable + " " + Type + ";");
}

void TOracleToPostGre::PerformVarDecl(const XmlNode& aNode, bool) {
  XmlNode D = aNode.firstChild("variable_declaration_statement");
  const bool Constant = !D;
  if (Constant) D = aNode.firstChild("constant_declaration_statement");
  if (!D) return;
  const XmlNode NameEl = D.firstChild(Constant ? "constant_name" : "variable_name");
  const XmlNode NameF = NameEl ? NameEl.firstChild("full_name") : kNoNode;
  const XmlNode TypeEl = D.firstChild("datatype");
  const XmlNode TypeV = TypeEl ? TypeEl.firstChild("value") : kNoNode;
  if (!NameF || !TypeV) return;
  const std::string Name = NameF.text(), Type = TypeV.text();
  TStringResult Def;
  if (const XmlNode DV = D.firstChild("default_value")) Def = GetExpression(DV, false);
  const std::string OraDef = Def.Ora.empty() ? "" : " := " + Def.Ora;
  const std::string PGDef = Def.Ora.empty() ? "" : " := " + Def.PG;
  if (inGetInfoVarGlobale && FCurrentFunctionName.empty() && FVarGlobale)
    FVarGlobale->appendRecord({Upper(Name), Name, Type, Def.Ora});
  const bool Local = !FCurrentFunctionName.empty() || FInBlockDeclare;
  if (Local) RecordDeclaredType(Name, Type);
  if (Constant) {
    FOraOutput.add(Name + " CONSTANT " + Type + OraDef + ";");
    // A constant inside a routine is declared on PostgreSQL as well; the body may read it.
    if (Local) FPGOutput.add(Name + " CONSTANT " + PGType(Type) + PGDef + ";");
    return;
  }
  FOraOutput.add(Name + " " + Type + OraDef + ";");
  if (Local) FPGOutput.add(Name + " " + PGType(Type) + PGDef + ";");
}

namespace {

// The text of a declaration split at its top-level commas.
std::vector<std::string> SplitTopLevel(const std::string& Text) {
  std::vector<std::string> Parts(1);
  int Depth = 0;
  bool Quoted = false;
  for (char C : Text) {
    if (C == '\'') Quoted = !Quoted;
    if (!Quoted && C == '(') ++Depth;
    if (!Quoted && C == ')') --Depth;
    if (!Quoted && Depth == 0 && C == ',') {
      Parts.emplace_back();
      continue;
    }
    Parts.back() += C;
  }
  return Parts;
}

// A type written before its constraint and default: "NUMBER(5) NOT NULL := 0" gives "NUMBER(5)".
std::string BareType(const std::string& Text) {
  std::string T = Text;
  for (const char* Tail : {":=", " DEFAULT ", " NOT NULL", " RANGE "}) {
    const auto P = Upper(T).find(Tail);
    if (P != std::string::npos) T = T.substr(0, P);
  }
  return Trim(T);
}

}  // namespace

std::string TOracleToPostGre::PGType(const std::string& OraType) {
  const std::string U = Upper(Trim(OraType));
  auto It = FTypes.find(U);
  if (It == FTypes.end() && U.find('.') != std::string::npos && U.find('%') == std::string::npos)
    It = FTypes.find(U.substr(U.rfind('.') + 1));
  if (It != FTypes.end()) return It->second;
  if (StartsWith(NoBlanks(U), "BFILE")) {
    MarkNotTranslated("BFILE type", FCurrentLine);
    return "bytea";
  }
  return OraTypeToPG(OraType);
}

// A collection type becomes an array of its element type: nothing is written for it.
void TOracleToPostGre::PerformTableTypeDecl(const XmlNode& aNode) {
  const XmlNode D = aNode.firstChild("declare_nested_table_type");
  if (!D) return;
  const std::string Name = ChildText(D, "full_name");
  const std::string Element = ChildText(D.firstChild("element_type"), "value");
  FOraOutput.add("TYPE " + Name + " IS TABLE OF " + Element + ";");
  const std::string UE = Upper(NoBlanks(Element));
  const auto Row = UE.find("%ROWTYPE");
  FTypes[Upper(Name)] = (Row != std::string::npos ? Trim(Element.substr(0, Upper(Element).find("%ROWTYPE")))
                                                  : PGType(Element)) +
                        "[]";
}

// RECORD types become composite types, written before the routine that declares them (or in place for a
// package); REF CURSOR, VARRAY and SUBTYPE declarations only name a PostgreSQL type.
void TOracleToPostGre::PerformTypeDecl(const XmlNode& aNode) {
  std::string Text = Trim(ChildText(aNode, "type_declaration"));
  FOraOutput.add(Text);
  const std::string Line = NodeAttribute(aNode, "line");
  if (!Text.empty() && Text.back() == ';') Text.pop_back();
  const std::string U = Upper(Text);
  const bool Subtype = StartsWith(U, "SUBTYPE");
  std::size_t P = U.find_first_of(" \t\r\n");
  const std::size_t NameStart = U.find_first_not_of(" \t\r\n", P);
  const std::size_t NameEnd = U.find_first_of(" \t\r\n", NameStart);
  if (NameStart == std::string::npos || NameEnd == std::string::npos) return MarkNotTranslated("type declaration", Line);
  const std::string Name = Text.substr(NameStart, NameEnd - NameStart);
  const std::size_t BodyStart = U.find_first_not_of(" \t\r\n", U.find_first_of(" \t\r\n", U.find_first_not_of(" \t\r\n", NameEnd)));
  const std::string Body = BodyStart == std::string::npos ? "" : Trim(Text.substr(BodyStart));
  const std::string UB = Upper(Body);
  std::string& Target = FTypes[Upper(Name)];
  if (Subtype) {
    Target = PGType(BareType(Body));
  } else if (StartsWith(NoBlanks(UB), "REFCURSOR")) {
    Target = "refcursor";
  } else if (StartsWith(UB, "VARRAY") || StartsWith(UB, "VARYING")) {
    const auto Of = UB.find(" OF ");
    if (Of == std::string::npos) return MarkNotTranslated("type declaration", Line);
    Target = PGType(BareType(Body.substr(Of + 4))) + "[]";
  } else if (StartsWith(UB, "RECORD")) {
    const auto Open = Body.find('('), Close = Body.rfind(')');
    if (Open == std::string::npos || Close == std::string::npos || Close < Open)
      return MarkNotTranslated("type declaration", Line);
    std::string Fields;
    for (const std::string& F : SplitTopLevel(Body.substr(Open + 1, Close - Open - 1))) {
      const std::string Field = Trim(F);
      const auto Blank = Field.find_first_of(" \t\r\n");
      if (Blank == std::string::npos) return MarkNotTranslated("type declaration", Line);
      const std::string Type = BareType(Field.substr(Blank + 1));
      // A composite type cannot take its field's type from a column.
      if (Type.find('%') != std::string::npos) return MarkNotTranslated("record field of an anchored type", Line);
      Fields += (Fields.empty() ? "" : ", ") + Field.substr(0, Blank) + " " + PGType(Type);
    }
    std::string TypeName = (FPackageName.empty() ? "" : FPackageName + "_") + FRoutinePrefix +
                           (FCurrentFunctionName.empty() ? "" : FCurrentFunctionName + "_") + Name;
    Target = TypeName;
    if (!FTypesWritten.insert(Upper(TypeName)).second) return;
    const std::string Create = "DO $$ BEGIN CREATE TYPE " + TypeName + " AS (" + Fields +
                               "); EXCEPTION WHEN duplicate_object THEN NULL; END $$;";
    if (!FCurrentFunctionName.empty()) FBeforeRoutine.add(Create);
    else if (inGetInfoVarGlobale) FPGOutput_Analiza.add(Create);
    else FPGOutput.add(Create);
  } else {
    FTypes.erase(Upper(Name));
    MarkNotTranslated("type declaration", Line);
  }
}

void TOracleToPostGre::PerformAsignment(const XmlNode& aNode) {
  const XmlNode A = aNode.firstChild("assignment_statement");
  const XmlNode L = A ? A.firstChild("left") : kNoNode;
  const XmlNode Rt = A ? A.firstChild("right") : kNoNode;
  if (!L || !Rt) return;
  TStringResult Left;
  inAnalizaElementLeft = true;
  try {
    Left = GetExpression(L, false);
  } catch (...) {
    inAnalizaElementLeft = false;
    throw;
  }
  inAnalizaElementLeft = false;
  const TStringResult Right = GetExpression(Rt, false);
  FOraOutput.add(Left.Ora + " := " + Right.Ora + ";");
  if (inGetInfoVarGlobale) return;
  std::string Package, Type;
  if (FindPackageGlobal(Left.Ora, Package, Type)) {
    FPGOutput.add("perform set_config('" + Package + "." + ReplaceFirstCI(Left.PG, Package + ".", "") + "'," + "(" +
                  Right.PG + ")::varchar" + ",false);");
    return;
  }
  std::string Target = Left.PG;
  if (const auto Open = Target.find('('); Open != std::string::npos) {
    // v(i) := x and v(i).f := x: an element of a collection variable of the routine is an array element.
    const auto Close = Target.find(')', Open);
    const auto Declared = FDeclaredTypes.find(Upper(Trim(Target.substr(0, Open))));
    const std::string Type = Declared == FDeclaredTypes.end() ? "" : PGType(Declared->second);
    if (Close != std::string::npos && Type.size() > 2 && Type.compare(Type.size() - 2, 2, "[]") == 0)
      Target = Target.substr(0, Open) + "[" + Target.substr(Open + 1, Close - Open - 1) + "]" + Target.substr(Close + 1);
    else
      MarkNotTranslated("assignment to " + Left.Ora, FCurrentLine);
  }
  FPGOutput.add(Target + " := " + Right.PG + ";");
  if (StartsWith(Upper(Right.PG), "(SELECT PKG_CATEGCONST_GETVALCONSTANTA.KVZ_RESULT"))
    RetypeDeclaredVariable(Left.PG, "character varying");
}

// --- routines, package headers and views ----------------------------------------------------------------------

namespace {

std::string NoQuotes(std::string S) {
  S.erase(std::remove(S.begin(), S.end(), '"'), S.end());
  return S;
}

}  // namespace

void TOracleToPostGre::WriteRoutineBody(const XmlNode& Routine) {
  const int BodyIndex = FPGOutput.add("$BODY$");
  int DeclIndex = -1;
  if (!Routine) {
    // Nothing to walk: the closing lines still follow.
  } else {
    if (const XmlNode D = Routine.firstChild("declaration_section")) {
      DeclIndex = FPGOutput.add("DECLARE");
      ParcurgeStatements(D);
    }
    if (const XmlNode B = Routine.firstChild("body_statement_list")) {
      FOraOutput.add("BEGIN");
      FPGOutput.add("begin");
      ParcurgeStatements(B);
      FOraOutput.add("END;");
      FOraOutput.add("");
      FOraOutput.add("");
    }
  }
  FCurrentFunctionName.clear();
  const auto EnsureDeclare = [&] {
    if (DeclIndex < 0) {
      FPGOutput.insert(BodyIndex + 1, "DECLARE");
      DeclIndex = BodyIndex + 1;
    }
  };
  if (FCursoareLoop.count() > 0) {
    EnsureDeclare();
    for (int I = 0; I < FCursoareLoop.count(); ++I) FPGOutput.insert(DeclIndex + 1 + I, FCursoareLoop[I] + " RECORD;");
    FCursoareLoop.clear();
  }
  if (FIntoVarGlobale.count() > 0) {
    EnsureDeclare();
    for (int I = 0; I < FIntoVarGlobale.count(); ++I) {
      const std::string Entry = FIntoVarGlobale[I];
      const auto Bar = Entry.find('|');
      const std::string Name = Entry.substr(0, Bar);
      const std::string Type = Bar == std::string::npos ? "" : Entry.substr(Bar + 1);
      FPGOutput.insert(DeclIndex + 1 + I, Name + " " + OraTypeToPG(Type) + ";");
    }
    FIntoVarGlobale.clear();
  }
  WriteIntoSetters();
  for (const char* L : {"end;", "$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", ""}) FPGOutput.add(L);
}

void TOracleToPostGre::WriteParameters(const XmlNode& Routine, bool AllInOut, bool AnyOut, TStringResult& Lists,
                                       int& Count) {
  Count = 0;
  const XmlNode PL = Routine.firstChild("parameter_declaration_list");
  if (!PL) return;
  for (XmlNode P = PL.firstChild("parameter_declaration"); P; P = P.nextSibling()) {
    if (!P.isElement()) continue;
    ++Count;
    const std::string Name = ChildText(P.firstChild("name"), "full_name");
    const std::string Type = ChildText(P.firstChild("datatype"), "value");
    const std::string Mode = ChildText(P, "mode");
    RecordDeclaredType(Name, Type);
    TStringResult Def;
    const XmlNode DV = P.firstChild("default_value");
    if (DV) Def = GetExpression(DV, false);
    if (Count > 1) Lists.Ora += ",";
    Lists.Ora += Name + " " + Mode + " " + Type + (DV ? " default " + Def.Ora : "");
    if (AllInOut) {
      Lists.PG += "," + Name + " INOUT " + PGType(Type);
    } else {
      if (Count > 1) Lists.PG += ",";
      Lists.PG += Name + " " + (AnyOut ? std::string("INOUT") : Mode) + " " + PGType(Type);
    }
    if (DV) Lists.PG += " default " + Def.PG;
  }
}

void TOracleToPostGre::PerformCreateFunction(const XmlNode& aNode) {
  PerformRoutine(aNode, true);
}

void TOracleToPostGre::PerformCreateProcedure(const XmlNode& aNode) {
  PerformRoutine(aNode, false);
}

// A routine defined inside another one (or inside a block) becomes a function of its own, written before the
// routine that holds it and named after it; a top-level routine gets the functions and types its declarations need
// written before it.
void TOracleToPostGre::PerformRoutine(const XmlNode& aNode, bool IsFunction) {
  const bool Nested = !FCurrentFunctionName.empty() || FInBlockDeclare;
  if (!Nested) {
    FLocalRoutines.clear();
    FBeforeRoutine.clear();
    FRoutinePrefix.clear();
    FParentNames.clear();
    FReportedParentNames.clear();
    const int Start = FPGOutput.count();
    IsFunction ? WriteFunction(aNode) : WriteProcedure(aNode);
    for (int I = 0; I < FBeforeRoutine.count(); ++I) FPGOutput.insert(Start + I, FBeforeRoutine[I]);
    FBeforeRoutine.clear();
    return;
  }
  struct Saved {
    std::string FunctionName, Prefix, Line;
    pf::rtl::StringList CursoareLoop, IntoVarGlobale, IntoSetters, Before, Output;
    std::map<std::string, std::string> DeclaredTypes;
    std::set<std::string> ParentNames;
    int LastAlias;
    bool InBlockDeclare;
  } S;
  S.FunctionName = FCurrentFunctionName;
  S.Prefix = FRoutinePrefix;
  S.Line = FCurrentLine;
  S.CursoareLoop.addStrings(FCursoareLoop);
  S.IntoVarGlobale.addStrings(FIntoVarGlobale);
  S.IntoSetters.addStrings(FIntoSetters);
  S.Before.addStrings(FBeforeRoutine);
  S.Output.addStrings(FPGOutput);
  S.DeclaredTypes = FDeclaredTypes;
  S.ParentNames = FParentNames;
  S.LastAlias = FLastAlias;
  S.InBlockDeclare = FInBlockDeclare;
  // What the nested routine may not read: the variables and parameters of the routines around it.
  for (const auto& [Name, Type] : FDeclaredTypes) FParentNames.insert(Name);
  if (!S.FunctionName.empty()) FRoutinePrefix = S.Prefix + S.FunctionName + "_";
  FPGOutput.clear();
  FBeforeRoutine.clear();
  FInBlockDeclare = false;
  FCurrentFunctionName.clear();
  const bool SavedNested = FWritingNested;
  FWritingNested = true;
  IsFunction ? WriteFunction(aNode) : WriteProcedure(aNode);
  FWritingNested = SavedNested;
  pf::rtl::StringList Text;
  Text.addStrings(FBeforeRoutine);
  Text.addStrings(FPGOutput);
  FPGOutput.clear();
  FPGOutput.addStrings(S.Output);
  FBeforeRoutine.clear();
  FBeforeRoutine.addStrings(S.Before);
  FBeforeRoutine.addStrings(Text);
  FCurrentFunctionName = S.FunctionName;
  FRoutinePrefix = S.Prefix;
  FCurrentLine = S.Line;
  FCursoareLoop.clear();
  FCursoareLoop.addStrings(S.CursoareLoop);
  FIntoVarGlobale.clear();
  FIntoVarGlobale.addStrings(S.IntoVarGlobale);
  FIntoSetters.clear();
  FIntoSetters.addStrings(S.IntoSetters);
  FDeclaredTypes = S.DeclaredTypes;
  FParentNames = S.ParentNames;
  FLastAlias = S.LastAlias;
  FInBlockDeclare = S.InBlockDeclare;
}

void TOracleToPostGre::WriteFunction(const XmlNode& aNode) {
  FDeclaredTypes.clear();
  FCursoareLoop.clear();
  FIntoVarGlobale.clear();
  FIntoSetters.clear();
  FLastAlias = 0;
  const XmlNode Holder = aNode.firstChild("create_function_statement") ? aNode.firstChild("create_function_statement")
                                                                        : aNode;
  XmlNode F = Holder.firstChild("function_specification_statement");
  const bool HasBody = static_cast<bool>(F);
  if (!F) F = Holder.firstChild("function_declare_statement");
  if (!F) {
    FCurrentFunctionName.clear();
    for (const char* L : {"end;", "$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", ""}) FPGOutput.add(L);
    return;
  }
  const std::string Name = NoQuotes(ChildText(F.firstChild("function_name"), "full_name"));
  const std::string RetType = ChildText(F.firstChild("return_datatype"), "value");
  const std::string PGName = (FPackageName.empty() ? "" : FPackageName + "_") + FRoutinePrefix + Name;
  if (!HasBody) {
    // A declaration (package header, forward declaration): the definition writes the function.
    FOraOutput.add("FUNCTION " + Name + " RETURN " + RetType + ";");
    const int Params = CountChildNodes(F.firstChild("parameter_declaration_list"), "parameter_declaration");
    if (!FWritingNested) RecordRoutine(Name, Params, Params > 0 ? Params + 1 : 2, "FUNCTION");
    return;
  }
  FCurrentFunctionName = Name;
  TStringResult Lists{"", "(KVZ_Result INOUT " + PGType(RetType)};
  int Count = 0;
  const bool HasList = static_cast<bool>(F.firstChild("parameter_declaration_list"));
  if (HasList) Lists.Ora = "(";
  WriteParameters(F, true, false, Lists, Count);
  if (HasList) Lists.Ora += ")";
  Lists.PG += Count > 0 ? ")" : ", FakeParam INOUT numeric)";
  for (int I = 0; I < 2; ++I) WriteBoth("", "");
  FOraOutput.add("FUNCTION " + Name + " " + Lists.Ora + " RETURN " + RetType + (HasBody ? " IS" : ";"));
  FPGOutput.add("CREATE OR REPLACE FUNCTION " + PGName + "\r" + Lists.PG + " AS");
  if (!FPackageName.empty()) ListaFunctii.add(PGName);
  if (!FWritingNested) RecordRoutine(Name, Count, Count > 0 ? Count + 1 : 2, "FUNCTION");
  else FLocalRoutines[Upper(Name)] = {PGName, Count > 0 ? Count + 1 : 2, "FUNCTION"};
  WriteRoutineBody(F);
}

void TOracleToPostGre::WriteProcedure(const XmlNode& aNode) {
  FDeclaredTypes.clear();
  FCursoareLoop.clear();
  FIntoVarGlobale.clear();
  FIntoSetters.clear();
  FLastAlias = 0;
  XmlNode P = aNode.firstChild("procedure_specification_statement");
  bool HasBody = static_cast<bool>(P), Standalone = false;
  if (!P) P = aNode.firstChild("procedure_declare_statement");
  if (!P) {
    if (const XmlNode C = aNode.firstChild("create_procedure_statement")) {
      P = C.firstChild("procedure_specification_statement");
      HasBody = Standalone = static_cast<bool>(P);
    }
  }
  if (!P) {
    FCurrentFunctionName.clear();
    for (const char* L : {"end;", "$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", ""}) FPGOutput.add(L);
    return;
  }
  const std::string Name = NoQuotes(ChildText(P.firstChild("procedure_name"), "full_name"));
  const std::string PGName = (FPackageName.empty() ? "" : FPackageName + "_") + FRoutinePrefix + Name;
  if (!HasBody && !Standalone) {
    // A declaration (package header, forward declaration): the definition writes the function.
    FOraOutput.add("PROCEDURE " + Name + ";");
    const XmlNode DL = P.firstChild("parameter_declaration_list");
    int Params = 0, Outs = 0;
    for (XmlNode X = DL ? DL.firstChild("parameter_declaration") : kNoNode; X; X = X.nextSibling())
      if (X.isElement()) ++Params, Outs += Contains(Upper(ChildText(X, "mode")), "OUT") ? 1 : 0;
    if (!FWritingNested) RecordRoutine(Name, Params, (Params == 1 && Outs == 1) ? 2 : Params, "PROCEDURE");
    return;
  }
  FCurrentFunctionName = Name;
  TStringResult Lists;
  int Count = 0, OutCount = 0;
  const XmlNode PL = P.firstChild("parameter_declaration_list");
  if (PL) {
    for (XmlNode X = PL.firstChild("parameter_declaration"); X; X = X.nextSibling())
      if (X.isElement() && Contains(Upper(ChildText(X, "mode")), "OUT")) ++OutCount;
    Lists = {"(", "("};
    WriteParameters(P, false, OutCount > 0, Lists, Count);
    Lists.Ora += ")";
    if (Count == 1 && OutCount == 1) Lists.PG += ", FakeParam INOUT numeric";
    Lists.PG += ")";
  } else {
    Lists.PG = "()";
  }
  for (int I = 0; I < 2; ++I) WriteBoth("", "");
  FOraOutput.add(std::string(Standalone ? "CREATE OR REPLACE " : "") + "PROCEDURE " + Name + " " + Lists.Ora +
                 (HasBody || Standalone ? " IS" : ";"));
  FPGOutput.add("CREATE OR REPLACE FUNCTION " + PGName);
  FPGOutput.add(Lists.PG + (OutCount > 0 ? " AS" : " RETURNS void AS"));
  if (!FPackageName.empty()) ListaFunctii.add(PGName);
  const int PGParams = (Count == 1 && OutCount == 1) ? 2 : Count;
  if (!FWritingNested) RecordRoutine(Name, Count, PGParams, "PROCEDURE");
  else FLocalRoutines[Upper(Name)] = {PGName, PGParams, "PROCEDURE"};
  WriteRoutineBody(P);
}

void TOracleToPostGre::PerformCreateView(const XmlNode& aNode) {
  const XmlNode V = aNode.firstChild("create_view_statement");
  if (!V) return;
  const std::string Name = ChildText(V.firstChild("view_name"), "full_name");
  WriteBoth("CREATE OR REPLACE VIEW " + Name + " AS ", "CREATE OR REPLACE VIEW " + Name + " AS ");
  if (const XmlNode S = V.firstChild("select_statement")) {
    const TStringResult Q = AnalizaSelect(S);
    WriteBoth(Q.Ora + ";", Q.PG + ";");
  }
}

void TOracleToPostGre::PerformCreatePackage(const XmlNode& aNode) {
  FOraOutput.add("CREATE OR REPLACE PACKAGE ");
  FisPackageBody = false;
  XmlNode P = aNode.firstChild("create_package_body_statement");
  if (P) {
    FisPackageBody = true;
    FOraOutput.add(" BODY ");
  } else {
    P = aNode.firstChild("create_package_statement");
  }
  if (!P) return;
  std::string Name;
  if (const XmlNode PN = P.firstChild("package_name"))
    if (const XmlNode F = PN.firstChild("full_name")) {
      Name = F.text();
      FOraOutput.add(Name);
      if (FisPackageBody) FOraOutput.add(" IS ");
    }
  if (const XmlNode D = P.firstChild("declare_section")) ParcurgeStatements(D);
  // The statements a package body runs when a session first uses it have no place on PostgreSQL.
  if (const XmlNode I = P.firstChild("initialize_section")) {
    const XmlNode First = I.firstChild("statement");
    MarkNotTranslated("package initialisation section", NodeAttribute(First ? First : aNode, "line"));
  }
  FOraOutput.add("END " + Name + " ;");
}

// --- MERGE ----------------------------------------------------------------------------------------------------

std::string InsertAliasAs(const std::string& Text, const std::string& Alias) {
  const std::string UA = Upper(Alias);
  if (Contains(UA, "AS ")) return Text;
  pf::rtl::StringList Pieces;
  TOracleToPostGre::SplitByChar(Upper(Text), ' ', Pieces);
  if (Pieces.count() < 2 || Pieces[1] != UA) return Text;
  return Pieces[0] + " AS " + Pieces[1];
}

std::string StripAssignmentQualifier(const std::string& Text, const std::string& Qualifier) {
  // Only the assigned column loses its qualifier; the value, with its literals, stays as written.
  const auto Eq = Text.find('=');
  if (Qualifier.empty() || Eq == std::string::npos) return Text;
  return ReplaceFirstCI(Text.substr(0, Eq), Qualifier + ".", "") + Text.substr(Eq);
}

TStringResult TOracleToPostGre::AnalizaMerge(const XmlNode& aNode) {
  const XmlNode Target = aNode.firstChild("target_table");
  const XmlNode Source = aNode.firstChild("source_table");
  const XmlNode Cond = aNode.firstChild("search_condition");
  if (!Target || !Source || !Cond) return {};
  std::string TargetAlias, SourceAlias;
  const TStringResult T = GetTableReference(Target.firstChild("named_table_reference"), TargetAlias);
  TStringResult S;
  if (const XmlNode N = Source.firstChild("named_table_reference")) {
    S = GetTableReference(N, SourceAlias);
    S.PG = "( SELECT * FROM " + S.PG + ")";
  } else if (const XmlNode Q = Source.firstChild("query_table_reference")) {
    S = AnalizaSelect(Q);
    if (const XmlNode A = Q.firstChild("alias_clause")) {
      const TStringResult X = GetAliasClause(A);
      S.Ora += X.Ora;
      SourceAlias = Trim(X.PG);
    }
  }
  const TStringResult C = GetExpression(Cond, false);
  TStringResult Insert, Update, UpdateWhere;
  for (XmlNode M = aNode.firstChild(); M; M = M.nextSibling()) {
    if (M.name() != "merge_action") continue;
    if (const XmlNode I = M.firstChild("merge_insert_action")) {
      TStringResult Cols, Vals;
      int N = 0;
      if (const XmlNode CL = I.firstChild("column_list_reference"))
        for (XmlNode O = CL.firstChild(); O; O = O.nextSibling()) {
          if (O.name() != "objectName") continue;
          ++N;
          const std::string Name = ChildText(O, "full_name");
          if (Name.empty()) continue;
          const std::string Sep = N > 1 ? ", " : "";
          Cols.Ora += Sep + Name;
          Cols.PG += Sep + ReplaceFirstCI(Name, TargetAlias + ".", "");
        }
      N = 0;
      if (const XmlNode RV = I.firstChild("row_values"))
        for (XmlNode E = RV.firstChild(); E; E = E.nextSibling()) {
          if (E.name() != "expression") continue;
          ++N;
          TStringResult X = GetExpression(E, false);
          if (const XmlNode A = E.firstChild("alias_clause")) Add(X, GetAliasClause(A));
          if (X.Ora.empty()) continue;
          const std::string Sep = N > 1 ? ", " : "";
          Vals.Ora += Sep + X.Ora;
          Vals.PG += Sep + X.PG;
        }
      Insert = {"WHEN NOT MATCHED THEN INSERT (" + Cols.Ora + ") VALUES (" + Vals.Ora + ") ",
                "WHEN NOT MATCHED THEN INSERT (" + Cols.PG + ") VALUES (" + Vals.PG + ") "};
    } else if (const XmlNode U = M.firstChild("merge_update_action")) {
      Update = {"WHEN MATCHED THEN UPDATE SET ", "WHEN MATCHED THEN UPDATE SET "};
      bool First = true;
      for (XmlNode A = U.firstChild(); A; A = A.nextSibling()) {
        if (A.name() != "assignment_set_clause") continue;
        const TStringResult X = GetExpression(A, false);
        Update.Ora += (First ? "" : ", ") + X.Ora;
        Update.PG += (First ? "" : ", ") + StripAssignmentQualifier(X.PG, TargetAlias);
        First = false;
      }
      if (const XmlNode W = U.firstChild("where_clause")) {
        UpdateWhere = GetCondition(W.firstChild("condition"));
        Update.Ora += " WHERE " + UpdateWhere.Ora;
      }
    }
  }
  FOraOutput.add("MERGE INTO " + T.Ora);
  FOraOutput.add("USING " + S.Ora);
  FOraOutput.add("ON ( " + C.Ora + " )");
  FOraOutput.add(Insert.Ora);
  FOraOutput.add(Update.Ora);
  if (FCursoareLoop.indexOf(Upper(SourceAlias)) < 0) FCursoareLoop.add(Upper(SourceAlias));
  FPGOutput.add("FOR " + SourceAlias + " IN " + S.PG + " LOOP");
  const std::string InsertPG = ReplaceAllCI(Insert.PG, "WHEN NOT MATCHED THEN INSERT", "");
  const std::string UpdateWherePG = UpdateWhere.PG.empty() ? "" : " AND (" + UpdateWhere.PG + ")";
  if (!Update.PG.empty() && !UpdateWhere.PG.empty() && !Insert.PG.empty()) {
    // A matched row that fails the update's WHERE is left alone; it must not be inserted again.
    FPGOutput.add("IF EXISTS (SELECT 1 FROM " + T.PG + " WHERE " + C.PG + ") THEN");
    FPGOutput.add("UPDATE  " + T.PG);
    FPGOutput.add(ReplaceAllCI(Update.PG, "WHEN MATCHED THEN UPDATE", ""));
    FPGOutput.add("WHERE");
    FPGOutput.add(C.PG + UpdateWherePG + ";");
    FPGOutput.add("ELSE");
    FPGOutput.add("  INSERT INTO " + InsertAliasAs(T.PG, TargetAlias));
    FPGOutput.add(InsertPG + ";");
    FPGOutput.add("END IF;  ");
  } else if (!Update.PG.empty()) {
    FPGOutput.add("UPDATE  " + T.PG);
    FPGOutput.add(ReplaceAllCI(Update.PG, "WHEN MATCHED THEN UPDATE", ""));
    FPGOutput.add("WHERE");
    FPGOutput.add(C.PG + UpdateWherePG + ";");
    if (!Insert.PG.empty()) {
      FPGOutput.add("IF NOT FOUND THEN  ");
      FPGOutput.add("  INSERT INTO " + InsertAliasAs(T.PG, TargetAlias));
      FPGOutput.add(InsertPG + ";");
      FPGOutput.add("END IF;  ");
    }
  } else if (!Insert.PG.empty()) {
    FPGOutput.add("  INSERT INTO " + InsertAliasAs(T.PG, TargetAlias));
    FPGOutput.add(InsertPG + ";");
  }
  FPGOutput.add("END LOOP;");
  return {};
}

// --- schema harvest -------------------------------------------------------------------------------------------

namespace {

// Names go into catalogue queries as text literals; quotes are doubled so a name cannot end the literal.
std::string SqlText(const std::string& S) {
  std::string R;
  for (char C : S) R += C == '\'' ? std::string("''") : std::string(1, C);
  return R;
}

void FirstColumn(pf::db::Connection& C, const std::string& Sql, pf::rtl::StringList& L) {
  L.clear();
  const pf::db::ResultSet R = C.executeWithParams(Sql, pf::db::Params());
  for (const auto& Row : R.rows) L.add(!Row.empty() && Row[0] ? *Row[0] : std::string());
}

std::vector<std::string> ObjectNames(pf::db::Connection& C, const std::string& Sql) {
  const pf::db::ResultSet R = C.executeWithParams(Sql, pf::db::Params());
  std::size_t Col = 0;
  for (std::size_t I = 0; I < R.columns.size(); ++I)
    if (Upper(R.columns[I].name) == "OBJECT_NAME") Col = I;
  std::vector<std::string> Names;
  for (const auto& Row : R.rows) Names.push_back(Col < Row.size() && Row[Col] ? *Row[Col] : std::string());
  return Names;
}

}  // namespace

// The gauge of a harvest pass runs from 1 to the number of objects; a pass without objects leaves it empty (a range
// from 1 to 0 is none the gauge can take).
void TOracleToPostGre::StartGauge(int Count) {
  if (!aGauge) return;
  aGauge->setMinValue(0);
  aGauge->setProgress(0);
  aGauge->setMaxValue(std::max(Count, 1));
  aGauge->setMinValue(Count > 0 ? 1 : 0);
  aGauge->setProgress(0);
}

bool TOracleToPostGre::GetInfoFunctiiKVZ(const std::string& SkemaZederi, const std::string& ParolaZederi) {
  inGetInfoFunctiiKVZ = true;
  SkemaOra = SkemaZederi;
  SkemaOraZederi = SkemaZederi;
  bool Result = false;
  try {
    pf::db::Connection C;
    C.params().set("DriverID", "ORA");
    C.params().set("DataBase", DataBaseOra);
    C.params().set("User_Name", SkemaZederi);
    C.params().set("Password", ParolaZederi);
    C.setConnected(true);
    const std::vector<std::string> Packages =
        ObjectNames(C, "select * from user_objects where upper(object_type) ='PACKAGE BODY' AND object_name not like "
                       "'%xxLIST%' ORDER BY OBJECT_NAME");
    StartGauge(static_cast<int>(Packages.size()));
    for (const std::string& Name : Packages) {
      if (aGauge) aGauge->addProgress(1);
      DataProcessMessages();
      FPackageName = Name;
      while (FVarGlobale->recordCount() > 0) {
        FVarGlobale->first();
        FVarGlobale->remove();
      }
      pf::rtl::StringList Spec, Body;
      FirstColumn(C, "select TEXT from user_source where TYPE = 'PACKAGE' AND upper(name) = '" + SqlText(Name) +
                         "' ORDER BY LINE", Spec);
      FirstColumn(C, "select TEXT from user_source where TYPE = 'PACKAGE BODY' AND upper(name) = '" + SqlText(Name) +
                         "' ORDER BY LINE", Body);
      if (!OraPackageToPGFunctions(Name, SkemaZederi, Spec, Body))
        DataShowMessage(WithAgentError("Eroare conversie in XML la packetul\r\r" + Name), "", mtCustom);
      g_ParserAgentClock.SleepMs(100);
    }
    const std::vector<std::string> Routines =
        ObjectNames(C, "select * from user_objects where upper(object_type) ='FUNCTION' OR upper(object_type) "
                       "='PROCEDURE' ORDER BY OBJECT_NAME");
    StartGauge(static_cast<int>(Routines.size()));
    for (const std::string& Name : Routines) {
      if (aGauge) aGauge->addProgress(1);
      DataProcessMessages();
      FPackageName.clear();
      pf::rtl::StringList Source;
      FirstColumn(C, "select TEXT from user_source where (TYPE = 'FUNCTION' OR TYPE = 'PROCEDURE') AND upper(name) = '" +
                         SqlText(Name) + "' ORDER BY LINE", Source);
      FMarkers.clear();
      // A routine translated only in part is reported as one that failed.
      if (!OracleToXmlByClipBoard(Source, false) || !XmlToPostgres())
        DataShowMessage(WithAgentError("Eroare conversie in XML la packetul\r\r" + Name), "", mtCustom);
    }
    Result = true;
  } catch (const pf::rtl::Exception& E) {
    std::string Text = E.message();
    std::string Shown;
    for (char Ch : Text) Shown += Ch == '\n' ? std::string("\r\r") : std::string(1, Ch);
    DataShowMessage(FPackageName + "\r\r" + Shown, "", mtCustom);
    Result = false;
  }
  inGetInfoFunctiiKVZ = false;
  return Result;
}
