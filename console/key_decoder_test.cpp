#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace console {
namespace {

KeyPress extended(int scanCode) {
    return KeyPress{'\0', static_cast<char>(scanCode)};
}
KeyPress character(int code) {
    return KeyPress(1, static_cast<char>(code));
}

// The keys a stream of bytes gives, the input falling idle after its last byte.
std::vector<KeyPress> decodeAll(std::string_view bytes) {
    std::vector<KeyPress> keys;
    while (!bytes.empty()) {
        DecodedKey decoded = decodeKey(bytes, false);
        if (decoded.status == DecodeStatus::Incomplete) decoded = decodeKey(bytes, true);
        EXPECT_NE(decoded.status, DecodeStatus::Incomplete);
        EXPECT_GT(decoded.length, 0u);
        if (decoded.length == 0) break;
        if (decoded.status == DecodeStatus::Key) keys.push_back(decoded.key);
        bytes.remove_prefix(decoded.length);
    }
    return keys;
}

struct SequenceCase {
    std::string bytes;
    KeyPress key;
};

const std::string CSI = "\x1b[";
const std::string SS3 = "\x1bO";

const std::vector<SequenceCase> DELIVERED = {
    // Arrows, Home, End and the editing keys in their CSI and SS3 forms.
    {CSI + "A", extended(72)},
    {CSI + "B", extended(80)},
    {CSI + "C", extended(77)},
    {CSI + "D", extended(75)},
    {SS3 + "A", extended(72)},
    {SS3 + "B", extended(80)},
    {SS3 + "C", extended(77)},
    {SS3 + "D", extended(75)},
    {CSI + "H", extended(71)},
    {SS3 + "H", extended(71)},
    {CSI + "1~", extended(71)},
    {CSI + "7~", extended(71)},
    {CSI + "F", extended(79)},
    {SS3 + "F", extended(79)},
    {CSI + "4~", extended(79)},
    {CSI + "8~", extended(79)},
    {CSI + "2~", extended(82)},
    {CSI + "3~", extended(83)},
    {CSI + "5~", extended(73)},
    {CSI + "6~", extended(81)},
    // Function keys, the Linux console's forms included.
    {SS3 + "P", extended(59)},
    {SS3 + "Q", extended(60)},
    {SS3 + "R", extended(61)},
    {SS3 + "S", extended(62)},
    {CSI + "11~", extended(59)},
    {CSI + "12~", extended(60)},
    {CSI + "13~", extended(61)},
    {CSI + "14~", extended(62)},
    {CSI + "[A", extended(59)},
    {CSI + "[B", extended(60)},
    {CSI + "[C", extended(61)},
    {CSI + "[D", extended(62)},
    {CSI + "15~", extended(63)},
    {CSI + "[E", extended(63)},
    {CSI + "17~", extended(64)},
    {CSI + "18~", extended(65)},
    {CSI + "19~", extended(66)},
    {CSI + "20~", extended(67)},
    {CSI + "21~", extended(68)},
    {CSI + "23~", extended(133)},
    {CSI + "24~", extended(134)},
    {CSI + "Z", extended(15)},
    // Function keys with Shift, Ctrl, Alt (Meta counts as Alt; Alt before Ctrl before Shift).
    {CSI + "1;2P", extended(84)},
    {CSI + "1;5P", extended(94)},
    {CSI + "1;3P", extended(104)},
    {CSI + "1;9P", extended(104)},
    {CSI + "1;7P", extended(104)},
    {CSI + "1;6P", extended(94)},
    {CSI + "1;2S", extended(87)},
    {CSI + "15;2~", extended(88)},
    {CSI + "15;5~", extended(98)},
    {CSI + "21;3~", extended(113)},
    {CSI + "21;2~", extended(93)},
    {CSI + "21;5~", extended(103)},
    {CSI + "23;2~", extended(135)},
    {CSI + "24;2~", extended(136)},
    {CSI + "23;5~", extended(137)},
    {CSI + "24;5~", extended(138)},
    {CSI + "23;3~", extended(139)},
    {CSI + "24;3~", extended(140)},
    {CSI + "24;4~", extended(140)},
    // Cursor keys with Shift or Ctrl.
    {CSI + "1;2A", extended(72)},
    {CSI + "1;2H", extended(71)},
    {CSI + "3;2~", extended(83)},
    {CSI + "1;5D", extended(115)},
    {CSI + "1;5C", extended(116)},
    {CSI + "1;5H", extended(119)},
    {CSI + "1;5F", extended(117)},
    {CSI + "5;5~", extended(132)},
    {CSI + "6;5~", extended(118)},
    {CSI + "1;6D", extended(115)},
    {CSI + "7^", extended(119)},
    {CSI + "8^", extended(117)},
    {CSI + "a", extended(72)},
    {SS3 + "d", extended(115)},
    // Alt with letters of either case, digits, minus and equals.
    {"\x1b"
     "a",
     extended(30)},
    {"\x1b"
     "F",
     extended(33)},
    {"\x1b"
     "f",
     extended(33)},
    {"\x1b"
     "q",
     extended(16)},
    {"\x1b"
     "P",
     extended(25)},
    {"\x1b"
     "l",
     extended(38)},
    {"\x1b"
     "z",
     extended(44)},
    {"\x1b"
     "M",
     extended(50)},
    {"\x1b"
     "1",
     extended(120)},
    {"\x1b"
     "9",
     extended(128)},
    {"\x1b"
     "0",
     extended(129)},
    {"\x1b"
     "-",
     extended(130)},
    {"\x1b"
     "=",
     extended(131)},
    // Ordinary keys.
    {"a", character('a')},
    {"Z", character('Z')},
    {"\r", character(13)},
    {"\t", character(9)},
    {"\x7f", character(8)},
    {"\b", character(8)},
    {"\x01", character(1)},
    {"\n", character(10)},
    {"\x1c", character(28)},
    {"\x1d", character(29)},
    {std::string(1, '\0'), extended(3)},
    // Characters outside ASCII: their code page 437 byte.
    {"\xc3\xa9", character(0x82)},
    {"\xc3\x87", character(0x80)},
    {"\xe2\x96\x91", character(0xB0)},
    {"\xe2\x98\xba", character(0x01)},
    {"\xe2\x8c\x82", character(0x7F)},
    {"\xc2\xa0", character(0xFF)},
    {"\xce\xb1", character(0xE0)},
};

const std::vector<std::string> DISCARDED = {
    CSI + "1;5A",   // Ctrl+Up
    CSI + "1;5B",   // Ctrl+Down
    CSI + "1;3D",   // Alt+Left
    CSI + "1;3H",   // Alt+Home
    CSI + "5;3~",   // Alt+PgUp
    CSI + "2;5~",   // Ctrl+Ins
    CSI + "3;5~",   // Ctrl+Del
    CSI + "1;17A",  // Super+Up
    CSI + "1;3Z",   // Alt+Shift+Tab
    "\x1b\x1b"
    "[A",                // Alt+Up as rxvt sends it
    "\x1b\x7f",          // Alt+Backspace
    "\x1b\r",            // Alt+Enter
    "\x1b\t",            // Alt+Tab
    "\x1b,",             // Alt with punctuation
    "\x1b\x1b",          // Alt+Esc
    "\x1b\xc3\xa9",      // Alt with a character outside ASCII
    CSI + "I",           // focus in
    CSI + "O",           // focus out
    CSI + "<0;10;5M",    // mouse report, SGR form
    CSI + "M !!",        // mouse report, X10 form with its three raw bytes
    CSI + "200~",        // start of a paste
    CSI + "99~",         // unknown key number
    CSI + "27;5;9~",     // a key with three parameters
    CSI + "?1;2c",       // a device report
    CSI + "1 q",         // a sequence with an intermediate byte
    CSI + "57399u",      // a key report of another keyboard protocol
    CSI + "E",           // keypad 5
    CSI + "2A",          // a cursor key with a count
    CSI + "[Z",          // unknown Linux console key
    SS3 + "z",           // unknown SS3 key
    SS3 + "1;5A",        // Ctrl+Up with an SS3 form
    "\xe2\x82\xac",      // the euro sign: not in code page 437
    "\xf0\x9f\x98\x80",  // a character beyond the first plane
    "\x80",              // a lone continuation byte
    "\xc0\xaf",          // an overlong form (the first byte is refused, then the next)
    "\xed\xa0\x80",      // a surrogate
};

TEST(KeyDecoderTest, EverySequenceGivesItsKey) {
    for (const SequenceCase& sequence : DELIVERED) {
        SCOPED_TRACE(testing::PrintToString(sequence.bytes));
        const DecodedKey decoded = decodeKey(sequence.bytes, false);
        EXPECT_EQ(decoded.status, DecodeStatus::Key);
        EXPECT_EQ(decoded.length, sequence.bytes.size());
        EXPECT_EQ(decoded.key, sequence.key);
        // The key is taken whole: the byte after it is a key of its own.
        EXPECT_EQ(decodeAll(sequence.bytes + "x"), (std::vector<KeyPress>{sequence.key, "x"}));
    }
}

TEST(KeyDecoderTest, DiscardedSequencesGiveNothingKeepNextKey) {
    for (const std::string& bytes : DISCARDED) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(decodeAll(bytes + "x"), std::vector<KeyPress>{"x"});
        EXPECT_EQ(decodeAll(bytes + CSI + "A"), std::vector<KeyPress>{extended(72)});
    }
}

