#pragma once
// Filter expressions over the fields of a record:
//   OR AND NOT, = <> < > <= >=, IS [NOT] NULL, [NOT] LIKE ('%' and '_'), [NOT] BETWEEN a AND b, [NOT] IN (...),
//   + - * / ||, 'text' (doubled quotes), numbers with '.', field names (bare or [quoted]), NULL, TRUE, FALSE and
//   the functions NVL UPPER LOWER TRUNC TO_DATE TO_CHAR CHR SUBSTR LENGTH TRIM.
// Comparisons with Null are unknown (a record passes only when the whole expression is true). With
// foCaseInsensitive strings compare ignoring case; unless foNoPartialCompare, "= 'abc*'" matches a prefix.
// Errors: EDatabaseError("Filter expression error: <detail>").

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pf/db/types.h"
#include "pf/rtl/value.h"

namespace pf::db {

namespace detail {
struct FilterNode;
}

class FilterExpression {
public:
  // Maps a field name to an index the evaluator passes back (-1 = no such field: a compile error).
  using FieldResolver = std::function<int(std::string_view name)>;
  using FieldReader = std::function<rtl::Value(int index)>;

  static std::unique_ptr<FilterExpression> compile(std::string_view text, FilterOptions options,
                                                   const FieldResolver& resolve);
  ~FilterExpression();

  // The expression's value (Null for unknown).
  rtl::Value evaluate(const FieldReader& read) const;
  // True only when the value is a true boolean.
  bool matches(const FieldReader& read) const;

private:
  FilterExpression() = default;
  std::unique_ptr<detail::FilterNode> root_;
  FilterOptions options_ = 0;
};

// LIKE matching: '%' any run, '_' one character (code points).
bool likeMatch(std::string_view text, std::string_view pattern, bool caseInsensitive);

}  // namespace pf::db
