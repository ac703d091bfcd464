#pragma once
// The limits of a program and its run. Each is generous beside a 64 KB machine, and
// each ends in a BASIC error, never in an exhausted machine.
#include <cstddef>

namespace orvela::basic {

constexpr std::size_t kMaxProgramBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxProgramLines = 65530;
constexpr std::size_t kMaxLineBytes = 65535;
constexpr int kMaxExpressionDepth = 100;
constexpr std::size_t kMaxGosubDepth = 10000;
constexpr std::size_t kMaxForDepth = 1000;
constexpr std::size_t kMaxFunctionDepth = 1000;
constexpr std::size_t kMaxTextLength = 65535;
// Arrays (8 bytes a number, 32 a text slot plus its characters) and texts together.
constexpr std::size_t kMaxDataBytes = 64 * 1024 * 1024;
constexpr std::size_t kTextSlotBytes = 32;
constexpr std::size_t kNumberBytes = 8;

}  // namespace orvela::basic
