// The translator's transaction control: COMMIT and ROLLBACK, the procedures that end their transactions and the
// calls of them. It belongs to the translator unit (ora2pg/OraToPGTools.h).
//
// A PostgreSQL function runs inside its caller's transaction and cannot end it; a procedure called by CALL, and a
// DO block, can, as long as no subtransaction is open around the COMMIT: neither a protected region of a block with
// handlers, nor the caller's own explicit transaction.

#include "ora2pg/OraToPGShared.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "data/KalvSQLConnection.h"
#include "pf/db/params.h"

using namespace ora2pg;

namespace {

bool HasDescendant(const XmlNode& Top, const char* Name) {
  std::vector<XmlNode> ToRead{Top};
  while (!ToRead.empty()) {
    const XmlNode N = ToRead.back();
    ToRead.pop_back();
    for (XmlNode C = N.firstChild(); C; C = C.nextSibling()) {
      if (!C.isElement()) continue;
      if (C.name() == Name) return true;
      ToRead.push_back(C);
    }
  }
  return false;
}

// The name a call statement calls (a routine called without parentheses too); empty for any other statement.
std::string CalledByStatement(const XmlNode& Statement) {
  const XmlNode B = Statement.firstChild("plsql_basic_statement");
  if (!B) return {};
  const XmlNode E = B.firstChild("expression");
  if (const XmlNode Call = E.firstChild("functionCall_expr").firstChild("functionCall"))
    return ChildText(Call.firstChild("functionName"), "full_name");
  return ChildText(E.firstChild("column_referenced_expr").firstChild("objectName"), "full_name");
}

// Whether the cursor Name, declared in a declaration section around At, locks its rows (FOR UPDATE).
bool LockingCursor(const XmlNode& At, const std::string& Name) {
  for (XmlNode A = At; A; A = A.parent())
    for (const char* Section : {"declaration_section", "declare_section"})
      for (XmlNode S = A.firstChild(Section).firstChild("statement"); S; S = S.nextSibling()) {
        const XmlNode D = S.firstChild("cursor_declaration_statement");
        if (D && Upper(Trim(ChildText(D.firstChild("cursor_name"), "full_name"))) == Upper(Trim(Name)))
          return HasDescendant(D, "for_update_clause");
      }
  return false;
}

// PostgreSQL takes no sub-query among a CALL's arguments: the translation's calls of its functions and its clock
// reads, written as sub-queries elsewhere, are written as plain expressions (a CALL evaluates each once anyway).
std::string WithoutSubqueries(std::string Text) {
  Text = WithoutSubselectClock(Text);
  const std::string Head = "(SELECT ", Result = ".KVZ_RESULT FROM ";
  for (auto P = Text.find(Head); P != std::string::npos; P = Text.find(Head, P + 1)) {
    const auto NameAt = P + Head.size(), Dot = Text.find(Result, NameAt);
    if (Dot == std::string::npos) continue;
    const std::string Name = Text.substr(NameAt, Dot - NameAt);
    const auto CallAt = Dot + Result.size();
    if (Name.empty() || Name.find_first_of(" ()'") != std::string::npos ||
        Text.compare(CallAt, Name.size() + 1, Name + "(") != 0)
      continue;
    std::size_t I = CallAt + Name.size();
    int Depth = 0;
    bool Quoted = false;
    for (; I < Text.size(); ++I) {
      if (Text[I] == '\'') Quoted = !Quoted;
      else if (!Quoted && Text[I] == '(') ++Depth;
      else if (!Quoted && Text[I] == ')' && --Depth == 0) break;
    }
    if (I + 1 >= Text.size() || Text[I + 1] != ')') continue;
    Text.replace(P, I + 2 - P, "(" + Text.substr(CallAt, I + 1 - CallAt) + ").KVZ_RESULT");
  }
  return Text;
}

std::string SqlLiteral(const std::string& S) {
  std::string R = "'";
  for (char C : S) R += C == '\'' ? std::string("''") : std::string(1, C);
  return R + "'";
}

// The condition on pg_proc p finding the routines of an upper-case name (schema.name or name) the session's search
// path finds, which an earlier translation (or anyone) created; empty without a PostgreSQL session or a plain name.
std::string RoutinesNamed(const std::string& U) {
  if (!g_CurrentConnection || !g_CurrentConnection->connected() || Upper(g_CurrentConnection->driverName()) != "PG" ||
      U.empty() || U.find_first_of("'\"") != std::string::npos)
    return {};
  const auto Dot = U.find('.');
  return Dot == std::string::npos
             ? "pg_function_is_visible(p.oid) AND upper(p.proname) = " + SqlLiteral(U)
             : "upper(p.proname) = " + SqlLiteral(U.substr(Dot + 1)) +
                   " AND p.pronamespace IN (SELECT oid FROM pg_namespace WHERE upper(nspname) = " +
                   SqlLiteral(U.substr(0, Dot)) + ")";
}

}  // namespace