TEST(KeyDecoderTest, NoSequenceIsDeliveredInPart) {
    std::vector<std::string> sequences = DISCARDED;
    for (const SequenceCase& sequence : DELIVERED) sequences.push_back(sequence.bytes);
    for (const std::string& bytes : sequences) {
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            const std::string prefix = bytes.substr(0, cut);
            const DecodedKey decoded = decodeKey(prefix, false);
            if (decoded.status != DecodeStatus::Incomplete) {
                // Only a malformed start may be settled early, and then it yields no key.
                EXPECT_EQ(decoded.status, DecodeStatus::Discarded)
                    << testing::PrintToString(prefix);
            }
        }
    }
}

TEST(KeyDecoderTest, UnmappedCharacterIsDroppedAndSaidSo) {
    const DecodedKey euro = decodeKey("\xe2\x82\xac", false);
    EXPECT_EQ(euro.status, DecodeStatus::Discarded);
    EXPECT_EQ(euro.length, 3u);
    EXPECT_TRUE(euro.unmapped);
    EXPECT_FALSE(decodeKey("\xff", false).unmapped);  // malformed, not a character
    EXPECT_FALSE(decodeKey("\x1b[99~", false).unmapped);
}

TEST(KeyDecoderTest, LoneEscapeIsEscOnlyOnceTheInputIsIdle) {
    EXPECT_EQ(decodeKey("\x1b", false).status, DecodeStatus::Incomplete);
    const DecodedKey idle = decodeKey("\x1b", true);
    EXPECT_EQ(idle.status, DecodeStatus::Key);
    EXPECT_EQ(idle.key, "\x1b");
    EXPECT_EQ(idle.length, 1u);
    // An ESC that the next byte follows at once is Alt with that key.
    EXPECT_EQ(decodeAll("\x1bx"), std::vector<KeyPress>{extended(45)});
}

