// Frame headers and the "WMC15" body decoder, against the simulator's encoder and hand-built bit streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/frame_header.h"
#include "net/lcompress_lite.h"
#include "tools/marketgen/seeded_random.h"
#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/wmc15_encoder.h"

namespace {

// Writes codes most significant bit first, as the server's encoder does.
class Codes {
  public:
    // Appends the low width bits of code and returns the object so that calls can be chained.
    // Codes run across byte borders: 'A' in 9 bits is 001000001, which gives the byte 0x20 and
    // leaves a single 1 waiting for the next code.
    Codes& Put(uint32_t code, int width) {
        for (int b = width - 1; b >= 0; --b) {
            current_ = static_cast<uint8_t>((current_ << 1) | ((code >> b) & 1));
            if (++filled_ == 8) Flush();
        }
        bits_ += width;
        return *this;
    }
    int Bits() const { return bits_; }
    std::string Body() {
        std::string out = "WMC15" + bytes_;
        // The bits of an unfinished byte move to its top and zeros fill the rest, so one waiting 1
        // becomes 0x80. The object itself is not changed, and more codes can be added after a
        // call.
        if (filled_) out.push_back(static_cast<char>(current_ << (8 - filled_)));
        return out;
    }

  private:
    void Flush() {
        bytes_.push_back(static_cast<char>(current_));
        current_ = 0;
        filled_ = 0;
    }
    std::string bytes_;
    uint8_t current_ = 0;
    int filled_ = 0;
    int bits_ = 0;
};

struct Decoded {
    int result;
    std::string text;
};

Decoded Decode(const std::string& body, int capacity = kDecompressBufferSize) {
    // One decoder serves all calls, so a body must decode correctly whatever the body before it
    // left in the tables.
    static LCompressLite decoder;
    // The extra byte keeps the buffer from being empty when a test asks for a capacity of 0.
    std::vector<char> out(static_cast<size_t>(capacity) + 1);
    // The decoder has to set the length on failures too. If it stayed at -1, the conversion to
    // size_t below would ask for an impossible string.
    int length = -1;
    int result = decoder.Decode(body.data(), static_cast<int>(body.size()), out.data(), capacity, &length);
    return {result, std::string(out.data(), static_cast<size_t>(length))};
}

FrameHeader Header(uint8_t magic, uint8_t count, uint8_t index, uint16_t length) {
    quotesim::FrameFields f;
    f.magic = magic;
    f.type = 10;
    f.packetCount = count;
    f.packetIndex = index;
    f.bodyLength = length;
    // The fields go through the simulator's header bytes and back, so the acceptance test judges a
    // header as it would be read from the wire.
    return ReadFrameHeader(quotesim::HeaderBytes(f).data());
}

// The format's decoding walked literally, one bit and one prefix at a time: the model the decoder's copying of
// earlier output must agree with, on damaged streams as well.
Decoded ReferenceDecode(const std::string& body, int capacity) {
    if (body.size() < 5 || body.compare(0, 5, "WMC15") != 0) return {203, ""};
    // An entry is the code of its prefix and the one character added to it.
    std::vector<std::pair<uint32_t, uint32_t>> dict(35072);
    size_t pos = 5;
    int mask = 0x80;
    uint8_t current = 0;
    bool truncated = false;
    auto read = [&](int width) {
        uint32_t code = 0;
        for (int b = width - 1; b >= 0; --b) {
            if (mask == 0x80) {
                // Past the end the missing bits read as 0 and truncated is set. The callers test
                // the flag before they use the code, so such a half-read code produces no output.
                if (pos >= body.size()) truncated = true;
                current = truncated ? 0 : static_cast<uint8_t>(body[pos++]);
            }
            if (current & mask) code |= 1u << b;
            mask = mask == 1 ? 0x80 : mask >> 1;
        }
        return code;
    };
    std::string out;
    // This asks whether a byte is still unread, not whether bits are left in the current one. The
    // zero padding of the last byte is therefore not taken for another code.
    auto remains = [&] { return pos < body.size(); };
    while (remains()) {
        // Each pass of the outer loop is one block and starts with an empty dictionary. Entries
        // must be zeroed, not just forgotten, because a code can reach one that is not yet
        // defined; it then yields a zero byte and leads on to code 0.
        std::fill(dict.begin(), dict.end(), std::make_pair(0u, 0u));
        int width = 9;
        // The first free code is 259, as 256 ends the stream, 257 widens the codes by one bit and
        // 258 starts a new block.
        uint32_t next = 259;
        uint32_t code = read(9);
        if (truncated || code == 256) break;
        if (static_cast<int>(out.size()) >= capacity) return {201, out};
        // The first code of a block is written as a plain character. There is no previous string
        // yet, so it defines no entry.
        out.push_back(static_cast<char>(code));
        uint32_t prev = code;
        uint8_t first = static_cast<uint8_t>(code);
        bool reset = false;
        while (remains()) {
            // Room for five bytes is demanded before each code is read, even if that code turns
            // out to be the end code. At a capacity of 16384, 16379 bytes of output may still go
            // on and 16380 give 201.
            if (static_cast<int>(out.size()) > capacity - 5) return {201, out};
            code = read(width);
            // Running out of input inside a code counts as a normal end, so a body without an end
            // code still returns 0.
            if (truncated || code == 256) return {0, out};
            if (code == 258) {
                reset = true;
                break;
            }
            if (code == 257) {
                if (++width > 32) return {206, out};
                // A width change writes nothing and defines nothing: prev and next stay as they
                // are for the code that follows.
                continue;
            }
            if (code >= 35023) return {206, out};
            std::string stack;
            auto unwind = [&](uint32_t c) {
                while (c > 255) {
                    // On damaged streams entries can refer to each other in a circle. The length
                    // limit ends such a walk and makes the body undecodable.
                    if (stack.size() + 1 >= 35023) return false;
                    stack.push_back(static_cast<char>(dict[c].second));
                    c = dict[c].first;
                    // The limit applies to prefixes, not to the code the walk began with. That is
                    // why a code such as 33000 can be read without error and fail only later, when
                    // an entry built on it is unwound.
                    if (c > 0x7FFF) return false;
                }
                if (stack.size() + 1 >= 35023) return false;
                stack.push_back(static_cast<char>(c));
                return true;
            };
            bool ok;
            if (code < next) {
                ok = unwind(code);
            } else {
                // The stack is written out in reverse, so the character pushed first ends up last:
                // the previous string followed by its own first character.
                stack.push_back(static_cast<char>(first));
                ok = unwind(prev);
            }
            if (!ok) return {206, out};
            // A string goes out whole or not at all. If it does not fit, the output ends with the
            // string before it.
            if (static_cast<int>(stack.size()) > capacity - static_cast<int>(out.size())) return {201, out};
            out.append(stack.rbegin(), stack.rend());
            // The character pushed last is the first one of the string. It completes the new
            // entry, which is the previous string plus this character.
            first = static_cast<uint8_t>(stack.back());
            if (next >= 35072) return {206, out};
            dict[next++] = {prev, first};
            // prev takes the code as it was read, even one beyond next, so the following entry can
            // point to a place that is still empty.
            prev = code;
        }
        // After a reset reading goes on at the very next bit, since the position and the mask are
        // not touched. Any other way out of the inner loop means that the input is used up.
        if (!reset) break;
    }
    return {0, out};
}

}  // namespace

