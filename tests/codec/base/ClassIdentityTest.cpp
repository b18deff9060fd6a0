// Class identity across records, codecs, allocators and the media
// descriptor: strong identity by function address, weak identity by name,
// and the cast helper built on both.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codec/base/AudioCodec.h"
#include "codec/base/BaseCodec.h"
#include "codec/base/ClassIdentity.h"
#include "codec/base/CodecParams.h"
#include "codec/base/DefaultMemoryAllocator.h"
#include "codec/base/MediaData.h"
#include "codec/base/MemoryAllocator.h"
#include "tests/codec/base/TestClasses.h"

namespace codectest {
namespace {

// Functions that are no class's own but answer with a class's name, or
// with a name that is nearly one.
const char* foreignEncoderParams() { return "AACEncoderParams"; }
// Carries the name of a base of AACEncoderParams, so a weak cast has to search the whole chain to
// accept it, not just the object's own class.
const char* foreignAudioParams() { return "AudioCodecParams"; }
// The real name has 16 characters, this one 15 and the next 17. Together they catch a comparison
// that stops at the end of the shorter string.
const char* oneShort() { return "AACEncoderParam"; }
const char* oneLong() { return "AACEncoderParamsX"; }
const char* emptyName() { return ""; }
// A valid function with no name to give: the result has to be tested for null before it is
// compared.
const char* nullName() { return nullptr; }

struct NamedFunction {
  const char* label;
  KVR::ClassNameFunction f;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A new class needs an entry here to be tried against every subject.
const std::vector<NamedFunction>& allFunctions() {
  static const std::vector<NamedFunction> fs = {
      {"BaseCodec", &KVR::BaseCodec::GetClassName},
      {"AudioCodec", &KVR::AudioCodec::GetClassName},
      {"BaseCodecParams", &KVR::BaseCodecParams::GetClassName},
      {"AudioCodecParams", &KVR::AudioCodecParams::GetClassName},
      {"AACEncoderParams", &KVR::AACEncoderParams::GetClassName},
      {"MemoryAllocator", &KVR::MemoryAllocator::GetClassName},
      {"DefaultMemoryAllocator", &KVR::DefaultMemoryAllocator::GetClassName},
      {"MediaData", &KVR::MediaData::GetClassName},
      {"foreign AACEncoderParams", &foreignEncoderParams},
      {"foreign AudioCodecParams", &foreignAudioParams},
      {"one short", &oneShort},
      {"one long", &oneLong},
      {"empty", &emptyName},
      {"null function", nullptr},
      {"returns null", &nullName},
  };
  return fs;
}

// An object seen through its casting pair, with the names of its class and
// its bases (the class's own first) and their functions.
struct Subject {
  const char* label;
  // The subjects come from four unrelated root types; wrapping the calls in std::function lets
  // them share one table.
  std::function<bool(KVR::ClassNameFunction)> strong;
  std::function<bool(KVR::ClassNameFunction)> weak;
  // Compared by address, so a function that merely returns the same name is not a member.
  std::set<KVR::ClassNameFunction> functions;
  // Held as std::string so that lookup compares characters, not the addresses of literals.
  std::set<std::string> names;
};

// Weak casting compares these strings, so a changed name changes which casts succeed, not just
// what is printed.
TEST(ClassIdentityTest, NamesAreExact) {
  EXPECT_STREQ(KVR::BaseCodec::GetClassName(), "BaseCodec");
  EXPECT_STREQ(KVR::AudioCodec::GetClassName(), "AudioCodec");
  EXPECT_STREQ(KVR::BaseCodecParams::GetClassName(), "BaseCodecParams");
  EXPECT_STREQ(KVR::AudioCodecParams::GetClassName(), "AudioCodecParams");
  EXPECT_STREQ(KVR::AACEncoderParams::GetClassName(), "AACEncoderParams");
  EXPECT_STREQ(KVR::MemoryAllocator::GetClassName(), "MemoryAllocator");
  EXPECT_STREQ(KVR::DefaultMemoryAllocator::GetClassName(), "DefaultMemoryAllocator");
  EXPECT_STREQ(KVR::MediaData::GetClassName(), "MediaData");
}

// Crosses 8 subjects with 15 functions and works out the expected answers from the tables.
// AudioCodecParams given foreignAudioParams must be strong false, because the address is not
// listed, and weak true, because the name is. Given foreignEncoderParams, both are false: the name
// belongs to a derived class.
TEST(ClassIdentityTest, EveryClassAgainstEveryFunction) {
  KVR::BaseCodecParams baseParams;
  KVR::AudioCodecParams audioParams;
  KVR::AACEncoderParams encoderParams;
  TestBaseCodec baseCodec;
  TestAudioCodec audioCodec;
  TestRootAllocator rootAllocator;
  KVR::DefaultMemoryAllocator defaultAllocator;
  KVR::MediaData media;

  // Seen through the root of each chain, as callers hold them.
  const KVR::BaseCodecParams* bp = &baseParams;
  // The static type is the root while the object is a derived class, so the expected answers come
  // out only if the call reaches the derived class's own version.
  const KVR::BaseCodecParams* ap = &audioParams;
  const KVR::BaseCodecParams* ep = &encoderParams;
  const KVR::BaseCodec* bc = &baseCodec;
  const KVR::BaseCodec* ac = &audioCodec;
  const KVR::MemoryAllocator* ra = &rootAllocator;
  const KVR::MemoryAllocator* da = &defaultAllocator;
  const KVR::MediaData* md = &media;

// Expands to the first three members of a Subject: label, strong and weak. The lambdas copy the
// pointer, not the object, so the objects above must outlive the table.
#define SUBJECT(label, p)                                               \
  label, [p](KVR::ClassNameFunction f) { return p->TryStrongCasting(f); }, \
      [p](KVR::ClassNameFunction f) { return p->TryWeakCasting(f); }
  // Each row lists the class and its bases but no derived class: a cast towards a base succeeds, a
  // cast towards a derived class is refused.
  const std::vector<Subject> subjects = {
      {SUBJECT("BaseCodecParams", bp), {&KVR::BaseCodecParams::GetClassName}, {"BaseCodecParams"}},
      {SUBJECT("AudioCodecParams", ap),
       {&KVR::AudioCodecParams::GetClassName, &KVR::BaseCodecParams::GetClassName},
       {"AudioCodecParams", "BaseCodecParams"}},
      {SUBJECT("AACEncoderParams", ep),
       {&KVR::AACEncoderParams::GetClassName, &KVR::AudioCodecParams::GetClassName,
        &KVR::BaseCodecParams::GetClassName},
       {"AACEncoderParams", "AudioCodecParams", "BaseCodecParams"}},
      {SUBJECT("codec on BaseCodec", bc), {&KVR::BaseCodec::GetClassName}, {"BaseCodec"}},
      {SUBJECT("codec on AudioCodec", ac),
       {&KVR::AudioCodec::GetClassName, &KVR::BaseCodec::GetClassName},
       {"AudioCodec", "BaseCodec"}},
      {SUBJECT("allocator on MemoryAllocator", ra), {&KVR::MemoryAllocator::GetClassName}, {"MemoryAllocator"}},
      {SUBJECT("DefaultMemoryAllocator", da),
       {&KVR::DefaultMemoryAllocator::GetClassName, &KVR::MemoryAllocator::GetClassName},
       {"DefaultMemoryAllocator", "MemoryAllocator"}},
      {SUBJECT("MediaData", md), {&KVR::MediaData::GetClassName}, {"MediaData"}},
  };
#undef SUBJECT

  for (const Subject& s : subjects) {
    for (const NamedFunction& nf : allFunctions()) {
      SCOPED_TRACE(std::string(s.label) + " given " + nf.label);
      // The null function is in no set, so a strong cast given null is expected to fail.
      const bool strong = s.functions.count(nf.f) != 0;
      // A null function cannot be called; it is treated like one that returns null, and both must
      // fail the weak cast.
      const char* name = nf.f == nullptr ? nullptr : nf.f();
      // The null test has to come first, since building a std::string from a null pointer is
      // undefined behaviour.
      const bool weak = name != nullptr && s.names.count(name) != 0;
      EXPECT_EQ(s.strong(nf.f), strong);
      EXPECT_EQ(s.weak(nf.f), weak);
    }
  }
}

// The rows the casting rule is known by, spelled out.
TEST(ClassIdentityTest, NamedEdgeCases) {
  const KVR::AudioCodecParams audioParams;
  const KVR::AACEncoderParams encoderParams;
  // An AudioCodecParams is not an AACEncoderParams; the next line goes the other way, to its base,
  // and succeeds.
  EXPECT_FALSE(audioParams.TryStrongCasting(&KVR::AACEncoderParams::GetClassName));
  EXPECT_TRUE(audioParams.TryStrongCasting(&KVR::BaseCodecParams::GetClassName));
  EXPECT_TRUE(encoderParams.TryWeakCasting(&foreignAudioParams));
  EXPECT_TRUE(encoderParams.TryWeakCasting(&foreignEncoderParams));
  // The same function passes the weak cast just above. This relies on the two functions having
  // distinct addresses, so a linker that folds identical functions could break it.
  EXPECT_FALSE(encoderParams.TryStrongCasting(&foreignEncoderParams));
  EXPECT_FALSE(encoderParams.TryWeakCasting(&oneShort));
  EXPECT_FALSE(encoderParams.TryWeakCasting(&oneLong));
  EXPECT_FALSE(encoderParams.TryStrongCasting(nullptr));
  EXPECT_FALSE(encoderParams.TryWeakCasting(nullptr));
  EXPECT_FALSE(encoderParams.TryWeakCasting(&nullName));
}

// CastTo must return the object's own address when the identity matches and null otherwise, so a
// caller can test the result instead of checking the class first.
TEST(ClassIdentityTest, CastToFollowsTheIdentity) {
  KVR::BaseCodecParams baseParams;
  KVR::AudioCodecParams audioParams;
  KVR::AACEncoderParams encoderParams;
  KVR::BaseCodecParams* bp = &baseParams;
  KVR::BaseCodecParams* ap = &audioParams;
  KVR::BaseCodecParams* ep = &encoderParams;

  EXPECT_EQ(KVR::CastTo<KVR::BaseCodecParams>(bp), &baseParams);
  EXPECT_EQ(KVR::CastTo<KVR::AudioCodecParams>(bp), nullptr);
  EXPECT_EQ(KVR::CastTo<KVR::AACEncoderParams>(bp), nullptr);
  EXPECT_EQ(KVR::CastTo<KVR::AudioCodecParams>(ap), &audioParams);
  EXPECT_EQ(KVR::CastTo<KVR::AACEncoderParams>(ap), nullptr);
  // A cast to the middle of the chain: the object is an AACEncoderParams, and it is accepted as
  // the AudioCodecParams it derives from.
  EXPECT_EQ(KVR::CastTo<KVR::AudioCodecParams>(ep), &encoderParams);
  EXPECT_EQ(KVR::CastTo<KVR::AACEncoderParams>(ep), &encoderParams);
  // Casting has to work from a pointer to const as well.
  const KVR::BaseCodecParams* constEp = ep;
  EXPECT_EQ(KVR::CastTo<KVR::AACEncoderParams>(constEp), &encoderParams);
  // A bare nullptr has no class to deduce the source type from, so the static_cast supplies one.
  // Null in must give null out, without a call on the object.
  EXPECT_EQ(KVR::CastTo<KVR::AACEncoderParams>(static_cast<KVR::BaseCodecParams*>(nullptr)), nullptr);

  TestAudioCodec audioCodec;
  TestBaseCodec baseCodec;
  KVR::BaseCodec* ac = &audioCodec;
  KVR::BaseCodec* bc = &baseCodec;
  EXPECT_EQ(KVR::CastTo<KVR::AudioCodec>(ac), &audioCodec);
  EXPECT_EQ(KVR::CastTo<KVR::AudioCodec>(bc), nullptr);
  EXPECT_EQ(KVR::CastTo<KVR::BaseCodec>(bc), &baseCodec);

  KVR::DefaultMemoryAllocator defaultAllocator;
  TestRootAllocator rootAllocator;
  KVR::MemoryAllocator* da = &defaultAllocator;
  KVR::MemoryAllocator* ra = &rootAllocator;
  EXPECT_EQ(KVR::CastTo<KVR::DefaultMemoryAllocator>(da), &defaultAllocator);
  // Both allocators are held as MemoryAllocator pointers; the one that derives directly from the
  // root must not pass for the default one.
  EXPECT_EQ(KVR::CastTo<KVR::DefaultMemoryAllocator>(ra), nullptr);
  EXPECT_EQ(KVR::CastTo<KVR::MemoryAllocator>(ra), &rootAllocator);

  KVR::MediaData media;
  EXPECT_EQ(KVR::CastTo<KVR::MediaData>(&media), &media);
}

// The record is a local without an initialiser, so these zeros have to come from the class itself.
// Callers depend on them: a null memoryAllocator is what asks a codec to create its own.
TEST(ClassIdentityTest, RecordsStartZeroed) {
  const KVR::AACEncoderParams p;
  EXPECT_EQ(p.spare0, 0);
  EXPECT_EQ(p.memoryAllocator, nullptr);
  EXPECT_EQ(p.suggestedInputSize, 0u);
  EXPECT_EQ(p.suggestedOutputSize, 0u);
  for (int w : p.spare1) EXPECT_EQ(w, 0);
  // Goes over pointers, not copies, so the fields checked are those inside p, for input and output
  // alike.
  for (const KVR::AudioStreamParams* s : {&p.inputInfo, &p.outputInfo}) {
    EXPECT_EQ(s->spare0, 0.0);
    EXPECT_EQ(s->streamType, 0);
    EXPECT_EQ(s->spare1, 0);
    EXPECT_EQ(s->channels, 0);
    EXPECT_EQ(s->sampleFrequency, 0);
    EXPECT_EQ(s->bitsPerSample, 0);
    EXPECT_EQ(s->spare2[0], 0);
    EXPECT_EQ(s->spare2[1], 0);
    EXPECT_FALSE(s->spare3);
    EXPECT_EQ(s->spare4, 0);
  }
  EXPECT_EQ(p.bitrate, 0);
  EXPECT_EQ(p.audioObjectType, 0);
  EXPECT_EQ(p.auxAudioObjectType, 0);
  EXPECT_EQ(p.stereoMode, 0);
  EXPECT_EQ(p.outputFormat, 0);
  EXPECT_EQ(p.nsMode, 0);
}

}  // namespace
}  // namespace codectest
