#pragma once
// Reading SQL text the way the servers do, for the few decisions the framework takes on a statement's text: where
// literals, quoted names and comments begin and end, whether a keyword stands in the statement itself, and the
// masking of passwords in every text that is traced or shown (RedactSqlSecrets). The trace of this layer and the
// data layer above it share these routines.

#include <cstddef>
#include <string>
#include <string_view>

// The end (one past) of the literal, quoted name, comment or dollar-quoted string that opens at s[i]; i itself when
// nothing opens there. Understood: '...' with doubled quotes, E'...' with backslash escapes, Oracle q'[...]',
// "..." names, -- and /* */ comments, $tag$...$tag$. An unterminated one runs to the end of the text.
std::size_t SqlQuotedEnd(std::string_view s, std::size_t i);

// Whether the keyword (upper case) stands as a whole word in the statement itself: never inside a literal, a quoted
// name, a comment or a dollar-quoted string.
bool SqlHasKeyword(std::string_view s, std::string_view UpperWord);

// The text with every password it carries masked as *****: the literal after PASSWORD ('...', E'...', "...",
// $$...$$), the literal or word after IDENTIFIED BY and IDENTIFIED BY VALUES, every quoted argument of the
// administration password procedure SET_KVZ_USERS_ADMIN_PASS(...), and the value of a parameter whose name holds
// PASS or PAROLA in a parameter trace ("P_PASS = value; ", "p_pass => 'x'"). Quoted literals elsewhere are copied
// unchanged. The statement sent to a server is never this text.
std::string RedactSqlSecrets(std::string_view s);
