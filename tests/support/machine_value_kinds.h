// The kinds of value a machine field holds, as the code that walks
// MACHINE_FIELDS tells them apart: a number or flag, an optional number
// (absent where the machine has no such answer) or a set of numbers.
#pragma once

#include <optional>
#include <set>
#include <type_traits>

template <typename T>
struct IsOptional : std::false_type {
};
template <typename V>
struct IsOptional<std::optional<V>> : std::true_type {
};
template <typename T>
struct IsSet : std::false_type {
};
template <typename K>
struct IsSet<std::set<K>> : std::true_type {
};
