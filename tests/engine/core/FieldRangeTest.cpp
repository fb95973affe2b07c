/*
 * Reads JSON text into typed fields and checks that a value the type cannot hold is refused with
 * an exact message instead of being cut to fit. The reader throws on a fault, and readError turns
 * that into the message, or into an empty string when the read succeeds.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace {

// A reader that turns a field fault into an exception carrying the message.
struct ThrowingReader : eng::FieldReader {
    // Throwing leaves the codec at the first fault, so no read carries on with a bad value.
    [[noreturn]] void fail(const std::string& pointer, const std::string& msg) override {
        throw eng::AssetError("f.json", pointer, msg);
    }
    void resolveObject(const std::string&, const std::string&,
                       std::function<void(eng::Object&)>) override {}
    eng::TemplateRef loadTemplate(const std::string&, const std::string&) override { return {}; }
};

template <class M>
std::string readError(const char* json) {
    ThrowingReader r;
    M v{};
    try {
        eng::FieldCodec<M>::read(v, eng::Json::parse(json), r, "/x");
    } catch (const eng::AssetError& e) {
        return e.message();
    }
    return "";
}

}  // namespace

TEST(FieldCodec, WholeNumbersOutsideTheFieldsRangeAreRefusedNotWrapped) {
    // Cut to 32 bits, 3000000000 would become -1294967296, a plausible but wrong value.
    EXPECT_EQ(readError<int>("3000000000"),
              "expected a whole number from -2147483648 to 2147483647");
    EXPECT_EQ(readError<int>("-3e9"), "expected a whole number from -2147483648 to 2147483647");
    EXPECT_EQ(readError<int>("1e300"), "expected a whole number from -2147483648 to 2147483647");
    EXPECT_EQ(readError<uint8_t>("-1"), "expected a whole number from 0 to 255");
    EXPECT_EQ(readError<uint32_t>("4294967296"), "expected a whole number from 0 to 4294967295");
    // 2.5 lies inside the range, so the message names only the missing wholeness.
    EXPECT_EQ(readError<int>("2.5"), "expected a whole number");
    EXPECT_EQ(readError<float>("1e300"), "number out of range");
    // 2^64 - 1 fits an unsigned 64-bit number but not a signed one, where a plain cast would give
    // -1.
    EXPECT_EQ(readError<int64_t>("18446744073709551615"),
              "expected a whole number from -9223372036854775808 to 9223372036854775807");

    EXPECT_EQ(readError<int>("true"), "expected a number");

    // The limits themselves are accepted, and so is 12.0, whose value is whole although it is
    // written with a fraction. UINT64_MAX must not pass through a double, which would round it to
    // 2^64.
    ThrowingReader r;
    int i = 0;
    eng::FieldCodec<int>::read(i, eng::Json::parse("-2147483648"), r, "/x");
    EXPECT_EQ(i, -2147483648);
    eng::FieldCodec<int>::read(i, eng::Json::parse("12.0"), r, "/x");
    EXPECT_EQ(i, 12);
    uint64_t u = 0;
    eng::FieldCodec<uint64_t>::read(u, eng::Json::parse("18446744073709551615"), r, "/x");
    EXPECT_EQ(u, UINT64_MAX);
    float f = 0;
    eng::FieldCodec<float>::read(f, eng::Json::parse("-0.25"), r, "/x");
    EXPECT_EQ(f, -0.25f);
}

namespace {
enum class Shade { light = 0, dark = 1 };
}  // namespace
// Has to come before the first use of the codec with Shade. The error text lists the names in this
// order.
template <>
struct eng::EnumNames<Shade> {
    static const std::vector<std::pair<const char*, Shade>>& get() {
        static const std::vector<std::pair<const char*, Shade>> names{{"light", Shade::light},
                                                                      {"dark", Shade::dark}};
        return names;
    }
};

TEST(FieldCodec, EnumsByNameOrNumberNeverByAWrappedNumber) {
    ThrowingReader r;
    Shade s = Shade::light;
    eng::FieldCodec<Shade>::read(s, eng::Json::parse("\"dark\""), r, "/x");
    EXPECT_EQ(s, Shade::dark);
    // The field holds dark at this point, so reading 0 has to change it for the check to pass.
    eng::FieldCodec<Shade>::read(s, eng::Json::parse("0"), r, "/x");
    EXPECT_EQ(s, Shade::light);
    // 2^32 and 2^32 + 1 would read as 0 and 1 if cut to an int.
    for (const char* wrapped : {"4294967296", "4294967297", "18446744073709551617", "2.5"})
        EXPECT_EQ(readError<Shade>(wrapped), "expected one of: light, dark") << wrapped;
}
