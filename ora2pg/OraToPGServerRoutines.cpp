// What the session's server holds of the routines a text calls but does not declare: their kind, the modes of
// their parameters, and whether their bodies surely change nothing. It belongs to the translator unit
// (ora2pg/OraToPGTools.h). Earlier translations (or anyone) created them where the session's search path finds them.

#include "ora2pg/OraToPGShared.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "data/KalvSQLConnection.h"
#include "pf/db/params.h"

using namespace ora2pg;

namespace {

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
    Found.Count = static_cast<int>(R.rows.size());
    Found.Asked = true;
  } catch (const std::exception&) {
    // A server that cannot answer tells of no routine.
  }
  return Found;
}

bool TOracleToPostGre::ServerProcedure(const std::string& Name) const { return ServerRoutine(Name).Procedure; }

bool TOracleToPostGre::ServerHoldsTable(const std::string& Name) const {
  if (!g_CurrentConnection || !g_CurrentConnection->connected() || Upper(g_CurrentConnection->driverName()) != "PG" ||
      Trim(Name).empty())
    return false;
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
