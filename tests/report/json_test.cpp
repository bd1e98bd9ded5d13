// The certificate's JSON text: numbers as short as reads back the same,
// strings escaped so that any name survives, any text read without a throw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "report/json.h"

namespace json = report::json;

// 50.200000000000003 and 50.2 are the same double, so the short text is enough; 0.1 + 0.2 is a
// different double from 0.3 and needs all 17 digits. JSON has no NaN or infinity, hence null.
TEST(CertificateJson, NumbersAreTheShortestTextThatReadsBackTheSame) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{50.2, "50.2"},    {50.200000000000003, "50.2"}, {12.0, "12"},    {0.1 + 0.2, "0.30000000000000004"},
                 {-0.5, "-0.5"},    {445.0125, "445.0125"},       {1e22, "1e+22"}, {NAN, "null"},
                 {INFINITY, "null"}};
    for (const auto& c : cases) EXPECT_EQ(json::number(c.v), c.text) << c.text;
    // Exact equality is meant: a tolerance would hide a lost last digit.
    for (double v : {50.2, 0.1 + 0.2, 1.0 / 3, 123456.789e-9}) EXPECT_EQ(std::stod(json::number(v)), v);
}

TEST(CertificateJson, StringsEscapeQuotesBackslashesAndControlsAndKeepUtf8) {
    // The string with a NUL inside is built with its length, 5, since a bare literal would end at
    // the NUL. Each bad byte gets its own U+FFFD, so the three-byte surrogate becomes three.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Funk \"Süd\"", "\"Funk \\\"Süd\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"tab\there\nnew\r", "\"tab\\there\\nnew\\r\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"Ωmega 日本 😀", "\"Ωmega 日本 😀\""},
        // Bytes that are not UTF-8 (a Latin-1 umlaut, a cut sequence, an
        // overlong slash, a surrogate) become U+FFFD: the file stays UTF-8.
        {"J\xf6rg", "\"J\xEF\xBF\xBDrg\""},
        {"cut \xe6\x97", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xc0\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::quoted(c.in), c.out) << c.in;
        // What is written reads back as the text it stands for.
        auto back = json::read(c.out);
        ASSERT_TRUE(back) << c.out;
        // Compared after quoting again, not with the input, because replaced bytes cannot come
        // back.
        EXPECT_EQ(json::quoted(back->get<std::string>()), c.out);
    }
}

TEST(CertificateJson, ArraysOfPlainValuesStayOnOneLineOthersTakeALineEach) {
    json::Value v = json::Value::object();
    // An array holding arrays takes a line for each of them, while the inner ones stay on one
    // line.
    v["a"] = json::Value::array({json::Value::array({1, 2.5}), json::Value::array({3, 4})});
    v["b"] = json::Value::array();
    v["c"] = json::Value::object();
    v["d"] = nullptr;
    v["e"] = json::Value::array({"x", true});
    EXPECT_EQ(json::write(v, true),
              "{\n  \"a\": [\n    [1, 2.5],\n    [3, 4]\n  ],\n  \"b\": [],\n  \"c\": {},\n  \"d\": null,\n"
              "  \"e\": [\"x\", true]\n}");
    EXPECT_EQ(json::write(v, false), "{\"a\":[[1,2.5],[3,4]],\"b\":[],\"c\":{},\"d\":null,\"e\":[\"x\",true]}");
}

TEST(CertificateJson, ReadingRefusesWhatIsNotJsonAndMembersOfAnotherTypeFallBack) {
    // Reading is stricter than writing: the stray byte \xff is refused here, where quoted()
    // replaces it. Text after a complete value is refused too.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "{\"a\":1} x", "\"\xff\"", "{'a':1}"})
        EXPECT_FALSE(json::read(bad)) << bad;
    // Nesting this deep could exhaust the stack of a reader that recurses at each bracket; it has
    // to come back as a refusal.
    std::string deep(100000, '[');
    EXPECT_FALSE(json::read(deep));

    auto v = json::read(R"({"s":1,"n":"x","i":1e300,"j":-1e300,"k":12.7,"u":18446744073709551615})");
    ASSERT_TRUE(v);
    EXPECT_EQ(json::text(*v, "s"), "");
    EXPECT_FALSE(json::text_or_null(*v, "missing"));
    EXPECT_FALSE(json::number_of(*v, "n"));
    // Numbers beyond int stop at its limits, as converting such a double directly is undefined in
    // C++. A fraction is cut, 12.7 to 12, and the largest unsigned 64-bit number must not wrap to
    // -1.
    EXPECT_EQ(json::integer(*v, "i"), 2147483647);
    EXPECT_EQ(json::integer(*v, "j"), -2147483647 - 1);
    EXPECT_EQ(json::integer(*v, "k"), 12);
    EXPECT_EQ(json::integer(*v, "u"), 2147483647);
    EXPECT_EQ(json::integer(json::Value::array(), "s"), 0) << "not an object";
}
