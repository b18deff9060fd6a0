/*
 * Serializes RTCP packets octet by octet and assembles a table of named datagrams, valid and
 * malformed. A packet starts as a header with a zero length, gets its body appended, and passes
 * through finish, which writes the real length last. Malformed cases start from a well-formed or
 * hand-laid packet and then have a field overwritten, so changes made after finish must not be
 * followed by another finish if the wrong length is to stay. Sizes and counts that can't be
 * encoded are refused with invalid_argument where they are checked.
 */
#include "support/streamcheck/RtcpBuilder.h"

#include <stdexcept>

namespace qast_test {

namespace {

const uint8_t kSR = 200;
const uint8_t kRR = 201;
const uint8_t kSDES = 202;
const uint8_t kBYE = 203;
const uint8_t kAPP = 204;

void put32(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The common header with a length field of 0; finish() sets it.
Bytes header(uint8_t count, uint8_t type) {
  // The count shares its octet with the version and the P bit and has 5 bits, so a larger value
  // would spill into them. 0x80 is version 2 with P clear: a count of 2 gives 0x82.
  if (count > 31) throw std::invalid_argument("RTCP count above 31");
  return Bytes{uint8_t(0x80 | count), type, 0, 0};
}

// Sets the length field from the packet's size, which must be whole words.
Bytes finish(Bytes packet) {
  if (packet.size() % 4 != 0) throw std::invalid_argument("RTCP packet not whole words");
  // The field holds the packet's 32-bit words less one, header included. A receiver report with
  // two blocks is 4 + 4 + 48 = 56 octets, or 14 words, so 13 is written.
  const size_t words = packet.size() / 4 - 1;
  packet[2] = uint8_t(words >> 8);
  packet[3] = uint8_t(words);
  return packet;
}

void putBlocks(Bytes& out, const std::vector<RtcpBlock>& blocks) {
  for (const RtcpBlock& b : blocks) {
    put32(out, b.ssrc);
    // Both loss fields share one word, and the mask keeps a larger cumulative count out of the
    // fraction's octet. The values of lossBlock give 0x80FFFFFF.
    put32(out, uint32_t(b.fractionLost) << 24 | (b.cumulativeLost & 0xFFFFFF));
    put32(out, b.extendedHighestSequence);
    put32(out, b.jitter);
    put32(out, b.lastSr);
    put32(out, b.delaySinceLastSr);
  }
}

// A packet whose length field says it is as long as it is, but whose count
// promises more than the body holds.
Bytes withCount(Bytes packet, uint8_t count) {
  // Keeps the version and P bits and replaces the 5 count bits; the length stays as finish left
  // it. 0x81 with a count of 2 becomes 0x82.
  packet[0] = uint8_t((packet[0] & 0xE0) | count);
  return packet;
}

const uint32_t kSender = 0x11223344;
const uint32_t kSink = 0xAABBCCDD;
const uint32_t kOther = 0x01020304;

RtcpBlock lossBlock() {
  RtcpBlock b;
  b.ssrc = kSender;
  b.fractionLost = 0x80;
  b.cumulativeLost = 0xFFFFFF;
  b.extendedHighestSequence = 0x0003FFFE;
  b.jitter = 0x1234;
  b.lastSr = 0x7E800000;
  b.delaySinceLastSr = 0x00010000;
  return b;
}

RtcpBlock quietBlock() {
  RtcpBlock b;
  b.ssrc = kOther;
  b.cumulativeLost = 7;
  b.extendedHighestSequence = 100;
  return b;
}

Bytes sinkSdes() { return rtcp_build::sourceDescription({{kSink, {{1, "sink@host"}}}}); }

}  // namespace

namespace rtcp_build {

Bytes senderReport(uint32_t ssrc, uint64_t ntpTime, uint32_t rtpTime, uint32_t packetCount,
                   uint32_t octetCount, const std::vector<RtcpBlock>& blocks) {
  Bytes p = header(uint8_t(blocks.size()), kSR);
  put32(p, ssrc);
  put32(p, uint32_t(ntpTime >> 32));
  put32(p, uint32_t(ntpTime));
  put32(p, rtpTime);
  put32(p, packetCount);
  put32(p, octetCount);
  putBlocks(p, blocks);
  return finish(p);
}

Bytes receiverReport(uint32_t ssrc, const std::vector<RtcpBlock>& blocks) {
  Bytes p = header(uint8_t(blocks.size()), kRR);
  put32(p, ssrc);
  putBlocks(p, blocks);
  return finish(p);
}

Bytes sourceDescription(const std::vector<RtcpChunk>& chunks) {
  Bytes p = header(uint8_t(chunks.size()), kSDES);
  for (const RtcpChunk& c : chunks) {
    put32(p, c.ssrc);
    for (const RtcpItem& item : c.items) {
      if (item.text.size() > 255) throw std::invalid_argument("SDES item above 255 octets");
      p.push_back(item.type);
      p.push_back(uint8_t(item.text.size()));
      p.insert(p.end(), item.text.begin(), item.text.end());
    }
    // The end octet, then null octets to the next 32-bit boundary.
    do {
      // Runs at least once, because the end octet is needed even when the items stop on a
      // boundary; four zeros are written then. With the single item "sink" the packet stands at 14
      // octets and gets two zeros. The test on the whole packet's size works since the header is
      // itself one word.
      p.push_back(0);
    } while (p.size() % 4 != 0);
  }
  return finish(p);
}

Bytes goodbye(const std::vector<uint32_t>& ssrcs, bool hasReason, const std::string& reason) {
  Bytes p = header(uint8_t(ssrcs.size()), kBYE);
  for (uint32_t ssrc : ssrcs) put32(p, ssrc);
  // The flag is separate from the text so that an empty reason can still be sent, as a length
  // octet of 0 and three nulls. With one SSRC, "done" brings the packet to 13 octets and three
  // nulls make it 16.
  if (hasReason) {
    p.push_back(uint8_t(reason.size()));
    p.insert(p.end(), reason.begin(), reason.end());
    while (p.size() % 4 != 0) p.push_back(0);
  }
  return finish(p);
}

Bytes application(uint32_t ssrc, const char (&name)[5], uint8_t subtype, const Bytes& data) {
  Bytes p = header(subtype, kAPP);
  put32(p, ssrc);
  // Copies the four characters and leaves out the literal's terminating null. The data after it
  // must be whole words, or finish throws.
  p.insert(p.end(), name, name + 4);
  p.insert(p.end(), data.begin(), data.end());
  return finish(p);
}

Bytes ofType(uint8_t type, uint8_t count, size_t words) {
  Bytes p = header(count, type);
  p.resize(4 + 4 * words, 0);
  return finish(p);
}

Bytes padded(Bytes packet, uint8_t padding) {
  if (padding == 0) throw std::invalid_argument("padding of 0 octets");
  packet[0] |= 0x20;
  // One octet fewer than the padding, as the count octet pushed next is part of it. The packet
  // must end up in whole words, so a whole-word packet takes padding in multiples of 4: an 8-octet
  // BYE padded by 4 becomes 12 octets with a length field of 2.
  packet.insert(packet.end(), size_t(padding) - 1, 0);
  packet.push_back(padding);
  return finish(packet);
}

Bytes compound(const std::vector<Bytes>& packets) {
  Bytes out;
  for (const Bytes& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace rtcp_build

std::vector<RtcpFixture> rtcpParseFixtures() {
  using namespace rtcp_build;
  const Bytes rr2 = receiverReport(kSink, {lossBlock(), quietBlock()});
  const Bytes rr0 = receiverReport(kSink);
  const Bytes sdesOneChunk = sourceDescription({{kSink, {{1, "sink"}}}});

  // A body of words 32-bit words after the header, then a length field that
  // matches it: only the field the case names breaks the packet.
  Bytes itemPastBody = header(1, kSDES);
  put32(itemPastBody, kSink);
  // The item claims 20 octets of text, but two follow before the body ends.
  for (uint8_t b : {uint8_t(1), uint8_t(20), uint8_t('a'), uint8_t('b')}) itemPastBody.push_back(b);
  itemPastBody = finish(itemPastBody);

  Bytes unterminated = header(1, kSDES);
  put32(unterminated, kSink);
  // The item's two octets fill the body exactly, which leaves no room for the end octet.
  for (uint8_t b : {uint8_t(1), uint8_t(2), uint8_t('a'), uint8_t('b')}) unterminated.push_back(b);
  unterminated = finish(unterminated);

  Bytes reasonPast = header(1, kBYE);
  put32(reasonPast, kSink);
  // The reason claims 10 octets and three follow.
  for (uint8_t b : {uint8_t(10), uint8_t('a'), uint8_t('b'), uint8_t('c')}) reasonPast.push_back(b);
  reasonPast = finish(reasonPast);

  Bytes shortPad = rr0;  // 8 octets
  shortPad[0] |= 0x20;
  // Overwrites the last SSRC octet with a padding count of 1. That count fits the 4-octet body,
  // but it leaves 3 octets, too few for the SSRC.
  shortPad[7] = 1;
  Bytes bigPad = receiverReport(kSink);
  bigPad.insert(bigPad.end(), {0, 0, 0, 0xFF});
  bigPad = finish(bigPad);  // 12 octets
  // The last octet now reads as a padding count of 255, in a body of 8 octets.
  bigPad[0] |= 0x20;
  Bytes lengthOverrun = ofType(kRR, 0, 6);  // 28 octets
  // A length field of 7 claims 32 octets where 28 exist.
  lengthOverrun[3] = 7;
  Bytes version1 = rr0;
  version1[0] = uint8_t((version1[0] & 0x3F) | 0x40);

  return {
      {"empty", {}},
      {"short_3", {0x80, kRR, 0x00}},
      {"version_1", version1},
      {"padding_short_8", shortPad},
      {"padding_ff_12", bigPad},
      {"length_overrun", lengthOverrun},
      {"sr_sdes", compound({senderReport(kSender, 0x83AA7E8080000000ULL, 90000, 5, 6580),
                            sourceDescription({{kSender, {{1, "Qast@h"}, {2, "Qast"}}}})})},
      {"sr_alone", senderReport(kSender, 0x83AA7E8080000000ULL, 90000, 5, 6580)},
      {"rr_count_0", rr0},
      {"rr_count_2", rr2},
      {"sdes_2_chunks", sourceDescription({{kSink, {{1, "sink@host"}, {6, ""}}},
                                           {kOther, {{2, "Other"}, {7, "note"}}}})},
      {"bye_1", goodbye({kSink})},
      {"bye_2_reason", goodbye({kSink, kOther}, true, "bye")},
      {"bye_1_padded", padded(goodbye({kSink}), 4)},
      {"app_rr", compound({application(kSink, "qast", 3, {1, 2, 3, 4}), rr2})},
      {"type_210", ofType(210, 5, 3)},
      {"rr_bye_sdes", compound({rr2, goodbye({kSink}, true, "done"), sinkSdes()})},
      {"overrun_rr_count_2_one_block", withCount(receiverReport(kSink, {lossBlock()}), 2)},
      {"overrun_sdes_count_2_one_chunk", withCount(sdesOneChunk, 2)},
      {"overrun_sdes_item", itemPastBody},
      {"overrun_sdes_unterminated", unterminated},
      {"overrun_bye_count_3_two_ssrcs", withCount(goodbye({kSink, kOther}), 3)},
      {"overrun_bye_reason", reasonPast},
      {"rr_then_version_1", compound({rr2, version1})},
  };
}

Bytes rtcpFixture(const std::string& name) {
  // Builds the whole table anew on each call and returns a copy, since the table is gone after the
  // loop. The name "empty" and an unknown name both give no octets.
  for (RtcpFixture& f : rtcpParseFixtures()) {
    if (f.name == name) return f.bytes;
  }
  return {};
}

}  // namespace qast_test
