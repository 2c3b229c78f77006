#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Files and text without iostreams, whose locale machinery is a good part of the browser
// build's download.

// The whole file as it is on disk; false when it cannot be opened or read.
bool ReadTextFile(const std::filesystem::path& file, std::string& out);

// The pieces between separators, as std::getline reads them: empty pieces are kept, except
// one after a final separator ("a,,b" gives "a", "", "b"; "a," gives "a"; "" gives none).
std::vector<std::string> SplitFields(const std::string& text, char separator);

// The runs of characters between white space ("  C4  E4:2 " gives "C4", "E4:2").
std::vector<std::string> SplitWords(const std::string& text);

// A number as printf's %g writes it (six significant digits), as streams do by default.
std::string ShortNumber(double v);

}  // namespace platform