TEST(FrameHeader, AcceptsWhatOneFrameCanCarry) {
    struct Case {
        uint8_t magic, count, index;
        uint16_t length;
        bool info, realtime;
    };
    // The rows mark the borders: a body may have 8192 bytes but not 8193, an empty one is fine,
    // and the index must be below the count, which also rules out a count of 0. '#' passes on the
    // realtime channel only.
    for (auto c : std::vector<Case>{{'&', 1, 0, 8192, true, true},
                                    {'&', 1, 0, 8193, false, false},
                                    {'&', 1, 0, 0, true, true},
                                    {'#', 1, 0, 10, false, true},
                                    {'!', 1, 0, 10, false, false},
                                    {'&', 3, 2, 10, true, true},
                                    {'&', 3, 3, 10, false, false},
                                    {'&', 0, 0, 10, false, false}}) {
        FrameHeader h = Header(c.magic, c.count, c.index, c.length);
        EXPECT_EQ(FrameHeaderAccepted(h, false), c.info) << c.magic << int(c.count) << int(c.index) << c.length;
        EXPECT_EQ(FrameHeaderAccepted(h, true), c.realtime) << c.magic << int(c.count) << int(c.index) << c.length;
    }
}

TEST(FrameHeader, FieldsAreLittleEndianAtTheirOffsets) {
    // The two bytes of each 16-bit field differ, so a swapped order would show: 0x34, 0x12 must
    // read as 0x1234 and 0x78, 0x56 as 0x5678.
    const unsigned char raw[10] = {'&', 12, 3, 1, 0x34, 0x12, 0x78, 0x56, 0x80, 0};
    FrameHeader h = ReadFrameHeader(raw);
    EXPECT_EQ(h.type, kFrameHistoryBars);
    EXPECT_EQ(h.packetCount, 3);
    EXPECT_EQ(h.packetIndex, 1);
    EXPECT_EQ(h.bodyLength, 0x1234);
    EXPECT_EQ(h.sequence, 0x5678);
    EXPECT_EQ(h.flags & kFrameCompressed, kFrameCompressed);
}

