// The grammar's queries, compiled apart from the rest of it.
#include "tree.h"

namespace kvz::oraparser::detail {

bool readPart(g::part_tag<g::query_expr>, Input& in, FlatNodes& nodes) { return readBody<g::query_expr_body>(in, nodes); }

}  // namespace kvz::oraparser::detail
