// The protocol's text: replies and events however the bytes arrive, broken streams, and
// the data of a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/speechengines/ssipparse.h"
#include "platform/speechengines/textlimit.h"

namespace orvela {
namespace {

// Feeds the bytes in pieces of pieceSize, the last one shorter: 10 bytes in pieces of 3 go as 3,
// 3, 3 and 1. ok stays true only if every feed returned true; then every whole reply is drained
// with take().
std::vector<ssip::Reply> parse(const std::string& bytes, std::size_t pieceSize, bool& ok) {
    ssip::Parser parser;
    ok = true;
    // The feed comes before && so each piece is still fed after a failed one.
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) ok = parser.feed(bytes.substr(at, pieceSize)) && ok;
    std::vector<ssip::Reply> replies;
    while (auto reply = parser.take()) replies.push_back(*reply);
    return replies;
}

TEST(SsipParser, RepliesAndEventsComeWholeAndInOrderHoweverTheBytesArrive) {
    const std::string bytes =
        "225-12\r\n225 OK MESSAGE QUEUED\r\n701-12\r\n701-3\r\n701 BEGIN\r\n208 OK CLIENT NAME SET\n702-12\r\n702-3\r\n";
    // Piece size 1 splits even each \r\n pair; 3 and 7 split lines at other points; the last feeds
    // everything at once.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, bytes.size()}) {
        bool ok = false;
        const auto replies = parse(bytes, piece, ok);
        ASSERT_TRUE(ok) << piece;
        ASSERT_EQ(replies.size(), 3u) << piece;  // the last event has not ended yet
        EXPECT_EQ(ssip::messageIdOf(replies[0]), 12u);
        // The 701 continuation lines carry 12 and then 3, read as message and client.
        const auto begin = ssip::eventOf(replies[1]);
        ASSERT_TRUE(begin);
        EXPECT_EQ(begin->kind, ssip::EventKind::begin);
        EXPECT_EQ(begin->message, 12u);
        EXPECT_EQ(begin->client, 3u);
        // The 208 line ends with a bare \n yet is taken whole.
        EXPECT_EQ(replies[2].code, 208);
        EXPECT_EQ(replies[2].text, "OK CLIENT NAME SET");
        EXPECT_FALSE(replies[2].event());
    }
}

// Each input breaks the parser: no code, two digits, a letter in the code, no space after it, a
// 225 continuation ended by 226, a line past kLineLimit, and bytes that are not text. Once broken,
// even a valid line is refused and nothing is taken.
TEST(SsipParser, AStreamThatIsNoProtocolBreaksItForGood) {
    const std::string tooLong = "208 " + std::string(ssip::Parser::kLineLimit, 'x') + "\r\n";
    for (const std::string& bytes : {std::string("garbage\r\n"), std::string("20 OK\r\n"), std::string("2O8 OK\r\n"),
                                    std::string("208OK\r\n"), std::string("225-1\r\n226 OK\r\n"), tooLong,
                                    std::string("\x01\xfe ?? \r\n")}) {
        ssip::Parser parser;
        EXPECT_FALSE(parser.feed(bytes)) << bytes;
        EXPECT_TRUE(parser.broken());
        EXPECT_FALSE(parser.feed("208 OK CLIENT NAME SET\r\n"));
        EXPECT_FALSE(parser.take());
    }
}

TEST(SsipParser, OnlyWellFormedEventsAndMessageIdsAreRead) {
    struct Case {
        ssip::Reply reply;
        bool event;
        bool id;
    };
    // Each case is a reply (code, continuation values, final text). Events need a known 7xx kind
    // plus a message and client that parse as numbers; a 20-digit message overflows. Only 225 with
    // a non-negative number gives an id.
    const Case cases[] = {
        {{702, {"5", "1"}, "END"}, true, false},
        {{703, {"5", "1"}, "CANCELED"}, true, false},
        {{700, {"5", "1", "mark"}, "END"}, true, false},
        {{702, {"5"}, "END"}, false, false},             // no client
        {{702, {"x", "1"}, "END"}, false, false},        // no number
        {{706, {"5", "1"}, "WHAT"}, false, false},       // no such event
        {{702, {"99999999999999999999", "1"}, "END"}, false, false},
        {{225, {"7"}, "OK MESSAGE QUEUED"}, false, true},
        {{225, {}, "OK MESSAGE QUEUED"}, false, false},
        {{225, {"-7"}, "OK MESSAGE QUEUED"}, false, false},
        {{230, {"7"}, "OK RECEIVING DATA"}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ssip::eventOf(c.reply).has_value(), c.event) << c.reply.code << " " << c.reply.text;
        EXPECT_EQ(ssip::messageIdOf(c.reply).has_value(), c.id) << c.reply.code << " " << c.reply.text;
    }
}

// Each line end becomes \r\n, a line starting with a dot gets another, and a lone dot ends the
// data: ".\n.." gives "..\r\n...\r\n.\r\n". Empty text still sends one empty line.
TEST(SsipParser, ATextIsSentWithItsDotsDoubledAndItsEndMarked) {
    EXPECT_EQ(ssip::speakData("ahoj"), "ahoj\r\n.\r\n");
    EXPECT_EQ(ssip::speakData(".\n.."), "..\r\n...\r\n.\r\n");
    EXPECT_EQ(ssip::speakData("a\r\nb\rc\n"), "a\r\nb\r\nc\r\n\r\n.\r\n");
    EXPECT_EQ(ssip::speakData("a.b"), "a.b\r\n.\r\n");
    EXPECT_EQ(ssip::speakData(""), "\r\n.\r\n");
}

// Durations of the Slovak voice at the slowest rate, as measured: the limit leaves at
// least half as much again, so that only a lost completion ever reaches it.
TEST(TextTimeLimit, LeavesTheSlowestVoiceAWideMarginForNumbersAndTimes) {
    struct Case {
        std::string text;
        int slowestMs;
    };
    const Case cases[] = {
        {"1234", 3700},
        {"12:34", 3150},
        {"riadok 12, st\xe5pec 45", 5200},  // "stĺpec" in Windows-1250
        {std::string(80, '7'), 10200},
    };
    // E.g. a measured 3700 ms requires a limit of at least 3700 * 3 / 2 = 5550.
    for (const auto& c : cases)
        EXPECT_GE(desktopspeech::textTimeLimitMs(c.text, false), c.slowestMs * 3 / 2) << c.text;
    // Tags are not spoken.
    EXPECT_EQ(desktopspeech::textTimeLimitMs("<say-as interpret-as=\"characters\">a</say-as>", true),
              desktopspeech::textTimeLimitMs("a", false));
    // Even so, a one-letter text's limit stays under five seconds.
    EXPECT_LT(desktopspeech::textTimeLimitMs("a", false), 5000);
}

}  // namespace
}  // namespace orvela
