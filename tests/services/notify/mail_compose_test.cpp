/*
 * Checks how an address list, base64 text and a multipart mail body are put together, without any
 * network. The address parser is tested three ways: against a table of lists, against a regular
 * expression on random pieces, and for its running time on very long input. The base64 and
 * wrapping tests pin the exact line breaks. The body tests build on that, as they use the encoder
 * itself to form the expected text.
 */
#include "services/notify/mail_compose.h"

#include "support/test_support.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // (name, address)

// Flattens the parser's result into plain pairs, which can be compared with == in one step and
// keep the order of the list.
Entries entries(const std::string& list)
{
    Entries out;
    for (const auto& a : Mail_ParseAddressList(list))
        out.emplace_back(a.name, a.address);
    return out;
}

TEST(MailAddressList, ParsesEveryKindOfPiece)
{
    struct Case {
        const char* list;
        Entries expected;
    } cases[] = {
        {"Guard Desk <desk@example.com>;oncall@example.org",
         {{"Guard Desk", "desk@example.com"}, {"", "oncall@example.org"}}},
        {"<only@example.com>", {{"", "only@example.com"}}},
        {"Desk\t<desk@example.com>", {{"Desk", "desk@example.com"}}},
        {" lead@example.com", {{"", " lead@example.com"}}},
        {";;", {}},
        {"", {}},
        {"a@b.cc;;d@e.ff;", {{"", "a@b.cc"}, {"", "d@e.ff"}}},
        {"nobody", {{"", ""}}},
        {"no-dot@host", {{"", ""}}},
        {"x@y.z;nobody;w@v.u", {{"", "x@y.z"}, {"", ""}, {"", "w@v.u"}}},
        // An entry never spans lines: no text after a line break can reach a header or command.
        {"x@y.z\r\nRCPT TO:<thief@example.com>", {{"", ""}}},
        {"Desk\r\nBcc: <desk@example.com>", {{"", ""}}},
        {"\"Smith, J.\" <j@example.com>", {{"\"Smith, J.\"", "j@example.com"}}},
        {"Desk<desk@example.com>", {{"Desk", "desk@example.com"}}},
        // '<' and '>' only around one mailbox at the end: anything else is no mailbox at all.
        {"Desk <desk@example.com", {{"", ""}}},
        {"desk@example.com>", {{"", ""}}},
        {"Desk <<desk@example.com>>", {{"", ""}}},
        {"Desk <desk@example.com> Bcc", {{"", ""}}},
        {"<a@b.cc> <d@e.ff>", {{"", ""}}},
        {"a<b@c.dd>e@f.gg>", {{"", ""}}},
        {"Desk> <desk@example.com>", {{"", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entries(c.list), c.expected) << "list \"" << c.list << "\"";
}

// One pass over the piece gives what the pattern gives, piece for piece: random pieces of the
// characters that steer the match, against Boost.Regex with the same pattern.
TEST(MailAddressList, MatchesThePatternOnEveryPiece)
{
    const std::string dot = "[^<>\\n\\r\\f]", box = dot + "+@" + dot + "+\\." + dot + "+";
    // Group 1 is lazy, so that the white space before '<' falls to \s* and not to the name. Group
    // 2 is a bracketed address and group 3 a bare one; a match fills just one of the two.
    const boost::regex pattern("(" + dot + "*?)\\s*<(" + box + ")>|(" + box + ")", boost::regex::ECMAScript);
    // A fixed seed, so a failing piece turns up again when the same build is run again.
    std::mt19937 gen(20);
    auto draw = [&gen](const std::string& from, size_t n) {
        std::string out;
        while (n-- > 0)
            out += from[gen() % from.size()];
        return out;
    };
    // There is no ';' among these, so each piece stays a single entry of the list.
    const std::string any = "a@.<> \t\n\r\f\vb";
    for (int i = 0; i < 100000; ++i) {
        // Shaped like an entry, a name and white space before a mailbox, bracketed or not; then
        // one character in three pieces changed to any other.
        std::string box = draw("a@.b", 1 + gen() % 8);
        // Up to four characters of name, up to two of white space, then the mailbox, bracketed in
        // about three cases of five. Purely random text would seldom match, and the comparison
        // would hardly test the accepting side.
        std::string piece = draw(any, gen() % 5) + draw(" \t\n", gen() % 3) + (gen() % 5 < 3 ? "<" + box + ">" : box);
        // box has at least one character, so piece is never empty and the remainder is well
        // defined.
        if (gen() % 3 == 0)
            piece[gen() % piece.size()] = any[gen() % any.size()];
        Entries expected = {{"", ""}};
        boost::smatch m;
        // Without a match the expected entry stays the empty pair, as for "nobody" in the table
        // above.
        if (boost::regex_match(piece, m, pattern))
            expected = {m[2].matched ? std::make_pair(m[1].str(), m[2].str()) : std::make_pair(std::string(), m[3].str())};
        ASSERT_EQ(entries(piece), expected) << "piece \"" << piece << "\"";
    }
}

// Every "@" is a choice for a backtracking match; this one costs the same per byte at any size.
TEST(MailAddressList, LongPiecesCostNoMoreThanTheirLength)
{
    auto start = std::chrono::steady_clock::now();
    // A million '@' and no dot: there is no mailbox, but each '@' could be the one that separates
    // it.
    auto list = entries(std::string(1 << 20, '@'));
    auto bracketed = entries("x <" + std::string(1 << 20, '@') + "b.c>");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(list, (Entries{{"", ""}}));
    ASSERT_EQ(bracketed.size(), 1u);
    EXPECT_EQ(bracketed[0].first, "x");
    // The mailbox may hold further '@' characters, so the whole run belongs to the address, plus
    // the three of "b.c".
    EXPECT_EQ(bracketed[0].second.size(), (1u << 20) + 3);
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    while (n-- > 0)
        out += s;
    return out;
}

TEST(MailBase64, EncodesRfc4648VectorsInLinesOf76)
{
    // Three bytes become four characters, so 57 bytes fill a line of 76 exactly and the 58th opens
    // a second line, "eA==". The last line ends with a break as well, but empty input gives no
    // break at all.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg==\r\n"},
        {"fo", "Zm8=\r\n"},
        {"foo", "Zm9v\r\n"},
        {"foob", "Zm9vYg==\r\n"},
        {"fooba", "Zm9vYmE=\r\n"},
        {"foobar", "Zm9vYmFy\r\n"},
        {std::string("\0\xff\xfe", 3), "AP/+\r\n"},
        {std::string(57, 'x'), repeat("eHh4", 19) + "\r\n"},
        {std::string(58, 'x'), repeat("eHh4", 19) + "\r\neA==\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mail_Base64(c.in), c.out) << "input of " << c.in.size() << " bytes";
}

TEST(MailWrap, CountsEveryCharacterIncludingLineBreaks)
{
    EXPECT_EQ(Mail_Wrap(""), "");
    EXPECT_EQ(Mail_Wrap(std::string(76, 'a')), std::string(76, 'a') + "\r\n");
    EXPECT_EQ(Mail_Wrap(std::string(77, 'a')), std::string(76, 'a') + "\r\na\r\n");
    // 75 letters and the line feed make 76 characters, so the break is put after the line feed and
    // 'b' starts the next line. The count does not start again at a line feed.
    std::string withBreak = std::string(75, 'a') + "\nb";
    EXPECT_EQ(Mail_Wrap(withBreak), std::string(75, 'a') + "\n\r\nb\r\n");
}

const std::string kTextHead =
    "--QuentarBoundary\r\nMIME-Version: 1.0\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-Type: text/html; charset=utf-8\r\n\r\n";

TEST(MailBody, TextPartAloneIsFollowedByTheClosingBoundary)
{
    // 57 bytes give exactly one line of 76 characters.
    std::string message(57, 'x');
    // The encoded text already ends with its own line break; the two that follow belong to the
    // part, not to the encoding.
    EXPECT_EQ(Mail_ComposeBody(message, {}, {}),
              kTextHead + Mail_Base64(message) + "\r\n\r\n--QuentarBoundary--");
    EXPECT_EQ(Mail_Base64(message).size(), 78u);
}

TEST(MailBody, ImagePartsAreNumberedAndQuoted)
{
    // Images come in as base64 and are inserted as they are. Each keeps its own line break, which
    // is why three breaks follow the data in head.
    std::string body = Mail_ComposeBody("<p>hi</p>", {"AAAA\r\n", "BBBB\r\n", "CCCC\r\n"}, {});
    for (int i = 1; i <= 3; ++i) {
        std::string name = "\"image" + std::to_string(i) + ".jpg\"";
        std::string head = "--QuentarBoundary\r\nMIME-Version: 1.0\r\nContent-Transfer-Encoding: base64\r\n"
                           "Content-Type: image/jpeg; name=" + name + "\r\n" +
                           "Content-Disposition: attachment; filename=" + name + "\r\n\r\n" +
                           std::string(4, char('A' + i - 1)) + "\r\n\r\n\r\n";
        EXPECT_NE(body.find(head), std::string::npos) << "image " << i;
    }
    // 23 characters: two line breaks of two characters each and the closing boundary of 19.
    EXPECT_EQ(body.substr(body.size() - 23), "\r\n\r\n--QuentarBoundary--");
}

TEST(MailBody, FilePartsKeepBytesAndMissingFilesAreLoggedAndSkipped)
{
    hxtest::LogCapture log;
    hxtest::TempDir dir;
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    std::string bytes("\r\n\0\x1a\xff line\n", 10);
    dir.write("snap shot.bin", bytes);
    dir.write("empty.txt", "");
    std::string missing = dir.file("gone.bin");

    std::string body = Mail_ComposeBody("m", {}, {dir.file("snap shot.bin"), missing, dir.file("empty.txt")});
    std::string head = "--QuentarBoundary\r\nMIME-Version: 1.0\r\nContent-Transfer-Encoding: base64\r\n"
                       "Content-Type: application/octet-stream\r\n";
    EXPECT_NE(body.find(head + "Content-Disposition: attachment; filename=\"snap shot.bin\"\r\n\r\n" +
                        Mail_Base64(bytes) + "\r\n\r\n"),
              std::string::npos);
    // An empty file still gets its part: the blank line after the headers is followed directly by
    // the part's two closing breaks.
    EXPECT_NE(body.find(head + "Content-Disposition: attachment; filename=\"empty.txt\"\r\n\r\n\r\n\r\n"
                               "--QuentarBoundary--"),
              std::string::npos);
    EXPECT_EQ(body.find("gone.bin"), std::string::npos);

    // The missing file costs one log line and its own part; the file listed after it is still
    // attached, as checked above.
    ASSERT_EQ(log.host.Count("attached file not found: " + missing + "\n"), 1u);
    bool fromWrapper = false;
    for (const auto& f : log.host.filtered)
        fromWrapper |= f.file == "SMTPClientWrapper" && (f.code & 0xff) == 2;
    EXPECT_TRUE(fromWrapper);
}

}  // namespace
