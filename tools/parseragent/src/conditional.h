#pragma once
// What the parser does with a text before its grammar reads it: Oracle's preprocessor (conditional compilation),
// and where the routines of a package body start and end, so that a routine the grammar cannot read is set apart
// and the others are read.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvz::oraparser {

// A value of a condition of $IF as the text tells it: Unknown where only the compiling server could tell.
struct CcValue {
  enum Kind { Unknown, Null, Bool, Number, Text } kind = Unknown;
  bool b = false;
  long lo = 0, hi = 0;  // a number known to lie between lo and hi
  std::string s;
  static CcValue null() { return {Null, false, 0, 0, {}}; }
  static CcValue boolean(bool b) { return {Bool, b, 0, 0, {}}; }
  static CcValue number(long lo, long hi) { return {Number, false, lo, hi, {}}; }
  static CcValue text(std::string s) { return {Text, false, 0, 0, std::move(s)}; }
};

// Reads a condition of $IF. Oracle's release is taken as one of 12 to 23, the oldest the translated constructs need:
// DBMS_DB_VERSION.VERSION lies between them, VER_LE_n is FALSE for n up to 11 and unknown after. Any other name (in
// capitals, "PKG.NAME" or "$$NAME") is asked of names, and a "$$NAME" names does not know has its inquiryValue;
// the operators are Oracle's for static expressions (NOT, AND, OR, IS [NOT] NULL, the comparisons), with NULL as
// in three-valued logic. A condition whose value differs between the releases, or
// reads what names does not know, is Unknown.
CcValue readCondition(std::string_view text, const std::function<CcValue(const std::string&)>& names);

// The value Oracle compiles in for an inquiry directive ("$$NAME", in capitals) that the unit's own text does not
// tell: Unknown for a predefined one (the unit's name and line, which the caller knows, or a compilation parameter,
// which only the compiling server knows), NULL for any other -- the code is compiled with PLSQL_CCFLAGS empty, and
// Oracle reads a directive that is neither predefined nor set as NULL, and $$PLSQL_CCFLAGS itself as NULL.
CcValue inquiryValue(const std::string& directive);

// The text as Oracle's preprocessor leaves it: each $IF ... $END whose conditions are known from the text alone
// (literals, DBMS_DB_VERSION and the flags nothing sets) replaced by the branch chosen, nested ones within it likewise, wherever they stand
// (in a statement, an expression, a declaration or a routine's head). The text keeps its length and its lines: what
// is left out becomes blanks. An $IF whose choice is unknown, or whose branch chosen holds $ERROR, stays as it is,
// for the grammar to read (and the writer to mark) or to fail on. Empty when nothing changes.
std::string preprocessed(std::string_view source);

// A routine defined at the top level of a package body: where its head starts, where its IS / AS ends (its
// declarations and statements follow) and where the ";" after its END stands. The body's initialisation is one
// too: where its BEGIN starts and ends (its statements and handlers follow) and where the package's END stands.
struct RoutineSpan {
  std::size_t head = 0, body = 0, semicolon = 0;
  bool initialization = false;
};
std::vector<RoutineSpan> packageRoutines(std::string_view source);

// An item of a package specification or body other than a routine's definition: a declaration (a variable, a
// constant, a type or subtype, a cursor, an exception, a pragma, a routine's declaration, an $IF ... $END around
// some of them, or a stray line such as a "/" or a SQL*Plus command), the clauses of the package's head between its
// name and IS / AS, or the package's END. It runs from where the item before it ends (so the blanks and comments in
// front belong to it) to just after its ";". names are what it declares, in capitals: a routine naming one of
// them cannot be written once the item is set apart.
struct PackageItem {
  enum Kind { Declaration, Header, End };
  std::size_t begin = 0, end = 0;
  Kind kind = Declaration;
  std::vector<std::string> names;
};
std::vector<PackageItem> packageItems(std::string_view source);

// What the declarations of a text declare (as PackageItem's names), the words of an $IF around them passed over.
std::vector<std::string> declaredNames(std::string_view declarations);

}  // namespace kvz::oraparser
