#pragma once
// Database errors of the data engine. The texts are produced verbatim: calling code matches some of them.

#include <string>
#include <initializer_list>
#include <string_view>

#include "pf/rtl/exceptions.h"

namespace pf::db {

class EDatabaseError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A memory-table file that is not ours, of an unknown version, cut short or damaged (checksum mismatch).
class EMemTableFormat : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

namespace msg {
inline constexpr std::string_view NotEditing = "Dataset not in edit or insert mode";
inline constexpr std::string_view EmptyDataSet = "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr std::string_view FieldNotFound = "Field '%s' not found";
inline constexpr std::string_view FieldRequired = "Field '%s' must have a value";
inline constexpr std::string_view FieldReadOnly = "Field '%s' cannot be modified";
inline constexpr std::string_view DataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr std::string_view RefreshPending = "Cannot refresh a dataset with pending changes";
inline constexpr std::string_view BookmarkNotFound = "[FireDAC][Comp][DS]-200. Bookmark is not found for dataset [%s]";
inline constexpr std::string_view FilterExpression = "Filter expression error: %s";
inline constexpr std::string_view NoIndex = "No index currently active";
inline constexpr std::string_view IndexNotFound = "Index '%s' not found";
inline constexpr std::string_view KeyViolation = "Key violation";
inline constexpr std::string_view InvalidFieldValue = "'%s' is not a valid value for field '%s'";
inline constexpr std::string_view FieldRange = "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr std::string_view DuplicateFieldName = "Duplicate field name '%s'";
inline constexpr std::string_view FieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr std::string_view MissingDataSet = "Missing DataSet property";
inline constexpr std::string_view CircularDataLink = "Circular datalinks are not allowed";
inline constexpr std::string_view NoFieldDefs = "Cannot create a dataset without field definitions";
inline constexpr std::string_view BadFileFormat = "'%s' is not a valid memory table file: %s";
}  // namespace msg

// Replaces each "%s" of a message pattern by the next argument, in order.
std::string fmtMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// "<name>: <msg>" when the component has a name, else "<msg>" (the database error of one dataset).
std::string databaseErrorText(std::string_view message, std::string_view componentName);
[[noreturn]] void databaseError(std::string_view message, std::string_view componentName = {});

// The bookmark text for a dataset name.
std::string bookmarkNotFoundText(std::string_view dataSetName);

}  // namespace pf::db