TEST(KeyDecoderTest, UnfinishedSequencesDroppedWhenInputIdles) {
    // ESC O alone was Alt+O; any other unfinished start gives nothing.
    EXPECT_EQ(decodeAll(SS3), std::vector<KeyPress>{extended(24)});
    for (const std::string& bytes :
         {CSI, CSI + "1;5", CSI + "[", std::string("\xe2\x96"), std::string("\x1b\x1b")}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const DecodedKey decoded = decodeKey(bytes, true);
        EXPECT_EQ(decoded.status, DecodeStatus::Discarded);
        EXPECT_EQ(decoded.length, bytes.size());
    }
}

TEST(KeyDecoderTest, AnOverlongUnfinishedSequenceIsDropped) {
    const std::string endless = CSI + std::string(100, '1');
    const DecodedKey decoded = decodeKey(endless, false);
    EXPECT_EQ(decoded.status, DecodeStatus::Discarded);
}

// The KeyPresses a terminal keyboard can deliver, from the table of PC scan codes.
std::set<KeyPress> deliveredSet() {
    std::set<KeyPress> keys;
    for (int c = 1; c <= 255; ++c) keys.insert(character(c));
    std::vector<int> codes = {3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
    for (int code = 16; code <= 25; ++code) codes.push_back(code);    // Alt+Q .. Alt+P
    for (int code = 30; code <= 38; ++code) codes.push_back(code);    // Alt+A .. Alt+L
    for (int code = 44; code <= 50; ++code) codes.push_back(code);    // Alt+Z .. Alt+M
    for (int code = 59; code <= 68; ++code) codes.push_back(code);    // F1 .. F10
    for (int code = 84; code <= 113; ++code) codes.push_back(code);   // with Shift, Ctrl, Alt
    for (int code = 115; code <= 119; ++code) codes.push_back(code);  // Ctrl+cursor keys
    for (int code = 120; code <= 140; ++code) codes.push_back(code);  // Alt+digits .. F12s
    for (const int code : codes) keys.insert(extended(code));
    return keys;
}

TEST(KeyDecoderTest, RandomStreamsYieldOnlyDeliveredKeys) {
    const std::set<KeyPress> delivered = deliveredSet();
    // Bytes that sequences are made of come often, so that many streams look like keys.
    const std::string alphabet = std::string("\x1b\x1b\x1b[[[OO;;~~~0123456789ABCDEFHPQRSZ") +
                                 "abcdmMuq ?<$^@\x7f\r\t" + std::string(1, '\0') +
                                 "\x80\xa9\xbf\xc3\xe2\xf0\xff";
    std::mt19937 random(1234);
    for (int stream = 0; stream < 2000; ++stream) {
        std::string bytes;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            bytes += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % alphabet.size()];
        }
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const bool idle = random() % 3 == 0;
            DecodedKey decoded = decodeKey(rest, idle);
            if (decoded.status == DecodeStatus::Incomplete) {
                ASSERT_FALSE(idle);
                decoded = decodeKey(rest, true);
                ASSERT_NE(decoded.status, DecodeStatus::Incomplete);
            }
            ASSERT_GT(decoded.length, 0u);
            ASSERT_LE(decoded.length, rest.size());
            if (decoded.status == DecodeStatus::Key) {
                ASSERT_TRUE(delivered.count(decoded.key))
                    << testing::PrintToString(decoded.key) << " from "
                    << testing::PrintToString(bytes);
            }
            rest.remove_prefix(decoded.length);
        }
    }
}

}  // namespace
}  // namespace console
