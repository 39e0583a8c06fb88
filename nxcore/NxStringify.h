#pragma once

#include <string>

// Number-to-text conversion with the standard stream formatting (precision 6
// for floating point). Throws NxCastException when the stream fails.
std::string stringify(int value);
std::string stringify(unsigned int value);
std::string stringify(float value);
std::string stringify(double value);

// Rounds to the given number of decimals first (halves go to the even
// neighbour), so trailing zeros disappear: stringify(0.125, 2) is "0.12".
std::string stringify(float value, double decimals);
std::string stringify(double value, double decimals);
