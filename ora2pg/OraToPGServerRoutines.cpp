// What the session's server holds of the routines a text calls but does not declare: their kind, the modes of
// their parameters, and whether their bodies surely change nothing. It belongs to the translator unit
// (ora2pg/OraToPGTools.h). Earlier translations (or anyone) created them where the session's search path finds them.

#include "ora2pg/OraToPGShared.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "data/KalvSQLConnection.h"
#include "pf/db/memtable.h"
#include "pf/db/params.h"

using namespace ora2pg;

bool ora2pg::PostgresSession() {
  return g_CurrentConnection && g_CurrentConnection->connected() && Upper(g_CurrentConnection->driverName()) == "PG";
}

namespace {

// A name of plain parts, each an identifier as Oracle writes one unquoted.
bool PlainName(const std::string& U) {
  if (U.empty() || U.front() == '.' || U.back() == '.' || U.find("..") != std::string::npos) return false;
  for (std::size_t I = 0; I < U.size(); ++I) {
    const unsigned char C = static_cast<unsigned char>(U[I]);
    const bool Start = I == 0 || U[I - 1] == '.';
    if (!(std::isalpha(C) || C == '_' || (!Start && (std::isdigit(C) || C == '$' || C == '#' || C == '.'))))
      return false;
  }
  return true;
}

// The conditions on pg_proc p finding the routines of an upper-case name a call names, in the order Oracle resolves
// it, each with the name the call writes: a package's member (pkg.f, schema.pkg.f) is the function pkg_f its
// translation created, then schema.f is a routine of that schema; a plain name is one the session's search path
// finds. The server's own catalogue is no translation's. None without a PostgreSQL session.
std::vector<std::pair<std::string, std::string>> RoutinesNamed(const std::string& U) {
  if (!PostgresSession() || !PlainName(U) || NameParts(U) > 3) return {};
  const std::string Own = " AND p.pronamespace NOT IN ('pg_catalog'::regnamespace, "
                          "'information_schema'::regnamespace)";
  const auto InSchema = [](const std::string& Schema) {
    return " AND p.pronamespace IN (SELECT oid FROM pg_namespace WHERE upper(nspname) = " + SqlLiteral(Schema) + ")";
  };
  const auto Visible = [&](const std::string& Name) {
    return "pg_function_is_visible(p.oid) AND upper(p.proname) = " + SqlLiteral(Name) + Own;
  };
  const auto First = U.find('.'), Last = U.rfind('.');
  if (First == std::string::npos) return {{Visible(U), Lower(U)}};
  const std::string A = U.substr(0, First), B = U.substr(Last + 1);
  if (First != Last) {
    const std::string Package = U.substr(First + 1, Last - First - 1);
    return {{"upper(p.proname) = " + SqlLiteral(Package + "_" + B) + InSchema(A),
             Lower(A + "." + Package + "_" + B)}};
  }
  return {{Visible(A + "_" + B), Lower(A + "_" + B)},
          {"upper(p.proname) = " + SqlLiteral(B) + InSchema(A) + Own, Lower(U)}};
}

// The upper-case names of a PL/pgSQL body's variables it assigns (:=, INTO, GET DIAGNOSTICS), read as text: its
// texts and comments say nothing of it.
std::set<std::string> AssignedIn(const std::string& Source) {
  std::string Text;
  Text.reserve(Source.size());
  for (std::size_t I = 0; I < Source.size(); ++I) {
    if (Source[I] == '\'') {
      for (++I; I < Source.size(); ++I)
        if (Source[I] == '\'' && !(I + 1 < Source.size() && Source[I + 1] == '\'' && ++I)) break;
      Text += " '' ";
    } else if (Source[I] == '-' && I + 1 < Source.size() && Source[I + 1] == '-') {
      while (I < Source.size() && Source[I] != '\n') ++I;
      Text += ' ';
    } else {
      Text += Source[I];
    }
  }
  Text = Upper(Text);
  static const std::regex Assigned(R"(([A-Z_][A-Z0-9_$#]*)(\s*\[[^\]]*\]|\s*\.\s*[A-Z_][A-Z0-9_$#]*)*\s*:=)");
  static const std::regex Into(R"(\b(INTO|DIAGNOSTICS)\b(\s+STRICT)?\s+([A-Z_][A-Z0-9_$#.]*(\s*,\s*[A-Z_][A-Z0-9_$#.]*)*))");
  std::set<std::string> Names;
  for (std::sregex_iterator It(Text.begin(), Text.end(), Assigned), End; It != End; ++It) {
    const std::size_t At = static_cast<std::size_t>(It->position(1));
    if (At == 0 || Text[At - 1] != '.') Names.insert((*It)[1].str());
  }
  for (std::sregex_iterator It(Text.begin(), Text.end(), Into), End; It != End; ++It) {
    const std::string List = (*It)[3].str();
    for (std::size_t From = 0; From < List.size();) {
      const std::size_t Comma = std::min(List.find(',', From), List.size());
      Names.insert(Trim(List.substr(From, Comma - From)));
      From = Comma + 1;
    }
  }
  return Names;
}

}  // namespace

