#pragma once

#include <string>

namespace orvane::core {

// The directory that holds Location.ini, CharList.txt, EnemyList.txt and the patch files:
// `homeOption` (the --home option) when given, else the environment variable ORVANE_HOME,
// else the directory of the running executable. Never ends with a slash (but "/" itself).
std::string programDirectory(const std::string& homeOption = {});

}  // namespace orvane::core