TEST(LCompressLite, ResultCodesOfBrokenBodies) {
    EXPECT_EQ(Decode("WMC1").result, LCompressLite::kNoMagic);
    // The first body is shorter than the magic and this one differs in its last character, so all
    // five bytes have to be compared.
    EXPECT_EQ(Decode("WMC16xxxx").result, LCompressLite::kNoMagic);
    // The simulator returns a whole frame. Its first 10 bytes are the header, which the decoder
    // does not expect.
    std::string bad = quotesim::MalformedFrame(quotesim::Malformed::UndecodableCode).substr(10);
    EXPECT_EQ(Decode(bad).result, LCompressLite::kUndecodable);
    // An entry whose prefix is a code above 0x7FFF cannot be unwound.
    Codes c;
    c.Put('A', 9);
    // 33000 needs 16 bits. Seven width codes, each written in the width still valid at that point,
    // lead from 9 to 16.
    for (int w = 9; w < 16; ++w) c.Put(257, w);
    // 33000 is not defined yet, so it decodes as "AA" and becomes the previous code. 'B' then
    // defines 260 with the prefix 33000, and reading 260 runs into the prefix limit.
    c.Put(33000, 16).Put('B', 16).Put(260, 16).Put(256, 16);
    EXPECT_EQ(Decode(c.Body()).result, LCompressLite::kUndecodable);
    // Too large output ends with 201.
    EXPECT_EQ(Decode(quotesim::EncodeWmc15(std::string(100, 'x')), 10).result, LCompressLite::kOutputFull);
}

TEST(LCompressLite, EndCodeFirstGivesAnEmptyBody) {
    Decoded d = Decode(Codes().Put(256, 9).Body());
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "");
    // Nothing at all after the magic is an empty body as well, not an error.
    EXPECT_EQ(Decode("WMC15").result, 0);
}

TEST(LCompressLite, BodyWithoutEndCodeDecodesUntilTheInputEnds) {
    // Three codes of 9 bits make 27 bits in four bytes. The five padding bits must not produce a
    // fourth character.
    Decoded d = Decode(Codes().Put('h', 9).Put('i', 9).Put('!', 9).Body());
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "hi!");
}

TEST(LCompressLite, CodeBeingDefinedIsPreviousStringAndItsFirstCharacter) {
    // 259 is read before the decoder has defined it: "a" then "a"+"a".
    Decoded d = Decode(Codes().Put('a', 9).Put(259, 9).Put(260, 9).Put(256, 9).Body());
    EXPECT_EQ(d.result, 0);
    // The three codes give "a", "aa" and "aaa", six characters in all, since 260 is also used in
    // the moment it is defined.
    EXPECT_EQ(d.text, "aaaaaa");
}

TEST(LCompressLite, CodeBeyondTheNextOneFollowsThePrefixesAsWritten) {
    // 300 is not yet defined: it decodes as the previous string plus its first character, and an entry whose
    // prefix is 300 later unwinds through the still empty entry 300.
    Decoded d = Decode(Codes().Put('A', 9).Put(300, 9).Put(259, 9).Put(260, 9).Put(256, 9).Body());
    EXPECT_EQ(d.result, 0);
    // 'A' gives "A", 300 gives "AA" and 259 gives "AA". Entry 260 is 'A' on top of 300, whose
    // empty entry adds a zero byte and leads to code 0, a second zero byte.
    EXPECT_EQ(d.text, std::string("AAAAA") + std::string(2, '\0') + "A");
}

TEST(LCompressLite, WidthGrowsOnCode257) {
    // 257 itself is still written in 9 bits and what follows in 10. It takes no place in the
    // dictionary, so 259 is "AB".
    Decoded d = Decode(Codes().Put('A', 9).Put(257, 9).Put('B', 10).Put(259, 10).Put(256, 10).Body());
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "ABAB");
}

