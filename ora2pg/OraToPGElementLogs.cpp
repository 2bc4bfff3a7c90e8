// Index-by tables filled element by element in loops. The table is a jsonb object, which PL/pgSQL copies whole at
// every write of an element: a loop filling n elements would take time growing with n squared. PL/pgSQL grows an
// array variable in place when `a := a || x` appends to it, so inside a loop whose only use of the table is writing
// its elements the keys and values go to an array, and the object takes them all at once (the last value of a key
// written twice) where anything else could read it: when the loop ends, or a handler of a block around it starts.
// A CLOB a loop only appends to (`c := c || x || ...`) is built so too: its pieces go to an array joined once.
// It belongs to the translator unit (ora2pg/OraToPGTools.h).

#include "ora2pg/OraToPGShared.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace ora2pg;

bool ora2pg::TreeNamesWord(const XmlNode& N, const std::string& UName) {
  if (!N) return false;
  if (N.isText()) return NamesWord(N.text(), UName);
  for (XmlNode C = N.firstChild(); C; C = C.nextSibling())
    if ((C.isText() || C.isElement()) && TreeNamesWord(C, UName)) return true;
  return false;
}

namespace {

bool IsNestedRoutine(const std::string& Name) {
  return Name == "function_specification_statement" || Name == "procedure_specification_statement" ||
         Name == "create_function_statement" || Name == "create_procedure_statement";
}

bool LoggableName(const std::string& Name) {
  return !Name.empty() &&
         std::all_of(Name.begin(), Name.end(), [](unsigned char C) { return std::isalnum(C) || C == '_'; });
}

// The key of Target when it is `V(key)` of variable UName, the parentheses closing at its end; nullopt otherwise.
std::optional<std::string> ElementKey(const std::string& Target, const std::string& UName) {
  const std::string T = Trim(Target);
  if (Upper(T.substr(0, UName.size())) != UName) return std::nullopt;
  const std::string Rest = Trim(T.substr(UName.size()));
  if (Rest.size() < 3 || Rest.front() != '(' || Rest.back() != ')') return std::nullopt;
  int Depth = 0;
  char Quote = 0;
  for (std::size_t I = 0; I < Rest.size(); ++I) {
    const char C = Rest[I];
    if (Quote) {
      if (C == Quote) Quote = 0;
      continue;
    }
    if (C == '\'' || C == '"') Quote = C;
    else if (C == '(') ++Depth;
    else if (C == ')' && --Depth == 0 && I + 1 != Rest.size()) return std::nullopt;
  }
  return Rest.substr(1, Rest.size() - 2);
}

// The target's text of an assignment statement, empty for any other node.
std::string AssignedTarget(const XmlNode& Statement) {
  if (Statement.name() != "statement" || TOracleToPostGre::NodeAttribute(Statement, "type") != "sst_assignstmt")
    return "";
  const XmlNode Left = Statement.firstChild("assignment_statement").firstChild("left");
  const XmlNode Name = Left.firstChild("column_referenced_expr").firstChild("objectName").firstChild("full_name");
  return Name ? Name.text() : "";
}

// The name an expression is, empty for any other expression.
std::string NameOf(const XmlNode& E) {
  const XmlNode Name = E.firstChild("column_referenced_expr").firstChild("objectName").firstChild("full_name");
  return Name ? Upper(Trim(Name.text())) : "";
}

// DBMS_LOB.APPEND(V, x) or DBMS_LOB.WRITEAPPEND(V, n, x) where neither n nor x reads V.
bool LobAppendsOnly(const XmlNode& Statement, const std::string& UName) {
  if (Statement.name() != "statement" ||
      TOracleToPostGre::NodeAttribute(Statement, "type") != "sstplsql_procbasicstmt")
    return false;
  const XmlNode Call = Statement.firstChild("plsql_basic_statement").firstChild("expression")
                           .firstChild("functionCall_expr").firstChild("functionCall");
  const std::string Called = Upper(NoBlanks(ChildText(Call.firstChild("functionName"), "full_name")));
  if (Called != "DBMS_LOB.APPEND" && Called != "DBMS_LOB.WRITEAPPEND") return false;
  const XmlNode Args = Call.firstChild("generic_function").firstChild("functionArgs");
  XmlNode A = Args ? Args.firstChild("expression") : kNoNode;
  if (!A || NameOf(A) != UName) return false;
  for (A = A.nextSibling(); A; A = A.nextSibling())
    if (TreeNamesWord(A, UName)) return false;
  return true;
}

// `V := V || x || ...` where no x reads V, or V appended to by DBMS_LOB.
bool AppendsOnly(const XmlNode& Statement, const std::string& UName) {
  if (LobAppendsOnly(Statement, UName)) return true;
  if (Upper(Trim(AssignedTarget(Statement))) != UName) return false;
  XmlNode E = Statement.firstChild("assignment_statement").firstChild("right");
  if (E.attribute("expr_type") != "concatenate_t") return false;
  for (; E && E.attribute("expr_type") == "concatenate_t"; E = LinkLeft(E))
    if (TreeNamesWord(E.firstChild("binary_expr").firstChild("second_expr"), UName)) return false;
  return E && NameOf(E) == UName;
}

// `V(key) := x` where neither the key nor x reads V.
bool WritesElementOnly(const XmlNode& Statement, const std::string& UName) {
  const std::optional<std::string> Key = ElementKey(AssignedTarget(Statement), UName);
  return Key && !NamesWord(*Key, UName) &&
         !TreeNamesWord(Statement.firstChild("assignment_statement").firstChild("right"), UName);
}

bool IsLoop(const XmlNode& N) {
  if (N.name() != "statement") return false;
  const std::string Type = TOracleToPostGre::NodeAttribute(N, "type");
  return Type == "sst_loopstmt" || Type == "sst_forrangeloopstmt" || Type == "sst_forcursorloopstmt" ||
         Type == "sst_foriterloopstmt";
}

bool Holds(const XmlNode& Outer, XmlNode N) {
  for (; N; N = N.parent())
    if (N == Outer) return true;
  return false;
}

// Whether every use of UName under N is writing one of its elements (appending to it, for a text), and no EXIT,
// CONTINUE or GOTO may leave a loop around N (the logs are merged where the loop ends).
bool OnlyElementWrites(const XmlNode& N, const std::string& UName, bool Text) {
  for (XmlNode C = N.firstChild(); C; C = C.nextSibling()) {
    if (C.isText()) {
      if (NamesWord(C.text(), UName)) return false;
      continue;
    }
    if (!C.isElement()) continue;
    const std::string Name = C.name();
    if ((Name == "exit_statement" || Name == "continue_statement") &&
        !TOracleToPostGre::NodeAttribute(C, "label").empty())
      return false;
    if (Name == "statement" && TOracleToPostGre::NodeAttribute(C, "type") == "sst_goto") return false;
    if (Name == "statement" && (Text ? AppendsOnly(C, UName) : WritesElementOnly(C, UName))) continue;
    if (!OnlyElementWrites(C, UName, Text)) return false;
  }
  return true;
}

}  // namespace

