// The bitstream interface is exported under its plain names; the writing
// rule is inline and exports nothing.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace aacenctest {
namespace {

TEST(ExportsTest, PlainNamesAreExportedAndTheRuleIsNot) {
  for (const char* name :
       {"Byte_alignment", "GetNumProcessedByte", "bs_CRC_reset", "bs_CRC_update", "bs_CRC_update_bs",
        "bs_CRC_update_ptr", "bs_CRC_update_imm", "bs_CRC_update_zero", "Getbits", "Putbits", "bs_save",
        "bs_restore", "bs_copy", "get_bits", "byte_alignment", "SwapBuffer", "bstream_mask_table",
        "vm_mutex_init", "vm_mutex_lock", "vm_mutex_unlock", "vm_mutex_try_lock", "vm_mutex_destroy",
        "vm_mutex_is_valid", "vm_mutex_set_invalid"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
  for (const char* name : {"bs_start", "bs_write", "bs_flush", "bs_bit_position", "bs_vlc_position",
                           "bs_vlc_resume", "bs_load_word", "bs_store_word"}) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

}  // namespace
}  // namespace aacenctest