const TOracleToPostGre::TServerRoutine& TOracleToPostGre::ServerRoutine(const std::string& Name) const {
  const std::string U = Upper(Trim(Name));
  if (const auto It = FServerRoutines.find(U); It != FServerRoutines.end()) return It->second;
  TServerRoutine& Found = FServerRoutines[U];
  try {
    // A routine made of a name marked as a keyword's (a package variable's accessor) has the name unmarked.
    for (const auto& [Where, Written] : RoutinesNamed(WithoutKeywordMarks(U))) {
      const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
          "SELECT p.prokind::text, coalesce(array_to_string(p.proargmodes, ''), repeat('i', p.pronargs)), "
          "coalesce(array_to_string(p.proargnames, ',', ''), ''), p.pronargdefaults::text, "
          "(p.prorettype = 'void'::regtype)::text, l.lanname::text, p.prosrc, (SELECT string_agg(format_type(t, NULL), "
          "',' ORDER BY n) FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY u(t, n)), "
          "p.proretset::text, format_type(p.prorettype, NULL) "
          "FROM pg_proc p "
          "JOIN pg_language l ON l.oid = p.prolang WHERE " + Where,
          pf::db::Params());
      Found.Asked = true;
      for (const auto& Row : R.rows) {
        if (Row.size() < 8 || !Row[0] || !Row[1] || !Row[2] || !Row[3] || !Row[4]) continue;
        TServerRoutine::TSignature S;
        S.Modes = *Row[1];
        const std::string Names = *Row[2];
        for (std::size_t At = 0; At <= Names.size();) {
          const std::size_t Comma = std::min(Names.find(',', At), Names.size());
          // A parameter named like a PostgreSQL keyword is named in the text by its marked name.
          S.Names.push_back(Lower(KeywordNameMarked(Names.substr(At, Comma - At))));
          At = Comma + 1;
        }
        S.Names.resize(S.Modes.size());
        if (Row.size() > 7 && Row[7])
          for (std::size_t At = 0; At <= Row[7]->size();) {
            const std::size_t Comma = std::min(Row[7]->find(',', At), Row[7]->size());
            S.Types.push_back(Row[7]->substr(At, Comma - At));
            At = Comma + 1;
          }
        S.Defaults = std::atoi(Row[3]->c_str());
        S.Function = !S.Names.empty() && S.Names[0] == "kvz_result" && !S.Modes.empty() && S.Modes[0] == 'b';
        // A pipelined function the translator wrote: a set of rows, its leading KVZ_Result taking no value.
        if (Row.size() > 9 && Row[8] && *Row[8] == "true" && Row[9] && !S.Names.empty() &&
            S.Names[0] == "kvz_result" && S.Modes.find_first_not_of('i') == std::string::npos) {
          S.Function = true;
          S.Rows = *Row[9];
        }
        // Oracle's routines become functions of INOUT and IN parameters: a function of another language or of OUT
        // ones is called as PostgreSQL's are.
        S.Translated = S.Function || (S.Modes.find_first_of("otv") == std::string::npos &&
                                      (*Row[4] == "true" || S.Modes.find('b') != std::string::npos));
        if (Row[5] && *Row[5] == "plpgsql" && Row[6]) S.Assigned = AssignedIn(*Row[6]);
        S.Procedure = *Row[0] == "p";
        Found.Procedure = Found.Procedure || S.Procedure;
        Found.Modes = S.Modes;
        Found.Names = S.Names;
        Found.Routines.push_back(std::move(S));
      }
      Found.Count = static_cast<int>(Found.Routines.size());
      Found.Single = Found.Count == 1;
      if (Found.Count > 0) {
        Found.PGName = Written;
        Found.Condition = Where;
        break;
      }
    }
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Found;
}