void TOracleToPostGre::CollectBodyRoutines(const XmlNode& Statements) {
  for (XmlNode S = Statements ? Statements.firstChild("statement") : kNoNode; S; S = S.nextSibling()) {
    if (!S.isElement() || NodeAttribute(S, "type") != "sstplsql_createprocedure") continue;
    XmlNode P = S.firstChild("procedure_specification_statement");
    if (!P) P = S.firstChild("create_procedure_statement").firstChild("procedure_specification_statement");
    if (P) FBodyRoutines[Upper(Trim(ChildText(P.firstChild("procedure_name"), "full_name")))] = P;
  }
}

const TOracleToPostGre::TServerRoutine& TOracleToPostGre::ServerRoutine(const std::string& Name) const {
  const std::string U = Upper(Trim(Name));
  if (const auto It = FServerRoutines.find(U); It != FServerRoutines.end()) return It->second;
  TServerRoutine& Found = FServerRoutines[U];
  const std::string Where = RoutinesNamed(U);
  if (Where.empty()) return Found;
  try {
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT p.prokind::text, coalesce(array_to_string(p.proargmodes, ''), repeat('i', p.pronargs)), "
        "coalesce(array_to_string(p.proargnames, ',', ''), '') FROM pg_proc p WHERE " + Where,
        pf::db::Params());
    for (const auto& Row : R.rows) {
      if (Row.size() < 3 || !Row[0] || !Row[1] || !Row[2]) continue;
      Found.Procedure = Found.Procedure || *Row[0] == "p";
      Found.Modes = *Row[1];
      Found.Names.clear();
      std::string Names = *Row[2];
      for (std::size_t At = 0; At <= Names.size();) {
        const std::size_t Comma = std::min(Names.find(',', At), Names.size());
        Found.Names.push_back(Names.substr(At, Comma - At));
        At = Comma + 1;
      }
    }
    Found.Single = R.rows.size() == 1;
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Found;
}

bool TOracleToPostGre::ServerProcedure(const std::string& Name) const { return ServerRoutine(Name).Procedure; }

