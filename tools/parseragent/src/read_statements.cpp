// The grammar's statements, compiled apart from the rest of it.
#include "tree.h"

namespace kvz::oraparser::detail {

bool readPart(g::part_tag<g::stmt>, Input& in, FlatNodes& nodes) { return readBody<g::stmt_body>(in, nodes); }

}  // namespace kvz::oraparser::detail
