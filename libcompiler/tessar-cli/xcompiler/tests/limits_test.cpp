// The limits file of the `cc` back end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xcompiler/cc.h"
#include "xcompiler/limits.h"

namespace {

using tessar_cli::cc::parse_limits;

TEST(LimitsFile, NamesAndIncludes) {
    const auto r = parse_limits(R"({"names": {"Items": "MAX_ITEMS", "E-RAB-List": "MAX_RABS"},
                                    "includes": ["limits.h", "more/x.h"], "other": 5})");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.limits.names.size(), 2u);
    EXPECT_EQ(r.limits.names.at("E-RAB-List"), "MAX_RABS");
    EXPECT_EQ(r.limits.includes, (std::vector<std::string>{"limits.h", "more/x.h"}));

    // A plain decimal size is taken as it is.
    EXPECT_EQ(parse_limits(R"({"names": {"Items": "16"}})").limits.names.at("Items"), "16");

    const auto bare = parse_limits(R"({"names": {}})");
    EXPECT_EQ(bare.error, "");
    EXPECT_TRUE(bare.limits.includes.empty());
}

TEST(LimitsFile, BadTextsAreRefused) {
    const char* bad[] = {
        "",                                        // not JSON
        "{\"names\": {",                           // not JSON
        "[]",                                      // root not an object
        R"({"includes": ["a.h"]})",                // names missing, even with includes
        R"({"names": []})",                        // names not an object
        R"({"names": {"A": 5}})",                  // a name that is no text
        R"({"names": {}, "includes": "a.h"})",     // includes not an array
        R"({"names": {}, "includes": ["a.h", 1]})",  // an include that is no text
        R"({"names": {"A": "M 8; int x"}})",       // a macro that is no identifier
        R"({"names": {"A": "8M"}})",               // nor a number with more after it
        R"({"names": {"A": "010"}})",              // nor an octal-looking number
        R"({"names": {"A": "int"}})",              // nor a keyword
        R"({"names": {}, "includes": ["a.h\"\nint x;//"]})",  // a header that ends its #include line
    };
    for (const char* text : bad) EXPECT_NE(parse_limits(text).error, "") << text;
}

TEST(LimitsFileDeathTest, UnreadableAndBadFilesStopTheProcess) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessar-limits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_DEATH(tessar_cli::cc::read_limits_file((dir / "absent.json").string()), "No such file");
    EXPECT_DEATH(tessar_cli::cc::read_limits_file(dir.string()), "No such file");
    std::ofstream(dir / "bad.json") << R"({"includes": []})";
    EXPECT_DEATH(tessar_cli::cc::read_limits_file((dir / "bad.json").string()), "names");
    EXPECT_DEATH(tessar_cli::cc::load_limit_names("{"), "JSON");
    std::ofstream(dir / "good.json") << R"({"names": {"A": "MAX_A"}, "includes": ["x.h"]})";
    const auto limits = tessar_cli::cc::read_limits_file((dir / "good.json").string());
    EXPECT_EQ(limits.names.at("A"), "MAX_A");
    EXPECT_EQ(limits.includes, std::vector<std::string>{"x.h"});
    std::filesystem::remove_all(dir);
}

TEST(LimitsFileDeathTest, GeneratorCreationReadsTheLimitsFile) {
    tessar_cli::cc::Config config;
    const tessar::context::ExportContext ctx("m", std::filesystem::temp_directory_path(),
                                             tessar::context::EncodeMethod::Aper);
    EXPECT_NE(config.create_generator(ctx), nullptr);
    config.limits_fpath = "/nonexistent/limits.json";
    EXPECT_DEATH((void)config.create_generator(ctx), "No such file");
}

}  // namespace