namespace {

// Whether a PL/pgSQL body, read as text, surely changes nothing a subtransaction's undo could take back: no data
// change, no dynamic SQL, no call or setting, and in its expressions no routine but the server's own (collected in
// Called, for the server to confirm). Anything unsure counts as a change.
bool BodyChangesNothing(const std::string& Source, std::set<std::string>& Called) {
  static const std::set<std::string> Changes{
      "insert", "update",  "delete", "merge",    "execute", "call",    "perform", "truncate", "copy",   "lock",
      "notify", "listen",  "commit", "rollback", "savepoint", "create", "drop",   "alter",    "grant",  "revoke",
      "comment", "refresh", "set",   "reset",    "prepare", "discard", "import", "security", "cluster", "vacuum"};
  // Words PL/pgSQL and SQL write before a parenthesis that call nothing.
  static const std::set<std::string> Syntax{
      "if",       "elsif",   "while",     "when",     "then",    "else",    "and",      "or",       "not",
      "in",       "exists",  "return",    "select",   "from",    "where",   "array",    "row",      "any",
      "all",      "some",    "as",        "on",       "using",   "loop",    "exit",     "case",     "between",
      "like",     "ilike",   "over",      "partition", "filter", "within",  "group",    "order",    "by",
      "having",   "distinct", "is",       "null",     "into",    "strict",  "join",     "lateral",  "union",
      "intersect", "except", "with",      "raise",    "assert",  "foreach", "for",      "cast",     "extract",
      "substring", "position", "overlay", "trim",     "coalesce", "nullif", "greatest", "least",    "interval",
      "timestamp", "time",    "date",     "numeric",  "decimal", "varchar", "char",     "character", "varying",
      "bit",      "float",    "double",   "precision", "values", "returns", "declare",  "begin",    "end",
      "escape",   "collate",  "at",       "zone",     "only",    "asc",     "desc",     "nulls",    "first",
      "last",     "limit",    "offset",   "fetch",    "open",    "close",   "cursor",   "query",    "get",
      "stacked",  "diagnostics"};
  std::string Text;
  Text.reserve(Source.size());
  // Texts and comments say nothing of what the body does.
  for (std::size_t I = 0; I < Source.size(); ++I) {
    const char C = Source[I];
    if (C == '\'') {
      for (++I; I < Source.size(); ++I)
        if (Source[I] == '\'' && !(I + 1 < Source.size() && Source[I + 1] == '\'' && ++I)) break;
      Text += " '' ";
    } else if (C == '-' && I + 1 < Source.size() && Source[I + 1] == '-') {
      while (I < Source.size() && Source[I] != '\n') ++I;
      Text += ' ';
    } else if (C == '$') {
      return false;  // a quoted text inside the body: dynamic SQL, or more than can be read here
    } else {
      Text += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
  }
  const auto Word = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; };
  for (std::size_t I = 0; I < Text.size();) {
    if (!Word(Text[I]) || std::isdigit(static_cast<unsigned char>(Text[I]))) {
      while (I < Text.size() && Word(Text[I]) && std::isdigit(static_cast<unsigned char>(Text[I]))) ++I;
      if (I < Text.size() && !Word(Text[I])) ++I;
      continue;
    }
    const std::size_t Start = I;
    while (I < Text.size() && Word(Text[I])) ++I;
    const std::string W = Text.substr(Start, I - Start);
    if (Changes.count(W)) return false;
    std::size_t Next = I;
    while (Next < Text.size() && std::isspace(static_cast<unsigned char>(Text[Next]))) ++Next;
    if (Next >= Text.size() || Text[Next] != '(' || Syntax.count(W)) continue;
    // A call: a qualified one, or one of the server's routines that change state, counts as a change.
    if (Start > 0 && Text[Start - 1] == '.') return false;
    if (StartsWith(W, "pg_") || StartsWith(W, "lo_") || W == "nextval" || W == "setval" || W == "set_config" ||
        W == "setseed" || W == "dblink")
      return false;
    Called.insert(W);
  }
  return true;
}

}  // namespace

bool TOracleToPostGre::ServerRoutineChangesNothing(const std::string& Name) const {
  const std::string U = Upper(Trim(Name));
  if (const auto It = FServerPure.find(U); It != FServerPure.end()) return It->second;
  bool& Pure = FServerPure[U];
  const std::string Where = RoutinesNamed(U);
  if (Where.empty()) return Pure;
  try {
    // Every routine of the name, since the server picks among them by the arguments.
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT l.lanname::text, p.prosrc FROM pg_proc p JOIN pg_language l ON l.oid = p.prolang WHERE " + Where,
        pf::db::Params());
    std::set<std::string> Called;
    bool All = !R.rows.empty();
    for (const auto& Row : R.rows)
      All = All && Row.size() == 2 && Row[0] && Row[1] && *Row[0] == "plpgsql" && BodyChangesNothing(*Row[1], Called);
    if (All && !Called.empty()) {
      std::string List;
      for (const std::string& C : Called) List += (List.empty() ? "" : ", ") + SqlLiteral(C);
      const pf::db::ResultSet B = g_CurrentConnection->executeWithParams(
          "SELECT count(DISTINCT proname)::text FROM pg_proc WHERE pronamespace = 'pg_catalog'::regnamespace AND "
          "proname IN (" + List + ")",
          pf::db::Params());
      All = !B.rows.empty() && !B.rows[0].empty() && B.rows[0][0] && *B.rows[0][0] == std::to_string(Called.size());
    }
    Pure = All;
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Pure;
}

