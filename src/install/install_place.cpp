/*
 * Compares two paths either byte for byte or by Unicode case folding, as the given PathCase asks.
 */
#include "install/install_place.hpp"

#include "install/fold_case.hpp"

bool samePath(std::string_view a, std::string_view b, PathCase rule) {
  return rule == PathCase::exact ? a == b : equalUnicodeFold(a, b);
}
