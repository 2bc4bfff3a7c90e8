// The grammar's units, declarations and types: the parts it reads apart (statements, expressions, queries) are
// read by units of their own.
#include "tree.h"

namespace kvz::oraparser::detail {

bool readScript(Input& in, FlatNodes& nodes) { return tao::pegtl::parse<g::script, tao::pegtl::nothing, Tracking>(in, nodes); }

}  // namespace kvz::oraparser::detail