bool TOracleToPostGre::ServerProcedure(const std::string& Name) const { return ServerRoutine(Name).Procedure; }

bool TOracleToPostGre::ServerHoldsTable(const std::string& Name) const {
  if (!PostgresSession() || Trim(Name).empty()) return false;
  // Only a name of plain parts is asked after: a failed question would end the session's transaction.
  const std::string N = Trim(Name);
  if (!std::all_of(N.begin(), N.end(), [](unsigned char C) { return std::isalnum(C) || C == '_' || C == '.'; }) ||
      N.front() == '.' || N.back() == '.' || std::count(N.begin(), N.end(), '.') > 1)
    return false;
  try {
    // The name as PostgreSQL reads it in a statement: unquoted parts folded to lower case, the search path's.
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT count(*)::text FROM pg_class WHERE oid = to_regclass(" + SqlLiteral(N) +
            ") AND relkind IN ('r', 'p')",
        pf::db::Params());
    return !R.rows.empty() && !R.rows[0].empty() && R.rows[0][0] && *R.rows[0][0] == "1";
  } catch (const std::exception&) {
    // A server that cannot answer holds nothing proven.
    return false;
  }
}

bool TOracleToPostGre::ServerTableOfOwnPlaces(const std::string& Name) const {
  if (!ServerHoldsTable(Name)) return false;
  const auto Known = FOwnPlaces.find(Upper(Trim(Name)));
  if (Known != FOwnPlaces.end()) return Known->second;
  bool Own = false;
  try {
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT count(*)::text FROM pg_class c WHERE c.oid = to_regclass(" + SqlLiteral(Trim(Name)) +
            ") AND c.relkind = 'r' AND NOT EXISTS (SELECT 1 FROM pg_inherits i WHERE i.inhparent = c.oid)",
        pf::db::Params());
    Own = !R.rows.empty() && !R.rows[0].empty() && R.rows[0][0] && *R.rows[0][0] == "1";
  } catch (const std::exception&) {
    // A server that cannot answer proves nothing.
  }
  FOwnPlaces[Upper(Trim(Name))] = Own;
  return Own;
}

namespace {

// Whether a PL/pgSQL body, read as text, surely changes nothing a subtransaction's undo could take back: no data
// change, no dynamic SQL, no CALL or setting, and no routine called but the server's own and the session's (collected
// in Called, for the server to confirm). Anything unsure counts as a change.
bool BodyChangesNothing(const std::string& Source, std::set<std::string>& Called) {
  static const std::set<std::string> Changes{
      "insert", "update",  "delete", "merge",    "execute", "call",    "truncate", "copy",    "lock",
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
    // A call: a qualified one, or one of the server's routines that change state or run a text as a query,
    // counts as a change. (PERFORM only throws a value away: what it calls is looked at as any call.)
    if (Start > 0 && Text[Start - 1] == '.') return false;
    if (StartsWith(W, "pg_") || StartsWith(W, "lo_") || W == "nextval" || W == "setval" || W == "set_config" ||
        W == "setseed" || StartsWith(W, "dblink") || StartsWith(W, "query_to_") || StartsWith(W, "cursor_to_"))
      return false;
    Called.insert(W);
  }
  return true;
}

// Whether every body of the rows (language, source) is PL/pgSQL that surely changes nothing, every routine it calls
// being one of the server's built-ins or a routine of the session's that surely changes nothing in turn. Seen holds
// the routines of the session's looked at already: one met again (a recursion) adds nothing to what the others do.
bool BodiesChangeNothing(TKalvSQLConnection& C, const pf::db::ResultSet& R, std::set<std::string>& Seen) {
  // More routines than a chain of helpers has: unsure.
  constexpr std::size_t kMostRoutines = 64;
  std::set<std::string> Called;
  bool All = true;
  for (const auto& Row : R.rows)
    All = All && Row.size() == 2 && Row[0] && Row[1] && *Row[0] == "plpgsql" && BodyChangesNothing(*Row[1], Called);
  if (!All || Called.empty()) return All;
  std::string List;
  for (const std::string& Name : Called) List += (List.empty() ? "" : ", ") + SqlLiteral(Name);
  const pf::db::ResultSet B = C.executeWithParams(
      "SELECT DISTINCT proname::text FROM pg_proc WHERE pronamespace = 'pg_catalog'::regnamespace AND proname IN (" +
          List + ")",
      pf::db::Params());
  for (const auto& Row : B.rows)
    if (!Row.empty() && Row[0]) Called.erase(*Row[0]);
  for (const std::string& Name : Called) {
    if (!Seen.insert(Name).second) continue;
    if (Seen.size() > kMostRoutines) return false;
    const pf::db::ResultSet Own = C.executeWithParams(
        "SELECT l.lanname::text, p.prosrc FROM pg_proc p JOIN pg_language l ON l.oid = p.prolang WHERE p.proname = " +
            SqlLiteral(Name) + " AND pg_function_is_visible(p.oid)",
        pf::db::Params());
    if (Own.rows.empty() || !BodiesChangeNothing(C, Own, Seen)) return false;
  }
  return true;
}

bool BodiesChangeNothing(TKalvSQLConnection& C, const pf::db::ResultSet& R) {
  std::set<std::string> Seen;
  return BodiesChangeNothing(C, R, Seen);
}

}  // namespace