bool TOracleToPostGre::FilledInLoops(const XmlNode& Declaration, const std::string& UName) const {
  return FilledInLoopsOf(Declaration.parent().parent(), UName);
}

bool TOracleToPostGre::FilledInLoopsOf(const XmlNode& Unit, const std::string& UName) const {
  const TIndexBy* T = IndexByOf(UName);
  const bool Text = Appended(UName);
  if (!Unit || !(Text || (T && (!T->Element.empty() || !T->Record.empty()))) || !LoggableName(UName)) return false;
  bool Filled = false;
  std::vector<std::pair<XmlNode, bool>> ToRead{{Unit, false}};
  while (!ToRead.empty()) {
    const auto [N, InLoop] = ToRead.back();
    ToRead.pop_back();
    // A routine nested in the unit takes the unit's variables as copies, without the logs beside them.
    if (!(N == Unit) && IsNestedRoutine(N.name())) {
      if (TreeNamesWord(N, UName)) return false;
      continue;
    }
    if (InLoop && (Text ? AppendsOnly(N, UName) : WritesElementOnly(N, UName))) Filled = true;
    const bool Loop = InLoop || IsLoop(N);
    for (XmlNode C = N.firstChild(); C; C = C.nextSibling())
      if (C.isElement()) ToRead.push_back({C, Loop});
  }
  return Filled;
}

