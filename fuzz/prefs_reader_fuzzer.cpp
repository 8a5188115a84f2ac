// Feeds arbitrary bytes to the preferences-file reader. Whatever it reads must
// lie in range and survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "prefs/prefs_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto values = orvane::readPrefs(text);
  if (!values) return 0;
  for (int64_t volume : {values->speechVolume, values->signalVolume, values->clickVolume}) {
    if (volume < 0 || volume > 100) __builtin_trap();
  }
  if (!orvane::isKeyCode(values->successKey) || !orvane::isKeyCode(values->failKey)) __builtin_trap();
  if (orvane::readPrefs(orvane::writePrefs(*values)) != values) __builtin_trap();
  (void)orvane::keyLabel(values->successKey);
  (void)orvane::keyLabel(values->failKey);
  return 0;
}
