// The plug-in descriptions read from resource bytes: a good PiPL and PiMI, and resources
// whose counts, lengths or strings run past their own size.
#include "rtx/filters/plugins/PluginResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, the order in which Read32 puts the number together.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
// Builds one property: a 16-byte head with the key at 4 and the length at 12, then the data. The
// padding is counted in the length because ParsePiPL steps by the length alone. lengthDelta makes
// the head lie about it.
Bytes Prop(const char (&code)[5], Bytes data, int32_t lengthDelta = 0) {
  while (data.size() % 4) data.push_back(0);
  Bytes b = {'8', 'B', 'I', 'M'};
  Put32(b, FourCC(code));
  Put32(b, 0);
  Put32(b, (uint32_t)((int32_t)data.size() + lengthDelta));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
Bytes Text(const std::string& s) {
  Bytes b = {(uint8_t)s.size()};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes Kind(uint32_t kind) {
  Bytes b;
  Put32(b, kind);
  return b;
}
// The count follows six bytes, at offset 6. The default 0xFFFFFFFF stands for the true number of
// properties; another value is written as given.
Bytes PiPL(std::vector<Bytes> props, uint32_t count = 0xFFFFFFFF) {
  Bytes b = {1, 0, 0, 0, 0, 0};
  Put32(b, count == 0xFFFFFFFF ? (uint32_t)props.size() : count);
  for (const Bytes& p : props) b.insert(b.end(), p.begin(), p.end());
  return b;
}
// The order matters: the cases below replace a property by its index, 1 for the mode, 3 for the
// name and 4 for the entry.
std::vector<Bytes> Good() {
  return {Prop("kind", Kind(FourCC("8BFM"))), Prop("mode", {0x50, 0, 0, 0}), Prop("catg", Text("Cat")),
          Prop("name", Text("Name")), Prop("wx86", {'M', 'a', 'i', 'n', 0})};
}

TEST(PluginResources, PiPLIsReadWithinItsOwnSize) {
  PluginDescription d;
  const Bytes good = PiPL(Good());
  ASSERT_TRUE(ParsePiPL(good.data(), good.size(), &d));
  EXPECT_EQ("Cat", d.category);
  EXPECT_EQ("Name", d.name);
  EXPECT_EQ("Main", d.entry);
  EXPECT_EQ(2 | 8, d.modes);
  EXPECT_FALSE(d.maskAware);

  // Swaps one property of the good list, so that a rejection comes from that property alone.
  auto with = [](size_t i, Bytes p) {
    std::vector<Bytes> props = Good();
    props[i] = std::move(p);
    return PiPL(props);
  };
  // The cases stop at different checks. Six properties claimed for five pass the first count test,
  // since 108 / 16 is 6, and fail in the loop with no bytes left. The entry without its end has
  // exactly four letters, so that Prop adds no zero as padding.
  struct Case {
    const char* what;
    Bytes resource;
  } const cases[] = {
      {"a count the resource cannot hold", PiPL(Good(), 0x10000000)},
      {"one property more than there are", PiPL(Good(), 6)},
      {"a length past the end", with(4, Prop("wx86", {'M', 0}, 1000))},
      {"a negative length", with(3, Prop("name", Text("Name"), -100000))},
      {"a name longer than its property", with(3, Prop("name", {200, 'A', 'B', 'C'}))},
      {"an entry without its end", with(4, Prop("wx86", {'M', 'a', 'i', 'n'}))},
      {"not a filter", with(0, Prop("kind", Kind(FourCC("8BIF"))))},
      {"no supported mode", with(1, Prop("mode", {0x01, 0, 0, 0}))},
      {"no name", with(3, Prop("name", Text("")))},
      {"cut short", Bytes(good.begin(), good.end() - 3)},
      {"a head only", Bytes(good.begin(), good.begin() + 9)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParsePiPL(c.resource.data(), c.resource.size(), &d)) << c.what;

  // Byte 10 holds the tested bit, so the value has to be longer than 10 bytes to count.
  Bytes fici(16, 0);
  fici[10] = 0x08;
  std::vector<Bytes> props = Good();
  props.push_back(Prop("fici", fici));
  const Bytes masked = PiPL(props);
  ASSERT_TRUE(ParsePiPL(masked.data(), masked.size(), &d));
  EXPECT_TRUE(d.maskAware);
}

TEST(PluginResources, OldFormNamesItsEntryByTheResource) {
  Bytes pimi = {1, 0, 'C', 'a', 't', 0};
  // The category ends at 6; ten more bytes put the modes at 16, where ParsePiMI reads them.
  pimi.resize(pimi.size() + 10, 0);
  pimi.push_back(2 | 8);
  pimi.push_back(0);
  pimi.resize(pimi.size() + 4, 0);
  const Bytes title = {1, 0, 'O', 'l', 'd', 0};
  PluginDescription d;
  ASSERT_TRUE(ParsePiMI(pimi.data(), pimi.size(), title.data(), title.size(), nullptr, true, 7, &d));
  EXPECT_EQ("Cat", d.category);
  EXPECT_EQ("Old", d.name);
  EXPECT_EQ("ENTRYPOINT7", d.entry);
  EXPECT_EQ(10, d.modes);
  ASSERT_TRUE(ParsePiMI(pimi.data(), pimi.size(), title.data(), title.size(), "ABC", false, 0, &d));
  EXPECT_EQ("ENTRYPOINTABC", d.entry);
  // Eight bytes still hold the whole category but not the 18 that the modes need.
  EXPECT_FALSE(ParsePiMI(pimi.data(), 8, title.data(), title.size(), nullptr, true, 1, &d)) << "modes cut off";
  // Four bytes leave "Ol" without its zero.
  EXPECT_FALSE(ParsePiMI(pimi.data(), pimi.size(), title.data(), 4, nullptr, true, 1, &d)) << "name unterminated";
}

}  // namespace
