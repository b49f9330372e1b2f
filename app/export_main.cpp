// export_main.cpp: snapgrab-export's entry point.
#include <span>

#include "app/export_driver.h"

int main(int argc, char** argv) {
  return snapgrab::run_snapgrab_export(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