std::string TOracleToPostGre::UndeclaredCallOuts(const std::string& Name, const std::string& PGName,
                                                 const std::string& Call, const std::vector<std::string>& ArgNames,
                                                 const std::vector<std::string>& Args,
                                                 const std::vector<XmlNode>& ArgNodes) {
  // Only a variable can take a value back.
  std::vector<std::size_t> Variables;
  for (std::size_t I = 0; I < Args.size() && I < ArgNodes.size(); ++I)
    if (ArgNodes[I] && NodeAttribute(ArgNodes[I], "expr_type") == "simple_object_name_t" &&
        FDeclaredTypes.count(ExprName(ArgNodes[I])) && !FLoopIndexes.count(ExprName(ArgNodes[I])))
      Variables.push_back(I);
  if (Variables.empty()) return {};
  const TServerRoutine& S = ServerRoutine(PGName);
  if (!S.Single) {
    MarkNotTranslated("call of " + Name + " giving a variable, a routine whose parameters neither this text nor the "
                      "server declares once",
                      FCurrentLine);
    return {};
  }
  if (S.Modes.find_first_of("bo") == std::string::npos) return {};
  const bool ByName = std::any_of(ArgNames.begin(), ArgNames.end(), [](const std::string& N) { return !N.empty(); });
  if (ByName || S.Modes.find('o') != std::string::npos) {
    MarkNotTranslated("call of " + Name + " giving a variable to a routine of OUT parameters only the server declares",
                      FCurrentLine);
    return {};
  }
  // Oracle's OUT and IN OUT parameters are written INOUT, as IN ones beside them are: what comes back into a
  // variable given to an IN parameter is the value it gave.
  std::vector<std::pair<int, std::string>> Outs;
  for (const std::size_t I : Variables)
    if (I < S.Modes.size() && S.Modes[I] == 'b' && I < S.Names.size() && !S.Names[I].empty())
      Outs.emplace_back(static_cast<int>(I) + 1, S.Names[I]);
  if (Outs.empty()) return {};
  ConsultClause("OUT values of a routine the server declares");
  return OutArgumentsAssigned(Name, Call, Outs, Args, ArgNodes, {});
}

bool TOracleToPostGre::CallsProcedure(const std::string& Called, const std::string& PGName,
                                      std::set<std::string>& Seen) {
  std::string U = Upper(Trim(Called));
  if (!FPackageName.empty() && StartsWith(U, Upper(FPackageName) + ".")) U = U.substr(FPackageName.size() + 1);
  // A procedure of this text decides by its own body, read before it is written.
  if (U.find('.') == std::string::npos && !FLocalRoutines.count(U))
    if (const auto It = FBodyRoutines.find(U); It != FBodyRoutines.end()) {
      // A call statement asks afresh (Seen empty): what its callee's whole body gives is kept for the next call.
      const bool Asked = Seen.empty();
      if (const auto Known = FBodyRoutineEnds.find(U); Asked && Known != FBodyRoutineEnds.end()) return Known->second;
      const bool Ends = Seen.insert(U).second ? EndsTransaction(It->second, Seen) : false;
      if (Asked) FBodyRoutineEnds[U] = Ends;
      return Ends;
    }
  if (!PGName.empty() && FProcedures.count(Upper(PGName))) return true;
  if (IsOracleBuiltIn(U) || IsOracleSuppliedRoutine(U) || U == "RAISE_APPLICATION_ERROR") return false;
  return ServerProcedure(PGName.empty() ? Called : PGName);
}