TEST(LCompressLite, ResetReturnsToNineBitsAndContinuesMidByte) {
    Codes c;
    c.Put('A', 9).Put(257, 9).Put('B', 10).Put(258, 10);
    // The codes so far take 9 + 9 + 10 + 10 = 38 bits, so the new block begins at the seventh bit
    // of a byte. A decoder that skipped to the next whole byte would fail here.
    ASSERT_NE(c.Bits() % 8, 0);
    // After the reset 259 names the new block's first string, not the old one.
    c.Put('C', 9).Put('D', 9).Put(259, 9).Put(256, 9);
    Decoded d = Decode(c.Body());
    EXPECT_EQ(d.result, 0);
    // In the first block 259 stood for "AB". It now has to give "CD", so both the entries and the
    // count of free codes start over.
    EXPECT_EQ(d.text, "ABCDCD");
}

TEST(LCompressLite, OutputLongerThanTheLimitEndsWith201) {
    marketgen::SeededRandom random(7);
    std::string data;
    for (int i = 0; i < 16380; ++i) data.push_back(static_cast<char>('a' + random.Below(3)));
    // With 16379 bytes written there are five left, just enough for the end code to be read. One
    // byte more and the decoder reports full output although the text itself would fit.
    EXPECT_EQ(Decode(quotesim::EncodeWmc15(data.substr(0, 16379))).result, 0);
    EXPECT_EQ(Decode(quotesim::EncodeWmc15(data)).result, LCompressLite::kOutputFull);
}

TEST(LCompressLite, NeverWritesPastCapacity) {
    marketgen::SeededRandom random(11);
    LCompressLite decoder;
    for (int round = 0; round < 200; ++round) {
        std::string data;
        int n = static_cast<int>(random.Below(3000));
        for (int i = 0; i < n; ++i) data.push_back(static_cast<char>(random.Below(round % 2 ? 4 : 256)));
        std::string body = quotesim::EncodeWmc15(data);
        // Random damage after the magic as well as whole bodies.
        if (round % 3 == 0 && body.size() > 6) body[5 + random.Below(static_cast<uint32_t>(body.size() - 5))] ^= 0x5A;
        // The capacity ranges from 0 to a few bytes more than the text, so many rounds run out of
        // room in the middle of a string.
        int capacity = static_cast<int>(random.Below(static_cast<uint32_t>(n + 10)));
        // The 64 bytes behind the capacity carry a known pattern. A changed one shows a write past
        // the end, even if the reported length looks right.
        std::vector<char> out(static_cast<size_t>(capacity) + 64, '\x7E');
        int length = -1;
        int result = decoder.Decode(body.data(), static_cast<int>(body.size()), out.data(), capacity, &length);
        // The missing-magic result is not among the allowed ones, since the damage starts behind
        // the first five bytes.
        EXPECT_TRUE(result == 0 || result == 201 || result == 206) << result;
        EXPECT_LE(length, capacity);
        for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) ASSERT_EQ(out[i], '\x7E') << round;
    }
}

TEST(LCompressLite, DamagedBodiesDecodeAsTheFormatDefines) {
    marketgen::SeededRandom random(99);
    for (int round = 0; round < 400; ++round) {
        std::string data;
        int n = static_cast<int>(random.Below(4000));
        for (int i = 0; i < n; ++i) data.push_back(static_cast<char>('a' + random.Below(round % 3 ? 3 : 40)));
        std::string body = quotesim::EncodeWmc15(data);
        // Up to three single bits are flipped behind the magic. Flips may turn codes into
        // undefined ones, width changes or resets, the cases in which a faster decoder could stray
        // from the model.
        int flips = static_cast<int>(random.Below(4));
        for (int f = 0; f < flips && body.size() > 5; ++f)
            body[5 + random.Below(static_cast<uint32_t>(body.size() - 5))] ^= static_cast<char>(1 << random.Below(8));
        // The cut body keeps at least its magic and loses at least one byte, so it usually breaks
        // off inside the code stream.
        if (round % 5 == 0 && body.size() > 6) body.resize(5 + random.Below(static_cast<uint32_t>(body.size() - 5)));
        int capacity = round % 2 ? 16384 : static_cast<int>(random.Below(static_cast<uint32_t>(n + 20)));
        Decoded expected = ReferenceDecode(body, capacity);
        Decoded got = Decode(body, capacity);
        ASSERT_EQ(got.result, expected.result) << round;
        // The text is compared after failures too: what was written before the error has to match
        // byte for byte.
        ASSERT_EQ(got.text, expected.text) << round;
    }
}