bool TOracleToPostGre::ServerRoutineChangesNothing(const std::string& Name) const {
  const std::string U = Upper(Trim(Name));
  if (const auto It = FServerPure.find(U); It != FServerPure.end()) return It->second;
  bool& Pure = FServerPure[U];
  const TServerRoutine& Held = ServerRoutine(U);
  if (Held.Count == 0) return Pure;
  const std::string& Where = Held.Condition;
  try {
    // Every routine of the name, since the server picks among them by the arguments.
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT l.lanname::text, p.prosrc FROM pg_proc p JOIN pg_language l ON l.oid = p.prolang WHERE " + Where,
        pf::db::Params());
    Pure = !R.rows.empty() && BodiesChangeNothing(*g_CurrentConnection, R);
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Pure;
}

bool TOracleToPostGre::TriggerMayChangeState(const std::string& Table) const {
  const std::string U = Upper(Trim(Table));
  if (const auto It = FTriggersChanging.find(U); It != FTriggersChanging.end()) return It->second;
  if (inGetInfoFunctiiKVZ || !PostgresSession())
    return false;
  bool& May = FTriggersChanging[U];
  try {
    // The triggers a change of the table fires (none of a constraint's own).
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT l.lanname::text, p.prosrc FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid JOIN pg_language l ON "
        "l.oid = p.prolang WHERE t.tgrelid = to_regclass(" + SqlLiteral(Trim(Table)) +
            ") AND NOT t.tgisinternal AND t.tgenabled <> 'D'",
        pf::db::Params());
    May = !BodiesChangeNothing(*g_CurrentConnection, R);
  } catch (const std::exception&) {
    // A server that cannot answer tells of no trigger.
  }
  return May;
}