bool TOracleToPostGre::EndsTransaction(const XmlNode& Routine, std::set<std::string>& Seen) {
  // The look-ups below must not change what the call being written found.
  struct KeepFound {
    int& Params;
    bool& Accessor;
    int WasParams;
    bool WasAccessor;
    ~KeepFound() { Params = WasParams, Accessor = WasAccessor; }
  } Keep{FFoundOraParams, FFoundAccessor, FFoundOraParams, FFoundAccessor};
  // The procedures it declares are read where its body calls them, as those of the text are; the outer ones of the
  // same names come back after.
  std::map<std::string, XmlNode> Shadowed;
  for (XmlNode S = Routine.firstChild("declaration_section").firstChild("statement"); S; S = S.nextSibling()) {
    const XmlNode P = S.isElement() ? S.firstChild("procedure_specification_statement") : kNoNode;
    if (!P) continue;
    const std::string U = Upper(Trim(ChildText(P.firstChild("procedure_name"), "full_name")));
    const auto It = FBodyRoutines.find(U);
    if (!Shadowed.count(U)) Shadowed[U] = It != FBodyRoutines.end() ? It->second : kNoNode;
    FBodyRoutines[U] = P;
  }
  struct Restore {
    std::map<std::string, XmlNode>& Routines;
    std::map<std::string, XmlNode>& Saved;
    ~Restore() {
      for (const auto& [Name, Node] : Saved)
        if (Node) Routines[Name] = Node;
        else Routines.erase(Name);
    }
  } Restoring{FBodyRoutines, Shadowed};
  std::vector<XmlNode> ToRead;
  // The routines it declares are routines of their own: only its body's statements count.
  if (const XmlNode B = Routine.firstChild("body_statement_list")) ToRead.push_back(B);
  while (!ToRead.empty()) {
    const XmlNode N = ToRead.back();
    ToRead.pop_back();
    for (XmlNode C = N.firstChild(); C; C = C.nextSibling()) {
      if (!C.isElement()) continue;
      if (C.name() == "statement") {
        const std::string Type = NodeAttribute(C, "type");
        if (Type == "sst_commitstmt" || Type == "sst_rollbackstmt") return true;
        if (Type == "sstplsql_createprocedure" || Type == "sstplsql_createfunction") continue;
        if (Type == "sstplsql_procbasicstmt") {
          const std::string Called = CalledByStatement(C);
          std::string PGName, Kind;
          int PGParams = 0;
          const bool Known = !Called.empty() && FindKnownFunction(Called, PGName, PGParams, Kind);
          if (!Called.empty() && CallsProcedure(Called, Known ? PGName : std::string(), Seen)) return true;
          continue;
        }
      }
      ToRead.push_back(C);
    }
  }
  return false;
}

void TOracleToPostGre::PerformTransactionEnd(const XmlNode& aNode, const std::string& What) {
  const std::string Line = NodeAttribute(aNode, "line");
  // The work it keeps or undoes is the data's: a routine holding it changes data.
  ++FWrites;
  // A statement of a script, outside any routine or block, ends the session's transaction as Oracle's does.
  if (FCurrentFunctionName.empty() && FBlockDepth == 0 && !FInBlockDeclare && FPackageName.empty())
    return WriteBoth(What + ";", What + ";");
  if (!FTransactional)
    return MarkNotTranslated(What + " inside a function (a PostgreSQL function cannot end its caller's transaction)",
                             Line);
  if (!FTry.empty() && !FOutsideRegions)
    return MarkNotTranslated(What + " inside a block with handlers, under a region its handlers undo (PostgreSQL "
                                    "cannot end a transaction while a subtransaction is open)",
                             Line);
  // Oracle fetches on from a cursor opened before a commit (but for one locking its rows); PostgreSQL closes it.
  for (XmlNode A = aNode.parent(); A; A = A.parent()) {
    const bool Locks = (A.name() == "cursor_for_loop_statement" && HasDescendant(A.firstChild("select_statement"),
                                                                                   "for_update_clause")) ||
                       (A.name() == "for_cursor_loop_statement" &&
                        LockingCursor(A, ChildText(A.firstChild("cursor_name"), "full_name")));
    if (Locks)
      return MarkNotTranslated(What + " inside a loop over rows locked FOR UPDATE (Oracle's next fetch fails "
                                      "there; PostgreSQL's goes on)",
                               Line);
  }
  if (!FOpenedIn.empty())
    return MarkNotTranslated(What + " while cursor " + FOpenedIn.begin()->first + " is open (PostgreSQL closes it)",
                             Line);
  WriteBoth(What + ";", What + ";");
}