TEST(LCompressLite, StringsNearTheCapacityAndCodesNearTheStreamEndDecodeAsTheFormatDefines) {
    // Long repeated phrases make strings of up to a few dozen bytes; each capacity around the output's length and
    // each cut in the last bytes of the stream lands a string or a code on the edge of the room and the input.
    std::string data;
    // The changing digit keeps the phrases from being exact repeats, so strings of many different
    // lengths occur.
    for (int i = 0; i < 120; ++i) data += "IF2603,3812.4,3811.0," + std::to_string(i % 7) + ";";
    const std::string body = quotesim::EncodeWmc15(data);
    const int n = static_cast<int>(data.size());
    // The range runs from 48 bytes too few to 24 to spare, so refused and complete outputs are
    // both compared with the model.
    for (int capacity = n - 48; capacity <= n + 24; ++capacity) {
        Decoded got = Decode(body, capacity);
        Decoded expected = ReferenceDecode(body, capacity);
        ASSERT_EQ(got.result, expected.result) << capacity;
        ASSERT_EQ(got.text, expected.text) << capacity;
    }
    for (size_t cut = 1; cut <= 16; ++cut) {
        const std::string shorter = body.substr(0, body.size() - cut);
        Decoded got = Decode(shorter);
        Decoded expected = ReferenceDecode(shorter, kDecompressBufferSize);
        ASSERT_EQ(got.result, expected.result) << cut;
        ASSERT_EQ(got.text, expected.text) << cut;
    }
}

TEST(LCompressLite, EverySimulatorBodyDecodesToTheSameBytes) {
    marketgen::SeededRandom random(2026);
    LCompressLite decoder;
    // The longest text stays under 61000 bytes, so a result of 201 cannot come from a lack of room
    // here.
    const int capacity = 80000;
    std::vector<char> out(capacity);
    for (int round = 0; round < 120; ++round) {
        std::string data;
        // Random bytes, small alphabets, long runs and repeated phrases; some long enough to force a reset.
        int n = round % 10 == 0 ? 40000 + static_cast<int>(random.Below(20000)) : static_cast<int>(random.Below(9000));
        int kind = round % 4;
        while (static_cast<int>(data.size()) < n) {
            if (kind == 0) data.push_back(static_cast<char>(random.Below(256)));
            if (kind == 1) data.push_back(static_cast<char>('0' + random.Below(5)));
            // The run length can be 0, in which case the loop simply draws again. Long runs matter
            // because they use codes at the moment of their definition.
            if (kind == 2) data.append(random.Below(300), static_cast<char>(random.Below(256)));
            if (kind == 3) data.append(round % 8 == 3 ? "铜 72000 " : "IF2601,3850.2;");
        }
        std::string body = quotesim::EncodeWmc15(data);
        int length = -1;
        ASSERT_EQ(decoder.Decode(body.data(), static_cast<int>(body.size()), out.data(), capacity, &length), 0)
            << round;
        ASSERT_EQ(std::string(out.data(), static_cast<size_t>(length)), data) << round;
    }
}

TEST(LCompressLite, MultiPacketReplyReassembles) {
    marketgen::SeededRandom random(3);
    std::string data;
    for (int i = 0; i < 20000; ++i) data.push_back(static_cast<char>('A' + random.Below(8)));
    std::vector<std::string> frames = quotesim::ReplyFrames(kFrameHistoryBars, data, true);
    ASSERT_EQ(frames.size(), 3u);
    LCompressLite decoder;
    std::string joined;
    for (size_t i = 0; i < frames.size(); ++i) {
        FrameHeader h = ReadFrameHeader(frames[i].data());
        ASSERT_TRUE(FrameHeaderAccepted(h, false));
        EXPECT_EQ(h.packetCount, 3);
        EXPECT_EQ(h.packetIndex, i);
        // bodyLength leaves out the 10 header bytes, so the two together must make up the frame
        // exactly.
        ASSERT_EQ(h.bodyLength + 10u, frames[i].size());
        ASSERT_TRUE(h.flags & kFrameCompressed);
        char out[kDecompressBufferSize];
        int length = 0;
        // Each packet is a complete stream with its own magic. Packets are therefore decoded one
        // by one and their texts joined in the order of the index; joining the packed bytes first
        // would not work.
        ASSERT_EQ(decoder.Decode(frames[i].data() + 10, h.bodyLength, out, sizeof out, &length), 0);
        joined.append(out, static_cast<size_t>(length));
    }
    EXPECT_EQ(joined, data);
}
