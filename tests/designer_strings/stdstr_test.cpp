// The designer's string helpers. Each destination is a buffer pre-filled with '#' so that a
// write beyond the room a helper may use shows up as a changed '#'.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "stdstr.h"

namespace {

// The fill holds no terminator, so a helper has to write its own before the text can compare
// equal.
struct Buffer {
    char bytes[64];
    Buffer() { std::memset(bytes, '#', sizeof bytes); }
    // The bytes from `from` on are all still '#'.
    bool untouchedFrom(size_t from) const {
        for (size_t i = from; i < sizeof bytes; i++)
            if (bytes[i] != '#') return false;
        return true;
    }
};

// The result is 1 for agreement and 0 for a difference, the reverse of strcmp's sense. An empty
// string has nothing to compare and so agrees with everything; "enD" fails at its third character.
TEST(CompareString, AgreesOverTheShorterLength) {
    struct Case {
        const char *a, *b;
        int32_t expected;
    } cases[] = {
        {"end", "end", 1},        {"endwall.raw", "end", 1},
        {"e", "end", 1},          {"", "end", 1},
        {"end", "", 1},           {"", "", 1},
        {"and", "end", 0},        {"End", "end", 0},
        {"en", "end", 1},         {"enD", "end", 0},
        {"endcap.raw", "end", 1}, {"brick.raw", "end", 0},
        {"abcx", "abcy", 0},      {"abc", "abcdef", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareString(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the arguments shows that either one may be the shorter.
        EXPECT_EQ(compareString(c.b, c.a), c.expected) << "either order";
    }
}

// INT32_MIN is included because its positive counterpart does not fit in 32 bits, so negating it
// first would overflow.
TEST(ToString, DecimalLikePercentD) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {100, "100"},
        {-1000, "-1000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        Buffer b;
        toString(b.bytes, c.value);
        EXPECT_STREQ(b.bytes, c.text);
        // The longest text, "-2147483648", has 11 characters, and its terminator makes 12.
        EXPECT_TRUE(b.untouchedFrom(12)) << "room for 12 characters only";
    }
}

TEST(AddString, JoinsBothStrings) {
    struct Case {
        const char *a, *b, *joined;
    } cases[] = {{"ab", "cd", "abcd"}, {"", "", ""}, {"", "xyz", "xyz"}, {"xyz", "", "xyz"}};
    for (const Case& c : cases) {
        Buffer d;
        addString(d.bytes, c.a, c.b);
        EXPECT_STREQ(d.bytes, c.joined);
        // The terminator takes the one byte after the text; anything beyond it must still be '#'.
        EXPECT_TRUE(d.untouchedFrom(std::strlen(c.joined) + 1));
    }
}

TEST(AddString, DestinationMayBeTheFirstString) {
    Buffer d;
    std::strcpy(d.bytes, "tex");
    // The first string is read and extended in place, so its terminator is overwritten by the
    // second: 3 + 10 characters and a new terminator fill 14 bytes.
    addString(d.bytes, d.bytes, "ture12.raw");
    EXPECT_STREQ(d.bytes, "texture12.raw");
    EXPECT_TRUE(d.untouchedFrom(14));
}

// The size counts the terminator: 4 gives three spaces and a zero byte, and 1 gives just the zero
// byte. Sizes of 0 or less must write nothing.
TEST(ClearString, WritesOneSpaceFewerThanTheSize) {
    struct Case {
        int32_t n;
        const char* text; // null: nothing written
    } cases[] = {{1, ""}, {4, "   "}, {10, "         "}, {0, nullptr}, {-3, nullptr}};
    for (const Case& c : cases) {
        Buffer d;
        clearString(d.bytes, c.n);
        if (c.text) {
            EXPECT_STREQ(d.bytes, c.text) << "n " << c.n;
            EXPECT_TRUE(d.untouchedFrom(static_cast<size_t>(c.n)));
        } else {
            EXPECT_TRUE(d.untouchedFrom(0)) << "n " << c.n;
        }
    }
}

// Suits a line that still ends in its newline, but the last character goes whatever it is. An
// empty source has none to drop, and the destination stays untouched.
TEST(PutString, DropsTheLastCharacter) {
    struct Case {
        const char *source, *text; // text null: nothing written
    } cases[] = {{"abc", "ab"}, {"x", ""}, {"brick.raw\n", "brick.raw"}, {"", nullptr}};
    for (const Case& c : cases) {
        Buffer d;
        putString(d.bytes, c.source);
        if (c.text) {
            EXPECT_STREQ(d.bytes, c.text) << '"' << c.source << '"';
            // One character fewer plus the terminator takes exactly the source's length: "abc"
            // uses 3 bytes.
            EXPECT_TRUE(d.untouchedFrom(std::strlen(c.source)));
        } else {
            EXPECT_TRUE(d.untouchedFrom(0)) << "empty source";
        }
    }
}

} // namespace
