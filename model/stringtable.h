/*
 * Declares three language blocks of 48 UTF-8 texts each, keyed by a base id.
 */
#pragma once
#include <array>

namespace orvela {

constexpr int kStringsPerLanguage = 48;

struct LanguageBlock {
    int base;
    std::array<const char*, kStringsPerLanguage> texts;  // UTF-8
};

extern const std::array<LanguageBlock, 3> kStringTable;

}  // namespace orvela