std::string TOracleToPostGre::ProcedureCall(const std::string& Called, const std::string& CallText,
                                            const std::string& PGName, const std::vector<XmlNode>& ArgNodes) {
  ++FWrites;
  if (!FTransactional) {
    MarkNotTranslated("call of " + Called + ", which ends its transaction, inside a function (a PostgreSQL function "
                      "cannot end its caller's transaction)",
                      FCurrentLine);
  } else if (!FTry.empty()) {
    MarkNotTranslated("call of " + Called + ", which ends its transaction, under an exception handler (PostgreSQL "
                      "cannot end a transaction while a subtransaction is open)",
                      FCurrentLine);
  }
  // PL/pgSQL gives a procedure's OUT and IN OUT values back to the variables passed; anything else has no place to
  // take them.
  if (const auto Outs = FRoutineOuts.find(Upper(PGName)); Outs != FRoutineOuts.end())
    for (const auto& [Pos, Param] : Outs->second) {
      const std::size_t I = static_cast<std::size_t>(Pos - 1);
      std::string Package, Type;
      const XmlNode Ref =
          I < ArgNodes.size() && ArgNodes[I] && ArgNodes[I].attribute("expr_type") == "simple_object_name_t"
              ? ArgNodes[I].firstChild("column_referenced_expr")
              : kNoNode;
      if (!Ref || FindPackageGlobal(ChildText(Ref.firstChild("objectName"), "full_name"), Package, Type))
        MarkNotTranslated("OUT argument " + std::to_string(Pos) + " of " + Called, FCurrentLine);
    }
  const std::string Plain = WithoutSubqueries(CallText);
  if (ContainsNoCase(Plain, "SELECT "))
    MarkNotTranslated("call of " + Called + ", which ends its transaction, with an argument computed by a query "
                      "(PostgreSQL takes none in CALL)",
                      FCurrentLine);
  return "CALL " + Plain;
}

std::string TOracleToPostGre::CommittingFunctionCall(const XmlNode& aNode, const std::string& Called,
                                                     const std::string& PGName, const std::string& CallText,
                                                     const std::vector<XmlNode>& ArgNodes) {
  // Its result comes back in its first parameter, the variable the assignment sets.
  const bool Assigned = aNode.parent() == FResultTarget.Right && !FResultTarget.Target.empty() &&
                        FResultTarget.Target.find('.') == std::string::npos;
  const std::string Head = PGName + "(NULL";
  if (!Assigned || CallText.compare(0, Head.size(), Head) != 0) {
    MarkNotTranslated("call of " + Called + ", a function that ends its transaction, other than as the whole value "
                      "assigned to a variable (PostgreSQL runs a procedure only by CALL)",
                      FCurrentLine);
    return CallText;
  }
  FResultTarget.Used = true;
  // The arguments keep their places after the result's.
  std::vector<XmlNode> Shifted{XmlNode()};
  Shifted.insert(Shifted.end(), ArgNodes.begin(), ArgNodes.end());
  return ProcedureCall(Called, PGName + "(" + FResultTarget.Target + CallText.substr(Head.size()), PGName, Shifted);
}