bool TOracleToPostGre::Appended(const std::string& UName) const {
  const auto Declared = FDeclaredTypes.find(UName);
  if (Declared == FDeclaredTypes.end()) return false;
  const std::string Type = Upper(NoBlanks(Declared->second));
  return Type == "CLOB" || Type == "NCLOB";
}

void TOracleToPostGre::DeclareElementLog(const XmlNode& Declaration, const std::string& Name) {
  FPGOutput.add(ElementLogIn(Declaration.parent().parent(), Name));
}

std::string TOracleToPostGre::ElementLogIn(const XmlNode& Unit, const std::string& Name) {
  const std::string N = std::to_string(FElementLogs.size() + 1), U = Upper(Trim(Name));
  const bool Text = Appended(U);
  FElementLogs.push_back({Unit, U, Trim(Name), (Text ? "kvz_pieces_" : "kvz_written_") + N, Text});
  return FElementLogs.back().Keys + (Text ? " text[] := '{}';" : " jsonb[] := '{}';");
}

void TOracleToPostGre::MergeCopyLog(const std::string& UName) {
  // Only the log being written to can hold writes: every other was merged where its loop ended.
  if (const std::optional<std::size_t> Logging = LoggingOf(UName)) MergeElementLogs({*Logging});
}

std::optional<std::size_t> TOracleToPostGre::ElementLogOf(const std::string& UName, const XmlNode& Node) const {
  for (std::size_t I = FElementLogs.size(); I-- > 0;)
    if (FElementLogs[I].UName == UName && Holds(FElementLogs[I].Unit, Node)) return I;
  return std::nullopt;
}

std::set<std::size_t> TOracleToPostGre::OnlyWrittenIn(const XmlNode& Loop) {
  std::set<std::size_t> Written;
  std::set<std::string> Seen;
  for (std::size_t I = FElementLogs.size(); I-- > 0;) {
    const std::string& U = FElementLogs[I].UName;
    if (!Seen.insert(U).second) continue;
    const std::optional<std::size_t> Log = ElementLogOf(U, Loop);
    std::string Package, Type;
    // A routine's copy of its package's collection is the routine's variable, stored where another reader comes
    // (its log merged first), unless the loop stores it at every write (a head calling a routine).
    const bool Own = !FindPackageGlobal(U, Package, Type) || (FCollectionCopies.count(U) && FStoreAtOnce == 0);
    if (Log && (FElementLogs[*Log].Text ? Appended(U) : IndexByOf(U) != nullptr) && Own &&
        OnlyElementWrites(Loop, U, FElementLogs[*Log].Text))
      Written.insert(*Log);
  }
  return Written;
}

void TOracleToPostGre::MergeElementLogs(const std::set<std::size_t>& Logs) {
  for (const std::size_t I : Logs) {
    const TElementLog& Log = FElementLogs[I];
    // The pieces joined, as the appends one by one would have joined them (each a text, never NULL).
    if (Log.Text) {
      FPGOutput.add("IF cardinality(" + Log.Keys + ") > 0 THEN " + Log.Var + " := coalesce(" + Log.Var +
                    ", '') || array_to_string(" + Log.Keys + ", ''); " + Log.Keys + " := '{}'; END IF;");
      continue;
    }
    // Another package's table is read and stored once, through its accessors.
    if (!Log.Setter.empty()) {
      FPGOutput.add("IF cardinality(" + Log.Keys + ") > 0 THEN PERFORM " + Log.Setter + "(" + Log.Getter +
                    " || (SELECT jsonb_object_agg(kvz_e ->> 0, kvz_e -> 1 ORDER BY kvz_o) FROM unnest(" + Log.Keys +
                    ") WITH ORDINALITY kvz_log(kvz_e, kvz_o))); " + Log.Keys + " := '{}'; END IF;");
      continue;
    }
    // A key written twice keeps its last value, as the writes one by one would.
    FPGOutput.add("IF cardinality(" + Log.Keys + ") > 0 THEN " + Log.Var + " := " + Log.Var +
                  " || (SELECT jsonb_object_agg(kvz_e ->> 0, kvz_e -> 1 ORDER BY kvz_o) FROM unnest(" + Log.Keys +
                  ") WITH ORDINALITY kvz_log(kvz_e, kvz_o)); " + Log.Keys + " := '{}'; END IF;");
  }
}

