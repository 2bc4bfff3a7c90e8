// The translator's transaction control: COMMIT and ROLLBACK, the procedures that end their transactions and the
// calls of them. It belongs to the translator unit (ora2pg/OraToPGTools.h).
//
// A PostgreSQL function runs inside its caller's transaction and cannot end it; a procedure called by CALL, and a
// DO block, can, as long as no subtransaction is open around the COMMIT: neither a protected region of a block with
// handlers, nor the caller's own explicit transaction.

#include "ora2pg/OraToPGShared.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// Whether an element is an expression or a SQL statement, which hold no statement of PL/SQL's.
bool HoldsNoStatement(std::string_view Name) {
  return Name == "expression" || Name == "condition" || Name == "left" || Name == "right" ||
         Name == "default_value" || Name == "select_statement" || Name == "update_statement" ||
         Name == "insert_statement" || Name == "delete_statement" || Name == "merge_statement";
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
    // A block's own routine is called in the temporary schema.
    const auto NamedAt = CallAt + (Text.compare(CallAt, 8, "pg_temp.") == 0 ? 8 : 0);
    if (Name.empty() || Name.find_first_of(" ()'") != std::string::npos ||
        Text.compare(NamedAt, Name.size() + 1, Name + "(") != 0)
      continue;
    std::size_t I = NamedAt + Name.size();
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

}  // namespace

void TOracleToPostGre::CollectBodyRoutines(const XmlNode& Statements) {
  for (XmlNode S = Statements ? Statements.firstChild("statement") : kNoNode; S; S = S.nextSibling()) {
    if (!S.isElement() || NodeAttribute(S, "type") != "sstplsql_createprocedure") continue;
    XmlNode P = S.firstChild("procedure_specification_statement");
    if (!P) P = S.firstChild("create_procedure_statement").firstChild("procedure_specification_statement");
    if (P) FBodyRoutines[Upper(Trim(ChildText(P.firstChild("procedure_name"), "full_name")))] = P;
  }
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
  if (OraclesBuiltInCalled(U) || IsOracleSuppliedRoutine(U) || U == "RAISE_APPLICATION_ERROR") return false;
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
      if (!C.isElement() || HoldsNoStatement(C.nameView())) continue;
      if (C.nameView() == "statement") {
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
  if (!FTry.empty() && !FOutsideRegions && LosesCarriedWork())
    return MarkNotTranslated(What + " inside a block with handlers, under a region its handlers undo (PostgreSQL "
                                    "cannot end a transaction while a subtransaction is open)",
                             Line);
  // Oracle fetches on from a cursor opened before a commit (but for one locking its rows); PostgreSQL closes it.
  for (XmlNode A = Enclosing(aNode).Loop; A; A = Enclosing(A).Loop) {
    // The cursor of a loop over a declared one is declared in a block around the loop.
    const bool Locks = (A.name() == "cursor_for_loop_statement" && HasDescendant(A.firstChild("select_statement"),
                                                                                   "for_update_clause")) ||
                       (A.name() == "for_cursor_loop_statement" &&
                        HasDescendant(DeclaredCursor(A, ChildText(A.firstChild("cursor_name"), "full_name")),
                                      "for_update_clause"));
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
  } else if (!FTry.empty() && LosesCarriedWork()) {
    MarkNotTranslated("call of " + Called + ", which ends its transaction, under an exception handler (PostgreSQL "
                      "cannot end a transaction while a subtransaction is open)",
                      FCurrentLine);
  }
  // PL/pgSQL gives a procedure's OUT and IN OUT values back to the variables passed; anything else has no place to
  // take them.
  if (const auto* Outs = OutsOfCall(PGName)) {
    MarkLobArgumentsTakenBack(Called, *Outs, ArgNodes);
    for (const auto& [Pos, Param] : *Outs) {
      const std::size_t I = static_cast<std::size_t>(Pos - 1);
      std::string Package, Type;
      const XmlNode Ref =
          I < ArgNodes.size() && ArgNodes[I] && ArgNodes[I].attribute("expr_type") == "simple_object_name_t"
              ? ArgNodes[I].firstChild("column_referenced_expr")
              : kNoNode;
      if (!Ref || FindPackageGlobal(ChildText(Ref.firstChild("objectName"), "full_name"), Package, Type))
        MarkNotTranslated("OUT argument " + std::to_string(Pos) + " of " + Called, FCurrentLine);
    }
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
