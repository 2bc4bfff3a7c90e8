#pragma once
// Small text routines of the data layer, the list and search forms and the designer, and the wrappers that
// start and stop a named counter of the process-wide counter set.

#include <cstdint>
#include <string>

// Cuts the part between StartMarker and EndMarker out of S and returns it (markers searched case-sensitively
// from the start). With an empty StartMarker: the part before EndMarker, S keeps what follows it. With an empty
// EndMarker: everything after StartMarker, S keeps what stood before it. With both and EndMarker missing after
// StartMarker: the rest after StartMarker, which S also becomes. A first marker not found: empty, S unchanged.
std::string CutBetween(std::string& S, const std::string& StartMarker, const std::string& EndMarker);
// The text without blanks and control characters at both ends.
std::string TrimBoth(const std::string& S);
// The decimal text of Value preceded by PadChar up to Width characters (in front of a minus sign too).
std::string PadIntLeft(std::int32_t Value, std::int32_t Width, char PadChar);
// S without any occurrence of Ch; a text longer than 255 characters raises ERangeError.
std::string RemoveChar(char Ch, const std::string& S);
// ProcTimeStart / ProcTimeStop on g_ProcCounters when that set exists.
void GlobalProcTimeStart(const std::string& Name);
void GlobalProcTimeStop(const std::string& Name);
