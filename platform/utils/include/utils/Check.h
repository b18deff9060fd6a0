/*
 * Tests an invariant at the point of use and ends the process when it does not hold. The macros
 * expand in the calling file, so LOG_TAG, the path and the line are the caller's; the comparison
 * forms also turn both operands into text through describe before calling checkFailedValues.
 */
#ifndef ANDROID_UTILS_CHECK_H
#define ANDROID_UTILS_CHECK_H

// Invariant checks. Each operand is evaluated exactly once, in every build; a
// failure logs at error level with the file's tag, writes the source path and
// line to standard error and aborts.

#include <sstream>
#include <string>
#include <type_traits>

#include <utils/Log.h>

namespace android {

[[noreturn]] void checkFailed(const char* tag, const char* file, int line,
                              const char* expr);
[[noreturn]] void checkFailedValues(const char* tag, const char* file, int line,
                                    const char* expr, const std::string& a,
                                    const std::string& b);

namespace check_detail {

// if constexpr drops the untaken branches, so an enum class, which has no stream operator by
// default, still compiles.
template <typename T>
std::string describe(const T& v) {
  std::ostringstream os;
  if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
                std::is_same_v<T, char>) {
    // A stream would print these as characters; the cast shows a byte of 65 as 65 and not as A.
    os << static_cast<int>(v);
  } else if constexpr (std::is_enum_v<T>) {
    os << static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    os << "nullptr";
  } else {
    os << v;
  }
  return os.str();
}

}  // namespace check_detail
}  // namespace android

#define CHECK(expr)                                                        \
  do {                                                                     \
    if (!(expr)) {                                                         \
      ::android::checkFailed(LOG_TAG, __FILE__, __LINE__, "CHECK(" #expr ")"); \
    }                                                                      \
  } while (0)

// The references serve both the comparison and the message, so CHECK_EQ(i++, 3) increments i once.
// The do-while makes the macro one statement, usable in an unbraced if with an else.
#define QAST_CHECK_OP_(name, op, a, b)                                          \
  do {                                                                          \
    auto&& qast_check_a_ = (a);                                                 \
    auto&& qast_check_b_ = (b);                                                 \
    if (!(qast_check_a_ op qast_check_b_)) {                                    \
      ::android::checkFailedValues(                                             \
          LOG_TAG, __FILE__, __LINE__, name "(" #a ", " #b ")",                 \
          ::android::check_detail::describe(qast_check_a_),                     \
          ::android::check_detail::describe(qast_check_b_));                    \
    }                                                                           \
  } while (0)

#define CHECK_EQ(a, b) QAST_CHECK_OP_("CHECK_EQ", ==, a, b)
#define CHECK_NE(a, b) QAST_CHECK_OP_("CHECK_NE", !=, a, b)

#endif
