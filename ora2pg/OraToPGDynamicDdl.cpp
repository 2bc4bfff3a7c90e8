// A CREATE TABLE that dynamic SQL runs. The parser agent reads DDL as its kind only, so a table's columns are
// written here: each column's Oracle type as PostgreSQL's, its literal default and its keys as written. Anything
// else (a CHECK, a foreign key, storage clauses, a type no rule maps) gives nothing, and the statement is marked.
#include <regex>

#include "ora2pg/OraToPGShared.h"

namespace ora2pg {

namespace {

// A column's Oracle type as a PostgreSQL type the server holds; empty for a type no rule maps.
std::string ColumnType(const std::string& OraType) {
  const std::string PG = OraTypeToPG(OraType);
  static const std::regex Known(
      R"(^(varchar|char|nchar|character|numeric|timestamp|timestamptz|text|bytea|double precision|real|interval|xml)(\s*\(\s*\d+\s*(,\s*-?\d+\s*)?\))?$)",
      std::regex::icase);
  return std::regex_match(PG, Known) ? PG : std::string();
}

// Where a column's constraints start after its type: at the first of their words outside parentheses.
std::size_t ConstraintsStart(const std::string& U) {
  static const std::regex Word(R"(\b(DEFAULT|NOT|NULL|PRIMARY|UNIQUE|CONSTRAINT|CHECK|REFERENCES)\b)");
  for (std::sregex_iterator It(U.begin(), U.end(), Word), End; It != End; ++It) {
    const std::string Before = U.substr(0, It->position());
    if (std::count(Before.begin(), Before.end(), '(') == std::count(Before.begin(), Before.end(), ')'))
      return It->position();
  }
  return U.size();
}

}  // namespace

std::optional<std::string> CreateTableInPG(const std::string& Oracle) {
  // The patterns below are matched by a recursive matcher: a text far longer than a table's definition is not one.
  if (Oracle.size() > 8000) return std::nullopt;
  std::string Text = Oracle;
  std::replace(Text.begin(), Text.end(), '\r', ' ');
  std::replace(Text.begin(), Text.end(), '\n', ' ');
  static const std::regex Table(R"(^\s*CREATE\s+TABLE\s+([A-Za-z_][A-Za-z0-9_$#]*(\.[A-Za-z_][A-Za-z0-9_$#]*)?)\s*\((.*)\)\s*$)",
                                std::regex::icase);
  std::smatch M;
  if (!std::regex_match(Text, M, Table)) return std::nullopt;
  static const std::regex Key(R"(^(CONSTRAINT\s+[A-Za-z_][A-Za-z0-9_$#]*\s+)?(PRIMARY\s+KEY|UNIQUE)\s*\(\s*[A-Za-z_][A-Za-z0-9_$#\s,]*\)$)",
                              std::regex::icase);
  static const std::regex Column(R"(^([A-Za-z_][A-Za-z0-9_$#]*)\s+(.+)$)");
  static const std::regex Tail(
      R"(^(DEFAULT\s+(-?\d+(\.\d+)?|'[^']*'|NULL)\s*)?(NOT\s+NULL\s*|NULL\s*)?(PRIMARY\s+KEY|UNIQUE)?$)",
      std::regex::icase);
  std::string Columns;
  for (const std::string& Part : SplitTopLevel(M[3].str())) {
    const std::string Item = Trim(Part);
    std::smatch C;
    std::string Written;
    if (std::regex_match(Item, Key)) {
      Written = Item;
    } else if (std::regex_match(Item, C, Column)) {
      const std::string Rest = C[2].str();
      const std::size_t At = ConstraintsStart(Upper(Rest));
      const std::string Type = ColumnType(Trim(Rest.substr(0, At)));
      const std::string Constraints = Trim(Rest.substr(At));
      if (Type.empty() || !std::regex_match(Constraints, Tail)) return std::nullopt;
      Written = C[1].str() + " " + Type + (Constraints.empty() ? "" : " " + Constraints);
    } else {
      return std::nullopt;
    }
    Columns += (Columns.empty() ? "" : ", ") + Written;
  }
  return "CREATE TABLE " + M[1].str() + " (" + Columns + ")";
}

}  // namespace ora2pg
