// Errors carried out of a routine to a caller under a handler. Oracle undoes only the statement that failed: the
// work a called routine did before its error stays when the caller's handler takes the error. A PL/pgSQL handler
// undoes its whole block, the called routine's work with it. So a caller under a handler asks the routine, by the
// setting kvz.carry, to carry its error instead of raising it: the routine's body then runs each statement changing
// data protected on its own, and an error leaving it is stored in the settings kvz.carried_* while the routine
// returns normally, its OUT and IN OUT parameters as they came (Oracle copies them back only when it ends well).
// The caller's region, never undone, is released; the error is then kept as the handlers around take any other.
// A caller that did not ask finds the body running its statements as they stand and the error raised, as before.
// It belongs to the translator unit (ora2pg/OraToPGTools.h).

#include "ora2pg/OraToPGShared.h"

#include <algorithm>
#include <regex>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "data/KalvSQLConnection.h"
#include "pf/db/memtable.h"
#include "pf/db/params.h"

using namespace ora2pg;
using pf::xml::XmlNode;

namespace {

const char* const kCarried[] = {"err", "msg", "det", "sch", "con", "ctx"};

// The statement that stores the error kept in the try numbered N in the settings a caller reads.
std::string StoreCarried(const std::string& N) {
  std::string Set;
  for (const char* Part : kCarried)
    Set += std::string(Set.empty() ? "PERFORM " : ", ") + "set_config('kvz.carried_" + Part + "', coalesce(kvz_" +
           Part + N + ", ''), false)";
  return Set + ";";
}

// The statement that takes a carried error into the try numbered N, clears it and leaves the try's body, First
// run before.
std::string TakeCarried(const std::string& N, const std::string& Label, const std::string& First) {
  std::string Take = "IF current_setting('kvz.carried_err', true) <> '' THEN " + First;
  for (const char* Part : kCarried)
    Take += std::string("kvz_") + Part + N + " := current_setting('kvz.carried_" + Part + "'); ";
  return Take + "PERFORM set_config('kvz.carried_err', '', false); EXIT " + Label + "; END IF;";
}

}  // namespace

bool TOracleToPostGre::UnderHandler() const {
  return std::any_of(FTry.begin(), FTry.end(), [](const TTry& T) { return !T.Carry; });
}

bool TOracleToPostGre::LosesCarriedWork() {
  if (UnderHandler()) return true;
  if (!FTry.empty()) FCarryBlocked = true;
  return false;
}

std::string TOracleToPostGre::CarryName(const std::string& PGName) {
  std::string Name = PGName.substr(PGName.rfind('.') == std::string::npos ? 0 : PGName.rfind('.') + 1);
  Name.erase(std::remove(Name.begin(), Name.end(), '"'), Name.end());
  return Lower(Trim(Name));
}

