#pragma once
// Oracle SQL and PL/SQL source to the XML parse tree the translator walks.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvz::oraparser {

// Source text that does not parse; line and column are 1-based.
class ParseError : public std::runtime_error {
public:
  ParseError(const std::string& reason, int line, int column);
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& reason() const { return reason_; }

private:
  std::string reason_;
  int line_;
  int column_;
};

// Deepest nesting read (parentheses, sub-queries, blocks, nested routines, chained unary operators); deeper text is
// answered with an error.
inline constexpr int kMaxNesting = 255;

// The parse tree of source: the XML declaration alone on the first line, then the document on the second.
// Raises ParseError.
std::string toXml(std::string_view source);

// The tree of the last text read stays until this is called (once its answer is out) or the next text is read:
// taking a large tree down takes time the translator need not wait for.
void releaseLastTree();

// The agent's answer for the text of a request file: the parse tree, or one line starting with "ERROR" (a
// parse error, or a text already in PostgreSQL syntax, which this parser does not read).
std::string answerFor(std::string_view source, bool pgSyntax);
// The same answer in the pieces it was written in, each written out after the other (a large answer is not joined
// into one text first). What the agent cannot hold (a text whose tree or answer outgrows the memory it may take) is
// answered with an ERROR line too.
std::vector<std::string> answerPiecesFor(std::string_view source, bool pgSyntax);
// The ERROR line for a request the agent cannot hold.
std::string tooLargeAnswer();

}  // namespace kvz::oraparser
