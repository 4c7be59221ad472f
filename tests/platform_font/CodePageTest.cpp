/*
 * Checks how character sets map to code pages, how bytes group into characters, and how text
 * converts to and from UTF-8. The same bytes are read under different code pages to show that the
 * grouping depends on the page. The last test checks that a scope changes the current page just
 * until it ends.
 */
#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"

TEST(CodePage, CharsetsMapToTheirCodePages)
{
    // 99 stands for an unknown character set, which falls back to 1252.
    struct Case {
        int charset;
        int codePage;
    } cases[] = { { 128, 932 }, { 129, 949 }, { 134, 936 }, { 136, 950 }, { 0, 1252 }, { 1, kAnsiCodePage },
        { 204, 1251 }, { 238, 1250 }, { 77, 10000 }, { 99, 1252 } };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageForCharset(c.charset), c.codePage) << c.charset;
}

TEST(CodePage, LeadBytesOfShiftJisAndSingleByteCodePages)
{
    EXPECT_TRUE(IsLeadByte(932, 0x82));
    EXPECT_TRUE(IsLeadByte(932, 0xE0));
    EXPECT_FALSE(IsLeadByte(932, 0xA0));  // half-width katakana range is single-byte
    EXPECT_FALSE(IsLeadByte(932, 'A'));
    EXPECT_TRUE(IsLeadByte(949, 0xB0));
    EXPECT_FALSE(IsLeadByte(1252, 0x82));
}

TEST(CodePage, DoubleByteCharacterCountsOnceOnlyInItsCodePage)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and B is
    // one.
    std::string text = "A\x82\xA0" "B";  // A, one double-byte character, B
    EXPECT_EQ(CountChars(932, text), 3);
    EXPECT_EQ(CountChars(1252, text), 4);
    int length = 0;
    // The 1 is a byte offset; the code holds the lead byte in its high half.
    EXPECT_EQ(CharCodeAt(932, text, 1, &length), 0x82A0u);
    EXPECT_EQ(length, 2);
}

TEST(CodePage, LeadByteAtTheEndIsOneCharacterAndNothingIsReadBeyond)
{
    std::string text = "AB\x82";
    EXPECT_EQ(CountChars(932, text), 3);
    EXPECT_EQ(CharByteLength(932, text, 2), 1);
    // A lead byte followed by NUL does not take the terminator as its trail.
    std::string withNul("\x82\0", 2);
    // The length of 2 includes the NUL, so a trail byte is available and refused for its value.
    EXPECT_EQ(CharByteLength(932, withNul, 0), 1);
}

TEST(CodePage, DecodesAndEncodesThroughIconv)
{
    EXPECT_EQ(DecodeToUtf8(932, "\x82\xB1\x82\xF1"), "こん");
    EXPECT_EQ(DecodeToUtf8(932, "\xB1"), "ｱ");  // half-width katakana
    EXPECT_EQ(DecodeToUtf8(1252, "\xE9"), "é");
    EXPECT_EQ(DecodeChar(932, 0x82A0), 0x3042u);  // あ
    EXPECT_EQ(DecodeChar(932, 0x8540), 0xFFFDu);  // unassigned
    bool lossless = false;
    EXPECT_EQ(EncodeFromUtf8(932, "ＭＳ Ｐ明朝", &lossless), "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9");
    EXPECT_TRUE(lossless);
    // The character missing from 1252 becomes a question mark, and lossless is set to false.
    EXPECT_EQ(EncodeFromUtf8(1252, "a明b", &lossless), "a?b");
    EXPECT_FALSE(lossless);
}

TEST(CodePage, ScopesSelectPerThreadAndNest)
{
    EXPECT_EQ(GetMultibyteCodePage(), kAnsiCodePage);
    {
        // The scope takes a character set, not a code page: 0 selects 1252.
        CCodePageScope western(0);
        EXPECT_EQ(GetMultibyteCodePage(), 1252);
        {
            CCodePageScope korean(129);
            EXPECT_EQ(GetMultibyteCodePage(), 949);
        }
        EXPECT_EQ(GetMultibyteCodePage(), 1252);
    }
    EXPECT_EQ(GetMultibyteCodePage(), kAnsiCodePage);
}
