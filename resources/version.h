#pragma once
// The program's version, written once: the About box shows it after
// "Version ", and both programs print it for --version.

#include <string_view>

inline constexpr std::string_view kProgramVersion = "1.84a";
