/*
 * Reads whole files in binary chunks and cuts text into fields or words by scanning with indexes
 * and copying each piece out.
 */
#include "platform/services/TextFile.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace platform {

bool ReadTextFile(const std::filesystem::path& file, std::string& out) {
    out.clear();
    // unique_ptr skips its deleter for a null pointer, so fclose never sees a failed open.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.string().c_str(), "rb"), &std::fclose);
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    // fread returns 0 at the end and on an error alike; after an error, out keeps what was read so
    // far.
    return !std::ferror(f.get());
}

std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        // For "a," this gives 2, the text's size, so the loop ends without an empty last piece.
        start = end + 1;
    }
    return out;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    auto space = [&](size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
    while (i < text.size()) {
        while (i < text.size() && space(i)) ++i;
        size_t start = i;
        while (i < text.size() && !space(i)) ++i;
        // Trailing white space leaves an empty run here, which is not a word.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string ShortNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace platform
