#include "morlit/cast_error.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace morlit {
namespace {

// Shortest round-trip digits of a finite, non-zero magnitude, as 0.d1...dn times 10^exponent.
struct ShortestDigits {
  char digits[17];
  int count;
  int exponent;
};

ShortestDigits shortest_digits(double magnitude) {
  // Scientific form without a precision gives the shortest digits that read back to the same
  // value, the nearest one among equals: "d[.ddd]e[+-]xx".
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  (void)ec;  // 32 bytes always hold a float64 in this form.
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

  ShortestDigits result{};
  const std::size_t exponent_mark = text.find('e');
  for (const char c : text.substr(0, exponent_mark)) {
    if (c != '.') {
      result.digits[result.count++] = c;
    }
  }
  int scientific_exponent = 0;
  std::string_view exponent_text = text.substr(exponent_mark + 1);
  if (exponent_text.front() == '+') {
    exponent_text.remove_prefix(1);
  }
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(),
                  scientific_exponent);
  // d1.d2...dn times 10^E is 0.d1...dn times 10^(E+1).
  result.exponent = scientific_exponent + 1;
  return result;
}

void write_positional(const ShortestDigits& number, std::string& sink) {
  const std::string_view digits(number.digits, static_cast<std::size_t>(number.count));
  const int e = number.exponent;
  if (e <= 0) {
    sink.append("0.");
    sink.append(static_cast<std::size_t>(-e), '0');
    sink.append(digits);
  } else if (e < number.count) {
    sink.append(digits.substr(0, static_cast<std::size_t>(e)));
    sink.push_back('.');
    sink.append(digits.substr(static_cast<std::size_t>(e)));
  } else {
    sink.append(digits);
    sink.append(static_cast<std::size_t>(e - number.count), '0');
  }
}

}  // namespace

void format_float64(double value, std::string& sink) {
  if (std::isnan(value)) {
    sink.append("NaN");
    return;
  }
  if (std::signbit(value)) {
    sink.push_back('-');
  }
  const double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    sink.append("inf");
  } else if (magnitude == 0.0) {
    sink.push_back('0');
  } else {
    write_positional(shortest_digits(magnitude), sink);
  }
}

void format_cast_error(const CastError& error, std::string& sink) {
  if (error.kind == CastError::Kind::OutOfRange) {
    sink.append("Value ");
    format_float64(error.value, sink);
    sink.append(" out of range [");
    format_float64(error.min, sink);
    sink.append(", ");
    format_float64(error.max, sink);
    sink.append("]. Set out_of_range='clamp' or out_of_range='wrap' to handle this.");
  } else {
    sink.append("Cannot cast ");
    format_float64(error.value, sink);
    sink.append(" to integer type without scalar_map");
  }
}

std::string cast_error_message(const CastError& error) {
  std::string message;
  format_cast_error(error, message);
  return message;
}

}  // namespace morlit
