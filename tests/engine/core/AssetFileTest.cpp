// Reading asset files: missing, folder, endless and over-large files; JSON faults
// with their pointers; numbers and quotes for messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/AssetFile.h"

namespace {

eng::AssetError readError(const std::string& path) {
    try {
        eng::readAssetText(path);
    } catch (const eng::AssetError& e) {
        return e;
    }
    return eng::AssetError(path, "", "no error");
}

}  // namespace

TEST(AssetFile, FilesThatCannotBeReadAreNamed) {
    // A pipe is refused before it is opened: opening it waits for a writer.
    const std::string fifo = testing::TempDir() + "asset-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"tests/no such file.json", "file not found"},
        {"tests", "cannot read file: it is a folder"},
        // A device that never ends is cut off at the limit, not read forever.
        {"/dev/zero", "file too large (at most 32 MB)"},
        {fifo, "cannot read file: it is a pipe, not a regular file"},
    };
    for (auto& [path, message] : cases) {
        eng::AssetError e = readError(path);
        EXPECT_EQ(e.file(), path);
        EXPECT_EQ(e.pointer(), "");
        EXPECT_EQ(e.message(), message);
    }
    EXPECT_EQ(eng::readAssetText("/dev/null"), "");
    unlink(fifo.c_str());
}

// Every part of an error line is escaped and cut: a file name, pointer or fault
// holding a newline or a terminal escape still gives one printable line.
TEST(AssetFile, ErrorLinesArePrintableWhateverTheyQuote) {
    const std::string longKey(100000, 'k');
    const eng::AssetError cases[] = {
        {"level.json", "/objects/0/a\nb", "expected a number"},
        {"level.json", "/\x1b[31mred", "unknown top-level key"},
        {"my\nlevel.json", "", "file not found"},
        {"level.json", "/" + longKey, "unknown key '" + longKey + "'"},
    };
    for (const eng::AssetError& e : cases) {
        const std::string line = e.what();
        for (unsigned char c : line) EXPECT_GE(c, 0x20) << line;
        EXPECT_LT(line.size(), 2000u);
    }
    EXPECT_EQ(std::string(cases[0].what()), "level.json: /objects/0/a\\x0ab: expected a number");
    EXPECT_EQ(std::string(cases[1].what()).substr(0, 21), "level.json: /\\x1b[31m");
    // The raw parts stay as they were, for code that reads them.
    EXPECT_EQ(cases[0].pointer(), "/objects/0/a\nb");
}

TEST(AssetFile, JsonFaultsGiveThePointer) {
    struct Case {
        std::string text;
        std::string pointer;
        std::string message;
    };
    std::string zeros;  // the pointer of the 257th array in a row
    for (int i = 0; i < 256; ++i) zeros += "/0";
    const Case cases[] = {
        {R"({"a": [1, {"b": 1e999}]})", "/a/1/b", "number out of range at line 1, column 17"},
        {"{\"a\": 1,\n \"a\": 2}", "/a", "key 'a' given twice"},
        {R"({"x/y~": {"k": 1, "k": 2}})", "/x~1y~0/k", "key 'k' given twice"},
        {std::string(300, '['), zeros, "nested deeper than 256 levels"},
        {"[1, 2] 3", "", "invalid JSON at line 1, column 8: syntax error while parsing value"},
        {"{\"a\": \x01}", "", "invalid JSON at line 1, column 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            eng::parseJsonText(c.text, "f.json");
            ADD_FAILURE() << "no error";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "f.json");
            EXPECT_EQ(e.pointer(), c.pointer);
            EXPECT_EQ(e.message().substr(0, c.message.size()), c.message) << e.message();
        }
    }
    // What passes is the document nlohmann would build.
    const std::string ok = R"({"a": [1, -2, 3.5, true, null, "\u00e4", {"b": {}}], "c": []})";
    EXPECT_EQ(eng::parseJsonText(ok, "f.json"), eng::Json::parse(ok));
    EXPECT_EQ(eng::parseJsonText(std::string(256, '[') + std::string(256, ']'), "f.json").size(),
              1u);
}

TEST(AssetFile, NumbersFromTextAreFiniteAndWhole) {
    const std::pair<const char*, double> good[] = {
        {"0", 0}, {"+2.5", 2.5}, {"-3", -3}, {"1e3", 1000}, {".5", 0.5}};
    for (auto& [text, value] : good) {
        double d = -1;
        EXPECT_TRUE(eng::parseFiniteNumber(text, d)) << text;
        EXPECT_EQ(d, value) << text;
    }
    for (const char* bad :
         {"", "+", "+-1", " 1", "1 ", "1x", "0x10", "inf", "nan", "1e400", "--1", "1,5"}) {
        double d;
        EXPECT_FALSE(eng::parseFiniteNumber(bad, d)) << bad;
    }
}

TEST(AssetFile, ExcerptsKeepTextAndEscapeTheRest) {
    EXPECT_EQ(eng::excerpt("Käfer 12"), "Käfer 12");
    EXPECT_EQ(eng::excerpt("a\x1b[2Jb\xff\xc3"), "a\\x1b[2Jb\\xff\\xc3");
    EXPECT_EQ(eng::excerpt(std::string(50, 'x'), 10), std::string(10, 'x') + "...");
}
