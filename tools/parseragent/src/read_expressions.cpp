// The grammar's expressions, compiled apart from the rest of it.
#include "tree.h"

namespace kvz::oraparser::detail {

bool readPart(g::part_tag<g::expr>, Input& in, FlatNodes& nodes) { return readBody<g::expr_body>(in, nodes); }

}  // namespace kvz::oraparser::detail
