#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/text/human_int.h"
#include "engine/text/slugify.h"
#include "engine/text/unicode.h"

using namespace quillmere;

namespace {

// ---------------------------------------------------------------- slugify

struct SlugCase {
    const char* name;
    std::string typed;
    std::string slug;
};

class Slugify : public ::testing::TestWithParam<SlugCase> {};

TEST_P(Slugify, GivesTheSlug)
{
    EXPECT_EQ(slugify(GetParam().typed), GetParam().slug);
}

INSTANTIATE_TEST_SUITE_P(
    TypedPrefixes, Slugify,
    ::testing::Values(
        // Ordinary prefixes: spaces and "_" become one "-", case folds.
        SlugCase{"SpaceBetweenWords", "Summer Sale", "summer-sale"},
        SlugCase{"RunsOfSpacesAndUnderscores", "  Cats_and  Dogs  ", "cats-and-dogs"},
        SlugCase{"UnderscoresAndDigits", "Beach_2024_Final", "beach-2024-final"},
        SlugCase{"HyphensCollapseAndTrim", "--Hello--World--", "hello-world"},
        SlugCase{"HyphenBetweenUnderscores", "one_-_two", "one-two"},
        // Deleted characters leave no "-"; the "-" around a deleted word merge.
        SlugCase{"AccentsDeletedWordDropped", "Café & Crème", "caf-crme"},
        SlugCase{"LeadingAccentDeleted", "Étoile-Noire", "toile-noire"},
        SlugCase{"PunctuationDeleted", "A+B=C", "abc"},
        SlugCase{"OnlyPunctuation", "!!!", ""},
        SlugCase{"DeletedWordBetweenSpaces", "a & b", "a-b"},
        SlugCase{"HyphenNextToDeletedCharacter", "a-&-b", "a-b"},
        // Only a space turns into "-"; other white space inside is deleted.
        SlugCase{"TabJoinsWords", "Tab\tSeparated", "tabseparated"},
        SlugCase{"NoBreakSpaceInsideJoinsWords", "Summer\u00A0Sale", "summersale"},
        SlugCase{"NewlineInsideJoinsWords", "Summer\nSale", "summersale"},
        // Unicode white space at the ends goes.
        SlugCase{"IdeographicSpaceAtEnds", "\u3000Summer Sale\u3000", "summer-sale"},
        SlugCase{"NoBreakSpaceAtEnds", "\u00A0 Summer Sale \u00A0", "summer-sale"},
        // Lower-casing comes before deletion: these two keep an ASCII letter.
        SlugCase{"KelvinSignBecomesK", "\u212Aelvin", "kelvin"},
        SlugCase{"CapitalIWithDotBecomesI", "\u0130stanbul", "istanbul"},
        // Everything else outside ASCII goes.
        SlugCase{"SharpSDeleted", "Straße", "strae"},
        SlugCase{"FullWidthLettersAndDigitsDeleted", "\uFF21\uFF42\uFF11x", "x"},
        SlugCase{"CyrillicOnly", "Привет мир", ""},
        SlugCase{"CjkOnly", "日本語", ""},
        SlugCase{"Empty", "", ""},
        SlugCase{"Blank", "   \t ", ""},
        // Bytes that are not UTF-8 are deleted like any other foreign character.
        SlugCase{"InvalidBytesDeleted", "Ab\xFF" "c\xC3", "abc"},
        SlugCase{"LoneContinuationBytes", "\x80\xBF" "ok\xE2\x82", "ok"},
        SlugCase{"EncodedSurrogateDeleted", "a\xED\xA0\x80" "b", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlugifyResult, OnlyLowerLettersDigitsAndSingleInnerHyphens)
{
    // A mixed bag of everything the rules touch; whatever comes out must be a valid slug.
    const std::string typed = " _-\u00A0Ünïcödé__ ++ Mix\t3d-- \u212A\u0130 _ END_\xFE\u3000";
    const std::string slug = slugify(typed);
    EXPECT_EQ(slug, "ncd-mix3d-ki-end");
    for (char c : slug)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << slug;
    EXPECT_EQ(slug.find("--"), std::string::npos);
    EXPECT_NE(slug.front(), '-');
    EXPECT_NE(slug.back(), '-');
}

// ---------------------------------------------------------------- human_int

TEST(HumanInt, GroupsOfThreeFromTheRight)
{
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {10000, "10,000"},
        {100000, "100,000"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234567, "-1,234,567"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(human_int(c.value), c.text);
    }
}

// ---------------------------------------------------------------- unicode_lower

TEST(UnicodeLower, MapsEveryCharacterWhateverTheLocale)
{
    const struct {
        const char* name;
        std::string text;
        std::string lowered;
    } cases[] = {
        {"ascii", "CATS and Dogs 42", "cats and dogs 42"},
        {"accented capital", "CAFÉ", "café"},
        {"already lower", "café", "café"},
        {"latin extended", "ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
        {"cyrillic", "ПРИВЕТ", "привет"},
        {"greek", "ΑΒΓ", "αβγ"},
        {"kelvin sign", "\u212A", "k"},
        {"capital I with dot keeps its dot", "\u0130", "i\u0307"},
        {"capital sharp s", "\u1E9E", "ß"},
        {"sharp s stays", "ß", "ß"},
        {"no case", "日本語 123", "日本語 123"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unicode_lower(c.text), c.lowered);
    }
    EXPECT_EQ(unicode_lower("Café"), unicode_lower("CAFÉ"));
    EXPECT_NE(unicode_lower("Café"), unicode_lower("Cafe"));
}

TEST(UnicodeLower, InvalidBytesPassThroughUnchanged)
{
    // Linux names need not be UTF-8; such bytes must survive so names still compare.
    EXPECT_EQ(unicode_lower("AB\xFF" "CD"), "ab\xFF" "cd");
    EXPECT_EQ(unicode_lower("\xC3"), "\xC3");                       // truncated sequence at the end
    EXPECT_EQ(unicode_lower("\xC3" "A"), "\xC3" "a");               // truncated sequence before ASCII
    EXPECT_EQ(unicode_lower("\x80\xBF" "É"), "\x80\xBF" "é");       // lone continuation bytes
    EXPECT_EQ(unicode_lower("X\xED\xA0\x80" "Y"), "x\xED\xA0\x80" "y");  // encoded surrogate
}

TEST(TrimUnicodeWhitespace, RemovesUnicodeWhiteSpaceAtBothEndsOnly)
{
    EXPECT_EQ(trim_unicode_whitespace("  a b  "), "a b");
    EXPECT_EQ(trim_unicode_whitespace("\t\r\n\v\fx\n"), "x");
    EXPECT_EQ(trim_unicode_whitespace("\u3000\u00A0\u2003name\u202F\u2029"), "name");
    EXPECT_EQ(trim_unicode_whitespace("a\u00A0b"), "a\u00A0b");
    EXPECT_EQ(trim_unicode_whitespace(" \u3000 "), "");
    EXPECT_EQ(trim_unicode_whitespace(""), "");
    // Zero-width space and BOM are not white space.
    EXPECT_EQ(trim_unicode_whitespace("\u200Bx\uFEFF"), "\u200Bx\uFEFF");
    // Invalid bytes are content, never trimmed and never a reason to stop early.
    EXPECT_EQ(trim_unicode_whitespace(" \xFF x \xC3 "), "\xFF x \xC3");
}

}  // namespace

namespace {

TEST(PrintableLine, ReplacesWhatCannotBeDrawnAndKeepsTheRest)
{
    EXPECT_EQ(printable_line("d\xFF"), "d\uFFFD");
    EXPECT_EQ(printable_line("\xC3" "A"), "\uFFFD" "A");          // truncated sequence
    EXPECT_EQ(printable_line("a\tb\nc\x7F"), "a\uFFFDb\uFFFDc\uFFFD");  // control characters
    EXPECT_EQ(printable_line("Café \u200b متجر"), "Café \u200b متجر");
    EXPECT_EQ(printable_line(""), "");
}

TEST(QuotedPart, CutsLongTextsAtACharacter)
{
    EXPECT_EQ(quoted_part("short"), "short");
    EXPECT_EQ(quoted_part(std::string(40, 'W')), std::string(40, 'W'));
    EXPECT_EQ(quoted_part(std::string(41, 'W')), std::string(40, 'W') + "…");
    EXPECT_EQ(quoted_part("ééé", 2), "éé…");
}

}  // namespace
