// Version record and properties text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
int wuq_WuqMallocGetVersion(char* buf);
const char* wuq_wuqmalloc_get_properties(void);
}

TEST(Version, NullBufferYieldsOne) { EXPECT_EQ(wuq_WuqMallocGetVersion(nullptr), 1); }

// Each of the seven fields starts at a multiple of 100 bytes and must end in a terminator. Every
// byte after that terminator, up to the next field, must still hold the '#' filler.
TEST(Version, FieldsAtTheirOffsetsAndTheRestUntouched) {
  char buf[700];
  std::memset(buf, '#', sizeof buf);
  ASSERT_EQ(wuq_WuqMallocGetVersion(buf), 0);
  const char* want[7] = {"Halvern Vortiq", "24.0.RC2", "Vortiq-qrm", "2.3.1",
                         "gcc", "vortiq-qrm-wuqmalloc", "2.3.1"};
  for (int f = 0; f < 7; f++) {
    const char* field = buf + 100 * f;
    EXPECT_STREQ(field, want[f]) << f;
    for (size_t i = std::strlen(want[f]) + 1; i < 100; i++) ASSERT_EQ(field[i], '#') << f << ":" << i;
  }
  // The second field starts at offset 100, and its eight characters fill bytes 100 to 107, so byte
  // 108 is its terminator.
  EXPECT_EQ(buf[100], '2');
  EXPECT_EQ(buf[108], '\0');
}

TEST(Version, SingleThreadPropertiesAreEmpty) {
  EXPECT_EQ(std::string(wuq_wuqmalloc_get_properties()), "");
}
