#pragma once
// Where an index puts the rows without a value in a field it sorts up.

#include "pf/db/types.h"

namespace pf::db {

// After the other rows, as a server's ORDER BY puts them (an index option beside ixDescNullsLast, which does the
// same for the fields sorted down).
inline constexpr IndexOptions ixAscNullsLast = 256u;

}  // namespace pf::db
