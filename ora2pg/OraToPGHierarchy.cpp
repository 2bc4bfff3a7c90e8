// The translator's hierarchical queries: CONNECT BY as a recursive query. It belongs to the translator unit
// (ora2pg/OraToPGTools.h).

#include "ora2pg/OraToPGShared.h"

#include <sstream>
#include <string>

using namespace ora2pg;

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

// The table the single FROM item of a query names (upper case); empty for any other FROM clause.
std::string SingleTable(const XmlNode& Spec) {
  const XmlNode FC = Spec.firstChild("from_clause");
  if (!FC || TOracleToPostGre::CountChildNodes(FC, "table_reference") != 1) return {};
  const XmlNode Ref = FC.firstChild("table_reference");
  if (Ref.attribute("type") != "objectname") return {};
  return Upper(Trim(ChildText(Ref.firstChild("named_table_reference").firstChild("table_name"), "full_name")));
}

// Whether a query's FROM gives at most one row: DUAL, or a WITH query of DUAL's row (with no set operation). With
// is the WITH query its single table names, if any.
bool AtMostOneRow(const XmlNode& Spec, const XmlNode& With) {
  if (SingleTable(Spec) == "DUAL") return true;
  const XmlNode Named = With.firstChild("select_statement");
  if (!Named) return false;
  const std::vector<XmlNode> Branches = TOracleToPostGre::QueryBranches(Named.firstChild("query_expression"));
  return Branches.size() == 1 && !Branches[0].firstChild("hierarchial_clause") &&
         SingleTable(Branches[0]) == "DUAL";
}

}  // namespace

bool TOracleToPostGre::HierarchyAsRecursiveQuery(const XmlNode& Spec, const std::string& StartPG,
                                                 const std::string& FromPG, std::string& Tree,
                                                 std::string& SiblingOrder) {
  const XmlNode H = Spec.firstChild("hierarchial_clause");
  const XmlNode CB = H.firstChild("connect_by_clause");
  if (!CB || !CB.firstChild("expression") || SingleTable(Spec).empty()) return false;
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
  // Over a source of one row, each level's row is that row again: its columns are the same in both.
  const std::string Single = SingleTable(Spec);
  const bool OneRow = AtMostOneRow(Spec, Single.empty() ? XmlNode() : VisibleWithQuery(Spec, Single));
  const auto LevelBound = [&](const XmlNode& E, std::string& Op, std::string& Bound) {
    if (NodeAttribute(E, "expr_type") != "simple_comparison_t") return false;
    const XmlNode C = E.firstChild("comparison_expr");
    Op = NodeAttribute(C, "type");
    if ((Op != "<=" && Op != "<") || ExprName(C.firstChild("first_expr")) != "LEVEL") return false;
    const XmlNode Right = C.firstChild("second_expr");
    // On a table, a name in the bound could be a column of either row: only a value the text knows is taken.
    const ValueKind Kind = KindOf(Right);
    if (OneRow ? Kind == ValueKind::Date || Kind == ValueKind::Interval : Kind != ValueKind::Number) return false;
    Bound = GetExpression(Right, false).PG;
    return true;
  };
  std::string Op, Bound;
  // SELECT ... FROM dual CONNECT BY LEVEL <= n: the numbers 1 to n (the first row whatever n is, NULL too); LEVEL < n
  // stops before the first whole number not below n.
  const XmlNode Siblings = Upper(NodeAttribute(Spec.firstChild("order_by_clause"), "siblings")) == "TRUE"
                              ? Spec.firstChild("order_by_clause")
                              : kNoNode;
  if (OneRow) {
    if (Parts.size() != 1 || !FHier.Paths.empty() || !FHier.Roots.empty() || Siblings || UsesLeaf ||
        !StartPG.empty() || !LevelBound(Parts[0], Op, Bound)) return false;
    const std::string Levels = "generate_series(1, GREATEST(" +
                               (Op == "<" ? "CEIL((" + Bound + ")::numeric) - 1" : "(" + Bound + ")") +
                               ", 1)) kvz_tree(kvz_level)";
    Tree = Dual ? Levels : FromPG + " CROSS JOIN LATERAL " + Levels;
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
