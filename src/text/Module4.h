#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text routines for paths and for the open dialog's chosen-names text: one full path, or a
// folder followed by a NUL and a name for each chosen file.
namespace text::Module4 {

// The number of files the chosen-names text names: its NUL count, or 1 when it holds none.
// Throws std::overflow_error for a text of more than 32,767 bytes.
std::int16_t CountSelectedFiles(std::string_view text);

// The full path of the `index`-th chosen file, counted from 1. One above the count gives the
// folder alone. Throws std::invalid_argument for an index that names no entry and
// std::overflow_error for a text of more than 32,767 bytes.
std::string GetSelectedFile(std::string_view text, std::int16_t index);

// The text after the last path separator; empty when there is none or it ends the text.
std::string GetFileNamePart(std::string_view text);

} // namespace text::Module4