void TOracleToPostGre::MergeElementLogsAround(const XmlNode& Node) {
  std::set<std::size_t> Around;
  // A log of another package's table belongs to the function of its routine: a routine nested in it is another.
  for (std::size_t I = 0; I < FElementLogs.size(); ++I)
    if (FElementLogs[I].Used && Holds(FElementLogs[I].Unit, Node) &&
        (FElementLogs[I].Setter.empty() || FElementLogs[I].Unit == FLogsRoutine))
      Around.insert(I);
  MergeElementLogs(Around);
}

std::optional<std::size_t> TOracleToPostGre::LoggingOf(const std::string& Var) const {
  const std::string U = Upper(Trim(Var));
  const auto Logging = std::find_if(FLogging.begin(), FLogging.end(),
                                    [&](std::size_t I) { return FElementLogs[I].UName == U; });
  return Logging == FLogging.end() ? std::nullopt : std::optional<std::size_t>(*Logging);
}

bool TOracleToPostGre::LogAppend(const std::string& Var, const std::string& ValuePG) {
  const std::optional<std::size_t> Logging = LoggingOf(Var);
  if (!Logging || !FElementLogs[*Logging].Text) return false;
  const TElementLog& Log = FElementLogs[*Logging];
  // The value is the text joined with the variable's own first: what follows it is the piece.
  const std::string Join = " || ";
  const auto At = ValuePG.find(Join);
  const std::string First = At == std::string::npos ? "" : ValuePG.substr(0, At);
  const std::string U = Upper(First);
  if (U != "COALESCE(" + Log.UName + "::TEXT,'')" && U != "COALESCE(" + Log.UName + ",'')") {
    // Written whole, after the pieces before it.
    MergeElementLogs({*Logging});
    return false;
  }
  FPGOutput.add(Log.Keys + " := " + Log.Keys + " || (" + ValuePG.substr(At + Join.size()) + ")::text;");
  return true;
}

bool TOracleToPostGre::LogLobAppend(const std::string& Var, const std::string& Helper, const std::string& Rest) {
  const std::optional<std::size_t> Logging = LoggingOf(Var);
  if (!Logging || !FElementLogs[*Logging].Text) return false;
  const TElementLog& Log = FElementLogs[*Logging];
  // The helper given the empty text, or NULL where the LOB is (no piece is pending then), checks as it would check
  // the LOB itself and gives the piece appended.
  FPGOutput.add(Log.Keys + " := " + Log.Keys + " || " + Helper + "(CASE WHEN " + Log.Var + " IS NULL AND cardinality(" +
                Log.Keys + ") = 0 THEN NULL ELSE ''::text END, " + Rest + ");");
  return true;
}

bool TOracleToPostGre::LogElementWrite(const std::string& Var, const std::string& KeyPG, const std::string& ValuePG) {
  const std::optional<std::size_t> Logging = LoggingOf(Var);
  if (!Logging || FElementLogs[*Logging].Text) return false;
  const std::string U = FElementLogs[*Logging].UName;
  const TElementLog& Log = FElementLogs[*Logging];
  // The key and the element as the object would hold them (an untyped literal a text, NULL a JSON null), one
  // entry of the log: a write failing in its key or its value logs nothing.
  FPGOutput.add(Log.Keys + " := " + Log.Keys + " || jsonb_build_array(" + IndexByWriteKey(*IndexByOf(U), KeyPG) + ", " +
                ValuePG + ");");
  return true;
}