std::string TOracleToPostGre::CarriedBy(const std::string& Called) const {
  const std::string U = Upper(Trim(Called));
  if (FCarryingRoutines.count(U)) return FNotCarrying.count(U) ? std::string() : CarryName(Called);
  // A routine of this text that does not carry is never one of the server's that does.
  if (FChangingRoutines.count(U) || FPureRoutines.count(U) || !PostgresSession() || inGetInfoFunctiiKVZ) return {};
  if (const auto It = FServerCarrying.find(U); It != FServerCarrying.end()) return It->second;
  std::string& Carrier = FServerCarrying[U];
  const TServerRoutine& Held = ServerRoutine(U);
  if (Held.Count == 0) return Carrier;
  const std::string Name = CarryName(Held.PGName.empty() ? Called : Held.PGName);
  try {
    // Every routine of the name, since the server picks among them by the arguments.
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT p.prosrc FROM pg_proc p WHERE " + Held.Condition, pf::db::Params());
    const std::string Asked = "current_setting('kvz.carry', true) IS NOT DISTINCT FROM " + SqlLiteral(Name);
    if (!R.rows.empty() && std::all_of(R.rows.begin(), R.rows.end(), [&](const auto& Row) {
          return !Row.empty() && Row[0] && Row[0]->find(Asked) != std::string::npos;
        }))
      Carrier = Name;
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Carrier;
}

void TOracleToPostGre::WriteCarryingBody(const XmlNode& Statements, const std::vector<TParamDecl>& Params) {
  TTry Try;
  Try.Carry = true;
  Try.RaisesAgain = true;
  Try.N = std::to_string(++FTryCount);
  Try.Label = "kvz_try" + Try.N;
  Try.Body = Statements;
  const std::string& N = Try.N;
  const std::string Carry = "kvz_carry" + N;
  // (A line of its own would be taken for the routine's declarations, which are retyped after its body.)
  Try.DeclAt = FPGOutput.add("DECLARE kvz_err" + N + " text; kvz_msg" + N + " text; kvz_det" + N + " text; kvz_sch" + N +
                             " text; kvz_con" + N + " text; kvz_ctx" + N + " text;");
  const std::string Asked = "current_setting('kvz.carry', true) IS NOT DISTINCT FROM " + SqlLiteral(CarryName(FCarryName));
  const int AskedAt = FPGOutput.add(Carry + " boolean := " + Asked + ";");
  FPGOutput.add("BEGIN");
  // The request is this call's alone: a routine it calls carries only where asked again.
  FPGOutput.add("IF " + Carry + " THEN PERFORM set_config('kvz.carry', '', false); END IF;");
  const int BodyAt = FPGOutput.add("<<" + Try.Label + ">>");
  FPGOutput.add("BEGIN");
  const bool BlockedAround = std::exchange(FCarryBlocked, false);
  FTry.push_back(Try);
  ParcurgeStatements(Statements);
  ResolveRegions(BodyAt, FTry.back());
  FTry.pop_back();
  FPGOutput.add("END;");
  FPGOutput.add("IF kvz_err" + N + " IS NOT NULL THEN");
  std::string Given;
  for (std::size_t I = 0; I < Params.size(); ++I)
    if (Params[I].Out) Given += Params[I].Name + " := kvz_given" + std::to_string(I + 1) + "; ";
  // The package's collections the routine keeps copies of are stored, as at its end.
  const int StoresAt = FPGOutput.count();
  StoreCopies(false);
  std::string Stores;
  while (FPGOutput.count() > StoresAt) {
    Stores = FPGOutput[FPGOutput.count() - 1] + " " + Stores;
    FPGOutput.remove(FPGOutput.count() - 1);
  }
  FPGOutput.add("IF " + Carry + " THEN " + StoreCarried(N) + " " + Given + Stores + "RETURN; END IF;");
  FPGOutput.add(ValueErrorTold(Try));
  FPGOutput.add(RaiseKept(Try));
  FPGOutput.add("END IF;");
  FPGOutput.add("END;");
  // A body that cannot carry never takes the request: its regions are never entered.
  if (FCarryBlocked) FPGOutput.setStrings(AskedAt, Carry + " boolean := false;");
  else FCarryingRoutines.insert(Upper(Trim(FCarryName)));
  FBodyCarries = !FCarryBlocked;
  FCarryBlocked = BlockedAround;
}

std::vector<std::string> TOracleToPostGre::CarryingEntry(const std::vector<TParamDecl>& Params) {
  std::vector<std::string> Lines;
  for (std::size_t I = 0; I < Params.size(); ++I)
    if (Params[I].Out)
      Lines.push_back("kvz_given" + std::to_string(I + 1) + " " + CopyType(Params[I].Name) + " := " + Params[I].Name +
                      ";");
  return Lines;
}

std::string TOracleToPostGre::CopyType(const std::string& Var) {
  const auto D = FDeclaredTypes.find(Upper(Trim(Var)));
  if (D == FDeclaredTypes.end()) return Var + "%TYPE";
  const std::string U = Upper(Trim(D->second));
  const bool Row = U.size() > 8 && U.rfind("%ROWTYPE") == U.size() - 8;
  if (Row || FRecordFields.count(U) || FRecordFields.count(OwnTypeName(U)) || PackageRecordType(U)) return PGType(U);
  return Var + "%TYPE";
}

// Told from the tree before the body is written: a body carries where it changes data or package state, and
// everything it calls changes nothing or carries in turn (a routine written later in the text, or one nothing
// resolves, is taken for one that does not). One found otherwise as it is written is left unable to carry.
bool TOracleToPostGre::WritesCarried(const XmlNode& Statements) {
  static const std::set<std::string> Changing{"sstinsert",  "sstupdate",     "sstdelete",          "sstmerge",
                                              "sstinsert_multi", "sst_openstmt", "sst_openforstmt"};
  bool Changes = false, Cannot = false;
  const auto Called = [&](const std::string& Name) {
    const std::string U = Upper(Trim(Name));
    if (U.empty() || U == "RAISE_APPLICATION_ERROR" || OraclesBuiltInCalled(U)) return;
    if (IsOracleSuppliedRoutine(U)) return void(Changes = true);
    std::string PGName, Kind, Package, Type;
    int Params = 0;
    auto Found = std::tie(FFoundOraParams, FFoundAccessor, FFoundOnServer);
    const auto Kept = std::make_tuple(FFoundOraParams, FFoundAccessor, FFoundOnServer);
    const bool Known = FindCalledRoutine(Name, PGName, Params, Kind);
    const bool Accessor = FFoundAccessor;
    Found = Kept;
    // An element of a collection reads like a call.
    const std::string First = U.substr(0, U.find('.'));
    if (!Known && (FDeclaredTypes.count(First) || FindPackageGlobal(Name, Package, Type))) return;
    if (Known && (Accessor || FPureRoutines.count(Upper(PGName)) || ServerRoutineChangesNothing(PGName))) return;
    if (Known && !CarriedBy(PGName).empty()) return void(Changes = true);
    Cannot = true;
  };
  Statements.visitElements([&](const XmlNode& N, std::string_view Name) {
    if (Cannot) return false;
    if (Name == "statement") {
      const std::string Type = NodeAttribute(N, "type");
      // A loop over a query's rows is written for protected regions as a loop over a cursor of the rows gathered
      // first, which would cost every call.
      if (Type == "sstplsql_forallstmt") Cannot = true;
      Changes = Changes || Changing.count(Type) || Type == "sstplsql_execimmestmt";
    } else if (Name == "cursor_for_loop_statement" || Name == "for_cursor_loop_statement") {
      Cannot = true;
    } else if (Name == "assignment_statement") {
      // A package variable assigned is state an undone region loses.
      std::string Owner, Type;
      Changes = Changes || FindPackageGlobal(ChildText(N.firstChild("left").firstChild("column_referenced_expr")
                                                           .firstChild("objectName"),
                                                       "full_name"),
                                             Owner, Type);
    } else if (Name == "functionCall") {
      Called(ChildText(N.firstChild("functionName"), "full_name"));
    } else if (Name == "plsql_basic_statement") {
      Called(ChildText(N.firstChild("expression").firstChild("column_referenced_expr").firstChild("objectName"),
                       "full_name"));
    }
    return !Cannot;
  });
  return Changes && !Cannot;
}

void TOracleToPostGre::CarryCall(int At) {
  const std::vector<TCarryCall> Calls = std::exchange(FCarryCalls, {});
  if (Calls.empty()) return;
  const TTry& Try = FTry.back();
  const TCarryCall& Call = Calls.front();
  const std::string Ask = "PERFORM set_config('kvz.carry', " + SqlLiteral(Call.Name) + ", false);";
  // Under the routine's own body alone, the call carries only where the routine's caller asked.
  const TTry* Carrying = UnderHandler() ? nullptr : &FTry.front();
  FPGOutput.insert(At, Carrying ? "IF kvz_carry" + Carrying->N + " THEN " + Ask + " END IF;" : Ask);
  if (Call.Assigned.empty()) return (void)FPGOutput.add(TakeCarried(Try.N, Try.Label, ""));
  // The variable assigned keeps the value it held, as Oracle's does when the function fails.
  const std::string Kept = "kvz_kept" + std::to_string(++FKeptCount);
  FPGOutput.insert(At, "DECLARE " + Kept + " " + CopyType(Call.Assigned) + " := " + Call.Assigned + "; BEGIN");
  FPGOutput.add(TakeCarried(Try.N, Try.Label, Call.Assigned + " := " + Kept + "; "));
  FPGOutput.add("END;");
}

// Each region of a carrying body runs protected only when the caller asked: otherwise its statements run as they
// stand, unprotected, as in a routine without handlers. The first region, before which the body ran nothing that
// changes data or repeats, is never protected: an error there has no work of the routine to undo, and leaves it as
// any error of the call does, to the caller's own region (but in a routine keeping copies of its package's
// collections, whose writes are stored only as it ends).
void TOracleToPostGre::EnterRegionsWhenCarrying(std::vector<std::string>& Lines, const std::string& Prefix,
                                                const TTry& Try) {
  const auto Placeholder = [&](const std::string& L) {
    return L.size() == Prefix.size() + 1 && L.compare(0, Prefix.size(), Prefix) == 0;
  };
  // Whether the lines before could have done work (a region, a handled block, a procedure called between regions)
  // or run a region again (a loop).
  const auto MayHaveWorked = [](const std::string& L) {
    static const std::regex Worked(R"(\x1F|\bEXCEPTION\b|\bLOOP\b|\bCALL\b)", std::regex::icase);
    return std::regex_search(L, Worked);
  };
  std::vector<std::string> Out;
  int Depth = 0;
  std::size_t Start = 0;
  bool Closing = false, First = FCollectionCopies.empty(), Plain = false;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const std::string& L = Lines[I];
    const char What = Placeholder(L) ? L.back() : '\0';
    if (What == 'O' && Depth++ == 0) {
      Plain = First;
      if (!Plain) Out.push_back("IF kvz_carry" + Try.N + " THEN");
      Start = I;
    } else if (What == 'C' && Depth > 0 && --Depth == 0) {
      Closing = true;
    }
    First = First && Depth == 0 && !MayHaveWorked(L);
    if (!Plain) Out.push_back(L);
    if (What != 'E' || !Closing) continue;
    Closing = false;
    First = false;
    if (!Plain) Out.push_back("ELSE");
    for (std::size_t J = Start; J < I; ++J)
      if (!Placeholder(Lines[J])) Out.push_back(Lines[J]);
    if (!Plain) Out.push_back("END IF;");
    Plain = false;
  }
  Lines.swap(Out);
}
