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

// Only a table or a view: a missing one raises what Oracle's does (-942) in both. Oracle's PURGE skips a recycle bin
// PostgreSQL does not keep; CASCADE CONSTRAINTS, which drops other tables' keys only, has no PostgreSQL equal, and a
// missing sequence, index or routine raises another error than Oracle's there.
std::optional<std::string> DropInPG(const std::string& Oracle) {
  if (Oracle.size() > 1000) return std::nullopt;
  static const std::regex Drop(
      R"(^\s*DROP\s+(TABLE|VIEW)\s+([A-Za-z_][A-Za-z0-9_$]*(\.[A-Za-z_][A-Za-z0-9_$]*)?)(\s+PURGE)?\s*$)",
      std::regex::icase);
  std::smatch M;
  if (!std::regex_match(Oracle, M, Drop)) return std::nullopt;
  if (M[4].matched && Upper(M[1].str()) != "TABLE") return std::nullopt;
  return "DROP " + Upper(M[1].str()) + " " + M[2].str();
}

// A table's rows removed. Its storage clauses (DROP or REUSE STORAGE) change nothing a statement reads. CASCADE
// (Oracle's takes only children whose keys delete in cascade, PostgreSQL's every referencing table) and the
// materialized view log's clauses have no PostgreSQL equal. Both refuse a table another table's key references.
std::optional<std::string> TruncateInPG(const std::string& Oracle) {
  if (Oracle.size() > 1000) return std::nullopt;
  static const std::regex Truncate(
      R"(^\s*TRUNCATE\s+TABLE\s+([A-Za-z_][A-Za-z0-9_$#]*(\.[A-Za-z_][A-Za-z0-9_$#]*)?)(\s+(DROP|REUSE)\s+STORAGE)?\s*$)",
      std::regex::icase);
  std::smatch M;
  if (!std::regex_match(Oracle, M, Truncate)) return std::nullopt;
  return "TRUNCATE TABLE " + M[1].str();
}

bool ExternalTableDdl(const std::string& Oracle) {
  static const std::regex External(
      R"(^\s*ALTER\s+TABLE\s+[A-Za-z_][A-Za-z0-9_$#."]*\s+(LOCATION|DEFAULT\s+DIRECTORY|ACCESS\s+PARAMETERS)\b)",
      std::regex::icase);
  return std::regex_search(Oracle.substr(0, 300), External);
}

}  // namespace ora2pg
