#pragma once
// Evaluation of a small arithmetic expression typed where a number is expected: + - * /, parentheses, numbers
// written as ReadNumberText reads them. Bad input never raises: it sets the caller's error flag and gives 0.

#include <string>

// A number as a user types or pastes it, written back in the settings' form: an optional "-", the integer digits,
// and the decimal separator with the fraction digits when there are any ("-1234,5"; no thousand separators, no
// leading or trailing zeros beyond the one integer digit). A "." (or the settings' thousand separator) separates
// groups only where the first group has 1 to 3 digits (not a lone 0) and every later one exactly three
// ("1.234", "1.234.567", "1.234,5"); otherwise a single "." is the decimal point ("12.5", "0.500"). A power of
// ten ("E3", "e-2") may follow and is kept. Any other
// text ("20.5.3", "20,5,3", "abc", an empty one) does not read: false, Number untouched.
bool ReadNumberText(const std::string& Text, std::string& Number);
// The value of Text. Error is only ever set (the caller clears it first); once it is set the result is 0.
// UsedMulDiv tells whether "*" or "/" occurred anywhere. An empty text gives 0.
double EvalExpression(const std::string& Text, bool& Error, bool& UsedMulDiv);
// A value as the evaluator writes it back into a text: "0" when integral, else "0.##########".
std::string CalcNumberToText(double Value);
// The nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
double RoundHalfAwayFromZero(double Value);
// Value rounded to Decimals places, halves away from zero. The value is nudged 1e-10 away from zero first so that
// a binary value just below a half (2.675 stored as 2.67499...) still rounds the way it was typed; values within
// 1e-10 of zero give 0.
double RoundToDecimals(double X, int Decimals);