void TOracleToPostGre::MarkTriggersUnderHandler(const XmlNode& Statement) {
  if (FTry.empty() && !FUnderHandler) return;
  const bool Handled = FUnderHandler || UnderHandler();
  std::set<std::string> Seen;
  Statement.visitElements([&](const XmlNode& N, std::string_view Name) {
    if (Name != "target_table") return true;
    const std::string Table =
        Trim(ChildText(N.firstChild("named_table_reference").firstChild("table_name"), "full_name"));
    // The analysis pass asks the server of no trigger: a body it takes for one that carries would be carried
    // by the callers written before it, whatever its triggers.
    if (!Table.empty() && !Handled && inGetInfoFunctiiKVZ) LosesCarriedWork();
    if (!Table.empty() && Seen.insert(Upper(Table)).second && TriggerMayChangeState(Table) &&
        (Handled || LosesCarriedWork()))
      MarkNotTranslated("change of " + Table + " under an exception handler (a trigger it fires may change a "
                        "package's state, which an error would undo)",
                        FCurrentLine);
    return false;
  });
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

std::vector<std::pair<int, std::string>> TOracleToPostGre::ServerOutArguments(
    const TServerRoutine::TSignature& Held, const std::vector<std::string>& Names,
    const std::vector<XmlNode>& ArgNodes) {
  std::vector<std::pair<int, std::string>> Outs;
  for (std::size_t I = 0; I < ArgNodes.size(); ++I) {
    // Only a variable can take a value back.
    const XmlNode& A = ArgNodes[I];
    std::string Package, Type;
    if (!A || NodeAttribute(A, "expr_type") != "simple_object_name_t" || FLoopIndexes.count(ExprName(A)) ||
        (!FDeclaredTypes.count(ExprName(A)) && !FindPackageGlobal(ExprName(A), Package, Type)))
      continue;
    std::size_t At = (Held.Function ? 1 : 0) + I;
    if (I < Names.size() && !Names[I].empty())
      At = std::find(Held.Names.begin(), Held.Names.end(), Lower(Trim(Names[I]))) - Held.Names.begin();
    // Oracle's IN parameters are written INOUT beside OUT ones, and a routine never assigns them.
    if (At < Held.Modes.size() && Held.Modes[At] == 'b' && Held.Assigned.count(Upper(Held.Names[At])))
      Outs.emplace_back(static_cast<int>(I) + 1, Held.Names[At]);
  }
  return Outs;
}

std::optional<std::string> TOracleToPostGre::AnotherPackagesSetter(const XmlNode& Target, const std::string& Name) {
  // pkg.v whose first part names nothing of the text (no record, label, loop or variable of its own package) is a
  // variable of another package.
  const std::string U = Upper(Trim(Name));
  if (NodeAttribute(Target, "expr_type") != "simple_object_name_t" || !NamesAnotherPackage(U)) return std::nullopt;
  const std::string Package = U.substr(0, U.find('.')), Var = U.substr(U.find('.') + 1);
  const TServerRoutine& S = ServerRoutine(Package + ".SET" + Var);
  if (S.Single && !S.Routines.front().Function && S.Routines.front().Names.size() == 1 &&
      S.Routines.front().Types.size() == 1)
    return S.PGName;
  MarkNotTranslated(Undeclared("variable " + Trim(Name) + " of another package"),
                    FCurrentLine);
  return std::string();
}

std::optional<TOracleToPostGre::TOtherIndexBy> TOracleToPostGre::AnotherPackagesIndexByVariable(
    const std::string& Name) {
  const std::string U = Upper(NoBlanks(Name));
  if (!NamesAnotherPackage(U)) return std::nullopt;
  const std::string Package = U.substr(0, U.find('.')), Var = U.substr(U.find('.') + 1);
  const TServerRoutine& Set = ServerRoutine(Package + ".SET" + Var);
  const TServerRoutine& Get = ServerRoutine(Package + ".GET" + Var);
  if (!Set.Single || Set.Routines.front().Function || Set.Routines.front().Types.size() != 1 || !Get.Single)
    return std::nullopt;
  const std::optional<TIndexBy> Type = IndexByOfDomain(Set.Routines.front().Types.front());
  if (!Type) return std::nullopt;
  return TOtherIndexBy{*Type, "(SELECT kvz_g.kvz_result FROM " + Get.PGName + "(NULL, NULL) kvz_g)", Set.PGName};
}

bool TOracleToPostGre::NamesAnotherPackage(const std::string& U) {
  const std::size_t Dot = U.find('.');
  if (Dot == std::string::npos || !IsPlainWord(std::string_view(U).substr(0, Dot)) ||
      !IsPlainWord(std::string_view(U).substr(Dot + 1)))
    return false;
  const std::string First = U.substr(0, Dot);
  std::string Of, Type;
  return !TextDeclares(First) && !FDeclaredTypes.count(First) && !FLoopIndexes.count(First) &&
         FCursoareLoop.indexOf(First) < 0 && First != Upper(FPackageName) && !FindPackageGlobal(First, Of, Type) &&
         !IsOracleSuppliedRoutine(U);
}

bool TOracleToPostGre::OtherPackageHeld(const std::string& U) {
  const std::size_t Dot = U.find('.');
  if (Dot == std::string::npos) return false;
  const std::size_t End = std::min(U.find('.', Dot + 1), U.size());
  const std::string Package = U.substr(0, Dot), Var = U.substr(Dot + 1, End - Dot - 1);
  if (FFunctiiSet && FFunctiiSet->findKey({pf::rtl::Value(Upper(SkemaOraZederi)), pf::rtl::Value(Package),
                                           pf::rtl::Value(Var)}))
    return true;
  return ServerRoutine(Package + "." + Var).Count > 0;
}

bool TOracleToPostGre::ServerComposite(const std::string& Type) const {
  if (const auto Known = FServerComposites.find(Type); Known != FServerComposites.end()) return Known->second;
  bool Composite = false;
  try {
    const pf::db::ResultSet R = g_CurrentConnection->executeWithParams(
        "SELECT typtype::text FROM pg_type WHERE oid = to_regtype(" + SqlLiteral(Type) + ")", pf::db::Params());
    Composite = !R.rows.empty() && !R.rows[0].empty() && R.rows[0][0] && *R.rows[0][0] == "c";
  } catch (const std::exception&) {
    // A server that cannot answer holds no record type.
  }
  return FServerComposites[Type] = Composite;
}

std::optional<TOracleToPostGre::TOtherRecordField> TOracleToPostGre::AnotherPackagesRecordField(
    const std::string& Name, bool InQuery) {
  // pkg.v.f (and deeper fields): its first two parts name another package's variable, the others fields of it.
  const std::string U = Upper(Trim(Name));
  if (NameParts(U) < 3) return std::nullopt;
  // A collection's method is no field.
  static const std::set<std::string> Methods{"COUNT", "FIRST", "LAST",   "LIMIT",  "EXISTS",
                                             "NEXT",  "PRIOR", "DELETE", "EXTEND", "TRIM"};
  if (Methods.count(U.substr(U.rfind('.') + 1))) return std::nullopt;
  // schema.package.name of a package Oracle supplies is its routine or constant.
  if (const std::size_t Last = U.rfind('.'); IsOracleSuppliedRoutine(U.substr(U.rfind('.', Last - 1) + 1)) ||
                                             IsOracleSuppliedRoutine(U.substr(0, U.find('.', U.find('.') + 1))))
    return std::nullopt;
  const std::size_t Second = U.find('.', U.find('.') + 1);
  const std::string Variable = U.substr(0, Second), Field = Trim(Name).substr(Second + 1);
  for (std::size_t From = Second + 1; From <= U.size();) {
    const std::size_t End = std::min(U.find('.', From), U.size());
    if (!IsPlainWord(std::string_view(U).substr(From, End - From))) return std::nullopt;
    From = End + 1;
  }
  if (!NamesAnotherPackage(Variable)) return std::nullopt;
  // Its accessors, as its translation created them: a getter of its record type, a setter taking it.
  const std::string Package = Variable.substr(0, Variable.find('.')), Var = Variable.substr(Variable.find('.') + 1);
  const bool Known = FFunctiiSet && FFunctiiSet->findKey({pf::rtl::Value(Upper(SkemaOraZederi)),
                                                          pf::rtl::Value(Package), pf::rtl::Value(Var)});
  if (!PostgresSession()) {
    if (!Known && InQuery) return std::nullopt;
    MarkNotTranslated("field " + Trim(Name) + " of another package's record variable, without a session's server",
                      FCurrentLine);
    return TOtherRecordField{};
  }
  const TServerRoutine& Get = ServerRoutine(Variable);
  const TServerRoutine& Set = ServerRoutine(Package + ".SET" + Var);
  const bool Held = Get.Single && Get.Routines.front().Function && Get.Routines.front().Types.size() == 2 &&
                    Set.Single && !Set.Routines.front().Function && Set.Routines.front().Types.size() == 1 &&
                    Set.Routines.front().Types.front() == Get.Routines.front().Types.front() &&
                    ServerComposite(Get.Routines.front().Types.front());
  if (!Held) {
    // In a query a schema's table and column; in PL/SQL nothing else than another package's record is named so.
    if (!Known && Get.Count == 0 && InQuery) return std::nullopt;
    // Read either way, schema.pkg.v as well as pkg.v.field, it names a package nothing declares: what is wanting
    // is that package's variable, not a record of it.
    if (!Known && Get.Count == 0 && Get.Asked && !OtherPackageHeld(U.substr(U.find('.') + 1))) {
      MarkNotTranslated(Undeclared("variable " + Trim(Name) + " of another package"), FCurrentLine);
      return TOtherRecordField{};
    }
    MarkNotTranslated("field " + Trim(Name) + " of another package's variable, no record the server holds",
                      FCurrentLine);
    return TOtherRecordField{};
  }
  return TOtherRecordField{Get.PGName, Set.PGName, Get.Routines.front().Types.front(), Field};
}