std::string TOracleToPostGre::IndexByWriteKey(const TIndexBy& T, const std::string& KeyPG) {
  // A NULL key raises VALUE_ERROR where it is written, before the value is kept anywhere.
  const std::string Refused =
      "CREATE OR REPLACE FUNCTION kvz_index_by_null_key() RETURNS text LANGUAGE plpgsql VOLATILE AS $kvz$ BEGIN "
      "RAISE EXCEPTION USING ERRCODE = '22004', MESSAGE = 'ORA-06502: PL/SQL: numeric or value error: NULL index "
      "table key value'; END $kvz$;";
  if (FBeforeRoutine.indexOf(Refused) < 0) FBeforeRoutine.add(Refused);
  return "coalesce(" + IndexByKey(T, KeyPG) + ", kvz_index_by_null_key())";
}

std::set<std::size_t> TOracleToPostGre::OtherPackagesOnlyWrittenIn(const XmlNode& Loop) {
  if (!FLogsRoutine || !Holds(FLogsRoutine, Loop) || !TOracleToPostGre::NodeAttribute(Loop, "label").empty())
    return {};
  // The other packages' tables the loop writes elements of, and whether it may run anything that reads them.
  std::set<std::string> Written;
  bool Runs = CallsRoutine(Loop);
  static const std::set<std::string> Running{"sstinsert", "sstupdate", "sstdelete", "sstmerge", "sstinsert_multi",
                                             "sstplsql_execimmestmt", "sst_openstmt", "sst_openforstmt",
                                             "sst_fetchstmt", "sstplsql_forallstmt", "sst_returnstmt", "sst_piperow",
                                             "sst_goto", "sstplsql_procbasicstmt", "sstplsql_createfunction",
                                             "sstplsql_createprocedure"};
  Loop.visitElements([&](const XmlNode& N, std::string_view Name) {
    if (Runs) return false;
    if (Name != "statement" || N == Loop) return true;
    if (Running.count(TOracleToPostGre::NodeAttribute(N, "type")) || CallsRoutine(N)) {
      Runs = true;
      return false;
    }
    const std::string Target = Trim(AssignedTarget(N));
    if (const auto Open = Target.find('('); Open != std::string::npos && NameParts(Target.substr(0, Open)) == 2)
      Written.insert(Upper(Trim(Target.substr(0, Open))));
    return true;
  });
  std::set<std::size_t> Logs;
  if (Runs) return Logs;
  for (const std::string& U : Written) {
    const std::optional<TOtherIndexBy> Other = LoggableName(U.substr(U.find('.') + 1)) && LoggableName(U.substr(0, U.find('.')))
                                                   ? AnotherPackagesIndexByVariable(U)
                                                   : std::nullopt;
    if (!Other || !OnlyElementWrites(Loop, U, false)) continue;
    const std::string Keys = "kvz_written_" + std::to_string(FElementLogs.size() + 1);
    FElementLogs.push_back({FLogsRoutine, U, U, Keys, false, false, Other->Getter, Other->Setter});
    FRoutineLogDeclarations.push_back(Keys + " jsonb[] := '{}';");
    Logs.insert(FElementLogs.size() - 1);
  }
  return Logs;
}

bool TOracleToPostGre::LogOtherPackagesElement(const std::string& Var, const TIndexBy& T, const std::string& KeyPG,
                                               const std::string& ValuePG) {
  const std::optional<std::size_t> Logging = LoggingOf(Var);
  if (!Logging || FElementLogs[*Logging].Setter.empty()) return false;
  const TElementLog& Log = FElementLogs[*Logging];
  FPGOutput.add(Log.Keys + " := " + Log.Keys + " || jsonb_build_array(" + IndexByWriteKey(T, KeyPG) + ", " + ValuePG +
                ");");
  return true;
}

void TOracleToPostGre::WriteLoggingLoop(const XmlNode& aNode) {
  if (!FLogging.empty()) return WriteLoop(aNode);
  std::set<std::size_t> Logged = FElementLogs.empty() ? std::set<std::size_t>() : OnlyWrittenIn(aNode);
  const std::set<std::size_t> Others = OtherPackagesOnlyWrittenIn(aNode);
  Logged.insert(Others.begin(), Others.end());
  if (Logged.empty()) return WriteLoop(aNode);
  FLogging = Logged;
  for (const std::size_t I : Logged) FElementLogs[I].Used = true;
  WriteLoop(aNode);
  FLogging.clear();
  MergeElementLogs(Logged);
}
