/*
 * Compares the text helpers with the standard streams, whose results serve as the expected values,
 * and reads a file back whole. Edge cases come from the inputs: empty text, separators at either
 * end or in a row, and runs of mixed blanks.
 */
#include "platform/services/TextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// What std::getline gives, which scripts and settings were read with before.
std::vector<std::string> GetlinePieces(const std::string& text, char sep) {
    std::istringstream in(text);
    std::vector<std::string> out;
    // An empty piece between separators counts, but nothing follows a final one: "a," gives one
    // piece and "a,b,," gives three.
    for (std::string piece; std::getline(in, piece, sep);) out.push_back(piece);
    return out;
}

TEST(TextFile, FieldsAndWordsSplitAsStreamsDid) {
    for (const char* text : {"", ",", "a", "a,", ",a", "a,,b", "fill=0.5,latency=1-2", "a,b,,", "\n\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SplitFields(text, ','), GetlinePieces(text, ','));
        EXPECT_EQ(SplitFields(text, '\n'), GetlinePieces(text, '\n'));
    }
    for (const char* text : {"", "   ", "C4", "  C4  E4:2 |\tG4+B4\n", "-:2 -"}) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        EXPECT_EQ(SplitWords(text), words);
    }
    // Streams print six significant digits by default, so 123456789 becomes 1.23457e+08.
    for (double v : {0.0, 1.5, -0.25, 1e-7, 123456789.0, double(3.0f / 7.0f)}) {
        std::ostringstream s;
        s << v;
        EXPECT_EQ(ShortNumber(v), s.str());
    }
}

TEST(TextFile, AFileIsReadWholeAndAMissingOneIsReported) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bt-textfile-test.txt";
    std::string text(100000, 'x');
    text[70000] = '\0';  // binary-safe
    {
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string read;
    EXPECT_TRUE(ReadTextFile(file, read));
    EXPECT_EQ(read, text);
    std::filesystem::remove(file);
    // The string still holds the 100000 bytes of the first read, so this also shows that a failed
    // read clears it.
    EXPECT_FALSE(ReadTextFile(file, read));
    EXPECT_TRUE(read.empty());
}

}  // namespace
