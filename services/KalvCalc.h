#pragma once
// Evaluation of a small arithmetic expression typed where a number is expected: + - * /, parentheses, numbers
// written with the format settings' decimal separator (thousand separators are ignored). Bad input never
// raises: it sets the caller's error flag and gives 0.

#include <string>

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
